#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Content.h"
#include "engine/Event.h"
#include "engine/Ref.h"
#include "kits/actions/Actions.h"

namespace iron {
class Collider;
}

// A wall, cliff or ladder the player can climb: its collider's faces are climbable up to
// topHeight (world y; 0: the top of the collider).
class Climbable : public iron::Component {
  public:
    float topHeight = 0.0f;
    // The world height of the top, where a climb ends by stepping onto it.
    float Top() const;
    iron::Collider* Body() const;
    static const std::vector<Climbable*>& All();
    void OnEnable() override;
    void OnDisable() override;
};

// Climbing for the player: walking into a Climbable starts it (or StartClimb / a ladder's
// action); the stick then moves up, down and sideways on the face; reaching the top steps onto
// it and climbing down to the ground lets go.
class ClimbAction : public iron::Component {
  public:
    bool isClimbing = false;
    float climbSpeed = 2.0f;
    bool autoClimb = true;  // walking into a climbable face starts the climb
    iron::ActionList onStartClimb;
    iron::ActionList onEndClimb;
    iron::Event<ClimbAction&> startClimb;
    iron::Event<ClimbAction&> endClimb;
    iron::Ref<Climbable> surface;  // what it climbs now

    // Starts climbing the nearest Climbable within reach (or ON when given). False when there
    // is none, it already climbs or the character is dead.
    bool StartClimb();
    bool ClimbOn(Climbable* on);
    // Lets go where it is; false when it was not climbing.
    bool EndClimb();
    // One frame of climbing by the stick (h sideways, v up); the controller calls it.
    void Climb(float h, float v, float dt);
    // Called by the controller when its walk pushed against COLLIDER.
    void PushedInto(iron::Collider* collider);
    void OnDisable() override;
};

// The foot of a ladder: the action control starts climbing the ladder object's Climbable.
class LadderAction : public PlayerZone {
  public:
    iron::Ref<iron::Object> ladder;
    bool DoAction();
    bool ActFor(iron::Object* o) override;
};
