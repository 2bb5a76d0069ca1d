#pragma once
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/UI.h"

// The settings panel of the menus: sound effects, music, the colour-effect switch and three
// graphics quality levels, all read from the store when the panel opens and written at once by
// its controls.
class Settings : public iron::Component {
  public:
    iron::Ref<iron::Toggle> AmbientSound;
    iron::Ref<iron::Toggle> AmbientMusic;
    iron::Ref<iron::Toggle> amplifyColor;
    iron::Ref<iron::Toggle> lowQualityToggle;
    iron::Ref<iron::Toggle> midQualityToggle;
    iron::Ref<iron::Toggle> highQualityToggle;
    // Resolution choices; nothing acts on them yet.
    iron::Ref<iron::Toggle> lowResToggle;
    iron::Ref<iron::Toggle> medResToggle;
    iron::Ref<iron::Toggle> highResToggle;
    iron::Ref<iron::Object> loadingQuality;
    // The render scale's button label: "3D scale: Auto", "3D scale: 75%"...
    iron::Ref<iron::Text> renderScaleLabel;
    iron::Ref<iron::AudioSource> buttonAudioSource;
    iron::Ref<iron::AudioSource> bgMusicAudioSource;

    // The quality levels the panel offers.
    static constexpr int LowQuality = 0;
    static constexpr int MediumQuality = 3;
    static constexpr int HighQuality = 5;

    void OnEnable() override { Initialization(); }
    void OnDisable() override;

    void Initialization();
    void InitQuality();
    void TurnSound();
    void TurnMusic();
    void Set_AmbientSound();
    void Set_AmbientMusic();
    void Set_AmplifyColor();
    void SetQualityLevel(int id);
    // The render scale's next choice: Auto, 100%, 75%, 50%, then Auto again.
    void CycleRenderScale();
    void InitRenderScale();
    void HideQuality();
};
