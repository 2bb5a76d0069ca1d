/*
 * Runs a hostile fighter: Update handles death, hit-stops, dormancy, losing and finding a target,
 * and patrolling, then hands over to Engage while there is a target. Melee enemies share a limited
 * number of attack turns per target, counted over the list of enabled enemies. Those without a
 * turn circle at waitDistance, and a striker passes its turn on after a blow if another is
 * waiting. Archers take no turns but hold their shots while the turns on their target are full.
 * Taking damage, through the Health subscription, can stagger an enemy, wake it and give it a
 * target.
 */
#include "kits/ai/EnemyAI.h"

#include <algorithm>
#include <cmath>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Registrar.h"
#include "engine/Registry.h"
#include "kits/base/Blows.h"
#include "kits/base/Feedback.h"
#include "kits/base/Health.h"
#include "kits/base/Motion.h"

namespace {
// Filled by OnEnable and emptied by OnDisable, so a disabled enemy cannot keep a turn occupied or
// be handed one.
std::vector<EnemyAI*>& ActiveEnemies() {
    static std::vector<EnemyAI*> v;
    return v;
}
}  // namespace

// Counted afresh from the flags at each call, so there is no separate counter to keep in step when
// a turn ends.
int EnemyAI::TurnsTaken(const iron::Object* target) {
    int n = 0;
    for (EnemyAI* e : ActiveEnemies())
        if (e->hasAttackTurn && e->turnOn_.get() == target && !e->IsArcher()) ++n;
    return n;
}

float EnemyAI::Windup() const {
    if (windup >= 0) return windup;
    // An interval of 1.5 gives 0.5 s, 0.9 is raised from 0.3 to 0.4, and 3.0 is cut from 1.0 to
    // 0.65. A windup of zero or more is used as it is, without these limits.
    return std::clamp(attackInterval / 3.0f, 0.4f, 0.65f);
}

bool EnemyAI::TakeTurn(const iron::Object* target) {
    // Asking again while holding the turn succeeds at once, so Engage can call this every frame.
    if (hasAttackTurn && turnOn_.get() == target) return true;
    // A turn held on another target is released first; an enemy holds at most one.
    GiveBackTurn();
    if (iron::Time().time < turnBackAt_) return false;
    if (TurnsTaken(target) >= kAttackTurns) return false;
    hasAttackTurn = true;
    turnOn_ = const_cast<iron::Object*>(target);
    return true;
}

void EnemyAI::GiveBackTurn() {
    hasAttackTurn = false;
    turnOn_ = nullptr;
}

void EnemyAI::Wait(iron::Object* target, float speed, float dt) {
    // Round the target at a distance, facing it, the weapon down: a player fighting two sees
    // the others waiting their turn.
    iron::Object* self = GetObject();
    glm::vec3 p = self->Position(), tp = target->Position();
    glm::vec3 away(p.x - tp.x, 0, p.z - tp.z);
    float len = glm::length(away);
    // Standing right on the target gives no direction to normalise, so it backs away from the way
    // it faces.
    away = len > 1e-3f ? away / len : -motion::PlanarForward(self);
    float a = circleSign_ * 0.45f;
    // Turns the outward direction by 0.45 radians, about 26 degrees, so the goal stays ahead on
    // the ring and the enemy keeps circling. For example, away = (1, 0) with sign +1 and distance
    // 3.6 gives a goal about (3.24, 1.57) from the target.
    glm::vec3 round(away.x * std::cos(a) - away.z * std::sin(a), 0,
                    away.x * std::sin(a) + away.z * std::cos(a));
    glm::vec3 goal = tp + round * waitDistance;
    fighter_.pending = false;
    isAttacking = false;
    // Back out to the ring briskly, then round it at a walk.
    float pace = len < waitDistance - 0.5f ? 0.8f : 0.45f;
    fighter_.Approach(self, goal, speed * pace, 0.2f, turnSpeed, dt);
    // Comes after the step and reads the new position, so the body is turned to the target rather
    // than to the point on the ring.
    motion::TurnTowards(self, tp - self->Position(), turnSpeed, dt);
    actionState = "waiting";
    fighter_.Animate(self, 0.3f, 0, GetComponent<Health>());
}

// Tests distance and angle on the ground plane only; height and walls play no part.
bool EnemyAI::CanSee(const iron::Object* o) const {
    if (dormant) return false;
    const iron::Object* self = GetObject();
    glm::vec3 to = o->Position() - self->Position();
    float d = motion::FlatDistance(o->Position(), self->Position());
    // Inside this radius the facing does not matter.
    if (d <= minDetectDistance) return true;
    // The tiny lower limit keeps a zero-length vector away from normalize below.
    if (d > maxDetectDistance || d < 1e-4f) return false;
    glm::vec3 flat = glm::normalize(glm::vec3(to.x, 0, to.z));
    // The field is the whole cone, so 95 degrees means 47.5 to either side and a dot product of at
    // least about 0.68.
    float cosHalf = std::cos(glm::radians(fieldOfView * 0.5f));
    return glm::dot(flat, motion::PlanarForward(self)) >= cosHalf;
}

