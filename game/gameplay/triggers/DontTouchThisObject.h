#pragma once
#include "game/gameplay/triggers/TagTrigger.h"

// Touching it fails the level 1 s later.
class DontTouchThisObject : public TagTrigger {
  protected:
    void OnTagEnter(iron::Object& entering) override;
};
