#pragma once
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Content.h"
#include "engine/Event.h"
#include "engine/Ref.h"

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

// Water: a trigger volume whose surface is at surfaceHeight (world y; 0: the volume's top).
class WaterVolume : public iron::Component {
  public:
    float surfaceHeight = 0.0f;
    float Surface() const;
    // Whether the world point lies inside the volume's footprint and below its surface.
    bool Contains(const glm::vec3& p) const;
    // The water whose footprint holds P, or nullptr.
    static WaterVolume* At(const glm::vec3& p);
    static const std::vector<WaterVolume*>& All();
    void OnEnable() override;
    void OnDisable() override;
};

// Swimming for the player: deep water (deeper than wadeDepth at the feet) makes it float with
// its head above the surface, slower; leaving it (shallow ground or the bank) ends it.
class SwimAction : public iron::Component {
  public:
    bool isSwimming = false;
    float swimSpeedFactor = 0.5f;
    float wadeDepth = 1.1f;   // water shallower than this is walked through
    float floatDepth = 1.3f;  // the feet below the surface while swimming
    iron::ActionList onStartSwim;
    iron::ActionList onEndSwim;
    iron::Event<SwimAction&> startSwim;
    iron::Event<SwimAction&> endSwim;

    // Called by the controller each frame with where its feet are and where the ground is:
    // starts or ends the swim. Returns the height the feet should float at, or NAN when not
    // swimming.
    float Check(const glm::vec3& feet, float ground);
    void OnDisable() override;

  private:
    void Set(bool on);
};

// A volume the player-tagged character walks into and out of; the base of the action and
// ladder triggers. The volume is the object's trigger collider (a box without one: 2 m cube).
class PlayerZone : public iron::Component {
  public:
    iron::ActionList onPlayerEnter;
    iron::ActionList onPlayerExit;
    iron::Event<PlayerZone&> playerEntered;
    iron::Event<PlayerZone&> playerExited;
    bool PlayerInside() const { return inside_; }
    iron::Object* Occupant() const { return occupant_.get(); }
    bool Contains(const glm::vec3& p) const;
    // The zone the character O stands in, most recently entered first, or nullptr.
    static PlayerZone* Holding(const iron::Object* o);
    // Runs the zone's action for O; the base does nothing.
    virtual bool ActFor(iron::Object* o);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  protected:
    bool inside_ = false;
    iron::Ref<iron::Object> occupant_;
};

// A lever, a door, a climb start: while the player is inside, the action control (DoAction)
// runs onAction. oneShot switches the trigger off after its first action.
class ActionTrigger : public PlayerZone {
  public:
    std::string actionName;
    bool oneShot = false;
    iron::ActionList onAction;
    iron::Event<ActionTrigger&> action;
    // False when the player is not inside.
    bool DoAction();
    bool ActFor(iron::Object* o) override;
};

// The foot of a ladder: the action control starts climbing the ladder object's Climbable.
class LadderAction : public PlayerZone {
  public:
    iron::Ref<iron::Object> ladder;
    bool DoAction();
    bool ActFor(iron::Object* o) override;
};
