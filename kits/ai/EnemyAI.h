#pragma once
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "kits/ai/Fighter.h"

// A hostile fighter. It stands (or walks its patrol, or back to where it started) until it
// notices an opponent: anyone of another team closer than minDetectDistance, or closer than
// maxDetectDistance inside its field of view, or whoever hurts it. It then walks up (around
// walls in its way), raises its weapon and strikes every attackInterval seconds, and gives up
// once the target is further than distanceToLostTarget or dead. An archer (attackRange of 5 or
// more) keeps its distance and shoots arrows while it can see its target. A dormant enemy
// stands still and notices nothing until Wake() or until its detection settings are written
// non-zero (a stealth volume). It needs a Health on the same object.
class EnemyAI : public iron::Component {
  public:
    float fieldOfView = 95.0f;  // degrees, the whole cone
    float maxDetectDistance = 12.0f;
    float minDetectDistance = 4.0f;
    float distanceToLostTarget = 20.0f;
    bool dormant = false;
    float moveSpeed = 3.2f;  // 0: never leaves its post (archers on a wall)
    float turnSpeed = 360.0f;
    float attackRange = 1.8f;  // an archer shoots from further away
    float attackDamage = 8.0f;
    float attackInterval = 1.5f;
    // Seconds from raising the weapon to the blow, the warning a player has; below 0: a third
    // of attackInterval, kept between 0.4 and 0.65 s (quicker enemies warn for less time).
    float windup = 0.35f;
    float arrowSpeed = 28.0f;       // archers
    float aimSpread = 2.5f;         // degrees of scatter in an archer's shots
    std::vector<glm::vec3> patrol;  // world points walked in turn while it has no target
    iron::Ref<iron::Object> currentTarget;
    bool isAttacking = false;
    // How far from its target a melee enemy waits its turn, circling, while others strike.
    float waitDistance = 3.6f;
    // Whether it holds one of its target's attack turns (melee: at most kAttackTurns at once).
    bool hasAttackTurn = false;
    // What the body is doing, for its pose and for the art: "idle", "moving", "waiting",
    // "windingUp", "staggered", "dead".
    std::string actionState = "idle";

    // At most this many melee enemies strike at one target at a time; the rest circle.
    static constexpr int kAttackTurns = 2;
    // How many melee enemies hold a turn on TARGET now.
    static int TurnsTaken(const iron::Object* target);
    // The wind-up this enemy uses (windup, or its share of the interval).
    float Windup() const;

    // Whether the AI would notice O from where it stands now.
    bool CanSee(const iron::Object* o) const;
    bool IsArcher() const { return attackRange >= 5.0f; }
    // Ends dormancy; with detection switched off it takes the usual settings.
    void Wake();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    void Engage(float dt);
    bool TakeTurn(const iron::Object* target);
    void GiveBackTurn();
    void Wait(iron::Object* target, float speed, float dt);
    glm::vec3 home_{0.0f};
    size_t patrolIndex_ = 0;
    size_t damagedToken_ = 0;
    double staggerUntil_ = -1;
    iron::Ref<iron::Object> turnOn_;  // whose attack turn it holds
    double turnBackAt_ = -1;          // a turn just given up is not taken again before this
    float circleSign_ = 1;
    Fighter fighter_;
};
