#include "engine/Physics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Engine.h"

namespace iron {

namespace {
// Pairs that overlapped in the previous step, so only new contacts are reported.
std::set<std::pair<const Collider*, const Collider*>>& Touching() {
    // Each pair is stored with the lower address first, so it has one key whichever way it is met.
    // Entries must go before a collider dies, or a new one at the same address could pass for an
    // old contact.
    static std::set<std::pair<const Collider*, const Collider*>> s;
    return s;
}

glm::vec3 Abs(glm::vec3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

// Closest points of two segments (for capsule and sphere pairs).
float SegmentSegmentDistance(glm::vec3 p1, glm::vec3 q1, glm::vec3 p2, glm::vec3 q2) {
    glm::vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    float s = 0, t = 0;
    // Spheres arrive as segments of no length, so the zero-length cases are normal and must be
    // handled before dividing by a or e.
    if (a <= 1e-12f && e <= 1e-12f) return glm::length(p1 - p2);
    if (a <= 1e-12f) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        float c = glm::dot(d1, r);
        if (e <= 1e-12f) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            float b = glm::dot(d1, d2), denom = a * e - b * b;
            // For parallel segments denom is zero and s starts at 0.
            s = denom != 0 ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            // t is solved for that s; if it falls outside 0 to 1 it is clamped and s solved again.
            // For (0,0,0)-(10,0,0) and (4,3,0)-(4,9,0), s = 0.4 and t = -0.5, so t becomes 0, s
            // stays 0.4 and the distance is 3.
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    return glm::length((p1 + d1 * s) - (p2 + d2 * t));
}

// Boxes are tested as their world-aligned bounds: content uses upright volumes.
bool BoxPoint(const Collider& box, glm::vec3 p, float radius) {
    glm::vec3 c = box.WorldCenter(), h = box.WorldHalfExtents();
    // The nearest point of the box; for a point inside it is the point itself, so the distance is
    // 0.
    glm::vec3 q = glm::clamp(p, c - h, c + h);
    return glm::length(q - p) <= radius;
}

// Gives a sphere as a segment with equal ends, so one set of tests serves spheres and capsules. A
// box must not be passed, since everything but a sphere is cast to a capsule.
void Segment(const Collider& c, glm::vec3& a, glm::vec3& b, float& r) {
    if (c.shape == Collider::Shape::Sphere) {
        a = b = c.WorldCenter();
        r = static_cast<const SphereCollider&>(c).WorldRadius();
    } else {
        auto seg = static_cast<const CapsuleCollider&>(c).Segment();
        a = seg.first;
        b = seg.second;
        r = static_cast<const CapsuleCollider&>(c).WorldRadius();
    }
}

float RaySphere(glm::vec3 o, glm::vec3 d, glm::vec3 c, float r) {
    glm::vec3 m = o - c;
    float b = glm::dot(m, d), cc = glm::dot(m, m) - r * r;
    // The origin is outside and the ray points away from the centre.
    if (cc > 0 && b > 0) return -1;
    float disc = b * b - cc;
    if (disc < 0) return -1;
    // The nearer root, for a normalised d. From z = -5 towards a unit sphere at 0, b = -5 and cc =
    // 24, so t = 5 - 1 = 4. A negative root here means the origin is inside, which counts as 0.
    float t = -b - std::sqrt(disc);
    return t < 0 ? 0 : t;
}

// The round side of a capsule: where the ray first meets the cylinder of radius R about the
// segment A-B between its ends (the ends are spheres of their own); 0 from inside, -1 when it
// misses. D is normalised.
float RayCylinder(glm::vec3 o, glm::vec3 d, glm::vec3 a, glm::vec3 b, float r) {
    glm::vec3 ba = b - a, oa = o - a;
    float baba = glm::dot(ba, ba), bard = glm::dot(ba, d), baoa = glm::dot(ba, oa);
    // The terms are multiplied by the squared axis length, so the axis need not be normalised. k0
    // <= 0 means the origin is within r of the endless axis line.
    float k2 = baba - bard * bard;
    float k1 = baba * glm::dot(d, oa) - baoa * bard;
    float k0 = baba * glm::dot(oa, oa) - baoa * baoa - r * r * baba;
    if (k0 <= 0 && baoa >= 0 && baoa <= baba) return 0;
    if (k2 < 1e-9f * baba) return -1;  // along the axis: only the ends can be met
    float h = k1 * k1 - k2 * k0;
    if (h < 0) return -1;
    float t = (-k1 - std::sqrt(h)) / k2;
    if (t < 0) return -1;
    // Position along the axis, from 0 at a to baba at b. A hit beyond either end is left to the
    // end spheres.
    float along = baoa + t * bard;
    return along >= 0 && along <= baba ? t : -1;
}

float RayBox(glm::vec3 o, glm::vec3 d, glm::vec3 lo, glm::vec3 hi) {
    // Starting at 0 makes an origin inside the box return 0, and makes a box behind the ray a miss
    // because its tmax is negative.
    float tmin = 0, tmax = 1e30f;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this pair of faces would divide by zero; it misses if it starts
        // outside them, else they set no limit.
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < lo[i] || o[i] > hi[i]) return -1;
        } else {
            float inv = 1.0f / d[i];
            float t1 = (lo[i] - o[i]) * inv, t2 = (hi[i] - o[i]) * inv;
            if (t1 > t2) std::swap(t1, t2);
            tmin = std::max(tmin, t1);
            tmax = std::min(tmax, t2);
            if (tmin > tmax) return -1;
        }
    }
    return tmin;
}
}  // namespace

