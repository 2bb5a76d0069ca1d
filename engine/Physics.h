#pragma once
#include <glm/glm.hpp>
#include <set>
#include <span>
#include <utility>

#include "engine/Component.h"

namespace iron {

class Engine;

// Simple collider shapes. A trigger volume reports entries; a solid body reports collisions.
class Collider : public Component {
  public:
    enum class Shape { Box, Sphere, Capsule };
    explicit Collider(Shape s) : shape(s) {}
    Shape shape;
    bool isTrigger = false;
    glm::vec3 center{0.0f};

    void OnEnable() override;
    void OnDisable() override;

    // World-space bounds used by the overlap tests.
    glm::vec3 WorldCenter() const;
    virtual glm::vec3 WorldHalfExtents() const = 0;
    bool Overlaps(const Collider& other) const;
    // Distance along the normalised direction to the first hit, or a negative number.
    float Raycast(const glm::vec3& origin, const glm::vec3& dir, float maxDistance) const;
};

class BoxCollider : public Collider {
  public:
    BoxCollider() : Collider(Shape::Box) {}
    glm::vec3 size{1.0f};
    glm::vec3 WorldHalfExtents() const override;
};

class SphereCollider : public Collider {
  public:
    SphereCollider() : Collider(Shape::Sphere) {}
    float radius = 0.5f;
    float WorldRadius() const;
    glm::vec3 WorldHalfExtents() const override;
};

// Upright capsule along the object's y axis.
class CapsuleCollider : public Collider {
  public:
    CapsuleCollider() : Collider(Shape::Capsule) {}
    float radius = 0.5f;
    float height = 2.0f;
    float WorldRadius() const;
    // End points of the inner segment.
    std::pair<glm::vec3, glm::vec3> Segment() const;
    glm::vec3 WorldHalfExtents() const override;
};

// The bodies a ray or a sweep passes through: each object given and everything below it (a
// shooter's own body, the characters a camera looks past). Converts from one object or a span
// of them; empty ignores nothing.
class RayIgnore {
  public:
    RayIgnore() = default;
    RayIgnore(const Object* one) : one_(one) {}  // NOLINT: one body reads as itself
    RayIgnore(std::span<const Object* const> many) : many_(many) {}  // NOLINT
    // Whether C sits on one of the bodies or below one.
    bool Skips(const Collider& c) const;
    bool Empty() const { return !one_ && many_.empty(); }

  private:
    const Object* one_ = nullptr;
    std::span<const Object* const> many_;
};

struct RaycastHit {
    Collider* collider = nullptr;
    float distance = 0;
    glm::vec3 point{0.0f};
};

class Physics {
  public:
    // The first collider along the ray, within maxDistance, past the bodies IGNORE names.
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                        float maxDistance = 1e9f, bool hitTriggers = false,
                        const RayIgnore& ignore = {});
    static bool Linecast(const glm::vec3& from, const glm::vec3& to, RaycastHit& hit,
                         bool hitTriggers = false, const RayIgnore& ignore = {});
    // One physics step: new overlaps become trigger entries or collisions.
    static void Step(Engine& engine);
    // Sends the entry or collision callbacks to both objects' active, enabled components.
    static void Deliver(Collider& a, Collider& b, bool trigger);
    static void Forget(Collider* c);
};

}  // namespace iron
