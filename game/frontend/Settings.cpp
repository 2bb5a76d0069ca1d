/*
 * Keeps three things in step: the stored settings, the toggles that show them, and the engine
 * state they control. Opening the panel runs Initialization, which copies the store into the
 * toggles and then applies quality, render scale, sound and music. A control goes the other way:
 * its handler writes the store first and then applies the change. Sound and music are applied from
 * the toggles, quality and render scale from the store, so the order of steps differs between
 * them.
 */
#include "game/frontend/Settings.h"

#include <iterator>
#include <string>

#include "engine/Device.h"
#include "engine/Registrar.h"
#include "engine/Registry.h"
#include "game/frontend/MenuSupport.h"
#include "game/progress/PlayerPrefsManager.h"

namespace {
constexpr int kOn = PlayerPrefsManager::kYes;
constexpr int kOff = 0;

// A missing toggle counts as off, so without it TurnSound or TurnMusic switches its source's
// object off.
bool IsOn(const iron::Ref<iron::Toggle>& t) {
    return t && t->isOn;
}

// The panel sets its toggles from the store without firing their handlers: a handler would
// write the value straight back and click.
void Show(const iron::Ref<iron::Toggle>& t, bool on) {
    if (t) t->SetIsOnWithoutNotify(on);
}
}  // namespace

void Settings::Initialization() {
    // A stored value other than kOn shows as off.
    Show(AmbientSound, PlayerPrefsManager::GetAmbientSound() == kOn);
    Show(amplifyColor, PlayerPrefsManager::GetAmbientColor() == kOn);
    Show(AmbientMusic, PlayerPrefsManager::GetAmbientMusic() == kOn);
    InitQuality();
    InitRenderScale();
    // These two read the toggles, not the store, so they have to come after the Show calls above.
    TurnSound();
    TurnMusic();
}

void Settings::InitQuality() {
    int q = PlayerPrefsManager::GetQuality();
    if (q == LowQuality || q == MediumQuality || q == HighQuality) {
        // Exactly one of the three ends up on: a stored 3 sets the middle toggle and clears the
        // other two.
        Show(lowQualityToggle, q == LowQuality);
        Show(midQualityToggle, q == MediumQuality);
        Show(highQualityToggle, q == HighQuality);
    }
    // A level the panel does not offer leaves its toggles as they were and still applies.
    iron::QualitySettings::SetQualityLevel(q);
}

void Settings::InitRenderScale() {
    int percent = PlayerPrefsManager::GetRenderScale();
    // The scale is applied even when the panel has no label to show it.
    iron::QualitySettings::SetRenderScale(percent);
    if (renderScaleLabel)
        renderScaleLabel->SetText(percent == iron::QualitySettings::kRenderScaleAuto
                                      ? "3D scale: Auto"
                                      : "3D scale: " + std::to_string(percent) + "%");
}

// Finds the stored choice in the list and steps to the one after it, wrapping at the end. A stored
// 75 sits at index 2, so index 3 gives 50; from 50, (3 + 1) % 4 is 0, which is Auto again. A
// stored value that is not in the list leaves next at 0 and so also leads to Auto.
void Settings::CycleRenderScale() {
    static constexpr int kChoices[] = {iron::QualitySettings::kRenderScaleAuto, 100, 75, 50};
    const int now = PlayerPrefsManager::GetRenderScale();
    size_t next = 0;
    for (size_t i = 0; i < std::size(kChoices); ++i)
        if (kChoices[i] == now) next = (i + 1) % std::size(kChoices);
    PlayerPrefsManager::SetRenderScale(kChoices[next]);
    InitRenderScale();
}

// Switches the whole object of the click source, which is what makes PlayClick silent in the
// handlers here.
void Settings::TurnSound() {
    if (buttonAudioSource) buttonAudioSource->GetObject()->SetActive(IsOn(AmbientSound));
}