void Collider::OnEnable() {
    Engine::Get().Colliders().push_back(this);
}
void Collider::OnDisable() {
    auto& v = Engine::Get().Colliders();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    // A collider enabled again while still overlapping is therefore reported as a new contact.
    Physics::Forget(this);
}

glm::vec3 Collider::WorldCenter() const {
    return glm::vec3(GetObject()->WorldMatrix() * glm::vec4(center, 1.0f));
}

glm::vec3 BoxCollider::WorldHalfExtents() const {
    // The columns are the box's axes with scale included. A cube of side 2 turned 45 degrees about
    // y gets half extents of about 1.41 in x and z, and 1 in y.
    glm::mat3 m(GetObject()->WorldMatrix());
    glm::vec3 h = size * 0.5f;
    // Bounds of the rotated box.
    return Abs(m[0]) * h.x + Abs(m[1]) * h.y + Abs(m[2]) * h.z;
}

// The object's scale through all its parents, unsigned.
static glm::vec3 WorldScale(const Object* o) {
    glm::vec3 s = Abs(o->localScale);
    for (Object* p = o->Parent(); p; p = p->Parent()) s *= Abs(p->localScale);
    return s;
}

float SphereCollider::WorldRadius() const {
    glm::vec3 s = WorldScale(GetObject());
    // The largest scale wins, so the shape stays a sphere: radius 0.5 under scale (1, 3, 1)
    // becomes 1.5.
    return radius * std::max({s.x, s.y, s.z});
}
glm::vec3 SphereCollider::WorldHalfExtents() const {
    return glm::vec3(WorldRadius());
}

float CapsuleCollider::WorldRadius() const {
    glm::vec3 s = WorldScale(GetObject());
    // The capsule stands along its local y, so y scale lengthens the segment but does not thicken
    // it.
    return radius * std::max(s.x, s.z);
}

std::pair<glm::vec3, glm::vec3> CapsuleCollider::Segment() const {
    glm::mat4 w = GetObject()->WorldMatrix();
    // height includes both round ends: height 2 and radius 0.5 put the ends 0.5 above and below
    // the centre. A height under twice the radius gives 0, which leaves a sphere.
    float half = std::max(0.0f, height * 0.5f - radius);
    glm::vec3 a = glm::vec3(w * glm::vec4(center + glm::vec3(0, -half, 0), 1.0f));
    glm::vec3 b = glm::vec3(w * glm::vec4(center + glm::vec3(0, half, 0), 1.0f));
    return {a, b};
}

glm::vec3 CapsuleCollider::WorldHalfExtents() const {
    auto [a, b] = Segment();
    float r = WorldRadius();
    return Abs(b - a) * 0.5f + glm::vec3(r);
}

