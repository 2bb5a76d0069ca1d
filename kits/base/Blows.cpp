#include "kits/base/Blows.h"

#include <cmath>
#include <vector>

#include "engine/Engine.h"
#include "engine/Object.h"
#include "kits/base/Hands.h"
#include "kits/base/Health.h"
#include "kits/base/Motion.h"

namespace combat {

float AfterBlock(const Health& target, const glm::vec3& from, float damage) {
    auto* hands = target.GetComponent<Hands>();
    float block = hands ? hands->BlockFraction() : 0.0f;
    if (block <= 0) return damage;
    const iron::Object* t = target.GetObject();
    glm::vec3 to = from - t->Position();
    to.y = 0;
    if (glm::length(to) < 1e-4f) return damage * (1.0f - block);
    // The shield covers the front half of the holder.
    bool front = glm::dot(glm::normalize(to), motion::PlanarForward(t)) > 0.0f;
    return front ? damage * (1.0f - block) : damage;
}

bool InArc(const iron::Object* attacker, const iron::Object* target, float reach,
           float arcDegrees) {
    glm::vec3 a = attacker->Position(), b = target->Position();
    // Bodies are not points: the reach counts to the target's side, not its middle.
    float d = motion::FlatDistance(a, b);
    if (d > reach + 0.3f) return false;
    if (std::abs(a.y - b.y) > 2.0f) return false;
    if (d < 0.4f) return true;  // right on top of the attacker
    glm::vec3 to(b.x - a.x, 0, b.z - a.z);
    float cosHalf = std::cos(glm::radians(std::min(arcDegrees, 360.0f) * 0.5f));
    return glm::dot(to / d, motion::PlanarForward(attacker)) >= cosHalf - 1e-4f;
}

int StrikeArc(iron::Object* attacker, int team, float reach, float arcDegrees, float damage) {
    // Deaths during the blow change the list of characters: pick first, then hit.
    std::vector<iron::Ref<Health>> hit;
    for (Health* h : Health::All()) {
        if (h->isDead || h->team == team || h->GetObject() == attacker) continue;
        if (!h->GetObject()->ActiveInHierarchy()) continue;
        if (InArc(attacker, h->GetObject(), reach, arcDegrees)) hit.emplace_back(h);
    }
    glm::vec3 from = attacker->Position();
    for (auto& h : hit)
        if (h) h->TakeDamageFrom(AfterBlock(*h, from, damage), attacker);
    return static_cast<int>(hit.size());
}

}  // namespace combat
