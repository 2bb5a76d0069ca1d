/*
 * Steers and moves objects in plan, with heights taken from the terrain. Directions are flattened
 * before use, so a tilted object or camera does not change speed or turn; WalkTowards works out a
 * step and leaves the placing to MoveOnGround.
 */
#include "kits/character/Motion.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/Object.h"
#include "kits/render/Terrain.h"

namespace motion {

glm::vec3 PlanarForward(const iron::Object* o) {
    glm::vec3 f = o->Forward();
    f.y = 0;
    float len = glm::length(f);
    return len > 1e-4f ? f / len : glm::vec3(0, 0, 1);
}

glm::vec3 ViewRelative(float h, float v, const iron::Object* viewer) {
    glm::vec3 fwd = viewer ? PlanarForward(viewer) : glm::vec3(0, 0, 1);
    // Forward turned a quarter: +z gives +x as right.
    glm::vec3 right(fwd.z, 0, -fwd.x);
    glm::vec3 dir = right * h + fwd * v;
    float len = glm::length(dir);
    // Only long input is shortened: a full diagonal of 1.41 becomes 1, while a half push stays
    // 0.5.
    return len > 1.0f ? dir / len : dir;
}

void TurnTowards(iron::Object* o, const glm::vec3& dir, float degreesPerSecond, float dt) {
    if (glm::length(glm::vec2(dir.x, dir.z)) < 1e-4f) return;
    glm::vec3 cur = PlanarForward(o);
    float curYaw = std::atan2(cur.x, cur.z);
    float wantYaw = std::atan2(dir.x, dir.z);
    // Takes the short way round: from 170 to -170 degrees the raw difference is -340, which
    // becomes 20.
    float diff = std::remainder(wantYaw - curYaw, 2.0f * glm::pi<float>());
    float maxStep = glm::radians(degreesPerSecond) * dt;
    float step = degreesPerSecond <= 0 ? diff : std::clamp(diff, -maxStep, maxStep);
    o->SetRotation(glm::angleAxis(curYaw + step, glm::vec3(0, 1, 0)));
}

void MoveOnGround(iron::Object* o, const glm::vec3& delta) {
    glm::vec3 p = o->Position() + glm::vec3(delta.x, 0, delta.z);
    p.y = Terrain::GroundHeight(p, p.y);
    o->SetPosition(p);
}

float FlatDistance(const glm::vec3& a, const glm::vec3& b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

float WalkTowards(iron::Object* o, const glm::vec3& target, float speed, float stop, float dt) {
    glm::vec3 p = o->Position();
    float d = FlatDistance(p, target);
    // Standing fighters (archers on a wall) never move, so they are never put on the ground.
    if (d <= stop || speed * dt <= 0) return d;
    glm::vec3 dir(target.x - p.x, 0, target.z - p.z);
    dir /= d;
    // Never steps past the stop distance: 5 away with stop 2 and 4 to walk, it moves 3 and returns
    // 2.
    float step = std::min(speed * dt, d - stop);
    MoveOnGround(o, dir * step);
    return d - step;
}

}  // namespace motion
