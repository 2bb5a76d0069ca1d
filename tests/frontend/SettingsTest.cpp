/*
 * Each test compares the settings panel with three other places: the store, the engine's quality
 * settings and the audio objects. Opening the panel carries stored values into the toggles and
 * applies them; the handlers go the other way, reading a toggle, storing its value and applying
 * it. Tests therefore store values before opening the panel, and set a toggle before calling its
 * handler.
 */
#include <gtest/gtest.h>

#include <array>

#include "engine/Device.h"
#include "engine/UI.h"
#include "game/frontend/Settings.h"
#include "game/progress/PlayerPrefsManager.h"
#include "tests/frontend/FrontendTestSupport.h"

using P = PlayerPrefsManager;

namespace {

// The settings panel with its toggles, the click source (whose object the sound setting
// switches), the music source and the quality overlay. The panel starts closed.
class SettingsTest : public FrontendTest {
  protected:
    // The panel stays closed until the references are filled in and the test has stored its
    // values, since opening it is what reads them.
    void SetUp() override {
        FrontendTest::SetUp();
        panel = Inactive("SettingsPanel");
        s = panel->AddComponent<Settings>();
        auto toggle = [&](const char* name) {
            return Active(name, panel)->AddComponent<iron::Toggle>();
        };
        s->AmbientSound = toggle("Sound");
        s->AmbientMusic = toggle("Music");
        s->amplifyColor = toggle("Color");
        s->lowQualityToggle = toggle("Low");
        s->midQualityToggle = toggle("Medium");
        s->highQualityToggle = toggle("High");
        s->loadingQuality = Inactive("Applying", panel);
        // Both audio sources live outside the panel, so closing the panel does not switch their
        // objects off.
        click = ClickSource("Clicks");
        s->buttonAudioSource = click;
        music = Active("Music")->AddComponent<iron::AudioSource>();
        music->clip = "music";
        music->loop = true;
        s->bgMusicAudioSource = music;
    }
    // Comparing all three at once also catches two quality toggles being on together.
    std::array<bool, 3> Quality() const {
        return {s->lowQualityToggle->isOn, s->midQualityToggle->isOn, s->highQualityToggle->isOn};
    }