bool Collider::Overlaps(const Collider& o) const {
    if (shape == Shape::Box && o.shape == Shape::Box) {
        glm::vec3 d = Abs(WorldCenter() - o.WorldCenter());
        glm::vec3 h = WorldHalfExtents() + o.WorldHalfExtents();
        // Boxes that just touch count as overlapping.
        return d.x <= h.x && d.y <= h.y && d.z <= h.z;
    }
    if (shape == Shape::Box || o.shape == Shape::Box) {
        const Collider& box = shape == Shape::Box ? *this : o;
        const Collider& round = shape == Shape::Box ? o : *this;
        glm::vec3 a, b;
        float r;
        // For a sphere a equals b, so the five samples are the same point.
        Segment(round, a, b, r);
        // Sample the inner segment; capsules in content are short compared to volumes.
        for (int i = 0; i <= 4; ++i)
            if (BoxPoint(box, a + (b - a) * (i / 4.0f), r)) return true;
        return false;
    }
    glm::vec3 a1, b1, a2, b2;
    float r1, r2;
    Segment(*this, a1, b1, r1);
    Segment(o, a2, b2, r2);
    return SegmentSegmentDistance(a1, b1, a2, b2) <= r1 + r2;
}

// dir must be normalised, as Physics::Raycast makes it, for the result to be a distance that can
// be compared with maxDistance.
float Collider::Raycast(const glm::vec3& origin, const glm::vec3& dir, float maxDistance) const {
    float t = -1;
    if (shape == Shape::Box) {
        glm::vec3 c = WorldCenter(), h = WorldHalfExtents();
        t = RayBox(origin, dir, c - h, c + h);
    } else {
        glm::vec3 a, b;
        float r;
        Segment(*this, a, b, r);
        float best = -1;
        auto take = [&](float v) {
            if (v >= 0 && (best < 0 || v < best)) best = v;
        };
        take(RaySphere(origin, dir, a, r));
        take(RaySphere(origin, dir, b, r));
        // Needed for spheres: with a equal to b all of RayCylinder's products are zero, and it
        // would report a hit at distance 0.
        if (glm::length(b - a) > 1e-6f) take(RayCylinder(origin, dir, a, b, r));
        t = best;
    }
    return (t >= 0 && t <= maxDistance) ? t : -1;
}

bool RayIgnore::Skips(const Collider& c) const {
    if (Empty()) return false;
    for (const Object* o = c.GetObject(); o; o = o->Parent()) {
        if (o == one_) return true;
        for (const Object* m : many_)
            if (o == m) return true;
    }
    return false;
}

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                      float maxDistance, bool hitTriggers, const RayIgnore& ignore) {
    // A line from or towards no place (NaN, an infinity) meets nothing; its length may be
    // endless, but not NaN.
    auto finite = [](const glm::vec3& v) {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    };
    if (!finite(origin) || !finite(direction) || std::isnan(maxDistance)) return false;
    // Scaled first, so that a direction of the largest floats still has a length.
    float largest =
        std::max({std::fabs(direction.x), std::fabs(direction.y), std::fabs(direction.z)});
    if (!(largest > 0)) return false;
    glm::vec3 scaled = direction / largest;
    if (glm::length(scaled) * largest < 1e-9f) return false;
    glm::vec3 d = glm::normalize(scaled);
    maxDistance = std::min(maxDistance, std::numeric_limits<float>::max());
    bool found = false;
    for (Collider* c : Engine::Get().Colliders()) {
        if (!c->IsActiveAndEnabled() || (c->isTrigger && !hitTriggers)) continue;
        float t = c->Raycast(origin, d, found ? hit.distance : maxDistance);
        // The line test first: most colliders are missed, and only a hit needs the hierarchy.
        if (t >= 0 && (!found || t < hit.distance) && !ignore.Skips(*c)) {
            found = true;
            hit.collider = c;
            hit.distance = t;
            hit.point = origin + d * t;
        }
    }
    return found;
}

bool Physics::Linecast(const glm::vec3& from, const glm::vec3& to, RaycastHit& hit,
                       bool hitTriggers, const RayIgnore& ignore) {
    return Raycast(from, to - from, hit, glm::length(to - from), hitTriggers, ignore);
}

void Physics::Deliver(Collider& a, Collider& b, bool trigger) {
    // A handler may destroy either collider, so both are checked through Refs before the second
    // side is told.
    Ref<Collider> ra(&a), rb(&b);
    auto send = [&](Object* to, Collider& other) {
        if (!to) return;
        // The handlers run over a copy, as they may add or remove components. Ones added meanwhile
        // are not called, and ones that are gone or switched off are skipped.
        std::vector<Ref<Component>> comps;
        for (auto& c : to->Components()) comps.push_back(c.get());
        for (auto& c : comps) {
            if (!c || !c->IsActiveAndEnabled()) continue;
            if (trigger)
                c->OnTriggerEnter(other);
            else
                c->OnCollisionEnter(other);
        }
    };
    send(a.GetObject(), b);
    if (ra && rb) send(b.GetObject(), a);
}