void Settings::TurnMusic() {
    if (!bgMusicAudioSource) return;
    bool on = IsOn(AmbientMusic);
    // The object has to be switched before the check below, since a source on an inactive object
    // is not active and enabled and would not be started.
    bgMusicAudioSource->GetObject()->SetActive(on);
    // A source stops when its object goes inactive and plays on awake only once, so music
    // switched back on has to be started again.
    if (on && bgMusicAudioSource->IsActiveAndEnabled() && !bgMusicAudioSource->IsPlaying())
        bgMusicAudioSource->Play();
}

void Settings::Set_AmbientSound() {
    PlayerPrefsManager::SetAmbientSound(IsOn(AmbientSound) ? kOn : kOff);
    // Applied before the click, so switching sound on is heard and switching it off is silent.
    TurnSound();
    menu::PlayClick(buttonAudioSource);
}

void Settings::Set_AmbientMusic() {
    PlayerPrefsManager::SetAmbientMusic(IsOn(AmbientMusic) ? kOn : kOff);
    TurnMusic();
    menu::PlayClick(buttonAudioSource);
}

void Settings::Set_AmplifyColor() {
    // The colour switch is just stored here; unlike the sound and music handlers, this one applies
    // nothing to the scene.
    PlayerPrefsManager::SetAmbientColor(IsOn(amplifyColor) ? kOn : kOff);
    menu::PlayClick(buttonAudioSource);
}

void Settings::SetQualityLevel(int id) {
    menu::PlayClick(buttonAudioSource);
    // The overlay runs on a fixed time of two seconds and does not track the change of quality,
    // which InitQuality makes within this call.
    if (loadingQuality) loadingQuality->SetActive(true);
    Invoke("HideQuality", 2.0);
    PlayerPrefsManager::SetQuality(id);
    // Reads the level back from the store, so SetQuality must come first. The toggles are set
    // without notifying, so this does not call the handler again.
    InitQuality();
}

void Settings::HideQuality() {
    if (loadingQuality) loadingQuality->SetActive(false);
}

void Settings::OnDisable() {
    // Closing the panel ends its pending hide with it; without this the overlay would still be
    // up the next time the panel opens.
    HideQuality();
}

static void RegisterSettings() {
    // HideQuality is registered under the name that SetQualityLevel passes to Invoke; a rename has
    // to reach both.
    iron::Registry::Get()
        .Class<Settings>("Settings")
        .Field("AmbientSound", &Settings::AmbientSound)
        .Field("AmbientMusic", &Settings::AmbientMusic)
        .Field("amplifyColor", &Settings::amplifyColor)
        .Field("lowQualityToggle", &Settings::lowQualityToggle)
        .Field("midQualityToggle", &Settings::midQualityToggle)
        .Field("highQualityToggle", &Settings::highQualityToggle)
        .Field("lowResToggle", &Settings::lowResToggle)
        .Field("medResToggle", &Settings::medResToggle)
        .Field("highResToggle", &Settings::highResToggle)
        .Field("loadingQuality", &Settings::loadingQuality)
        .Field("renderScaleLabel", &Settings::renderScaleLabel)
        .Field("buttonAudioSource", &Settings::buttonAudioSource)
        .Field("bgMusicAudioSource", &Settings::bgMusicAudioSource)
        .Op("Initialization", &Settings::Initialization)
        .Op("InitQuality", &Settings::InitQuality)
        .Op("TurnSound", &Settings::TurnSound)
        .Op("TurnMusic", &Settings::TurnMusic)
        .Op("Set_AmbientSound", &Settings::Set_AmbientSound)
        .Op("Set_AmbientMusic", &Settings::Set_AmbientMusic)
        .Op("Set_AmplifyColor", &Settings::Set_AmplifyColor)
        .Op("SetQualityLevel", &Settings::SetQualityLevel)
        .Op("CycleRenderScale", &Settings::CycleRenderScale)
        .Op("HideQuality", &Settings::HideQuality);
}
IRON_REGISTER_CLASSES(RegisterSettings);
