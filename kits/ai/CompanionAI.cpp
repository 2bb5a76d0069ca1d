/*
 * Each frame a companion finds its leader, checks or picks an enemy, and then either fights or
 * follows, never both. The leader's position is the anchor for the leash, while the search for
 * enemies is centred on the companion itself. Moving, swing timing and animation go through
 * fighter_, whose pending flag marks a blow that has been started but not yet landed.
 */
#include "kits/ai/CompanionAI.h"

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Registrar.h"
#include "engine/Registry.h"
#include "kits/base/Blows.h"
#include "kits/base/Feedback.h"
#include "kits/base/Health.h"
#include "kits/base/Motion.h"

iron::Object* CompanionAI::Leader() {
    // A follow target that is switched off is passed over in favour of the player until it is
    // active again.
    if (followTarget && followTarget->ActiveInHierarchy()) return followTarget.get();
    // Every character carries a Health, so its list is a short way to the player.
    for (Health* h : Health::All())
        if (h->GetObject()->CompareTag("Player") && h->GetObject() != GetObject())
            return h->GetObject();
    return nullptr;
}

void CompanionAI::Update() {
    auto* health = GetComponent<Health>();
    if (!health || health->isDead) return;
    float dt = iron::Time().deltaTime;
    if (dt <= 0) return;
    iron::Object* self = GetObject();
    iron::Object* leader = Leader();
    // Without a leader the leash is measured from the companion's own position.
    glm::vec3 anchor = leader ? leader->Position() : self->Position();

    if (currentEnemy) {
        auto* eh = currentEnemy->GetComponent<Health>();
        if (!currentEnemy->ActiveInHierarchy() || !eh || eh->isDead ||
            motion::FlatDistance(currentEnemy->Position(), anchor) > leashDistance) {
            currentEnemy = nullptr;
            // Drops the blow being wound up, so it does not fall on the next enemy chosen.
            fighter_.pending = false;
        }
    }
    if (!currentEnemy) {
        Health* foe = Health::NearestOpponent(health->team, self->Position(), engageDistance, self);
        // Only the nearest opponent is considered. If it stands beyond the leash, no enemy is
        // taken this frame, even if another one would qualify.
        if (foe && motion::FlatDistance(foe->GetObject()->Position(), anchor) <= leashDistance) {
            currentEnemy = foe->GetObject();
            // The first blow waits half an interval, 0.6 s with the default 1.2.
            fighter_.nextBlow = iron::Time().time + attackInterval * 0.5;
        }
    }
    if (currentEnemy) {
        iron::Object* foe = currentEnemy.get();
        glm::vec3 ep = foe->Position();
        bool archer = attackRange >= 5.0f;
        // At the default range of 1.8 a melee fighter stops at 1.44. An archer with range 10 walks
        // in to 6 but only sets off again beyond 8 or when its view is blocked, so small moves of
        // the target do not keep it walking.
        float stop = archer ? attackRange * 0.6f : attackRange * 0.8f;
        bool sees = !archer || Fighter::LineOfSight(self, foe);
        float left = motion::FlatDistance(self->Position(), ep);
        if (!archer || left > attackRange * 0.8f || !sees)
            left = fighter_.Approach(self, ep, moveSpeed, stop, turnSpeed, dt);
        else
            motion::TurnTowards(self, ep - self->Position(), turnSpeed, dt);
        // A melee swing may start early by the ground covered during the wind-up: 1.8 + 5.0 * 0.3
        // = 3.3 with the defaults. An archer gets no such allowance, as its arrow leaves from
        // where it stands.
        float reachNow = archer ? attackRange : attackRange + moveSpeed * windup;
        if (left <= reachNow && sees) fighter_.StartSwing(attackInterval, windup);
        if (fighter_.SwingDue() && currentEnemy) {
            if (archer)
                Fighter::ShootAt(self, health->team, foe, arrowSpeed, attackDamage, 2.0f);
            else if (combat::StrikeArc(self, health->team, attackRange + 0.2f, 120.0f,
                                       attackDamage) == 0)
                combat::Missed(self);
        }
        fighter_.Animate(self, left > stop + 0.05f ? 0.7f : 0.0f, archer ? 0.0f : windup * 2,
                         health);
        return;
    }
    float speedFraction = 0;
    if (leader) {
        float d = motion::FlatDistance(self->Position(), anchor);
        if (d > followDistance) {
            // With the defaults it stands still within 3, moves at 5 up to 15, and at 10 beyond
            // that.
            float speed = d > catchUpDistance ? catchUpSpeed : moveSpeed;
            fighter_.Approach(self, anchor, speed, followDistance, turnSpeed, dt);
            speedFraction = speed >= catchUpSpeed ? 1.0f : 0.6f;
        }
    }
    fighter_.Animate(self, speedFraction, 0, health);
}

namespace {
void RegisterCompanionAI() {
    auto& r = iron::Registry::Get();
    // The must rules belong to the fields they follow; attackRange and attackInterval have to be
    // above zero, while speeds and damage may be zero.
    r.Class<CompanionAI>("CompanionAI")
        .Field("followTarget", &CompanionAI::followTarget)
        .Field("followDistance", &CompanionAI::followDistance)
        .Field("moveSpeed", &CompanionAI::moveSpeed, iron::must::NotNegative{})
        .Field("catchUpSpeed", &CompanionAI::catchUpSpeed, iron::must::NotNegative{})
        .Field("catchUpDistance", &CompanionAI::catchUpDistance)
        .Field("engageDistance", &CompanionAI::engageDistance)
        .Field("leashDistance", &CompanionAI::leashDistance)
        .Field("turnSpeed", &CompanionAI::turnSpeed, iron::must::NotNegative{})
        .Field("attackRange", &CompanionAI::attackRange, iron::must::Positive{})
        .Field("attackDamage", &CompanionAI::attackDamage, iron::must::NotNegative{})
        .Field("attackInterval", &CompanionAI::attackInterval, iron::must::Positive{})
        .Field("windup", &CompanionAI::windup)
        .Field("arrowSpeed", &CompanionAI::arrowSpeed, iron::must::NotNegative{})
        .Field("currentEnemy", &CompanionAI::currentEnemy);
}
}  // namespace
IRON_REGISTER_CLASSES(RegisterCompanionAI);
