#include "kits/ai/EnemyAI.h"

#include <cmath>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Registrar.h"
#include "engine/Registry.h"
#include "kits/base/Blows.h"
#include "kits/base/Health.h"
#include "kits/base/Motion.h"

bool EnemyAI::CanSee(const iron::Object* o) const {
    if (dormant) return false;
    const iron::Object* self = GetObject();
    glm::vec3 to = o->Position() - self->Position();
    float d = motion::FlatDistance(o->Position(), self->Position());
    if (d <= minDetectDistance) return true;
    if (d > maxDetectDistance || d < 1e-4f) return false;
    glm::vec3 flat = glm::normalize(glm::vec3(to.x, 0, to.z));
    float cosHalf = std::cos(glm::radians(fieldOfView * 0.5f));
    return glm::dot(flat, motion::PlanarForward(self)) >= cosHalf;
}

void EnemyAI::Wake() {
    dormant = false;
    if (maxDetectDistance <= 0 && minDetectDistance <= 0) {
        maxDetectDistance = 12.0f;
        minDetectDistance = 4.0f;
        if (fieldOfView <= 0) fieldOfView = 95.0f;
        if (distanceToLostTarget <= 0) distanceToLostTarget = 20.0f;
    }
}

void EnemyAI::Start() {
    home_ = GetObject()->Position();
}

void EnemyAI::OnEnable() {
    if (auto* h = GetComponent<Health>())
        damagedToken_ = h->onDamaged.Subscribe([this](Health& me, float) {
            staggerUntil_ = iron::Time().time + 0.25;
            // Whoever hurts it is noticed, asleep or not, wherever they stand.
            iron::Object* by = me.lastAttacker.get();
            if (dormant) Wake();
            if (!currentTarget && by && by->ActiveInHierarchy()) {
                auto* bh = by->GetComponent<Health>();
                if (bh && !bh->isDead && bh->team != me.team) currentTarget = by;
            }
        });
}

void EnemyAI::OnDisable() {
    if (auto* h = GetComponent<Health>(); h && damagedToken_)
        h->onDamaged.Unsubscribe(damagedToken_);
    damagedToken_ = 0;
}

void EnemyAI::Update() {
    auto* health = GetComponent<Health>();
    if (!health || health->isDead) {
        isAttacking = false;
        return;
    }
    float dt = iron::Time().deltaTime;
    if (dt <= 0) return;
    iron::Object* self = GetObject();
    // A stealth volume wakes it by writing its detection settings.
    if (dormant && (maxDetectDistance > 0 || minDetectDistance > 0)) dormant = false;
    if (dormant && !currentTarget) {
        fighter_.Animate(self, 0, 0, health);
        return;
    }

    if (currentTarget) {
        auto* th = currentTarget->GetComponent<Health>();
        bool lost = !currentTarget->ActiveInHierarchy() || !th || th->isDead ||
                    motion::FlatDistance(currentTarget->Position(), self->Position()) >
                        distanceToLostTarget;
        if (lost) {
            currentTarget = nullptr;
            fighter_.pending = false;
        }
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
            fighter_.nextBlow = iron::Time().time + attackInterval * 0.5;
        }
    }
    float speedFraction = 0;
    if (!currentTarget) {
        isAttacking = false;
        glm::vec3 goal = home_;
        if (!patrol.empty()) {
            goal = patrol[patrolIndex_ % patrol.size()];
            if (motion::FlatDistance(self->Position(), goal) < 0.5f) {
                patrolIndex_ = (patrolIndex_ + 1) % patrol.size();
                goal = patrol[patrolIndex_];
            }
        }
        if (moveSpeed > 0 && motion::FlatDistance(self->Position(), goal) > 0.3f) {
            fighter_.Approach(self, goal, moveSpeed * 0.6f, 0.2f, turnSpeed, dt);
            speedFraction = 0.4f;
        }
        fighter_.Animate(self, speedFraction, 0, health);
        return;
    }
    Engage(dt);
}

