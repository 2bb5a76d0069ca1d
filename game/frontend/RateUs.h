#pragma once
#include "engine/Engine.h"

// The rate panel: a first page asking whether the player likes the game, a second sending
// them to the store. Either answer stops the game from offering the panel again.
class RateUs : public iron::Component {
  public:
    iron::Ref<iron::Object> likeScreen;
    iron::Ref<iron::Object> rateScreen;

    void OnEnable() override;
    void RateUsButton();
    void SetRatePref();
};
