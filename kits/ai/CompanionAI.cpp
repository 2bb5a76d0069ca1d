#include "kits/ai/CompanionAI.h"

#include "engine/Engine.h"
#include "kits/character/Health.h"
#include "kits/character/Motion.h"

iron::Object* CompanionAI::Leader() {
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
    glm::vec3 anchor = leader ? leader->Position() : self->Position();

    if (currentEnemy) {
        auto* eh = currentEnemy->GetComponent<Health>();
        if (!currentEnemy->ActiveInHierarchy() || !eh || eh->isDead ||
            motion::FlatDistance(currentEnemy->Position(), anchor) > leashDistance)
            currentEnemy = nullptr;
    }
    if (!currentEnemy) {
        Health* foe = Health::NearestOpponent(health->team, self->Position(), engageDistance, self);
        if (foe && motion::FlatDistance(foe->GetObject()->Position(), anchor) <= leashDistance) {
            currentEnemy = foe->GetObject();
            nextAttack_ = iron::Time().time + attackInterval * 0.5;
        }
    }
    if (currentEnemy) {
        glm::vec3 ep = currentEnemy->Position();
        motion::TurnTowards(self, ep - self->Position(), turnSpeed, dt);
        float left = motion::WalkTowards(self, ep, moveSpeed, attackRange * 0.9f, dt);
        if (left <= attackRange && iron::Time().time >= nextAttack_) {
            nextAttack_ = iron::Time().time + attackInterval;
            if (auto* eh = currentEnemy->GetComponent<Health>()) eh->TakeDamage(attackDamage);
        }
        return;
    }
    if (!leader) return;
    float d = motion::FlatDistance(self->Position(), anchor);
    if (d <= followDistance) return;
    float speed = d > catchUpDistance ? catchUpSpeed : moveSpeed;
    motion::TurnTowards(self, anchor - self->Position(), turnSpeed, dt);
    motion::WalkTowards(self, anchor, speed, followDistance, dt);
}
