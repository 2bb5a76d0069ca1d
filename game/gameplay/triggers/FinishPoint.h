#pragma once
#include "game/gameplay/triggers/TagTrigger.h"

// The end of a run: the level completes 2 s after the player reaches it.
class FinishPoint : public TagTrigger {
  protected:
    void OnTagEnter(iron::Object& entering) override;
};
