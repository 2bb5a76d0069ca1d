/*
 * Flickers an image or label by switching its enabled state with the sign of a sine whose rate
 * climbs over time. OnEnable picks the graphic, draws a random delay and length, and starts the
 * StartBlinking routine, which asks Rate for the speed on each frame and leaves the graphic
 * visible at the end.
 */
#include "game/gameplay/effects/Blink.h"

#include <algorithm>
#include <cmath>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Registrar.h"
#include "engine/Registry.h"
#include "engine/UI.h"

namespace {
// An image wins when the object has both; with neither, the result is null.
iron::Component* GraphicOn(iron::Object* o) {
    if (auto* image = o->GetComponent<iron::Image>()) return image;
    return o->GetComponent<iron::Text>();
}
}  // namespace

// Eases from 15 to 35 along a quarter cosine: t = 0 gives 15, 0.5 about 20.9, and 1 gives 35. The
// clamp holds 35 for t above 1, which an interval of up to 1.2 can reach.
float Blink::Rate(float t) {
    float e = 1.0f - std::cos(t * 3.14159265f * 0.5f);
    e = std::clamp(e, 0.0f, 1.0f);
    return 15.0f + (35.0f - 15.0f) * e;
}

void Blink::OnEnable() {
    // Both draws, and the graphic found below, replace whatever content set in these fields.
    BeforeStart = iron::Random::Range(0.0f, 0.5f);
    interval = iron::Random::Range(0.5f, 1.2f);
    imageToToggle = GraphicOn(GetObject());
    if (!imageToToggle) {
        iron::Log::Write("Blink on " + GetObject()->Path() + " has no image or text to flicker");
        return;
    }
    imageToToggle->SetEnabled(defaultState);
    StartCoroutine(StartBlinking(BeforeStart));
}

iron::Routine Blink::StartBlinking(float delay) {
    co_await iron::WaitForSeconds{delay};
    if (!clip.empty()) iron::AudioSource::PlayClipAtPoint(clip, glm::vec3(0.0f));
    // The graphic can be gone after a wait, so the reference is tested again after each one.
    if (!imageToToggle) co_return;
    imageToToggle->SetEnabled(!imageToToggle->Enabled());
    float t = 0.0f;
    while (t < interval) {
        if (!imageToToggle) co_return;
        auto& time = iron::Engine::Get().time;
        imageToToggle->SetEnabled(std::sin(Rate(t) * static_cast<float>(time.time)) > 0.0f);
        // t runs at half the speed of game time, so an interval of 1.0 flickers for about two
        // seconds.
        t += time.deltaTime * 0.5f;
        co_await iron::NextFrame{};
    }
    if (imageToToggle) imageToToggle->SetEnabled(true);
}

namespace {
void RegisterBlink() {
    iron::Registry::Get()
        .Class<Blink>("Blink")
        .Field("imageToToggle", &Blink::imageToToggle)
        .Field("interval", &Blink::interval, iron::must::Positive{})
        .Field("defaultState", &Blink::defaultState)
        .Field("BeforeStart", &Blink::BeforeStart)
        .Field("clip", &Blink::clip);
}
}  // namespace
IRON_REGISTER_CLASSES(RegisterBlink);
