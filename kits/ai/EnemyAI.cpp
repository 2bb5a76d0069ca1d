#include "kits/ai/EnemyAI.h"

#include <cmath>

#include "engine/Engine.h"
#include "kits/character/Health.h"
#include "kits/character/Motion.h"

bool EnemyAI::CanSee(const iron::Object* o) const {
    const iron::Object* self = GetObject();
    glm::vec3 to = o->Position() - self->Position();
    float d = motion::FlatDistance(o->Position(), self->Position());
    if (d <= minDetectDistance) return true;
    if (d > maxDetectDistance || d < 1e-4f) return false;
    glm::vec3 flat = glm::normalize(glm::vec3(to.x, 0, to.z));
    float cosHalf = std::cos(glm::radians(fieldOfView * 0.5f));
    return glm::dot(flat, motion::PlanarForward(self)) >= cosHalf;
}

void EnemyAI::Start() {
    home_ = GetObject()->Position();
}

void EnemyAI::Update() {
    auto* health = GetComponent<Health>();
    if (!health || health->isDead) return;
    float dt = iron::Time().deltaTime;
    if (dt <= 0) return;
    iron::Object* self = GetObject();

    if (currentTarget) {
        auto* th = currentTarget->GetComponent<Health>();
        bool lost = !currentTarget->ActiveInHierarchy() || !th || th->isDead ||
                    motion::FlatDistance(currentTarget->Position(), self->Position()) >
                        distanceToLostTarget;
        if (lost) currentTarget = nullptr;
    }
    if (!currentTarget) {
        float reach = std::max(minDetectDistance, maxDetectDistance);
        Health* best = nullptr;
        float bestDist = reach;
        for (Health* h : Health::All()) {
            if (h->isDead || h->team == health->team || h->GetObject() == self) continue;
            float d = motion::FlatDistance(h->GetObject()->Position(), self->Position());
            if (d <= bestDist && CanSee(h->GetObject())) {
                best = h;
                bestDist = d;
            }
        }
        if (best) {
            currentTarget = best->GetObject();
            // A moment to raise the weapon before the first blow.
            nextAttack_ = iron::Time().time + attackInterval * 0.5;
        }
    }
    if (!currentTarget) {
        if (motion::FlatDistance(self->Position(), home_) > 0.3f) {
            motion::TurnTowards(self, home_ - self->Position(), turnSpeed, dt);
            motion::WalkTowards(self, home_, moveSpeed * 0.6f, 0.2f, dt);
        }
        return;
    }
    glm::vec3 tp = currentTarget->Position();
    motion::TurnTowards(self, tp - self->Position(), turnSpeed, dt);
    float left = motion::WalkTowards(self, tp, moveSpeed, attackRange * 0.9f, dt);
    if (left <= attackRange && iron::Time().time >= nextAttack_) {
        nextAttack_ = iron::Time().time + attackInterval;
        if (auto* th = currentTarget->GetComponent<Health>()) th->TakeDamage(attackDamage);
    }
}