void EnemyAI::Wake() {
    dormant = false;
    // Only when both distances are off are defaults filled in; an enemy with either one set keeps
    // its own values.
    if (maxDetectDistance <= 0 && minDetectDistance <= 0) {
        maxDetectDistance = 12.0f;
        minDetectDistance = 4.0f;
        if (fieldOfView <= 0) fieldOfView = 95.0f;
        if (distanceToLostTarget <= 0) distanceToLostTarget = 20.0f;
    }
}

void EnemyAI::Start() {
    // The place it walks back to when it has no target and no patrol.
    home_ = GetObject()->Position();
}

void EnemyAI::OnEnable() {
    ActiveEnemies().push_back(this);
    // Neighbours circle opposite ways.
    circleSign_ = ActiveEnemies().size() % 2 ? 1.0f : -1.0f;
    if (auto* h = GetComponent<Health>())
        damagedToken_ = h->onDamaged.Subscribe([this](Health& me, float) {
            // Each further hit restarts the quarter second. Engage sets the speed to zero and
            // starts no swing while it lasts, though the body may still turn.
            staggerUntil_ = iron::Time().time + 0.25;
            // A blow taken while winding up breaks the blow off: striking first pays.
            if (fighter_.pending && !IsArcher()) {
                fighter_.pending = false;
                isAttacking = false;
                // Taking the later time means a hit can delay the next blow but never bring it
                // forward. With the default interval that is at least 0.75 s from now.
                fighter_.nextBlow =
                    std::max(fighter_.nextBlow, iron::Time().time + attackInterval * 0.5);
            }
            // Whoever hurts it is noticed, asleep or not, wherever they stand.
            iron::Object* by = me.lastAttacker.get();
            if (dormant) Wake();
            // A target already held is kept, whoever strikes. Otherwise the attacker must be
            // active, alive and of another team.
            if (!currentTarget && by && by->ActiveInHierarchy()) {
                auto* bh = by->GetComponent<Health>();
                if (bh && !bh->isDead && bh->team != me.team) currentTarget = by;
            }
        });
}

void EnemyAI::OnDisable() {
    auto& all = ActiveEnemies();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    GiveBackTurn();
    // A token of 0 means there is no subscription to undo.
    if (auto* h = GetComponent<Health>(); h && damagedToken_)
        h->onDamaged.Unsubscribe(damagedToken_);
    damagedToken_ = 0;
}

