#pragma once
#include <string>

#include "game/gameplay/triggers/TagTrigger.h"

// A hint volume: the player entering it, or a body tagged "Player" hitting it, shows the
// message for timeDelay seconds (again for the full time when entered while it shows).
class HorseShowInfo : public TagTrigger {
  public:
    std::string msg;
    int timeDelay = 3;
    void OnCollisionEnter(iron::Collider& other) override;

  protected:
    void OnTagEnter(iron::Object& entering) override;
};
