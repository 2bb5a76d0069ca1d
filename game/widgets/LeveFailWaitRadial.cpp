/*
 * Drains a ring's fill a little each frame and raises its event on the frame the fill reaches
 * zero, after which it idles. Enabling starts again from full.
 */
#include "game/widgets/LeveFailWaitRadial.h"

#include "engine/Registrar.h"

void LeveFailWaitRadial::OnEnable() {
    stop = false;
    if (radial) {
        radial->GetObject()->SetActive(true);
        radial->SetFillAmount(1.0f);
    }
}

void LeveFailWaitRadial::Update() {
    if (stop || !radial || radial->FillAmount() == 0.0f) return;
    // A frame of 0.1 s takes 0.1 / 5 = 0.02 of the ring.
    radial->SetFillAmount(radial->FillAmount() - iron::Time().deltaTime / kSeconds);
    if (radial->FillAmount() == 0.0f) Radial.Raise();
}

void LeveFailWaitRadial::Stop() {
    // Ends the countdown without raising the event.
    stop = true;
    if (radial) {
        radial->GetObject()->SetActive(false);
        radial->SetFillAmount(1.0f);
    }
}

static void RegisterLeveFailWaitRadial() {
    iron::Registry::Get()
        .Class<LeveFailWaitRadial>("LeveFailWaitRadial")
        .Field("stop", &LeveFailWaitRadial::stop)
        .Field("radial", &LeveFailWaitRadial::radial)
        .Op("Stop", &LeveFailWaitRadial::Stop);
}
IRON_REGISTER_CLASSES(RegisterLeveFailWaitRadial);
