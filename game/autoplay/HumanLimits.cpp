#include "game/autoplay/HumanLimits.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "kits/base/Motion.h"
#include "kits/minimap/MiniMap.h"
#include "kits/render/Camera.h"

namespace autoplay {

bool ParseSkill(const std::string& text, Skill& out) {
    if (text == "expert") {
        out = Skill::Expert;
    } else if (text == "novice") {
        out = Skill::Novice;
    } else {
        return false;
    }
    return true;
}

const char* SkillName(Skill s) {
    return s == Skill::Novice ? "novice" : "expert";
}

Limits Limits::For(Skill s) {
    Limits l;
    if (s == Skill::Novice) {
        // A quarter of a second to take in something new and start acting; a thumb sweeps the
        // stick round in about half a second; a mouse hand (or a thumb on the look stick) turns
        // the view at a steady couple of hundred degrees a second, a degree or so unsteady; and
        // a few presses of attack a second.
        l.reaction = 0.25;
        l.stickTurnRate = 420.0f;
        l.aimTurnRate = 180.0f;
        l.aimNoise = 1.2f;
        l.pressGap = 0.35;
        l.screenOnly = true;
    }
    return l;
}

void DelayedSight::Observe(double now, std::vector<Sighting> seen) {
    frames_.emplace_back(now, std::move(seen));
    // Hand on the newest view old enough; older ones are no longer needed.
    while (!frames_.empty() && now - frames_.front().first >= reaction_ - 1e-9) {
        if (frames_.size() >= 2 && now - frames_[1].first >= reaction_ - 1e-9) {
            frames_.pop_front();
            continue;
        }
        known_ = frames_.front().second;
        break;
    }
}

glm::vec3 Hand::Stick(glm::vec3 wanted, float dt) {
    if (limits_.stickTurnRate <= 0) return wanted;
    wanted.y = 0;
    float len = glm::length(wanted);
    if (len < 1e-5f) return stick_;
    wanted /= len;
    float held = glm::length(stick_);
    if (held < 1e-5f) {
        stick_ = wanted;
        return stick_;
    }
    glm::vec3 from = stick_ / held;
    float angle = std::atan2(from.x * wanted.z - from.z * wanted.x, glm::dot(from, wanted));
    float most = glm::radians(limits_.stickTurnRate) * dt;
    float step = std::clamp(angle, -most, most);
    // Turning by STEP about the up axis, in the same sense as the angle was measured.
    float c = std::cos(step), s = std::sin(step);
    stick_ = glm::vec3(from.x * c - from.z * s, 0, from.x * s + from.z * c);
    return stick_;
}

float Hand::AimStep(float wanted, float dt) const {
    if (limits_.aimTurnRate <= 0) return wanted;
    float most = limits_.aimTurnRate * dt;
    // Closing in slows down like a hand settling on a mark.
    float eased = std::min(most, std::abs(wanted) * 0.5f + 0.2f);
    return std::clamp(wanted, -eased, eased);
}

glm::vec2 Hand::Wander(float dt) {
    if (limits_.aimNoise <= 0) return {0, 0};
    // A slow drift pulled back towards the middle: the aim never sits still, never runs off.
    std::normal_distribution<float> n(0.0f, 1.0f);
    float pull = std::min(1.0f, 2.0f * dt);
    float kick = limits_.aimNoise * std::sqrt(std::max(dt, 0.0f)) * 2.0f;
    wander_ += -wander_ * pull + glm::vec2(n(rng_), n(rng_)) * kick;
    wander_ =
        glm::clamp(wander_, glm::vec2(-2 * limits_.aimNoise), glm::vec2(2 * limits_.aimNoise));
    return wander_;
}

bool Hand::MayPress(double last, double now, double minGap) const {
    return now - last >= std::max(minGap, limits_.pressGap);
}

bool OnScreenOrMap(const iron::Object* player, const iron::Object* o) {
    if (!player || !o) return false;
    glm::vec3 at = o->Position();
    // Its icon on the minimap, shown on the map's face (inside the rim, the map on screen).
    if (auto* item = o->GetComponent<MiniMapItem>())
        if (item->visible && item->iconObject && item->iconObject->ActiveInHierarchy()) return true;
    Camera* cam = Camera::Main();
    if (!cam) return false;
    const iron::Object* eye = cam->GetObject();
    glm::vec3 chest = at + glm::vec3(0, 1.1f, 0);
    glm::vec3 to = chest - eye->Position();
    float dist = glm::length(to);
    if (dist < 1e-3f) return true;
    if (dist > cam->farClip) return false;
    glm::vec3 fwd = eye->Forward();
    glm::vec3 up = eye->Up();
    glm::vec3 right = glm::normalize(glm::cross(up, fwd));
    float z = glm::dot(to, fwd);
    if (z <= cam->nearClip) return false;
    // Inside the picture: the vertical field of view and a wide screen's width.
    float halfV = std::tan(glm::radians(cam->fieldOfView * 0.5f));
    float halfH = halfV * 16.0f / 9.0f;
    if (std::abs(glm::dot(to, up)) > z * halfV || std::abs(glm::dot(to, right)) > z * halfH)
        return false;
    // Not behind a wall.
    iron::RaycastHit hit;
    if (iron::Physics::Linecast(eye->Position(), chest, hit)) {
        const iron::Object* struck = hit.collider->GetObject();
        while (struck && struck != o) struck = struck->Parent();
        if (!struck && !motion::OnCharacter(hit.collider)) return false;
    }
    return true;
}

}  // namespace autoplay