void Physics::Step(Engine& engine) {
    auto colliders = engine.Colliders();
    std::set<std::pair<const Collider*, const Collider*>> now;
    std::vector<std::pair<Ref<Collider>, Ref<Collider>>> fresh;
    // Broad phase: only pairs whose bounds overlap along x are tested, in the order a full
    // sweep of every pair would meet them (so entries are reported in the same order).
    // A village holds hundreds of walls that never move; testing each against each other
    // every step would cost more than the rest of the frame.
    const size_t n = colliders.size();
    std::vector<glm::vec3> centre(n), half(n);
    std::vector<float> lo(n), hi(n);
    std::vector<size_t> order(n);
    std::vector<char> nowhere(n);
    for (size_t i = 0; i < n; ++i) {
        const Collider& c = *colliders[i];
        if (c.shape == Collider::Shape::Box) {
            // One world matrix for both, instead of one each.
            glm::mat4 w = c.GetObject()->WorldMatrix();
            glm::mat3 m(w);
            glm::vec3 h = static_cast<const BoxCollider&>(c).size * 0.5f;
            centre[i] = glm::vec3(w * glm::vec4(c.center, 1.0f));
            half[i] = glm::abs(m[0]) * h.x + glm::abs(m[1]) * h.y + glm::abs(m[2]) * h.z;
        } else {
            centre[i] = c.WorldCenter();
            half[i] = c.WorldHalfExtents();
        }
        lo[i] = centre[i].x - half[i].x;
        hi[i] = centre[i].x + half[i].x;
        order[i] = i;
        // A transform written straight into its fields with no number in it (the setters refuse
        // one) is nowhere: it touches nothing, and the sort below never compares a NaN.
        nowhere[i] =
            !std::isfinite(lo[i] + hi[i] + centre[i].y + centre[i].z + half[i].y + half[i].z);
        if (nowhere[i]) lo[i] = hi[i] = std::numeric_limits<float>::infinity();
    }
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return lo[a] < lo[b]; });
    std::vector<std::pair<size_t, size_t>> candidates;
    for (size_t k = 0; k < n; ++k) {
        size_t i = order[k];
        for (size_t m = k + 1; m < n && lo[order[m]] <= hi[i]; ++m) {
            size_t j = order[m];
            candidates.push_back(i < j ? std::make_pair(i, j) : std::make_pair(j, i));
        }
    }
    std::sort(candidates.begin(), candidates.end());
    for (auto [i, j] : candidates) {
        {
            Collider* a = colliders[i];
            Collider* b = colliders[j];
            if (a->GetObject() == b->GetObject() || nowhere[i] || nowhere[j]) continue;
            if (a->isTrigger && b->isTrigger) continue;
            // Apart in bounds: apart in shape too. Two boxes are their bounds.
            glm::vec3 d = glm::abs(centre[i] - centre[j]), reach = half[i] + half[j];
            if (d.x > reach.x || d.y > reach.y || d.z > reach.z) continue;
            bool boxes = a->shape == Collider::Shape::Box && b->shape == Collider::Shape::Box;
            if (!boxes && !a->Overlaps(*b)) continue;
            auto key = a < b ? std::make_pair((const Collider*)a, (const Collider*)b)
                             : std::make_pair((const Collider*)b, (const Collider*)a);
            now.insert(key);
            if (!Touching().count(key)) fresh.push_back({a, b});
        }
    }
    Touching() = std::move(now);
    for (auto& [a, b] : fresh)
        if (a && b) Deliver(*a, *b, a->isTrigger || b->isTrigger);
}

void Physics::Forget(Collider* c) {
    // The collider can be on either side of a pair, so the whole set is walked; erase returns the
    // next iterator, which keeps the loop valid.
    auto& t = Touching();
    for (auto it = t.begin(); it != t.end();)
        it = (it->first == c || it->second == c) ? t.erase(it) : std::next(it);
}

}  // namespace iron
