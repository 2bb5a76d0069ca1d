// The built-in benchmark through the real window loop: the bot plays a level, the frames of its
// start and of play are measured, and the player's save, quality, pacing and settings panel are
// given back as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "IntegrationSupport.h"
#include "app/real/Benchmark.h"
#include "engine/AppConfig.h"
#include "engine/Content.h"
#include "engine/Device.h"
#include "engine/Engine.h"
#include "engine/store/Prefs.h"
#include "game/frontend/BenchmarkButton.h"
#include "game/frontend/Settings.h"
#include "game/progress/PlayerPrefsManager.h"

namespace ironmane::real::test {
namespace {

// Each case gives frame times in milliseconds for the start and for play. The median, percentiles,
// longest and mean come from play alone, and the start yields only its longest frame and its
// total.
TEST(BenchmarkFigures, PercentilesOfPlayAndTheStartsLongest) {
    struct Case {
        const char* what;
        std::vector<double> start, play;
        // These follow the order of the numbers in each row below. All are milliseconds except
        // startSeconds, which is the sum of the start's frames in seconds: 5 + 50 ms gives 0.055.
        double median, p95, p99, longest, mean, startLongest, startSeconds;
    } cases[] = {
        {"one frame", {}, {20}, 20, 20, 20, 20, 20, 0, 0},
        {"an even count takes the middle two",
         {5, 50},
         {10, 20, 30, 40},
         25,
         40,
         40,
         40,
         25,
         50,
         0.055},
        // 100 frames of 1..100 ms: nearest rank, so the 95th is the 95th frame.
        {"a hundred frames", {300}, {}, 50.5, 95, 99, 100, 50.5, 300, 0.3},
    };
    // Fills the third row, so that row has to stay at index 2. The times run down from 100 to 1,
    // so a summary that took ranks without sorting would give the wrong percentiles.
    for (int i = 1; i <= 100; ++i) cases[2].play.push_back(double(101 - i));
    for (const Case& c : cases) {
        BenchmarkFigures f = Summarize(c.start, c.play);
        EXPECT_EQ(f.frames, long(c.play.size())) << c.what;
        EXPECT_EQ(f.startFrames, long(c.start.size())) << c.what;
        EXPECT_DOUBLE_EQ(f.medianMs, c.median) << c.what;
        EXPECT_DOUBLE_EQ(f.p95Ms, c.p95) << c.what;
        EXPECT_DOUBLE_EQ(f.p99Ms, c.p99) << c.what;
        EXPECT_DOUBLE_EQ(f.longestMs, c.longest) << c.what;
        EXPECT_DOUBLE_EQ(f.meanMs, c.mean) << c.what;
        EXPECT_DOUBLE_EQ(f.startLongestMs, c.startLongest) << c.what;
        EXPECT_NEAR(f.startSeconds, c.startSeconds, 1e-12) << c.what;
    }
    // A run that ends during its start has no play frames to rank. The count stays 0 and the
    // summary says so in words.
    BenchmarkFigures none = Summarize({12}, {});
    EXPECT_EQ(none.frames, 0);
    EXPECT_NE(none.Summary().find("did not reach play"), std::string::npos);
}

TEST(BenchmarkButtonTest, WithoutAWindowItSaysSoAndStartsNothing) {
    FreshWorld();
    auto* o = iron::Engine::Get().CreateObject("Benchmark");
    auto* label = iron::Engine::Get().CreateObject("Result")->AddComponent<iron::Text>();
    auto* button = o->AddComponent<BenchmarkButton>();
    button->result = label;
    // startRun is shared by all buttons, so the old value is put back at the end for later tests.
    // The checks in between are EXPECTs, which don't return early and skip that.
    auto keep = BenchmarkButton::startRun;
    BenchmarkButton::startRun = nullptr;
    button->Run();
    EXPECT_EQ(label->text, "The benchmark runs in the game's window.");
    int asked = 0;
    // Accepts the first request and refuses later ones: asked becomes 1 and returns true, then 2
    // and returns false. The refusal is what brings up the "already running" text.
    BenchmarkButton::startRun = [&asked] { return ++asked > 1 ? false : true; };
    button->Run();
    EXPECT_EQ(asked, 1);
    button->Run();
    EXPECT_EQ(label->text, "A benchmark is already running.");
    BenchmarkButton::startRun = keep;
}

// Sets up a player's game on disk with values the run would not leave by chance, then opens the
// menu the run has to come back to.
class BenchmarkRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A skip here leaves out the test body but TearDown still runs, so TearDown has to cope
        // with no window and an empty folder_.
        if (!SharedWindow()) GTEST_SKIP() << "no GL on this machine";
        FreshWorld();
        // The process id keeps test processes running at the same time out of each other's saves.
        folder_ = std::filesystem::temp_directory_path() /
                  ("ironmane-benchmark-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        std::string error;
        auto store = iron::KeyValueStore::Open(folder_.string(), &error);
        ASSERT_TRUE(store) << error;
        iron::Prefs::Use(std::move(store));
        iron::AppConfig::Get().saveDir = folder_.string();
        iron::AppConfig::Get().contentDir = IRONMANE_CONTENT_DIR;
        // A player well into the story, at the lowest quality.
        PlayerPrefsManager::WriteFirstRunValues(100);
        PlayerPrefsManager::SetCash(4321);  // adds to the first run's 100
        PlayerPrefsManager::SetLevelsOfStory_One(7);
        PlayerPrefsManager::SetCurrentLevelOfStoryOne(6);
        PlayerPrefsManager::SetQuality(0);
        // The saved quality and the one in force are set separately; the test later reads the one
        // in force.
        iron::QualitySettings::SetQualityLevel(0);
        auto lib = std::make_shared<iron::ContentLibrary>(IRONMANE_CONTENT_DIR);
        ASSERT_EQ(lib->Load(), "");
        iron::Engine::Get().SetContent(lib);
        iron::AppHooks::RunStartHooks();
        ASSERT_EQ(iron::Engine::Get().LoadSceneNow("Menus"), "");
        Frames(3);
    }
    void TearDown() override {
        // The store is let go before the folder holding its files is deleted.
        iron::Prefs::Use(nullptr);
        iron::AppConfig::Get().saveDir.clear();
        // With an error code, a failed delete is ignored instead of throwing out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
        // The window outlives this test, so its pacing must not leak into the next one.
        if (GameWindow* w = SharedWindow()) w->SetPacing(false, 1.0 / 30.0);
    }
    std::filesystem::path folder_;
};

TEST_F(BenchmarkRunTest, PlaysMeasuresAndGivesThePlayersGameBack) {
    GameWindow& w = *SharedWindow();
    // The opposite of what the run uses (unpaced, steps of 1/30 s), so both the switch and the
    // return to these values can be seen.
    w.SetPacing(true, 0);
    BenchmarkPlan plan;
    plan.level = 0;
    plan.quality = 3;
    // At 1/30 s a step this makes the 30 play frames expected below.
    plan.seconds = 1;
    plan.backToMenu = true;
    BenchmarkRun run(w, plan);
    // ownSaveAndUnpaced starts true and can only be cleared, so it proves nothing unless sawPlay
    // shows that the level was reached.
    bool sawPlay = false, ownSaveAndUnpaced = true;
    // At most 3600 frames, 120 s of game time at the fixed step, so a run that hangs fails at the
    // Done check instead of looping forever.
    for (int i = 0; i < 30 * 120 && !run.Done(); ++i) {
        run.Frame();
        if (iron::Engine::Get().ActiveScene() &&
            iron::Engine::Get().ActiveScene()->Name() == "StoryOne_Levels") {
            sawPlay = true;
            // The bot's play is on a save of its own, never the player's.
            if (run.Figures().result.empty()) {  // not yet on the way back
                // 4421 is the player's cash from SetUp, 100 + 4321; seeing it during play means
                // the player's save is still in use.
                if (PlayerPrefsManager::GetCash() == 4421) ownSaveAndUnpaced = false;
                if (w.Paced() || w.FixedStep() != 1.0 / 30.0) ownSaveAndUnpaced = false;
                EXPECT_EQ(iron::QualitySettings::GetQualityLevel(), 3);
            }
        }
    }
    ASSERT_TRUE(run.Done());
    EXPECT_TRUE(sawPlay);
    EXPECT_TRUE(ownSaveAndUnpaced) << "the run kept the player's save or pacing";

    const BenchmarkFigures& f = run.Figures();
    EXPECT_EQ(f.result, "played");
    EXPECT_EQ(f.level, 0);
    EXPECT_EQ(f.quality, 3);
    EXPECT_EQ(f.frames, 30);  // a second of play at the fixed step
    EXPECT_GT(f.startFrames, 10);
    EXPECT_GT(f.medianMs, 0);
    EXPECT_LE(f.medianMs, f.p95Ms);
    EXPECT_LE(f.p95Ms, f.p99Ms);
    EXPECT_LE(f.p99Ms, f.longestMs);
    EXPECT_GT(f.startLongestMs, 0);
    EXPECT_GT(f.peakMemoryMiB, 10);
    // Every frame is counted, so the start's and play's frames add up to the run's wall time.
    EXPECT_NEAR(f.startSeconds + f.meanMs * double(f.frames) / 1000.0, f.wallSeconds, 1e-6);

    // Malformed JSON throws here, which fails the test.
    nlohmann::json line = nlohmann::json::parse(f.JsonLine());
    for (const char* key : {"frames", "median_ms", "p95_ms", "p99_ms", "longest_ms",
                            "start_longest_ms", "peak_memory_mib", "level", "quality", "scale"})
        EXPECT_TRUE(line.contains(key)) << key;
    EXPECT_EQ(line["frames"], 30);
    EXPECT_EQ(line["result"], "played");

    // The player's game, as it was: the save on disk, the quality, the pacing, the menu with
    // the settings panel open on the figures.
    EXPECT_EQ(PlayerPrefsManager::GetCash(), 4421);
    EXPECT_EQ(PlayerPrefsManager::GetLevelsOfStory_One(), 7);
    EXPECT_EQ(PlayerPrefsManager::GetCurrentLevelOfStoryOne(), 6);
    EXPECT_EQ(iron::QualitySettings::GetQualityLevel(), 0);
    EXPECT_TRUE(w.Paced());
    EXPECT_EQ(w.FixedStep(), 0);
    Frames(2);
    ASSERT_EQ(iron::Engine::Get().ActiveScene()->Name(), "Menus");
    auto* settings = iron::Engine::Get().FindObjectOfType<Settings>(true);
    ASSERT_TRUE(settings);
    // Finding the panel is not enough: it must also be showing.
    EXPECT_TRUE(settings->GetObject()->ActiveInHierarchy());
    auto* button = iron::Engine::Get().FindObjectOfType<BenchmarkButton>(true);
    ASSERT_TRUE(button && button->result);
    EXPECT_EQ(button->result->text, f.Summary());
    // The summary counts levels from one, so plan.level 0 reads "Level 1", while quality 3 is
    // shown as it is.
    EXPECT_NE(f.Summary().find("Level 1, quality 3"), std::string::npos) << f.Summary();
}

}  // namespace
}  // namespace ironmane::real::test
