#pragma once
#include "engine/Component.h"
#include "engine/Ref.h"
#include "kits/ai/Fighter.h"

// A fighter on the player's side. It keeps near the one it follows (the player-tagged
// character unless set), and when an opponent comes within engageDistance of it while it is
// not too far from the player, it goes for the nearest one (round walls like the enemies).
// An archer companion (attackRange of 5 or more) shoots from where it stands. It needs a Health
// on the same object.
class CompanionAI : public iron::Component {
  public:
    iron::Ref<iron::Object> followTarget;
    float followDistance = 3.0f;
    float moveSpeed = 5.0f;
    float catchUpSpeed = 10.0f;  // when it has fallen far behind (the player rides)
    float catchUpDistance = 15.0f;
    float engageDistance = 9.0f;
    float leashDistance = 25.0f;  // it will not chase further than this from the one it follows
    float turnSpeed = 420.0f;
    float attackRange = 1.8f;
    float attackDamage = 20.0f;
    float attackInterval = 1.2f;
    float windup = 0.3f;
    float arrowSpeed = 30.0f;
    iron::Ref<iron::Object> currentEnemy;

    void Update() override;

  private:
    iron::Object* Leader();
    Fighter fighter_;
};
