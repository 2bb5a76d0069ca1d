/*
 * Empties the ring a little each frame and raises Radial once when it reaches zero. OnEnable
 * refills it and clears stop, so the countdown begins anew each time the component is enabled;
 * Update then does nothing once the ring is empty or Stop was called.
 */
#include "game/widgets/LeveFailWaitRadial.h"

#include <cmath>

#include "engine/Registrar.h"

void LeveFailWaitRadial::OnEnable() {
    stop = false;
    if (radial) {
        radial->GetObject()->SetActive(true);
        radial->SetFillAmount(1.0f);
    }
    ShowSeconds();
}

void LeveFailWaitRadial::Update() {
    if (stop || !radial || radial->FillAmount() == 0.0f) return;
    float step = realTime ? iron::Time().unscaledDeltaTime : iron::Time().deltaTime;
    radial->SetFillAmount(radial->FillAmount() - step / kSeconds);
    ShowSeconds();
    // The exact test needs SetFillAmount to stop at 0 and not go negative.
    if (radial->FillAmount() == 0.0f) {
        Radial.Raise();
        if (closeWhenEmpty) closeWhenEmpty->SetActive(false);
    }
}

void LeveFailWaitRadial::ShowSeconds() {
    if (!secondsText || !radial) return;
    // Rounds up, less a hair for float noise: 0.5 full gives 2.4999, shown as 3; a full ring gives
    // 4.9999, shown as 5.
    int left = static_cast<int>(std::ceil(radial->FillAmount() * kSeconds - 1e-4f));
    std::string text = left > 0 ? std::to_string(left) : "";
    if (secondsText->text != text) secondsText->SetText(text);
}

void LeveFailWaitRadial::Stop() {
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
        .Field("realTime", &LeveFailWaitRadial::realTime)
        .Field("secondsText", &LeveFailWaitRadial::secondsText)
        .Field("closeWhenEmpty", &LeveFailWaitRadial::closeWhenEmpty)
        .Op("Stop", &LeveFailWaitRadial::Stop);
}
IRON_REGISTER_CLASSES(RegisterLeveFailWaitRadial);
