/*
 * Runs a level to each of its endings and checks what the player sees, what is stored and what is
 * reported. Completion pays cash and may unlock a level as one unit, which is tested against kills
 * and failed writes; failure pays nothing. Rewarded videos then add to that outcome, and the exit
 * buttons load a scene and step the interstitial rotation. The tests start a level first and
 * change stored values afterwards, so the outcome has to read the store when it happens. Several
 * counters are static and outlive a scene, which the rate panel and retry tests rely on.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>

#include "tests/levelflow/LevelFlowTestSupport.h"
#include "tests/store/KillAtEveryWrite.h"
#include "tests/store/TempDir.h"

using lftest::LevelFlowTest;
using testing::ElementsAre;
using P = PlayerPrefsManager;

namespace {

using lftest::E;

// --- payout and unlocking --------------------------------------------------------------------

struct PayoutCase {
    const char* name;
    // 1 and 2 name a story; 0 stands for no story, where cash is paid but no level is unlocked.
    int map;
    int current;  // the stored level of the story played
    // Levels open in that story before the run. It is a count while current is an index from 0, so
    // the newest level is the one where current + 1 equals unlocked.
    int unlocked;
    int32_t levelCash, gathered, cashBefore;
    int unlockedAfter;
    int32_t cashAfter;
    // The line shows this run's payout, not the new balance.
    const char* earnedLine;
    bool nextOffered;
};

class PayoutTest : public LevelFlowTest, public testing::WithParamInterface<PayoutCase> {};

// The payout is levelCash plus the gathered cash and is added for old levels too. The unlock count
// rises by one just when the level played was the newest.
TEST_P(PayoutTest, CompletionPaysAndUnlocksOnlyTheNewestLevel) {
    const auto& c = GetParam();
    auto& gsm = StartLevel(0);
    P::SetSMap(c.map);
    if (c.map == 2) {
        P::SetCurrentLevelOfStoryTwo(c.current);
        P::SetLevelsOfStory_Two(c.unlocked);
        // 7 marks the story that is not played, so a write to the wrong story's key shows up
        // below.
        P::SetLevelsOfStory_One(7);
    } else {
        P::SetCurrentLevelOfStoryOne(c.current);
        P::SetLevelsOfStory_One(c.unlocked);
        P::SetLevelsOfStory_Two(7);
    }
    iron::Prefs::SetInt("Cash", c.cashBefore);
    gsm.levelCash = c.levelCash;
    // The gathered cash has to be handed over before completion, which adds it to the payout: 500
    // + 40 is shown and paid as 540.
    gsm.CalculateCashForLevel(c.gathered);

    gsm.LevelCompleted();
    int unlockedNow = c.map == 2 ? P::GetLevelsOfStory_Two() : P::GetLevelsOfStory_One();
    int otherStory = c.map == 2 ? P::GetLevelsOfStory_One() : P::GetLevelsOfStory_Two();
    EXPECT_EQ(unlockedNow, c.unlockedAfter);
    EXPECT_EQ(otherStory, 7) << "the other story is untouched";
    EXPECT_EQ(P::GetCash(), c.cashAfter);
    EXPECT_EQ(TextAt("Canvas/Completed/Cash"), c.earnedLine);
    EXPECT_EQ(Active("Canvas/Completed/Next"), c.nextOffered);
    // Next and StoryDone exclude each other: one of them shows on each completed screen.
    EXPECT_EQ(Active("Canvas/Completed/StoryDone"), !c.nextOffered);
    EXPECT_TRUE(Active("Canvas/Completed"));
}

// Index 2 with 3 open is the newest level, so 3 becomes 4; index 0 with 3 open changes nothing.
// Index 19 is the last level: its count still goes from 20 to 21, but Next is hidden. The sums
// wrap at 32 bits: INT_MAX + 1 pays INT_MIN, and index INT_MAX counts as the newest when INT_MIN
// levels are open. Next stays hidden for such large indices, so that test must not wrap.
INSTANTIATE_TEST_SUITE_P(
    Table, PayoutTest,
    testing::Values(
        PayoutCase{"NewestLevelUnlocksTheNext", 1, 2, 3, 500, 0, 100, 4, 600, "Cash earned : 500",
                   true},
        PayoutCase{"OlderLevelPaysButUnlocksNothing", 1, 0, 3, 500, 0, 100, 3, 600,
                   "Cash earned : 500", true},
        PayoutCase{"GatheredCashIsAdded", 1, 0, 1, 500, 40, 0, 2, 540, "Cash earned : 540", true},
        PayoutCase{"LastLevelHidesNext", 1, 19, 20, 1050, 0, 0, 21, 1050, "Cash earned : 1050",
                   false},
        PayoutCase{"BeyondTheLastLevel", 1, 25, 20, 10, 0, 0, 20, 10, "Cash earned : 10", false},
        PayoutCase{"StoryTwoUsesItsOwnKeys", 2, 4, 5, 300, 0, 0, 6, 300, "Cash earned : 300", true},
        PayoutCase{"NoStoryNoProgress", 0, 2, 3, 300, 0, 0, 3, 300, "Cash earned : 300", true},
        PayoutCase{"PayoutWrapsAt32Bits", 1, 0, 5, INT_MAX, 1, 0, 5, INT_MIN,
                   "Cash earned : -2147483648", true},
        PayoutCase{"NegativeGatheredCashLowersThePayout", 1, 0, 5, 100, -150, 1000, 5, 950,
                   "Cash earned : -50", true},
        PayoutCase{"UnlockCountWrapsAt32Bits", 1, INT_MAX - 1, INT_MAX, 1, 0, 0, INT_MIN, 1,
                   "Cash earned : 1", false},
        PayoutCase{"NewestTestWrapsToo", 1, INT_MAX, INT_MIN, 1, 0, 0, INT_MIN + 1, 1,
                   "Cash earned : 1", false}),
    [](const testing::TestParamInfo<PayoutCase>& i) { return i.param.name; });

// The unlock and the cash must reach the store together. A kill between the two writes would
// otherwise leave a level opened without its pay, or the pay without the level.
TEST_F(LevelFlowTest, AKillAtAnyWriteOfThePayoutLeavesItWholeOrUndone) {
    auto& gsm = StartLevel(2);  // levelCash 500
    TempDir dir;
    // The setup makes index 2 of 3 open levels the newest, so completion has both things to write:
    // 3 to 4 levels and 100 to 600 cash.
    int kills = KillAtEveryWrite(
        dir / "save",
        [](iron::KeyValueStore& s) {
            s.SetInt("Map", 1);
            s.SetInt("CurrentLevelOfStoryOne", 2);
            s.SetInt("LevelsOfStory_One", 3);
            s.SetInt("Cash", 100);
        },
        [&] { gsm.LevelCompleted(); },
        [](iron::KeyValueStore& s, int kill) {
            bool paid = s.GetInt("Cash") == 600;
            bool unlocked = s.GetInt("LevelsOfStory_One") == 4;
            // Both or neither: the two flags may be false together, but one without the other is a
            // half-kept payout.
            EXPECT_EQ(paid, unlocked) << "killed at write " << kill << ": cash " << s.GetInt("Cash")
                                      << ", unlocked " << s.GetInt("LevelsOfStory_One");
            // Equality alone would let a third amount pass as not paid, so the cash must also be
            // exactly the old or the new sum.
            EXPECT_TRUE(paid || s.GetInt("Cash") == 100) << kill;
            // Run 0 has to end with the payout in place; without this, a payout that never got
            // stored would pass every check above.
            if (kill == 0) {
                EXPECT_TRUE(paid);
            }
        });
    // Fewer than two kills would mean that no run was cut between the unlock and the cash, and the
    // test would prove nothing.
    EXPECT_GE(kills, 2) << "the unlock and the cash are separate writes";
}

// A full disk and a read-only store must end alike: the completed screen appears, the line says
// the cash was not saved, and both stored values stay as they were.
TEST_F(LevelFlowTest, AStoreThatCannotBeWrittenLosesThePayoutNotTheGame) {
    for (int code : {SQLITE_FULL, SQLITE_READONLY}) {
        auto& gsm = StartLevel(2);  // levelCash 500
        P::SetLevelsOfStory_One(3);
        P::SetCurrentLevelOfStoryOne(2);
        iron::Prefs::SetInt("Cash", 100);
        // Cleared on each pass so that the count below covers this fault code alone.
        iron::Log::Clear();
        // Set after the values above are stored, as the fault would make those writes fail too.
        iron::KeyValueStore::SetWriteFault([code] { return code; });
        gsm.LevelCompleted();
        // Several frames pass so that a write retried on each frame would show as extra log lines.
        Frames(3);
        iron::KeyValueStore::SetWriteFault(nullptr);
        EXPECT_TRUE(Active("Canvas/Completed")) << code;
        EXPECT_EQ(TextAt("Canvas/Completed/Cash"), "Cash not saved : 500") << code;
        EXPECT_EQ(P::GetCash(), 100) << code;
        EXPECT_EQ(P::GetLevelsOfStory_One(), 3) << "nothing of the payout half-kept";
        int storeLines = 0;
        // Counts lines that begin with the text: find returns 0 just for a match at the start, and
        // the comparison adds 1 or 0.
        for (const auto& line : iron::Log::All()) storeLines += line.find("Save store") == 0;
        EXPECT_EQ(storeLines, 1) << testing::PrintToString(iron::Log::All());
    }
}

// A payout the store cannot keep is never shown as earned: the player is told, the next level
// (not open yet) and the doubling wait, and the dialog's OK tries again until space is back.
TEST_F(LevelFlowTest, APayoutTheDiskCannotHoldIsOfferedAgainUntilItIsKept) {
    auto& gsm = StartLevel(2);  // levelCash 500
    P::SetLevelsOfStory_One(3);
    P::SetCurrentLevelOfStoryOne(2);
    iron::Prefs::SetInt("Cash", 100);
    iron::KeyValueStore::SetWriteFault([] { return SQLITE_FULL; });
    gsm.LevelCompleted();
    // The dialog panel being visible is the sign that the player has a message to answer.
    auto told = [&] { return Active("Canvas/Dialog/Panel"); };
    EXPECT_TRUE(Active("Canvas/Completed"));
    EXPECT_EQ(TextAt("Canvas/Completed/Cash"), "Cash not saved : 500");
    // Next would lead to a level that is not unlocked in the store, and Double would build on cash
    // that was never paid.
    EXPECT_FALSE(Active("Canvas/Completed/Next"));
    EXPECT_FALSE(Active("Canvas/Completed/Double"));
    ASSERT_TRUE(told());
    EXPECT_NE(TextAt("Canvas/Dialog/Panel/Text").find("could not be saved"), std::string::npos);

    // Closing the message runs the payout again. With the fault still in place that fails, so the
    // same dialog is back right after OK.
    gsm.infoDialoge->HideDialoges();  // OK, with the disk still full
    EXPECT_TRUE(told()) << "told again";
    EXPECT_EQ(P::GetCash(), 100);

    // Removing the fault pays nothing by itself; the next OK does, moving cash from 100 to 600 and
    // the open levels from 3 to 4.
    iron::KeyValueStore::SetWriteFault(nullptr);  // space is back
    gsm.infoDialoge->HideDialoges();
    EXPECT_FALSE(told());
    EXPECT_EQ(P::GetCash(), 600);
    EXPECT_EQ(P::GetLevelsOfStory_One(), 4);
    EXPECT_EQ(TextAt("Canvas/Completed/Cash"), "Cash earned : 500");
    EXPECT_TRUE(Active("Canvas/Completed/Next"));
    EXPECT_TRUE(Active("Canvas/Completed/Double"));
    // Closing an unrelated message must not run the payout again: the retry has to be dropped once
    // it succeeds, or each later OK would add 500.
    gsm.infoDialoge->ShowInformation("another message");
    gsm.infoDialoge->HideDialoges();
    EXPECT_EQ(P::GetCash(), 600) << "paid once";

    // The doubling's cash is kept the same way.
    iron::KeyValueStore::SetWriteFault([] { return SQLITE_FULL; });
    // The shown sum stays at 500 until the second 500 is stored. After the retry the cash is 600 +
    // 500 = 1100 and the line reads 1000, the run's doubled payout.
    gsm.DoubleTheReward();
    EXPECT_EQ(TextAt("Canvas/Completed/Cash"), "Cash earned : 500") << "not doubled yet";
    EXPECT_NE(TextAt("Canvas/Dialog/Panel/Text").find("could not be saved"), std::string::npos);
    iron::KeyValueStore::SetWriteFault(nullptr);
    gsm.infoDialoge->HideDialoges();
    EXPECT_EQ(P::GetCash(), 1100);
    EXPECT_EQ(TextAt("Canvas/Completed/Cash"), "Cash earned : 1000");
    EXPECT_EQ(TextAt("Canvas/Dialog/Panel/Text"), "Doubled the reward");
}

// Completion stops the countdown and the music, hides the banner and the minimap, plays the win
// sound once and reports the level.
TEST_F(LevelFlowTest, CompletionStepsAndFreeze) {
    lftest::FakeAds ads;
    ads.Install();
    auto& gsm = StartLevel(0);
    // Play has to begin first, so that the minimap is up and its hiding can be seen.
    gsm.OkButton();
    EXPECT_TRUE(Active("Canvas/MiniMap"));
    // Drops what starting the level recorded, so the lists below hold completion's own calls in
    // their order.
    events.clear();
    ads.calls.clear();
    gsm.LevelCompleted();
    EXPECT_FALSE(gsm.timeCheck);
    EXPECT_FALSE(GameStateManager::isGameRunning);
    EXPECT_EQ(At("Audio/Music")->GetComponent<iron::AudioSource>()->volume, 0.0f);
    EXPECT_THAT(ads.calls, ElementsAre("banner hide"));
    // Levels are reported from 1, so StartLevel(0) gives level_index=1.
    EXPECT_THAT(events, ElementsAre("level_complete level_index=1", "firebase level_complete_1"));
    EXPECT_FALSE(Active("Canvas/MiniMap"));
    EXPECT_EQ(sounds->Count("win"), 1);
    // The world is slowed to almost nothing, not to zero; a scale of exactly 0 would fail here.
    EXPECT_FLOAT_EQ(iron::Time().timeScale, 1e-7f);
}

// The counter starts at 1 and is tested before it rises: the first completion sees 1 and shows
// nothing, the second sees 2 and shows the panel. Five completions leave it at 6.
TEST_F(LevelFlowTest, TheRatePanelComesOnEveryEvenCompletionUntilAnswered) {
    std::vector<bool> shown;
    for (int i = 0; i < 5; ++i) {
        // The answer is stored before the fourth completion, whose even count of 4 would otherwise
        // bring the panel up again.
        if (i == 3) P::SetRateGame(3);
        // Each round gets a fresh engine, so a panel left over from the round before cannot count
        // as shown. The static counter lives on through the reset.
        iron::Engine::Reset();
        E().SetContent(content);
        StartLevel(0).LevelCompleted();
        shown.push_back(Active("Canvas/Rate"));
    }
    EXPECT_THAT(shown, ElementsAre(false, true, false, false, false));
    EXPECT_EQ(GameStateManager::rateScreenCounter, 6) << "every completion counts, shown or not";
}

// The delay holds back the screen, the cash and the unlock together, while the countdown and the
// music stop at once.
TEST_F(LevelFlowTest, ADelayedCompletionStopsNowAndPaysLater) {
    auto& gsm = StartLevel(0);
    P::SetLevelsOfStory_One(1);
    gsm.OkButton();
    gsm.LevelCompleted(4.0f);
    EXPECT_FALSE(gsm.timeCheck);
    EXPECT_EQ(At("Audio/Music")->GetComponent<iron::AudioSource>()->volume, 0.0f);
    // 3.9 s is just short of the 4 s delay; the further 0.2 s carries it past, to 4.1.
    Seconds(3.9);
    EXPECT_FALSE(Active("Canvas/Completed"));
    EXPECT_EQ(P::GetCash(), 0);
    Seconds(0.2);
    EXPECT_TRUE(Active("Canvas/Completed"));
    EXPECT_EQ(P::GetCash(), 100);
    EXPECT_EQ(P::GetLevelsOfStory_One(), 2);
}

// The wait must not run while the game is paused: 5 s of pause would outlast the 2 s delay. After
// resuming, 2.1 s more brings the failed screen.
TEST_F(LevelFlowTest, ADelayedFailureWaitsOutAPause) {
    auto& gsm = StartLevel(0);
    gsm.OkButton();
    gsm.LevelFailed(2.0f);
    gsm.PauseGame();
    Seconds(5.0);
    EXPECT_FALSE(Active("Canvas/Failed"));
    gsm.ResumeGame();
    Seconds(2.1);
    EXPECT_TRUE(Active("Canvas/Failed"));
}

// --- failure and time over -------------------------------------------------------------------

struct EndCase {
    const char* name;
    // The pointer's type takes no arguments, so it selects the plain LevelFailed and not the
    // overload with a delay.
    void (GameStateManager::*end)();
    // Expected time scale afterwards: 1e-7 for a frozen world, 1 for one that runs on.
    float timeScale;
    bool timesUpShown;
    std::vector<std::string> events;
    bool stillRunning;  // isGameRunning afterwards
};

class FailureTest : public LevelFlowTest, public testing::WithParamInterface<EndCase> {};

// Both endings show the failed screen, stop the countdown and pay nothing. Time over differs in
// that it leaves the world moving and isGameRunning set, shows TimesUp and reports no event.
TEST_P(FailureTest, FailureFreezesTheWorldTimeOverDoesNot) {
    const auto& c = GetParam();
    P::SetCurrentLevelOfStoryOne(4);
    auto& gsm = StartLevel(4);
    gsm.OkButton();
    events.clear();
    // A balance other than zero shows that failing neither adds cash nor takes any away.
    iron::Prefs::SetInt("Cash", 20);
    (gsm.*c.end)();
    EXPECT_FLOAT_EQ(iron::Time().timeScale, c.timeScale);
    EXPECT_TRUE(Active("Canvas/Failed"));
    EXPECT_FALSE(Active("Canvas/MiniMap"));
    EXPECT_EQ(Active("Canvas/Failed/TimesUp"), c.timesUpShown);
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(GameStateManager::isGameRunning, c.stillRunning);
    EXPECT_FALSE(gsm.timeCheck);
    EXPECT_EQ(P::GetCash(), 20) << "no payout on failure";
    EXPECT_EQ(sounds->Count("win"), 0);
}

// Level index 4 is reported as 5. The empty list for TimeOver demands that no event is sent at
// all.
INSTANTIATE_TEST_SUITE_P(
    Ends, FailureTest,
    testing::Values(EndCase{"Failed",
                            &GameStateManager::LevelFailed,
                            1e-7f,
                            false,
                            {"level_fail level_index=5", "firebase level_fail_5"},
                            false},
                    EndCase{"TimeOver", &GameStateManager::TimeFailed, 1.0f, true, {}, true}),
    [](const testing::TestParamInfo<EndCase>& i) { return i.param.name; });

// --- rewarded videos -------------------------------------------------------------------------

TEST_F(LevelFlowTest, DoublingPaysThePayoutOnceMore) {
    auto& gsm = StartLevel(2);  // levelCash 500
    P::SetCurrentLevelOfStoryOne(2);
    gsm.LevelCompleted();
    EXPECT_EQ(TextAt("Canvas/Completed/Cash"), "Cash earned : 500");
    EXPECT_EQ(P::GetCash(), 500);
    // Switched on by hand, as the player would have it open while the video runs; closing the
    // message has to close it too.
    At("Canvas/DoubleReward")->SetActive(true);
    gsm.DoubleTheReward();
    EXPECT_EQ(TextAt("Canvas/Completed/Cash"), "Cash earned : 1000");
    EXPECT_EQ(P::GetCash(), 1000);
    EXPECT_FALSE(Active("Canvas/Completed/Double"));
    EXPECT_EQ(TextAt("Canvas/Dialog/Panel/Text"), "Doubled the reward");
    gsm.infoDialoge->HideDialoges();
    EXPECT_FALSE(Active("Canvas/DoubleReward"));
}

// A reward belongs to the outcome screen that asked for it. When it arrives in a later level that
// has no such screen up, it must pay nothing and unlock nothing.
TEST_F(LevelFlowTest, ARewardThatEndsAfterItsOutcomeScreenWasLeftPaysNothing) {
    auto& gsm = StartLevel(2);  // levelCash 500
    P::SetCurrentLevelOfStoryOne(2);
    P::SetLevelsOfStory_One(3);
    gsm.LevelCompleted();
    At("Canvas/DoubleReward")->SetActive(true);
    ASSERT_EQ(P::GetCash(), 500);
    ASSERT_EQ(P::GetLevelsOfStory_One(), 4);
    // The player goes on to the next level while the doubling video still plays.
    auto& next = StartLevel(1);
    At("Canvas/DoubleReward")->SetActive(true);
    // A sum that stands out: any payout from the new level would move the cash far from 500.
    next.levelCash = 9999;
    next.DoubleTheReward();
    EXPECT_EQ(P::GetCash(), 500);
    At("Canvas/SkipLevel")->SetActive(true);
    // Here neither the failed nor the pause screen was switched on, unlike in the skip test
    // further down that does pay.
    next.SkipTheLevel();
    EXPECT_EQ(P::GetCash(), 500);
    EXPECT_EQ(P::GetLevelsOfStory_One(), 4) << "a late skip completes nothing either";
    EXPECT_FALSE(Active("Canvas/Completed"));
}

struct VideoCase {
    const char* name;
    // Whether each network has a rewarded video ready; the video network is asked first and AdMob
    // second.
    bool videoNetwork, admob;
    std::vector<std::string> doubleCalls;  // the ads manager's calls, in order
    std::vector<std::string> skipCalls;
};

class VideoRequestTest : public LevelFlowTest, public testing::WithParamInterface<VideoCase> {};

// One video at most is shown per request, and its purpose is recorded so that the reward can be
// matched to it: 3 for doubling, 4 for skipping.
TEST_P(VideoRequestTest, NetworksAreTriedInOrderAndThePurposeRecorded) {
    const auto& c = GetParam();
    lftest::FakeAds ads;
    ads.Install();
    ads.videoNetworkRewarded = c.videoNetwork;
    ads.admobRewarded = c.admob;
    auto& gsm = StartLevel(0);
    // Cleared before each request, so each list holds the calls of that request alone.
    ads.calls.clear();
    gsm.DoubleRewardVideo();
    EXPECT_EQ(ads.calls, c.doubleCalls);
    ads.calls.clear();
    gsm.SkipLevelWatchVideo();
    EXPECT_EQ(ads.calls, c.skipCalls);
}

// The order of the two calls is part of the check: doubling through the video network records the
// purpose before the video, while the other paths show the video first. With nothing ready, no
// purpose is recorded either.
INSTANTIATE_TEST_SUITE_P(Networks, VideoRequestTest,
                         testing::Values(VideoCase{"VideoNetworkFirst",
                                                   true,
                                                   true,
                                                   {"purpose 3", "videonet rewarded"},
                                                   {"videonet rewarded", "purpose 4"}},
                                         VideoCase{"AdMobSecond",
                                                   false,
                                                   true,
                                                   {"admob rewarded", "purpose 3"},
                                                   {"admob rewarded", "purpose 4"}},
                                         VideoCase{"Neither", false, false, {}, {}}),
                         [](const testing::TestParamInfo<VideoCase>& i) { return i.param.name; });

struct NoVideoCase {
    const char* name;
    // When false the fake is never installed, and the player must still get the same message as
    // when no video is ready.
    bool adsManager;
    void (GameStateManager::*request)();
    const char* message;
    const char* panel;
};

class NoVideoTest : public LevelFlowTest, public testing::WithParamInterface<NoVideoCase> {};

// A request that finds no video ends in a message, and closing that message also closes the panel
// the request came from, so the player is not left in front of it.
TEST_P(NoVideoTest, TheMessageClosesItsPanel) {
    const auto& c = GetParam();
    lftest::FakeAds ads;
    if (c.adsManager) ads.Install();
    auto& gsm = StartLevel(0);
    At(c.panel)->SetActive(true);
    (gsm.*c.request)();
    EXPECT_EQ(TextAt("Canvas/Dialog/Panel/Text"), c.message);
    EXPECT_TRUE(Active("Canvas/Dialog/Panel"));
    // No purpose may stay recorded for a video that never played.
    EXPECT_EQ(ads.purpose, RewardedVideoType::None);
    gsm.infoDialoge->HideDialoges();
    EXPECT_FALSE(Active(c.panel));
}

// The text depends on the request and not on whether an ads manager exists, so each message
// appears once with a manager and once without.
INSTANTIATE_TEST_SUITE_P(
    Requests, NoVideoTest,
    testing::Values(NoVideoCase{"DoubleNoVideo", true, &GameStateManager::DoubleRewardVideo,
                                "Video Failed to load", "Canvas/DoubleReward"},
                    NoVideoCase{"SkipNoVideo", true, &GameStateManager::SkipLevelWatchVideo,
                                "Rewarded video can not loaded", "Canvas/SkipLevel"},
                    NoVideoCase{"DoubleWithoutAdsManager", false,
                                &GameStateManager::DoubleRewardVideo, "Video Failed to load",
                                "Canvas/DoubleReward"},
                    NoVideoCase{"SkipWithoutAdsManager", false,
                                &GameStateManager::SkipLevelWatchVideo,
                                "Rewarded video can not loaded", "Canvas/SkipLevel"}),
    [](const testing::TestParamInfo<NoVideoCase>& i) { return i.param.name; });

// Skipping runs the normal completion: index 1 with 2 open levels is the newest, so 3 are open
// afterwards, and the level's 150 is paid.
TEST_F(LevelFlowTest, ASkippedLevelCountsAsCompletedAndItsMessageClosesFourScreens) {
    auto& gsm = StartLevel(1);
    P::SetLevelsOfStory_One(2);
    for (const char* s : {"Canvas/SkipLevel", "Canvas/Failed", "Canvas/Pause"})
        At(s)->SetActive(true);
    // The objective screen is still up because OkButton was not pressed; it is the fourth screen
    // the message has to close.
    EXPECT_TRUE(Active("Canvas/Objective"));
    events.clear();
    gsm.SkipTheLevel();
    EXPECT_EQ(TextAt("Canvas/Dialog/Panel/Text"), "Level Completed !");
    EXPECT_TRUE(Active("Canvas/Completed"));
    EXPECT_FALSE(Active("Canvas/Failed")) << "the failed screen gives way to the completed one";
    EXPECT_FALSE(Active("Canvas/SkipLevel"));
    EXPECT_EQ(P::GetLevelsOfStory_One(), 3);
    EXPECT_EQ(P::GetCash(), 150);
    EXPECT_THAT(events, ElementsAre("level_complete level_index=2", "firebase level_complete_2"));
    // Closing the message clears away what lay beneath but must leave the completed screen, from
    // which the player goes on.
    gsm.infoDialoge->HideDialoges();
    for (const char* s : {"Canvas/Objective", "Canvas/SkipLevel", "Canvas/Failed", "Canvas/Pause"})
        EXPECT_FALSE(Active(s)) << s;
    EXPECT_TRUE(Active("Canvas/Completed"));
}

// No ads manager is installed here, so the message must not depend on one.
TEST_F(LevelFlowTest, RewardedVideoFailedTellsThePlayer) {
    auto& gsm = StartLevel(0);
    gsm.RewardedVideoFailed();
    EXPECT_EQ(TextAt("Canvas/Dialog/Panel/Text"), "No video found! Try again later.");
    EXPECT_TRUE(Active("Canvas/Dialog/Panel"));
}

// --- interstitial rotation -------------------------------------------------------------------

struct RotationCase {
    const char* name;
    // The rotation step before the call; 0, 1 and 2 are steps, and other values do nothing.
    int counter;
    // Which networks have an interstitial ready. AppLovin has no flag, as it is called without
    // asking.
    bool videoNetwork, facebook, admob;
    int counterAfter;
    std::vector<std::string> calls;
};

class RotationTest : public LevelFlowTest, public testing::WithParamInterface<RotationCase> {};

// Each step tries its own networks in order, stops at the first one ready and then moves on, even
// when nothing was shown.
TEST_P(RotationTest, OneStepShowsAtMostOneInterstitial) {
    const auto& c = GetParam();
    lftest::FakeAds ads;
    ads.Install();
    ads.videoNetworkInterstitial = c.videoNetwork;
    ads.facebookInterstitial = c.facebook;
    ads.admobInterstitial = c.admob;
    // A purpose left from an earlier rewarded request. A video network interstitial must reset it
    // to 0, so that its end is not taken for a reward.
    ads.purpose = RewardedVideoType::ForCashDoubleReward;
    GameStateManager::adsCounter = c.counter;
    StartLevel(0).DisplayAds();
    EXPECT_EQ(GameStateManager::adsCounter, c.counterAfter);
    // The calls were not cleared after the start, so an ad call made by StartLevel would fail this
    // as well.
    EXPECT_EQ(ads.calls, c.calls);
}

// Step 0 tries the video network, then Facebook; step 1 Facebook, then AdMob; step 2 AdMob, then
// the video network, then AppLovin, and returns to 0. The Nothing rows leave a network ready that
// the step does not use, to show that it is not borrowed.
INSTANTIATE_TEST_SUITE_P(
    Steps, RotationTest,
    testing::Values(
        RotationCase{"Step0VideoNetworkClearsThePurpose",
                     0,
                     true,
                     true,
                     true,
                     1,
                     {"purpose 0", "videonet interstitial"}},
        RotationCase{"Step0Facebook", 0, false, true, true, 1, {"facebook interstitial"}},
        RotationCase{"Step0Nothing", 0, false, false, true, 1, {}},
        RotationCase{"Step1Facebook", 1, true, true, true, 2, {"facebook interstitial"}},
        RotationCase{"Step1AdMob", 1, true, false, true, 2, {"admob interstitial"}},
        RotationCase{"Step1Nothing", 1, true, false, false, 2, {}},
        RotationCase{"Step2AdMob", 2, true, true, true, 0, {"admob interstitial"}},
        RotationCase{
            "Step2VideoNetwork", 2, true, true, false, 0, {"purpose 0", "videonet interstitial"}},
        RotationCase{"Step2AppLovinAlways", 2, false, true, false, 0, {"applovin interstitial"}},
        RotationCase{"OtherValuesStay", 7, true, true, true, 7, {}}),
    [](const testing::TestParamInfo<RotationCase>& i) { return i.param.name; });

// The counter moves just when there is a manager to ask; a start at 1 tells an unchanged counter
// from one reset to 0.
TEST_F(LevelFlowTest, WithoutAnAdsManagerTheRotationDoesNotMove) {
    GameStateManager::adsCounter = 1;
    StartLevel(0).DisplayAds();
    EXPECT_EQ(GameStateManager::adsCounter, 1);
}

// --- leaving the level -----------------------------------------------------------------------

struct ExitCase {
    const char* name;
    void (GameStateManager::*exit)();
    int map;
    const char* scene;
    int storyOneAfter, storyTwoAfter;
    // The stored Next value, or -1 when the key was never written.
    int nextAfter;
};

class ExitTest : public LevelFlowTest, public testing::WithParamInterface<ExitCase> {};

// Each exit must undo the freeze of the completed screen, or the next scene would start almost at
// a standstill.
TEST_P(ExitTest, EveryExitRestoresTheClockLoadsAndStepsTheRotation) {
    const auto& c = GetParam();
    lftest::FakeAds ads;
    ads.Install();
    auto& gsm = StartLevel(4);
    P::SetSMap(c.map);
    // Story two stands at 1 and story one at 4, so a Next button that steps the wrong story is
    // caught.
    P::SetCurrentLevelOfStoryTwo(1);
    // Completing first sets the time scale to 1e-7, which gives the exit something to restore.
    gsm.LevelCompleted();
    ads.calls.clear();
    (gsm.*c.exit)();
    EXPECT_TRUE(Active("Canvas/Loading"));
    EXPECT_EQ(iron::Time().timeScale, 1.0f);
    EXPECT_EQ(GameStateManager::adsCounter, 1) << "the rotation steps in the same frame";
    // Step 0 finds neither the video network nor Facebook ready, so the counter moves from 0 to 1
    // without an ad call.
    EXPECT_TRUE(ads.calls.empty()) << "nothing ready at the first step";
    // The scene changes on the next frame, which is why the loading screen could still be checked
    // above.
    Frames(1);
    EXPECT_EQ(E().ActiveScene()->Name(), c.scene);
    EXPECT_EQ(P::GetCurrentLevelOfStoryOne(), c.storyOneAfter);
    EXPECT_EQ(P::GetCurrentLevelOfStoryTwo(), c.storyTwoAfter);
    EXPECT_EQ(iron::Prefs::HasKey("Next") ? P::GetNext() : -1, c.nextAfter);
}

// NextButton raises the current level of the story being played, 4 to 5 or 1 to 2; the other exits
// leave both alone. Retry reloads the level itself and writes no Next value.
INSTANTIATE_TEST_SUITE_P(
    Buttons, ExitTest,
    testing::Values(ExitCase{"NextStoryOne", &GameStateManager::NextButton, 1, "Menus", 5, 1, 3},
                    ExitCase{"NextStoryTwo", &GameStateManager::NextButton, 2, "Menus", 4, 2, 3},
                    ExitCase{"Levels", &GameStateManager::LevelsButton, 1, "Menus", 4, 1, 3},
                    ExitCase{"MainMenu", &GameStateManager::MainMenuButton, 1, "Menus", 4, 1, 3},
                    ExitCase{"Retry", &GameStateManager::RetryButton, 1, "Level", 4, 1, -1}),
    [](const testing::TestParamInfo<ExitCase>& i) { return i.param.name; });

// The counters are static, so reloading the scene must not reset them: one completion brings the
// rate counter from 1 to 2, and each retry steps the ads counter.
TEST_F(LevelFlowTest, RetryKeepsTheRunsCounters) {
    lftest::FakeAds ads;
    ads.Install();
    auto& gsm = StartLevel(0);
    gsm.LevelCompleted();
    gsm.RetryButton();
    Frames(3);
    EXPECT_EQ(GameStateManager::rateScreenCounter, 2);
    EXPECT_EQ(GameStateManager::adsCounter, 1);
    // The reload brings a new manager, so the test goes on through instance and no longer through
    // gsm, which belongs to the scene that was left.
    ASSERT_TRUE(GameStateManager::instance);
    EXPECT_FALSE(Active("Canvas/Completed")) << "the level starts afresh";
    EXPECT_TRUE(Active("Canvas/Objective"));
    GameStateManager::instance->RetryButton();
    EXPECT_EQ(GameStateManager::adsCounter, 2);
}

// When the scene cannot be found, the loading screen must not stay up, as no load would ever take
// it away.
TEST_F(LevelFlowTest, AnUnknownMenuSceneLeavesThePlayerInTheLevel) {
    auto& gsm = StartLevel(0);
    gsm.canvasSceneName = "NoSuchScene";
    gsm.LevelsButton();
    EXPECT_FALSE(Active("Canvas/Loading")) << "no loading screen that never ends";
    Frames(2);
    EXPECT_EQ(E().ActiveScene()->Name(), "Level");
    // Next is stored even though the load failed, so the value alone does not prove that the level
    // was left.
    EXPECT_EQ(P::GetNext(), 3);
}

}  // namespace
