#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/Ref.h"

namespace iron {

class Component;
class Scene;

// The layout of an interface element inside its parent's rectangle, in reference pixels
// (the canvas is laid out at 1280x720 and scaled to the window). anchors are fractions of the
// parent rectangle; pos is the pivot's offset from the anchor point; size is added to the
// anchors' span.
struct RectLayout {
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 pos{0.0f, 0.0f};
    glm::vec2 size{100.0f, 100.0f};
};

// A screen rectangle in reference pixels, origin at the top left, y growing downward.
struct ScreenRect {
    float x = 0, y = 0, w = 0, h = 0;
    bool Contains(glm::vec2 p) const {
        return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h;
    }
    glm::vec2 Center() const { return {x + w * 0.5f, y + h * 0.5f}; }
};

class Object : public Trackable {
  public:
    explicit Object(std::string name);
    ~Object() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(const std::string& t) const { return tag_ == t; }

    // Own flag, and whether this and every parent are active.
    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Object* Parent() const { return parent_; }
    // Moves the object under a new parent (nullptr: a root of its scene), keeping its local
    // transform.
    void SetParent(Object* parent);
    const std::vector<std::unique_ptr<Object>>& Children() const { return children_; }
    size_t ChildCount() const { return children_.size(); }
    Object* Child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    Object* FindChild(const std::string& name) const;
    // A path of names below this object ("Panel/Button").
    Object* FindPath(const std::string& path) const;
    // "Root/Child/Name" from its scene's root.
    std::string Path() const;
    Scene* OwnerScene() const { return scene_; }
    bool IsDestroyed() const { return destroyPending_; }

    // Local transform.
    glm::vec3 localPosition{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale{1.0f};
    glm::mat4 LocalMatrix() const;
    glm::mat4 WorldMatrix() const;
    glm::vec3 Position() const;
    // The setters refuse a place or a turn that is not all finite numbers (an overflowing sum,
    // a broken device): the object keeps its transform, and the log says so once.
    void SetPosition(const glm::vec3& world);
    glm::quat Rotation() const;
    void SetRotation(const glm::quat& world);
    glm::vec3 EulerAngles() const;  // degrees
    void SetEulerAngles(const glm::vec3& degrees);
    glm::vec3 Forward() const;
    glm::vec3 Right() const;
    glm::vec3 Up() const;
    void LookAt(const glm::vec3& target, const glm::vec3& up = {0, 1, 0});

    // Interface layout; objects without it are not interface elements.
    std::optional<RectLayout> rect;
    // Its rectangle on a 1280x720 reference screen, laid out through its parents.
    ScreenRect ScreenRectangle() const;

    // Components.
    template <class T>
    T* AddComponent();
    Component* AddComponentRaw(std::unique_ptr<Component> c);
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
    Component* GetComponentByClass(const std::string& className) const;

  private:
    friend class Engine;
    friend class Scene;
    friend class TreeBuilder;
    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyPending_ = false;
    bool persistent_ = false;
    // A non-finite place or turn was refused and said so: once an object, not every frame.
    bool toldNonFinite_ = false;
    // False (and one log line) when a transform about to be written is not all numbers.
    bool Finite(const glm::vec3& v, const char* what);
    bool Finite(const glm::quat& q, const char* what);
    Object* parent_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<Object>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace iron

#include "engine/Component.h"

namespace iron {

template <class T>
T* Object::AddComponent() {
    return static_cast<T*>(AddComponentRaw(std::make_unique<T>()));
}

template <class T>
T* Object::GetComponent() const {
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending_) return t;
    return nullptr;
}

template <class T>
T* Object::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& ch : children_)
        if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
T* Object::GetComponentInParent() const {
    for (const Object* o = this; o; o = o->parent_)
        if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
}

template <class T>
std::vector<T*> Object::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy_) return out;
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending_) out.push_back(t);
    for (auto& ch : children_) {
        auto sub = ch->GetComponentsInChildren<T>(includeInactive);
        out.insert(out.end(), sub.begin(), sub.end());
    }
    return out;
}

}  // namespace iron

namespace iron {
template <class T>
T* Component::GetComponent() const {
    return object_ ? object_->GetComponent<T>() : nullptr;
}
}  // namespace iron
