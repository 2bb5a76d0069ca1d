#pragma once
#include <glm/glm.hpp>
#include <string>

#include "engine/Component.h"
#include "engine/Content.h"
#include "engine/Event.h"
#include "engine/Ref.h"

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
