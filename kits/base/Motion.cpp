/*
 * Moves characters over the ground: turns stick input or a target into flat steps and turns, and
 * keeps bodies out of solid colliders. WalkTowards goes through MoveOnGround and looks only at the
 * terrain, while MoveBody slides past colliders first and then asks Support for the height at the
 * new place. Colliders are reduced to spans, boxes or circles in plan, and the pushing, standing
 * and path tests all work on these.
 */
#include "kits/base/Motion.h"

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
    glm::vec3 right(fwd.z, 0, -fwd.x);
    glm::vec3 dir = right * h + fwd * v;
    float len = glm::length(dir);
    // Only input longer than 1 is cut, so a diagonal of 1 and 1 (length 1.41) is no faster than
    // straight ahead, while a half-pressed stick stays slow.
    return len > 1.0f ? dir / len : dir;
}

void TurnTowards(iron::Object* o, const glm::vec3& dir, float degreesPerSecond, float dt) {
    if (glm::length(glm::vec2(dir.x, dir.z)) < 1e-4f) return;
    glm::vec3 cur = PlanarForward(o);
    float curYaw = std::atan2(cur.x, cur.z);
    float wantYaw = std::atan2(dir.x, dir.z);
    // Takes the short way round: from 170 to -170 degrees the plain difference is -340, the
    // remainder 20.
    float diff = std::remainder(wantYaw - curYaw, 2.0f * glm::pi<float>());
    float maxStep = glm::radians(degreesPerSecond) * dt;
    // A rate of 0 or less turns all the way at once. The rotation set below is yaw alone, so any
    // pitch or roll is dropped.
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
    // Stops at the stop distance instead of overshooting: at 5 m with a stop of 4.9, a step of 0.3
    // is cut to 0.1.
    float step = std::min(speed * dt, d - stop);
    MoveOnGround(o, dir * step);
    return d - step;
}

}  // namespace motion

#include "engine/Engine.h"
#include "engine/Physics.h"
#include "kits/base/Health.h"
#include "kits/base/Proportions.h"

