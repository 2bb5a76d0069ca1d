#pragma once
#include "game/gameplay/triggers/TagTrigger.h"

class Animator;

// A side door: the player at it opens it.
class DoorHandle : public TagTrigger {
  public:
    iron::Ref<Animator> door;

  protected:
    void OnTagEnter(iron::Object& entering) override;
};

namespace gameplay {
// Swings DOOR open ("Open") and takes VOLUME away 3 s later; WHO names the trigger in the log
// line when there is no door.
void OpenDoorAndRetire(Animator* door, iron::Component& volume, const char* who);
}  // namespace gameplay
