#pragma once
#include "game/gameplay/triggers/TagTrigger.h"

class Animator;

// The keep's gate: the player at it opens the door and the level completes 5 s later.
class DoorOpen : public TagTrigger {
  public:
    iron::Ref<Animator> door;

  protected:
    void OnTagEnter(iron::Object& entering) override;
};
