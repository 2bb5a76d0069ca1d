/*
 * Moves the sensitivity between the player's preferences and a slider: enabling loads and rounds
 * it for display, and moving the slider stores it with a sound.
 */
#include "game/widgets/SenstivitySettings.h"

#include <cmath>

#include "engine/Registrar.h"
#include "game/progress/PlayerPrefsManager.h"

float SenstivitySettings::RoundHalfToEven(float v) {
    if (!std::isfinite(v)) return v;
    float lower = std::floor(v);
    float diff = v - lower;
    if (diff < 0.5f) return lower;
    if (diff > 0.5f) return lower + 1.0f;
    // Exactly halfway: -2.5 has the floor -3, which is odd, so the result is -2.
    return std::fmod(lower, 2.0f) == 0.0f ? lower : lower + 1.0f;
}

void SenstivitySettings::Init() {
    sen = RoundHalfToEven(PlayerPrefsManager::GetSensitivity());
    // A notifying setter would run the slider's handler, storing the rounded value and playing the
    // sound.
    if (slider) slider->SetValueWithoutNotify(sen);
}

void SenstivitySettings::Test() {
    if (source) source->Play();
    if (slider) PlayerPrefsManager::SetSensitivity(slider->value);
}

static void RegisterSenstivitySettings() {
    iron::Registry::Get()
        .Class<SenstivitySettings>("SenstivitySettings")
        .Field("sen", &SenstivitySettings::sen)
        .Field("slider", &SenstivitySettings::slider)
        .Field("source", &SenstivitySettings::source)
        .Op("Init", &SenstivitySettings::Init)
        .Op("Test", &SenstivitySettings::Test)
        .Op("LoadSetting", &SenstivitySettings::LoadSetting);
}
IRON_REGISTER_CLASSES(RegisterSenstivitySettings);
