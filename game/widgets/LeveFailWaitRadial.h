#pragma once
#include "engine/Engine.h"
#include "engine/Event.h"
#include "engine/UI.h"

// A ring on the failure screen that empties over five seconds of game time, then raises
// Radial. Frozen worlds (time scale 1e-7) keep it practically full, unless it counts real time.
//
// The failure screen's ring counts the skip offer down on the real clock (the world behind it is
// frozen), shows the seconds left and closes the offer when it runs out.
class LeveFailWaitRadial : public iron::Component {
  public:
    using WaitRadial = iron::Event<>;
    static inline WaitRadial Radial;

    bool stop = false;
    iron::Ref<iron::Image> radial;
    // Counts unscaled seconds, so it moves while the world stands still.
    bool realTime = false;
    // Shows the whole seconds left (may be unset).
    iron::Ref<iron::Text> secondsText;
    // Hidden once the ring has run empty: what the ring was counting down (may be unset).
    iron::Ref<iron::Object> closeWhenEmpty;

    void OnEnable() override;
    void Update() override;
    // The ring's control: hides the ring and refills it.
    void Stop();

    static constexpr float kSeconds = 5.0f;

  private:
    void ShowSeconds();
};
