#pragma once
#include "engine/Engine.h"
#include "engine/Event.h"
#include "engine/UI.h"

// A ring on the failure screen that empties over five seconds of game time, then raises
// Radial. Frozen worlds (time scale 1e-7) keep it practically full.
class LeveFailWaitRadial : public iron::Component {
  public:
    using WaitRadial = iron::Event<>;
    static inline WaitRadial Radial;

    bool stop = false;
    iron::Ref<iron::Image> radial;

    void OnEnable() override;
    void Update() override;
    // The ring's control: hides the ring and refills it.
    void Stop();

    static constexpr float kSeconds = 5.0f;
};