void EnemyAI::Update() {
    auto* health = GetComponent<Health>();
    // Death frees the turn at once, so another enemy can use it while the body is still enabled.
    if (!health || health->isDead) {
        isAttacking = false;
        GiveBackTurn();
        fighter_.ShowTelegraph(GetObject(), false);
        actionState = "dead";
        return;
    }
    float dt = iron::Time().deltaTime;
    if (dt <= 0) return;
    iron::Object* self = GetObject();
    // Held by a hit-stop: the body and its timers wait, the world's clock does not.
    if (combat::Stopped(self)) {
        // These hold absolute times, so moving them by dt keeps the time remaining unchanged: a
        // blow due in 0.2 s is still due in 0.2 s when the stop ends.
        fighter_.swingStart += dt;
        fighter_.nextBlow += dt;
        staggerUntil_ += dt;
        return;
    }
    fighter_.archer = IsArcher();
    // A stealth volume wakes it by writing its detection settings.
    if (dormant && (maxDetectDistance > 0 || minDetectDistance > 0)) dormant = false;
    // A dormant enemy that has been given a target skips this and fights.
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
            // Without this a lost target would keep one of its turns taken.
            GiveBackTurn();
        }
    }
    if (!currentTarget) {
        // The larger of the two, so a near radius set wider than the far one still works.
        float reach = std::max(minDetectDistance, maxDetectDistance);
        Health* best = nullptr;
        float bestDist = reach;
        for (Health* h : Health::All()) {
            if (h->isDead || h->team == health->team || h->GetObject() == self) continue;
            float d = motion::FlatDistance(h->GetObject()->Position(), self->Position());
            // bestDist shrinks with each find, so CanSee is asked only about candidates at least
            // as near as the best so far.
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
        fighter_.pending = false;
        fighter_.ShowTelegraph(self, false);
        actionState = "idle";
        glm::vec3 goal = home_;
        if (!patrol.empty()) {
            // The remainder keeps the index valid if the patrol list has become shorter since the
            // last frame.
            goal = patrol[patrolIndex_ % patrol.size()];
            if (motion::FlatDistance(self->Position(), goal) < 0.5f) {
                patrolIndex_ = (patrolIndex_ + 1) % patrol.size();
                goal = patrol[patrolIndex_];
            }
        }
        // It stops within 0.2 but sets off only beyond 0.3, so it does not twitch around the goal.
        // A moveSpeed of 0 keeps it at its post.
        if (moveSpeed > 0 && motion::FlatDistance(self->Position(), goal) > 0.3f) {
            fighter_.Approach(self, goal, moveSpeed * 0.6f, 0.2f, turnSpeed, dt);
            speedFraction = 0.4f;
            actionState = "moving";
        }
        fighter_.Animate(self, speedFraction, 0, health);
        return;
    }
    // Engage sets actionState first; the lines after it override that, with staggered ahead of
    // windingUp.
    Engage(dt);
    if (staggerUntil_ > iron::Time().time)
        actionState = "staggered";
    else if (fighter_.pending)
        actionState = "windingUp";
    fighter_.ShowTelegraph(self, fighter_.pending);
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
        // An archer closes in to 0.6 of its range but moves again only beyond 0.8 or when its view
        // is blocked. With range 10, that is 6 and 8.
        if (d > attackRange * 0.8f || !sees) {
            left = fighter_.Approach(self, tp, speed, attackRange * 0.6f, turnSpeed, dt);
            speedFraction = speed > 0 ? 0.6f : 0.0f;
        } else {
            motion::TurnTowards(self, tp - self->Position(), turnSpeed, dt);
        }
        actionState = speedFraction > 0 ? "moving" : "idle";
        // Holding the shot while the player already fights off two up close.
        bool busy = TurnsTaken(target) >= kAttackTurns;
        // StartSwing stands last so that it is called only when the other conditions hold.
        if (left <= attackRange && sees && !staggered && !busy &&
            fighter_.StartSwing(attackInterval, Windup())) {
            isAttacking = true;
            iron::AudioSource::PlayClipAtPoint("windup", self->Position(), 0.5f);
        }
        if (fighter_.SwingDue()) {
            isAttacking = false;
            if (currentTarget)
                Fighter::ShootAt(self, health->team, target, arrowSpeed, attackDamage, aimSpread);
        }
        fighter_.Animate(self, speedFraction, 0, health);
        return;
    }
    // Only so many strike at once: the others walk up to the ring and wait their turn there.
    if (hasAttackTurn && turnOn_.get() == target && d > waitDistance + 6.0f) GiveBackTurn();
    // With waitDistance 3.6, no turn is asked for beyond 4.6, and a held one is given back only
    // beyond 9.6. The gap lets a striker follow a retreating target without losing its turn at
    // once.
    if (!hasAttackTurn && d > waitDistance + 1.0f) {
        float left = fighter_.Approach(self, tp, speed, waitDistance, turnSpeed, dt);
        actionState = left > waitDistance + 0.05f ? "moving" : "waiting";
        // Out at the ring there must be no blow left over from an earlier turn.
        fighter_.pending = false;
        isAttacking = false;
        fighter_.Animate(self, left > waitDistance + 0.05f ? 0.7f : 0.0f, 0, health);
        return;
    }
    if (!TakeTurn(target)) {
        Wait(target, speed, dt);
        return;
    }
    float wind = Windup();
    // Raise the weapon while closing in, so the blow falls as it arrives.
    float left = fighter_.Approach(self, tp, speed, attackRange * 0.8f, turnSpeed, dt);
    if (left > attackRange * 0.8f + 0.05f) speedFraction = 0.7f;
    actionState = speedFraction > 0 ? "moving" : "idle";
    // Allows for the ground covered during the wind-up: 1.8 + 3.2 * 0.35 = 2.92 with the defaults,
    // though it walks on to 1.44.
    if (left <= attackRange + moveSpeed * wind && !staggered &&
        fighter_.StartSwing(attackInterval, wind)) {
        isAttacking = true;
        iron::AudioSource::PlayClipAtPoint("windup", self->Position(), 0.6f);
    }
    if (fighter_.SwingDue()) {
        isAttacking = false;
        iron::AudioSource::PlayClipAtPoint("swing", self->Position(), 0.5f);
        // The arc reaches 0.2 past attackRange, and zero hits are passed on as a miss.
        int hits = combat::StrikeArc(self, health->team, attackRange + 0.2f, 120.0f, attackDamage);
        if (hits == 0) combat::Missed(self);
        // Another raider waiting for this target takes the next turn.
        for (EnemyAI* other : ActiveEnemies())
            if (other != this && other->currentTarget.get() == target && !other->IsArcher() &&
                !other->hasAttackTurn && other->actionState == "waiting") {
                GiveBackTurn();
                // Without this delay it could take the turn straight back before the waiting one
                // has updated. Until then TakeTurn refuses and it circles in Wait. If nobody is
                // waiting, it keeps its turn.
                turnBackAt_ = iron::Time().time + attackInterval;
                break;
            }
    }
    fighter_.Animate(self, speedFraction, wind * 2.0f, health);
}

namespace {
void RegisterEnemyAI() {
    auto& r = iron::Registry::Get();
    // Besides the tuning values, running state such as currentTarget, hasAttackTurn and
    // actionState is registered by name, so renaming one of these strings affects whatever looks
    // it up.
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
        .Field("waitDistance", &EnemyAI::waitDistance)
        .Field("hasAttackTurn", &EnemyAI::hasAttackTurn)
        .Field("actionState", &EnemyAI::actionState)
        .Op("Wake", &EnemyAI::Wake);
}
}  // namespace
IRON_REGISTER_CLASSES(RegisterEnemyAI);
