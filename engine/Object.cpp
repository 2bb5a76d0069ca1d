/*
 * Implements the object tree: parents own their children and components, a scene owns its roots,
 * and activation, transforms and interface rectangles are worked out through the parent links.
 * World transforms and screen rectangles are computed afresh on each request, so nothing has to be
 * refreshed when a local field changes. The world setters convert back to local values, the only
 * form stored. Changes of effective activation are detected here but handed to the Engine, which
 * is also told of each added component.
 */
#include "engine/Object.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Registry.h"

namespace iron {

Object::Object(std::string name) : name_(std::move(name)) {}

Object::~Object() {
    MarkDead();
    // Children and components go with their object; components first, as they may refer to
    // their children during teardown but not the other way round.
    components_.clear();
    children_.clear();
}

void Object::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // A root counts as having an active parent as long as it belongs to a scene. Under an inactive
    // parent only activeSelf_ changes, and the Engine isn't told.
    bool parentActive = parent_ ? parent_->activeInHierarchy_ : (scene_ != nullptr);
    bool now = activeSelf_ && parentActive;
    if (now != activeInHierarchy_) Engine::Get().OnActivationChanged(this, now);
}

// Searches direct children only, inactive ones included; among duplicates the first in child order
// wins.
Object* Object::FindChild(const std::string& name) const {
    for (auto& c : children_)
        if (c->name_ == name) return c.get();
    return nullptr;
}

// Walks one part at a time: "#2" is the third child, ".." the parent, and "." or an empty part
// stays put, so "Panel/" finds Panel. A failed step makes cur null and ends the walk.
Object* Object::FindPath(const std::string& path) const {
    if (path.empty() || path == ".") return const_cast<Object*>(this);
    const Object* cur = this;
    size_t start = 0;
    while (cur && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.size() > 1 && part[0] == '#') {
            char* end = nullptr;
            unsigned long k = std::strtoul(part.c_str() + 1, &end, 10);
            // The whole rest of the part must be a number, so "#2x" finds nothing. An index past
            // the end gives null through Child.
            cur = (end && *end == 0) ? cur->Child(k) : nullptr;
        } else if (part == "..") {
            cur = cur->parent_;
        } else if (part != "." && !part.empty()) {
            cur = cur->FindChild(part);
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<Object*>(cur);
}

std::string Object::Path() const {
    std::string p = name_;
    for (const Object* o = parent_; o; o = o->parent_) p = o->name_ + "/" + p;
    return p;
}

void Object::SetParent(Object* parent) {
    if (parent == parent_ || parent == this) return;
    for (Object* p = parent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    bool wasActive = activeInHierarchy_;
    // Holds ownership between the two lists; erasing the entry without moving it out first would
    // destroy this object.
    std::unique_ptr<Object> self;
    auto take = [&](std::vector<std::unique_ptr<Object>>& v) {
        for (auto it = v.begin(); it != v.end(); ++it)
            if (it->get() == this) {
                self = std::move(*it);
                v.erase(it);
                return;
            }
    };
    if (parent_)
        take(parent_->children_);
    else if (scene_)
        take(scene_->roots_);
    // An object in neither a parent's nor a scene's list can't be moved, and it is left unchanged.
    if (!self) return;
    parent_ = parent;
    Scene* newScene = parent ? parent->scene_ : (scene_ ? scene_ : Engine::Get().ActiveScene());
    // Descendants carry their own scene pointer, so the whole subtree has to be updated.
    std::function<void(Object*)> setScene = [&](Object* o) {
        o->scene_ = newScene;
        for (auto& c : o->children_) setScene(c.get());
    };
    setScene(this);
    if (parent)
        parent->children_.push_back(std::move(self));
    else if (newScene)
        newScene->roots_.push_back(std::move(self));
    // Compared only once the object is in its new list, so the Engine sees the finished tree.
    bool now = activeSelf_ && (parent ? parent->activeInHierarchy_ : newScene != nullptr);
    if (now != wasActive) Engine::Get().OnActivationChanged(this, now);
}

// Points are scaled first, then turned, then moved: with scale 2, no turn and position (5,0,0),
// the point (1,0,0) lands at (7,0,0).
glm::mat4 Object::LocalMatrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition);
    m *= glm::toMat4(localRotation);
    m = glm::scale(m, localScale);
    return m;
}

glm::mat4 Object::WorldMatrix() const {
    return parent_ ? parent_->WorldMatrix() * LocalMatrix() : LocalMatrix();
}

glm::vec3 Object::Position() const {
    return parent_ ? glm::vec3(parent_->WorldMatrix() * glm::vec4(localPosition, 1.0f))
                   : localPosition;
}

