/*
 * Runs fixture levels frame by frame and checks the state of play: the countdown and its label,
 * pausing, timed messages, the sound and music switches and the frame rate. A test starts a level
 * with StartLevel, leaves the objective screen with OkButton and advances the clock with Frames or
 * Seconds. It then reads the manager's fields, objects found by scene path and the fixture's sound
 * counts. Keys are pressed before a frame runs, and stored preferences are set before StartLevel,
 * because the level reads them as it starts.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/Device.h"
#include "tests/levelflow/LevelFlowTestSupport.h"

using lftest::LevelFlowTest;
using P = PlayerPrefsManager;

namespace {

// --- countdown label -------------------------------------------------------------------------

TEST(CountdownLabel, ShowsWholeMinutesAndSecondsWithLeadingZeros) {
    struct Row {
        float minutes, seconds;
        const char* label;
    };
    // Seconds are cut down to whole ones, not rounded: 9.99 still reads 09 and 0.999 reads 00. The
    // -0.03 row covers a last frame that goes slightly past zero; it must read 00:00 and show no
    // minus sign.
    const Row rows[] = {
        {2, 7.4f, "02:07"},   {0, 45.9f, "00:45"}, {0, 9.99f, "00:09"},  {0, 10.0f, "00:10"},
        {1, 59.0f, "01:59"},  {10, 0.5f, "10:00"}, {0, -0.03f, "00:00"}, {12, 30.0f, "12:30"},
        {0, 0.999f, "00:00"}, {9, 9.0f, "09:09"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(GameStateManager::FormatTime(r.minutes, r.seconds), r.label)
            << r.minutes << " " << r.seconds;
}

// --- countdown -------------------------------------------------------------------------------

struct BoundaryCase {
    const char* name;
    int level;  // fixture levels: 1 is 2:00, 3 is 1:00
    float minutesAfterFirstStep;
    const char* labelFromSecondFrame;
};

class MinuteBoundaryTest : public LevelFlowTest,
                           public testing::WithParamInterface<BoundaryCase> {};

// From 2:00 the first frame goes straight to 1 minute and 59 seconds without drawing. The second
// frame takes off its fraction of a second, leaving a little under 59, which is cut to 58. The
// label therefore goes from empty to 01:58, and 01:59 is not seen.
TEST_P(MinuteBoundaryTest, AWholeMinuteCostsOneFrameAndIsNotRedrawn) {
    const auto& c = GetParam();
    auto& gsm = StartLevel(c.level);
    gsm.OkButton();
    Frames(1);
    EXPECT_EQ(gsm.minutes, c.minutesAfterFirstStep);
    EXPECT_EQ(gsm.seconds, 59.0f);
    EXPECT_EQ(TextAt("Canvas/TimeBar/Time"), "") << "the boundary step draws nothing";
    Frames(1);
    EXPECT_EQ(TextAt("Canvas/TimeBar/Time"), c.labelFromSecondFrame);
}

INSTANTIATE_TEST_SUITE_P(Levels, MinuteBoundaryTest,
                         testing::Values(BoundaryCase{"TwoMinutes", 1, 1.0f, "01:58"},
                                         BoundaryCase{"OneMinute", 3, 0.0f, "00:58"}),
                         [](const testing::TestParamInfo<BoundaryCase>& i) {
                             return i.param.name;
                         });

TEST_F(LevelFlowTest, TheCountdownStandsStillOnTheObjectiveScreen) {
    auto& gsm = StartLevel(3);
    Seconds(3.0);
    EXPECT_EQ(gsm.minutes, 1.0f);
    EXPECT_EQ(gsm.seconds, 0.0f);
}

TEST_F(LevelFlowTest, RunningOutOfTimeSoundsTheAlarmOnceThenFailsWithTimeOver) {
    auto& gsm = StartLevel(2);  // 0:12
    gsm.OkButton();
    iron::Object* manager = At("Manager");
    float secondsAtAlarm = -1;
    // The bound of 600 frames, 20 seconds at 30 frames a second, is well above the 12 seconds of
    // the level, so a countdown that does not stop ends the loop instead of hanging it. Normally
    // timeCheck turning false ends it.
    for (int i = 0; i < 30 * 20 && gsm.timeCheck; ++i) {
        Frames(1);
        if (secondsAtAlarm < 0 && sounds->Count("alarm") == 1) secondsAtAlarm = gsm.seconds;
    }
    // A frame takes about 0.033 s, so the first value at or below 10 lies above 9.96; the 9.9
    // leaves room for rounding.
    EXPECT_GT(secondsAtAlarm, 9.9f);
    EXPECT_LE(secondsAtAlarm, 10.0f);
    EXPECT_EQ(sounds->Count("alarm"), 1);
    EXPECT_EQ(sounds->Count("lose"), 1);
    EXPECT_EQ(manager->GetComponent<iron::AudioSource>()->lastClip, "lose");
    EXPECT_TRUE(Active("Canvas/Failed"));
    EXPECT_TRUE(Active("Canvas/Failed/TimesUp"));
    EXPECT_EQ(TextAt("Canvas/Failed/TimesUp"), "Time Over.");
    EXPECT_EQ(TextAt("Canvas/TimeBar/Time"), "00:00");
    EXPECT_EQ(iron::Time().timeScale, 1.0f);

    Seconds(3.0);
    EXPECT_EQ(sounds->Count("lose"), 1) << "time over happens once";
    EXPECT_EQ(TextAt("Canvas/TimeBar/Time"), "00:00");
}

TEST_F(LevelFlowTest, ALevelThatStartsWithNoTimeLeftEndsAtItsFirstStep) {
    auto& gsm = StartLevel(3);
    // Set after StartLevel, which fills in the level's own 1:00. Zero is below the alarm's ten
    // seconds too, so one step sounds both the alarm and the loss.
    gsm.minutes = 0;
    gsm.seconds = 0;
    gsm.OkButton();
    Frames(1);
    EXPECT_FALSE(gsm.timeCheck);
    EXPECT_EQ(TextAt("Canvas/Failed/TimesUp"), "Time Over.");
    EXPECT_EQ(TextAt("Canvas/TimeBar/Time"), "00:00");
    EXPECT_EQ(sounds->Count("lose"), 1);
    EXPECT_EQ(sounds->Count("alarm"), 1);
}

// --- pause -----------------------------------------------------------------------------------

TEST_F(LevelFlowTest, PauseFreezesTheCountdownAndAPendingMessage) {
    lftest::FakeAds ads;
    ads.Install();
    auto& gsm = StartLevel(3);
    gsm.OkButton();
    Seconds(1.0);
    // Three seconds of message, one of them used before the pause, leave two. After the resume it
    // is still up at 1.9 s and gone at 2.1 s.
    gsm.ShowGameplayInfo("Watch the wall", 3);
    Seconds(1.0);

    gsm.PauseGame();
    EXPECT_EQ(iron::Time().timeScale, 0.0f);
    EXPECT_TRUE(Active("Canvas/Pause"));
    EXPECT_FALSE(GameStateManager::isGameRunning);
    // A pause stops time through the time scale and leaves timeCheck alone, so the countdown goes
    // on from the same value on resume.
    EXPECT_TRUE(gsm.timeCheck);
    std::string label = TextAt("Canvas/TimeBar/Time");
    float seconds = gsm.seconds;
    Seconds(10.0);
    EXPECT_EQ(gsm.seconds, seconds);
    EXPECT_EQ(TextAt("Canvas/TimeBar/Time"), label);
    EXPECT_TRUE(Active("Canvas/Info")) << "the message waits out the pause";

    gsm.ResumeGame();
    EXPECT_EQ(iron::Time().timeScale, 1.0f);
    EXPECT_FALSE(Active("Canvas/Pause"));
    EXPECT_TRUE(GameStateManager::isGameRunning);
    Seconds(1.9);
    EXPECT_TRUE(Active("Canvas/Info"));
    Seconds(0.2);
    EXPECT_FALSE(Active("Canvas/Info"));
    EXPECT_NEAR(gsm.seconds, seconds - 2.1f, 0.05f);
    EXPECT_THAT(ads.calls, testing::ElementsAre("banner show", "banner hide"))
        << "resume leaves the banner hidden";
}

TEST_F(LevelFlowTest, TheBackKeyPausesPlayAndResumesFromThePauseScreen) {
    auto& gsm = StartLevel(3);
    auto back = [] {
        iron::Input::PressKey(iron::Key::Back);
        Frames(1);
    };
    back();
    EXPECT_FALSE(Active("Canvas/Pause")) << "the objective screen is not play";

    gsm.OkButton();
    Frames(1);
    back();
    EXPECT_TRUE(Active("Canvas/Pause"));
    EXPECT_EQ(iron::Time().timeScale, 0.0f);
    EXPECT_FALSE(GameStateManager::isGameRunning);
    back();
    EXPECT_FALSE(Active("Canvas/Pause"));
    EXPECT_EQ(iron::Time().timeScale, 1.0f);
    EXPECT_TRUE(GameStateManager::isGameRunning);

    gsm.LevelFailed();
    Frames(1);
    back();
    EXPECT_FALSE(Active("Canvas/Pause")) << "an outcome screen is not play either";
    EXPECT_TRUE(Active("Canvas/Failed"));
}

TEST_F(LevelFlowTest, AControllersBActsInPlayWhileStartPausesAndBResumes) {
    auto& gsm = StartLevel(3);
    gsm.OkButton();
    Frames(1);
    auto press = [](bool withBackKey, const char* button) {
        // Both presses go in before the one frame, so the game sees Back and B together and has to
        // decide by its state which of them counts.
        if (withBackKey) iron::Input::PressKey(iron::Key::Back);  // the window's B is also back
        iron::Input::PressKey(std::string(button));
        Frames(1);
    };
    press(true, "GamepadB");
    EXPECT_FALSE(Active("Canvas/Pause")) << "B is the action button in play";
    EXPECT_TRUE(GameStateManager::isGameRunning);
    press(false, "GamepadStart");
    EXPECT_TRUE(Active("Canvas/Pause"));
    press(true, "GamepadB");
    EXPECT_FALSE(Active("Canvas/Pause")) << "on the pause screen B is back, which resumes";
    EXPECT_TRUE(GameStateManager::isGameRunning);
}

TEST_F(LevelFlowTest, ANewerMessageReplacesTheOlderForItsOwnTime) {
    auto& gsm = StartLevel(0);
    gsm.OkButton();
    gsm.ShowGameplayInfo("first", 3);
    Seconds(1.0);
    // The second message runs from 1.0 to 4.0 s. If the first one's hiding at 3.0 s were still
    // pending, the check at 3.5 s would find the panel gone.
    gsm.ShowGameplayInfo("second", 3);
    EXPECT_EQ(TextAt("Canvas/Info/Text"), "second");
    Seconds(2.5);  // 3.5 s after the first
    EXPECT_TRUE(Active("Canvas/Info"));
    Seconds(0.6);
    EXPECT_FALSE(Active("Canvas/Info"));
}

// --- sound and music switches ----------------------------------------------------------------

TEST_F(LevelFlowTest, TheSwitchesFollowTheStoreAndStoreTheirChoice) {
    // In the store 3 means on and 0 means off, as the switches below write them.
    P::SetAmbientSound(3);
    P::SetAmbientMusic(3);
    P::SetSensitivity(4.5f);
    auto& gsm = StartLevel(0);
    auto* soundToggle = At("Canvas/Pause/Sound")->GetComponent<iron::Toggle>();
    auto* musicToggle = At("Canvas/Pause/Music")->GetComponent<iron::Toggle>();
    EXPECT_TRUE(soundToggle->isOn);
    EXPECT_TRUE(musicToggle->isOn);
    EXPECT_TRUE(At("Audio/Music")->ActiveSelf());
    EXPECT_EQ(At("Canvas/Pause/Sensitivity")->GetComponent<iron::Slider>()->value, 4.0f);
    EXPECT_EQ(sounds->Count("play:click"), 0) << "showing the stored switches is no click";
    EXPECT_EQ(P::GetSensitivity(), 4.5f);

    musicToggle->SetIsOn(false);
    EXPECT_EQ(iron::Prefs::GetInt("AmbientMusic"), 0);
    EXPECT_FALSE(At("Audio/Music")->ActiveSelf());
    EXPECT_EQ(sounds->Count("play:click"), 1);

    soundToggle->SetIsOn(false);
    EXPECT_EQ(iron::Prefs::GetInt("AmbientSound"), 0);
    // The click's own object is switched off with the sound, so this change makes no click;
    // switching on activates it first, and the count goes to 2.
    EXPECT_FALSE(At("Audio/Click")->ActiveSelf());
    EXPECT_EQ(sounds->Count("play:click"), 1) << "switched off, the click stays silent";

    soundToggle->SetIsOn(true);
    EXPECT_EQ(iron::Prefs::GetInt("AmbientSound"), 3);
    EXPECT_TRUE(At("Audio/Click")->ActiveSelf());
    EXPECT_EQ(sounds->Count("play:click"), 2);

    gsm.BackgroundMusicVolume(0.25f);
    EXPECT_EQ(At("Audio/Music")->GetComponent<iron::AudioSource>()->volume, 0.25f);

    // The next level starts with the music as stored.
    iron::Engine::Reset();
    // The reset engine needs the content again before a level can start. The preferences outlive
    // the reset, which is what carries music off and sound on into this level.
    iron::Engine::Get().SetContent(content);
    StartLevel(1);
    EXPECT_FALSE(At("Canvas/Pause/Music")->GetComponent<iron::Toggle>()->isOn);
    EXPECT_FALSE(At("Audio/Music")->ActiveSelf());
    EXPECT_TRUE(At("Audio/Click")->ActiveSelf());
}

TEST_F(LevelFlowTest, GenericShowAndHideActions) {
    auto& gsm = StartLevel(0);
    iron::Object* rate = At("Canvas/Rate");
    gsm.SetTrue(rate);
    EXPECT_TRUE(rate->ActiveSelf());
    gsm.ToggleObject(rate);
    EXPECT_FALSE(rate->ActiveSelf());
    gsm.ToggleObject(rate);
    EXPECT_TRUE(rate->ActiveSelf());
    gsm.SetFalse(rate);
    EXPECT_FALSE(rate->ActiveSelf());
    gsm.SetTrue(nullptr);  // an unset target does nothing
    gsm.HideGameplay();
    EXPECT_FALSE(Active("Canvas/Gameplay"));
    gsm.ShowGameplay();
    EXPECT_TRUE(Active("Canvas/Gameplay"));
    gsm.HorsePointPickSound();
    EXPECT_EQ(sounds->Count("waypoint"), 1);
}

}  // namespace

TEST_F(LevelFlowTest, ALevelAsksForThirtyFramesAndLeavingItGivesTheUsualSixtyBack) {
    StartLevel(0);
    Seconds(0.1);
    EXPECT_EQ(iron::Time().targetFrameRate, 30);
    // Destroying the manager's object stands for leaving the level; the frames after it let the
    // removal take effect, and the rate goes back to 60.
    iron::Engine::Get().Destroy(GameStateManager::instance->GetObject());
    Seconds(0.1);
    EXPECT_EQ(iron::Time().targetFrameRate, 60) << "the menus must not stay at the level's rate";
}