void EnemyAI::Engage(float dt) {
    iron::Object* self = GetObject();
    auto* health = GetComponent<Health>();
    iron::Object* target = currentTarget.get();
    glm::vec3 tp = target->Position();
    double now = iron::Time().time;
    bool staggered = now < staggerUntil_;
    float speed = staggered ? 0.0f : moveSpeed;
    float d = motion::FlatDistance(self->Position(), tp);
    float speedFraction = 0;
    if (IsArcher()) {
        bool sees = Fighter::LineOfSight(self, target);
        float left = d;
        if (d > attackRange * 0.8f || !sees) {
            left = fighter_.Approach(self, tp, speed, attackRange * 0.6f, turnSpeed, dt);
            speedFraction = speed > 0 ? 0.6f : 0.0f;
        } else {
            motion::TurnTowards(self, tp - self->Position(), turnSpeed, dt);
        }
        if (left <= attackRange && sees && !staggered &&
            fighter_.StartSwing(attackInterval, windup))
            isAttacking = true;
        if (fighter_.SwingDue()) {
            isAttacking = false;
            if (currentTarget)
                Fighter::ShootAt(self, health->team, target, arrowSpeed, attackDamage, aimSpread);
        }
        fighter_.Animate(self, speedFraction, 0, health);
        return;
    }
    // Raise the weapon while closing in, so the blow falls as it arrives.
    float left = fighter_.Approach(self, tp, speed, attackRange * 0.8f, turnSpeed, dt);
    if (left > attackRange * 0.8f + 0.05f) speedFraction = 0.7f;
    if (left <= attackRange + moveSpeed * windup && !staggered &&
        fighter_.StartSwing(attackInterval, windup)) {
        isAttacking = true;
        iron::AudioSource::PlayClipAtPoint("swing", self->Position(), 0.5f);
    }
    if (fighter_.SwingDue()) {
        isAttacking = false;
        int hits = combat::StrikeArc(self, health->team, attackRange + 0.2f, 120.0f, attackDamage);
        if (hits > 0) iron::AudioSource::PlayClipAtPoint("hit", self->Position(), 0.9f);
    }
    fighter_.Animate(self, speedFraction, windup * 2.0f, health);
}

namespace {
void RegisterEnemyAI() {
    auto& r = iron::Registry::Get();
    r.Class<EnemyAI>("EnemyAI")
        .Field("fieldOfView", &EnemyAI::fieldOfView)
        .Field("maxDetectDistance", &EnemyAI::maxDetectDistance, iron::must::NotNegative{})
        .Field("minDetectDistance", &EnemyAI::minDetectDistance, iron::must::NotNegative{})
        .Field("distanceToLostTarget", &EnemyAI::distanceToLostTarget, iron::must::NotNegative{})
        .Field("moveSpeed", &EnemyAI::moveSpeed, iron::must::NotNegative{})
        .Field("turnSpeed", &EnemyAI::turnSpeed, iron::must::NotNegative{})
        .Field("attackRange", &EnemyAI::attackRange, iron::must::Positive{})
        .Field("attackDamage", &EnemyAI::attackDamage, iron::must::NotNegative{})
        .Field("attackInterval", &EnemyAI::attackInterval, iron::must::Positive{})
        .Field("dormant", &EnemyAI::dormant)
        .Field("windup", &EnemyAI::windup)
        .Field("arrowSpeed", &EnemyAI::arrowSpeed, iron::must::NotNegative{})
        .Field("aimSpread", &EnemyAI::aimSpread)
        .Field("patrol", &EnemyAI::patrol)
        .Field("isAttacking", &EnemyAI::isAttacking)
        .Field("currentTarget", &EnemyAI::currentTarget)
        .Op("Wake", &EnemyAI::Wake);
}
}  // namespace
IRON_REGISTER_CLASSES(RegisterEnemyAI);
