/*
 * Picks whom a blow goes to and keeps each player's lock. BestTarget gathers the living opponents
 * into two parallel lists and lets ChooseTarget, which knows only positions, pick an index.
 * ToggleLock uses the same choice with wider rules and stores the result in a shared list of
 * locks. LockedTarget checks the entry whenever it is read and drops it once it no longer holds.
 */
#include "kits/base/Targeting.h"

#include <algorithm>
#include <cmath>

#include "engine/Object.h"
#include "kits/base/Health.h"
#include "kits/base/Motion.h"

namespace combat {
namespace {

// Degrees between the flat facing and the flat way to P, and the flat distance.
bool Measure(const glm::vec3& from, const glm::vec3& facing, const glm::vec3& p, float& angle,
             float& dist) {
    glm::vec2 to(p.x - from.x, p.z - from.z);
    dist = glm::length(to);
    // Returning false leaves angle unset, so callers must test the result before reading it.
    if (std::abs(p.y - from.y) > 2.0f) return false;
    glm::vec2 f(facing.x, facing.z);
    float fl = glm::length(f);
    if (dist < 1e-4f || fl < 1e-4f) {
        // On the same spot, or without a flat facing, there is no angle to measure, so it counts
        // as straight ahead.
        angle = 0;
        return true;
    }
    float c = std::clamp(glm::dot(to / dist, f / fl), -1.0f, 1.0f);
    angle = glm::degrees(std::acos(c));
    return true;
}

struct LockEntry {
    iron::Ref<iron::Object> player;
    iron::Ref<iron::Object> target;
};
std::vector<LockEntry>& Locks() {
    static std::vector<LockEntry> v;
    return v;
}

}  // namespace

int ChooseTarget(const glm::vec3& from, const glm::vec3& facing, float reach,
                 const std::vector<glm::vec3>& candidates, int current, const TargetRules& rules) {
    // With a reach of 1.5 and the default rules the range is 2.7. The current target is kept out
    // to 3.7 and up to 100 degrees to either side, against 60 for a new one.
    float range = reach + rules.step;
    if (current >= 0 && static_cast<size_t>(current) < candidates.size()) {
        float a, d;
        if (Measure(from, facing, candidates[static_cast<size_t>(current)], a, d) &&
            d <= range + rules.keepSlack && a <= rules.keepCone * 0.5f)
            return current;
    }
    int best = -1;
    float bestScore = 1e30f;
    for (size_t i = 0; i < candidates.size(); ++i) {
        float a, d;
        if (!Measure(from, facing, candidates[i], a, d)) continue;
        if (d > range || a > rules.cone * 0.5f) continue;
        // Angle and distance weigh alike over the cone's half and the range: one straight ahead
        // a little further beats one close by at the cone's edge.
        float score = a / (rules.cone * 0.5f) + d / range;
        if (score < bestScore) {
            bestScore = score;
            best = static_cast<int>(i);
        }
    }
    return best;
}

Health* BestTarget(const iron::Object* attacker, int team, float reach, const iron::Object* current,
                   const TargetRules& rules) {
    std::vector<glm::vec3> at;
    std::vector<Health*> who;
    int cur = -1;
    for (Health* h : Health::All()) {
        if (h->isDead || h->team == team || h->GetObject() == attacker) continue;
        if (!h->GetObject()->ActiveInHierarchy()) continue;
        // An index into the filtered lists, not into All(). It stays -1 when current was skipped,
        // and a new target is then chosen.
        if (h->GetObject() == current) cur = static_cast<int>(who.size());
        at.push_back(h->GetObject()->Position());
        who.push_back(h);
    }
    int i =
        ChooseTarget(attacker->Position(), motion::PlanarForward(attacker), reach, at, cur, rules);
    return i >= 0 ? who[static_cast<size_t>(i)] : nullptr;
}

void Lock(const iron::Object* player, iron::Object* target) {
    // Clearing the old entry first keeps it to one lock per player; a null target therefore only
    // unlocks.
    Unlock(player);
    if (player && target) Locks().push_back({const_cast<iron::Object*>(player), target});
}

void Unlock(const iron::Object* player) {
    std::erase_if(Locks(),
                  [player](const LockEntry& e) { return !e.player || e.player == player; });
}

iron::Object* LockedTarget(const iron::Object* player) {
    for (LockEntry& e : Locks()) {
        if (e.player.get() != player) continue;
        iron::Object* t = e.target.get();
        auto* h = t ? t->GetComponent<Health>() : nullptr;
        bool valid = h && !h->isDead && t->ActiveInHierarchy() &&
                     motion::FlatDistance(t->Position(), player->Position()) <= kLockRange;
        if (valid) return t;
        // Erasing from the list invalidates e and the loop over it, hence the return right after.
        Unlock(player);
        return nullptr;
    }
    return nullptr;
}

bool ToggleLock(iron::Object* player, int team) {
    if (!player) return false;
    if (LockedTarget(player)) {
        Unlock(player);
        return false;
    }
    TargetRules wide;
    wide.cone = 160.0f;
    wide.step = 0;
    Health* h = BestTarget(player, team, kLockRange, nullptr, wide);
    if (!h) {
        // With nobody in front it looks all round. The angle still weighs in the score, now
        // against 180 degrees instead of 80.
        wide.cone = 360.0f;
        h = BestTarget(player, team, kLockRange, nullptr, wide);
    }
    if (!h) return false;
    Lock(player, h->GetObject());
    return true;
}

}  // namespace combat