namespace motion {
namespace {

bool InHierarchy(const iron::Object* o, const iron::Object* root) {
    for (; o; o = o->Parent())
        if (o == root) return true;
    return false;
}

struct Span {
    glm::vec3 lo, hi;
    bool round;  // spheres and capsules: a circle in plan
    glm::vec2 centre;
    float r;
};

Span SpanOf(const iron::Collider* c) {
    glm::vec3 ctr = c->WorldCenter(), h = c->WorldHalfExtents();
    Span s{ctr - h, ctr + h, c->shape != iron::Collider::Shape::Box, {ctr.x, ctr.z}, 0};
    s.r = std::min(h.x, h.z);
    return s;
}

// Pushes the circle at P (radius R) out of the span; true when it had to.
bool PushOut(glm::vec3& p, float r, const Span& s) {
    // These are plan coordinates: the y of each vec2 here holds the world's z.
    glm::vec2 c(p.x, p.z);
    if (s.round) {
        glm::vec2 d = c - s.centre;
        float len = glm::length(d), need = r + s.r;
        if (len >= need) return false;
        // At the very centre no direction is better than another, so +x is picked, which also
        // avoids dividing by zero.
        if (len < 1e-5f) d = glm::vec2(1, 0), len = 1;
        c = s.centre + d / len * need;
    } else {
        glm::vec2 lo(s.lo.x, s.lo.z), hi(s.hi.x, s.hi.z);
        // The nearest point of the rectangle. It equals c when the centre is inside, which leaves
        // d at zero and leads to the last branch.
        glm::vec2 q = glm::clamp(c, lo, hi);
        glm::vec2 d = c - q;
        float len = glm::length(d);
        if (len >= r) return false;
        if (len > 1e-5f) {
            c = q + d / len * r;
        } else {
            // The centre is inside: out by the nearest side.
            float left = c.x - lo.x, right = hi.x - c.x, back = c.y - lo.y, front = hi.y - c.y;
            // In a box from 0 to 4 on both axes, a centre at (1, 2) is nearest to the left side, 1
            // away, and goes out to x = -0.35 for a radius of 0.35.
            float m = std::min(std::min(left, right), std::min(back, front));
            if (m == left)
                c.x = lo.x - r;
            else if (m == right)
                c.x = hi.x + r;
            else if (m == back)
                c.y = lo.y - r;
            else
                c.y = hi.y + r;
        }
    }
    p.x = c.x;
    p.z = c.y;
    return true;
}

bool Overlaps(const glm::vec3& p, float r, const Span& s) {
    glm::vec3 q = p;
    return PushOut(q, r, s);
}

// Whether the body's upper part (above the step) and the span share some height.
bool Beside(const glm::vec3& feet, const Body& b, const Span& s) {
    // With feet at 0 and the default body, a top at 0.45 or lower is no wall, and an underside at
    // 1.8 or higher is passed beneath. Support accepts box tops up to the same step limit, so a
    // low ledge that does not block can be stood on; change both together.
    return s.hi.y > feet.y + b.stepHeight && s.lo.y < feet.y + b.height;
}

}  // namespace

bool Solid(const iron::Collider* c, const iron::Object* self) {
    // A null self leaves out no collider, since the walk up the parents then finds no match.
    return c && !c->isTrigger && c->IsActiveAndEnabled() && !InHierarchy(c->GetObject(), self);
}

bool OnCharacter(const iron::Collider* c) {
    return c->GetObject()->GetComponentInParent<Health>() != nullptr;
}

iron::Collider* Slide(iron::Object* o, const glm::vec3& delta, const Body& body) {
    glm::vec3 flat(delta.x, 0, delta.z);
    float len = glm::length(flat);
    glm::vec3 p = o->Position();
    iron::Collider* blocker = nullptr;
    float blockedMost = 0;
    // With a radius of 0.35 a step is at most 0.175, so a move of 1 m takes 6. The floor of 0.05
    // bounds the count for tiny radii.
    int steps = std::max(1, static_cast<int>(std::ceil(len / std::max(0.05f, body.radius * 0.5f))));
    auto& all = iron::Engine::Get().Colliders();
    for (int i = 0; i < steps; ++i) {
        glm::vec3 want = p + flat / static_cast<float>(steps);
        glm::vec3 q = want;
        for (iron::Collider* c : all) {
            if (!Solid(c, o) || body.ignore.Skips(*c)) continue;
            Span s = SpanOf(c);
            if (!Beside(q, body, s)) continue;
            glm::vec3 before = q;
            if (PushOut(q, body.radius, s)) {
                float moved = glm::length(q - before);
                if (!blocker || moved > blockedMost) {
                    blocker = c;
                    blockedMost = moved;
                }
            }
        }
        p = q;
    }
    p.y = o->Position().y;
    o->SetPosition(p);
    return blocker;
}

float Support(const glm::vec3& p, const Body& body, const iron::Object* self) {
    // NAN stands for nothing found. It compares false with any height, hence the isnan test before
    // the comparison below.
    float best = NAN;
    if (Terrain::Active()) best = Terrain::GroundHeight(p, p.y);
    float reach = p.y + body.stepHeight;
    for (iron::Collider* c : iron::Engine::Get().Colliders()) {
        if (!Solid(c, self)) continue;
        Span s = SpanOf(c);
        if (s.hi.y > reach) continue;
        // Standing needs more than a toe on the edge.
        if (!Overlaps(p, body.radius * 0.5f, s)) continue;
        if (s.round) continue;  // nobody stands on a head or a hoof
        if (std::isnan(best) || s.hi.y > best) best = s.hi.y;
    }
    return best;
}

iron::Collider* MoveBody(iron::Object* o, const glm::vec3& delta, const Body& body) {
    iron::Collider* blocker = Slide(o, delta, body);
    glm::vec3 p = o->Position();
    // Asked after the slide but still at the old height, so the step limit is measured from where
    // the feet were.
    float g = Support(p, body, o);
    if (!std::isnan(g)) {
        p.y = g;
        o->SetPosition(p);
    }
    return blocker;
}

bool FreeAt(const glm::vec3& p, const Body& body, const iron::Object* self) {
    for (iron::Collider* c : iron::Engine::Get().Colliders()) {
        if (!Solid(c, self) || OnCharacter(c)) continue;
        Span s = SpanOf(c);
        if (Beside(p, body, s) && Overlaps(p, body.radius, s)) return false;
    }
    return true;
}

bool ClearPath(const glm::vec3& a, const glm::vec3& b, const Body& body, const iron::Object* self) {
    float len = FlatDistance(a, b);
    // Tests points at most 0.4 m apart, so 1 m takes 3. A itself is not tested but B is, and each
    // point is taken at the height of A.
    int steps = std::max(1, static_cast<int>(std::ceil(len / 0.4f)));
    for (int i = 1; i <= steps; ++i) {
        glm::vec3 p = a + (b - a) * (static_cast<float>(i) / steps);
        p.y = a.y;
        if (!FreeAt(p, body, self)) return false;
    }
    return true;
}

void OwnBox(const iron::Object* o, glm::vec3& lo, glm::vec3& hi) {
    if (auto* c = o->GetComponent<iron::Collider>()) {
        glm::vec3 ctr = c->WorldCenter(), h = c->WorldHalfExtents();
        lo = ctr - h;
        hi = ctr + h;
        return;
    }
    lo = o->Position() - glm::vec3(1);
    hi = o->Position() + glm::vec3(1);
}

glm::vec3 ShotOrigin(const iron::Object* o) {
    return o->Position() + glm::vec3(0, body::kShoulderHeight, 0) +
           PlanarForward(o) * body::kArrowLead;
}

}  // namespace motion