// Positions and rotations share the one flag, which isn't reset here, so later refusals on the
// same object are silent.
bool Object::Finite(const glm::vec3& v, const char* what) {
    if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) return true;
    if (!toldNonFinite_)
        Log::Write("Object " + Path() + ": a non-finite " + what +
                   " was refused; it keeps its place and turn");
    toldNonFinite_ = true;
    return false;
}

bool Object::Finite(const glm::quat& q, const char* what) {
    return Finite(glm::vec3(q.x, q.y, q.z), what) && Finite(glm::vec3(q.w), what);
}

// Under an unrotated parent at (10,0,0) with scale 2, world (14,0,0) is stored as local (2,0,0).
void Object::SetPosition(const glm::vec3& world) {
    if (!Finite(world, "position")) return;
    glm::vec3 local =
        parent_ ? glm::vec3(glm::inverse(parent_->WorldMatrix()) * glm::vec4(world, 1.0f)) : world;
    // A parent scaled to nothing has no inverse: no local place gives WORLD.
    if (Finite(local, "position")) localPosition = local;
}

glm::quat Object::Rotation() const {
    return parent_ ? parent_->Rotation() * localRotation : localRotation;
}

void Object::SetRotation(const glm::quat& world) {
    if (!Finite(world, "rotation")) return;
    // Undoes the parent's turn from the left, because Rotation() puts the parent's turn on the
    // left.
    glm::quat local = parent_ ? glm::inverse(parent_->Rotation()) * world : world;
    if (Finite(local, "rotation")) localRotation = local;
}

glm::vec3 Object::EulerAngles() const {
    return glm::degrees(glm::eulerAngles(Rotation()));
}
void Object::SetEulerAngles(const glm::vec3& degrees) {
    SetRotation(glm::quat(glm::radians(degrees)));
}
// Forward is +z, as in the engines the content was designed for.
glm::vec3 Object::Forward() const {
    return Rotation() * glm::vec3(0, 0, 1);
}
glm::vec3 Object::Right() const {
    return Rotation() * glm::vec3(1, 0, 0);
}
glm::vec3 Object::Up() const {
    return Rotation() * glm::vec3(0, 1, 0);
}

void Object::LookAt(const glm::vec3& target, const glm::vec3& up) {
    glm::vec3 dir = target - Position();
    // A target at the object's own place gives no direction to normalise, so the current turn is
    // kept.
    if (glm::length(dir) < 1e-6f) return;
    // quatLookAtLH looks down +z, matching Forward().
    SetRotation(glm::quatLookAtLH(glm::normalize(dir), up));
}

ScreenRect Object::ScreenRectangle() const {
    ScreenRect parentRect{0, 0, 1280, 720};
    // A parent without a rect ends the chain, even if objects above it have one; the full
    // reference screen is used instead.
    if (parent_ && parent_->rect) parentRect = parent_->ScreenRectangle();
    if (!rect) return parentRect;
    const RectLayout& r = *rect;
    // Anchors are measured from the bottom left like the layouts authors know; the screen
    // rect has y down, so flip at the end.
    float pw = parentRect.w, ph = parentRect.h;
    float minX = r.anchorMin.x * pw, maxX = r.anchorMax.x * pw;
    float minY = r.anchorMin.y * ph, maxY = r.anchorMax.y * ph;
    // With the default layout on the full screen and pos (0,20), w and h are 100, left is 640 - 50
    // = 590 and bottom is 360 + 20 - 50 = 330, so y becomes 720 - 430 = 290. With anchors from 0
    // to 1, a size of -20 gives a width of 1260.
    float w = (maxX - minX) + r.size.x;
    float h = (maxY - minY) + r.size.y;
    float anchorX = minX + (maxX - minX) * r.pivot.x;
    float anchorY = minY + (maxY - minY) * r.pivot.y;
    float left = anchorX + r.pos.x - w * r.pivot.x;
    float bottom = anchorY + r.pos.y - h * r.pivot.y;
    ScreenRect out;
    out.x = parentRect.x + left;
    out.y = parentRect.y + (ph - (bottom + h));
    out.w = w;
    out.h = h;
    return out;
}

Component* Object::AddComponentRaw(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->object_ = this;
    // A class already set is kept; otherwise typeid on the dereferenced pointer gives the
    // component's actual type, not Component.
    if (!raw->classInfo_)
        raw->classInfo_ = Registry::Get().FindByType(std::type_index(typeid(*raw)));
    components_.push_back(std::move(c));
    // Comes last, so the component already has its object, class and owner when the Engine
    // receives it.
    Engine::Get().AttachComponent(this, raw);
    return raw;
}

Component* Object::GetComponentByClass(const std::string& className) const {
    return FindComponentOn(const_cast<Object*>(this), className);
}

}  // namespace iron