    iron::Object* panel = nullptr;
    Settings* s = nullptr;
    iron::AudioSource* click = nullptr;
    iron::AudioSource* music = nullptr;
};

TEST_F(SettingsTest, OpeningShowsTheStoredQualityAndAppliesIt) {
    struct Case {
        int stored;
        std::array<bool, 3> toggles;
    };
    // Toggles start low+high on; a level the panel does not offer leaves them so.
    const Case cases[] = {{0, {true, false, false}},
                          {3, {false, true, false}},
                          {5, {false, false, true}},
                          {2, {true, false, true}},
                          {4, {true, false, true}}};
    // Closing first makes each pass a real opening; the toggles and the engine level are then put
    // back to known values.
    for (const auto& c : cases) {
        panel->SetActive(false);
        s->lowQualityToggle->SetIsOnWithoutNotify(true);
        s->midQualityToggle->SetIsOnWithoutNotify(false);
        s->highQualityToggle->SetIsOnWithoutNotify(true);
        // 1 is none of the stored levels, so a match below cannot be left over from before.
        iron::QualitySettings::SetQualityLevel(1);
        P::SetQuality(c.stored);
        panel->SetActive(true);
        EXPECT_EQ(Quality(), c.toggles) << "stored " << c.stored;
        // Levels 2 and 4 have no toggle here, yet they still reach the engine.
        EXPECT_EQ(iron::QualitySettings::GetQualityLevel(), c.stored);
    }
}

TEST_F(SettingsTest, TheRenderScaleButtonCyclesItsChoicesStoresAndAppliesThem) {
    // Only this test has a label; the others open the panel with renderScaleLabel unset.
    s->renderScaleLabel = Active("ScaleLabel", panel)->AddComponent<iron::Text>();
    iron::QualitySettings::SetRenderScale(100);
    panel->SetActive(true);
    EXPECT_EQ(s->renderScaleLabel->text, "3D scale: 100%") << "unset: the platform's default";
    // The choices run 100, 75, 50, Auto and back to 100, so the fourth press closes the circle.
    struct Step {
        int stored;
        const char* label;
    } steps[] = {{75, "3D scale: 75%"},
                 {50, "3D scale: 50%"},
                 {iron::QualitySettings::kRenderScaleAuto, "3D scale: Auto"},
                 {100, "3D scale: 100%"}};
    for (const Step& st : steps) {
        s->CycleRenderScale();
        EXPECT_EQ(P::GetRenderScale(), st.stored);
        EXPECT_EQ(iron::QualitySettings::GetRenderScale(), st.stored);
        EXPECT_EQ(s->renderScaleLabel->text, st.label);
    }
    // Opening the panel applies what is stored.
    P::SetRenderScale(50);
    // The engine is moved away from the stored 50, so finding 50 after opening proves it came from
    // the store.
    iron::QualitySettings::SetRenderScale(100);
    panel->SetActive(false);
    panel->SetActive(true);
    EXPECT_EQ(iron::QualitySettings::GetRenderScale(), 50);
    // Put back to the starting scale, so this test leaves no changed value behind in the quality
    // settings.
    iron::QualitySettings::SetRenderScale(100);
}

TEST_F(SettingsTest, AStoreWithoutSettingsShowsEverythingOff) {
    // The toggles are switched on first, so being off afterwards is the work of opening the panel.
    s->AmbientSound->SetIsOnWithoutNotify(true);
    s->AmbientMusic->SetIsOnWithoutNotify(true);
    s->amplifyColor->SetIsOnWithoutNotify(true);
    panel->SetActive(true);
    EXPECT_FALSE(s->AmbientSound->isOn);
    EXPECT_FALSE(s->AmbientMusic->isOn);
    EXPECT_FALSE(s->amplifyColor->isOn);
    // A missing quality shows the same toggles as a stored 0.
    EXPECT_EQ(Quality(), (std::array<bool, 3>{true, false, false}));
    EXPECT_FALSE(click->GetObject()->ActiveSelf());
    EXPECT_FALSE(music->GetObject()->ActiveSelf());
    EXPECT_TRUE(iron::Prefs::Keys().empty()) << "opening the panel writes nothing";
}

TEST_F(SettingsTest, TheSoundSwitchSilencesTheClicks) {
    // The switches store 3 for on and 0 for off.
    P::SetAmbientSound(3);
    panel->SetActive(true);
    ASSERT_TRUE(click->GetObject()->ActiveSelf());

    // Setting the toggle without notifying changes only its state; the handler is then called by
    // hand, so it runs exactly once.
    s->AmbientSound->SetIsOnWithoutNotify(false);
    s->Set_AmbientSound();
    EXPECT_EQ(P::GetAmbientSound(), 0);
    EXPECT_FALSE(click->GetObject()->ActiveSelf());
    EXPECT_EQ(click->plays, 0) << "the click comes after the switch, on the silenced source";

    s->AmbientSound->SetIsOnWithoutNotify(true);
    s->Set_AmbientSound();
    EXPECT_EQ(P::GetAmbientSound(), 3);
    EXPECT_TRUE(click->GetObject()->ActiveSelf());
    // The same order now works the other way: the source is switched on before the click, so this
    // one counts.
    EXPECT_EQ(click->plays, 1);
}

TEST_F(SettingsTest, MusicSwitchedBackOnPlaysAgain) {
    P::SetAmbientMusic(3);
    panel->SetActive(true);
    EXPECT_TRUE(music->IsPlaying());

    s->AmbientMusic->SetIsOnWithoutNotify(false);
    s->Set_AmbientMusic();
    EXPECT_EQ(P::GetAmbientMusic(), 0);
    EXPECT_FALSE(music->IsPlaying());

    s->AmbientMusic->SetIsOnWithoutNotify(true);
    s->Set_AmbientMusic();
    EXPECT_EQ(P::GetAmbientMusic(), 3);
    EXPECT_TRUE(music->IsPlaying());
    // One play from opening the panel and one from switching the music back on.
    EXPECT_EQ(music->plays, 2);

    // Opening the panel again while it plays does not restart it.
    panel->SetActive(false);
    panel->SetActive(true);
    EXPECT_EQ(music->plays, 2);
}

TEST_F(SettingsTest, ChoosingAQualityShowsTheOverlayForTwoSeconds) {
    // With the sound stored as off, the click source would be inactive and the play expected below
    // would not count.
    P::SetAmbientSound(3);
    panel->SetActive(true);
    s->SetQualityLevel(Settings::MediumQuality);
    EXPECT_EQ(P::GetQuality(), 3);
    EXPECT_EQ(Quality(), (std::array<bool, 3>{false, true, false}));
    EXPECT_EQ(iron::QualitySettings::GetQualityLevel(), 3);
    EXPECT_EQ(click->plays, 1);
    EXPECT_TRUE(s->loadingQuality->ActiveSelf());
    // Seconds runs whole frames of 1/30 s: 57 frames reach 1.9 s with the overlay still up, and 6
    // more reach 2.1 s, past its two seconds.
    Seconds(1.9);
    EXPECT_TRUE(s->loadingQuality->ActiveSelf());
    Seconds(0.2);
    EXPECT_FALSE(s->loadingQuality->ActiveSelf());
}

TEST_F(SettingsTest, ClosingThePanelDuringTheOverlayDoesNotLeaveItUp) {
    panel->SetActive(true);
    s->SetQualityLevel(Settings::HighQuality);
    Seconds(0.5);
    panel->SetActive(false);
    // Longer than the 1.5 s the overlay had left. It has to be gone when the panel opens again,
    // even though the panel was closed when its time ran out.
    Seconds(3);
    panel->SetActive(true);
    EXPECT_FALSE(s->loadingQuality->ActiveSelf());
    EXPECT_EQ(Quality(), (std::array<bool, 3>{false, false, true}));
}

}  // namespace
