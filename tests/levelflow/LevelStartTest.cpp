/*
 * Follows a level from the loader's choice to the moment play begins. The loader turns stored
 * preferences into one active level, that level hands itself to GameStateManager, and OkButton
 * then opens play. Levels without a cut-scene spawn the player during the hand-over, while
 * cut-scene levels wait for OkButton, and much of the order in these tests follows from that
 * difference. The fixture levels 0 to 4 differ in cut-scene, time limit, minimap and mount, so the
 * level index picks the situation under test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "game/levelflow/LevelLoader.h"
#include "game/levelflow/LevelManager.h"
#include "kits/character/ThirdPersonCamera.h"
#include "tests/levelflow/LevelFlowTestSupport.h"

using iron::Object;
using lftest::LevelFlowTest;
using testing::ElementsAre;
using P = PlayerPrefsManager;

namespace {

using lftest::E;

// --- which level the loader starts -----------------------------------------------------------

struct LoaderCase {
    const char* name;
    int map;
    // Counts from zero, whereas the analytics events count from one: stored 4 is reported as level
    // 5.
    int stored;
    // When set, the loader takes levelNumber instead of the stored index.
    bool testing;
    // Counts from one: 1 activates Level_0, and 0 activates nothing.
    int levelNumber;
    int activeLevel;  // -1: none
    std::vector<std::string> events;
};

// Joins the level flow fixture with a table parameter and adds nothing of its own.
class LevelLoaderTest : public LevelFlowTest, public testing::WithParamInterface<LoaderCase> {};

// Changes the loader between scene creation and its first frame, then checks all five levels, so
// that a second active level would be noticed as well as a missing one.
TEST_P(LevelLoaderTest, ActivatesExactlyTheChosenLevelAndReportsTheStoredOne) {
    const auto& c = GetParam();
    P::SetSMap(c.map);
    P::SetCurrentLevelOfStoryOne(c.stored);
    // Loading creates the objects but runs no frame, which leaves time to adjust the loader before
    // it chooses.
    ASSERT_EQ(E().LoadSceneNow("Level"), "");
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(Active("Levels/Level_" + std::to_string(i)))
            << "every level is hidden at creation";
    auto* loader = At("Levels")->GetComponent<LevelLoader>();
    loader->testingGame = c.testing;
    loader->levelNumber = c.levelNumber;
    Frames(2);
    // With activeLevel at -1 no index matches, so all five levels must stay hidden.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Active("Levels/Level_" + std::to_string(i)), i == c.activeLevel) << "level " << i;
    // The report comes from the stored index even when another level, or none, is started. A
    // stored -1 is therefore reported as level 0.
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(Active("Canvas/Objective"), c.activeLevel >= 0)
        << "only a level opens the objective screen";
}

// Besides the two normal choices, the rows cover an index past the last level, a negative index, a
// testing number of zero and no story at all. These four activate nothing, yet each still reports
// a level start.
INSTANTIATE_TEST_SUITE_P(
    Choices, LevelLoaderTest,
    testing::Values(LoaderCase{"StoredLevelOfStoryOne",
                               1,
                               4,
                               false,
                               1,
                               4,
                               {"level_start level_index=5", "firebase level_start_5"}},
                    LoaderCase{"TestingPlaysLevelNumberButReportsTheStoredLevel",
                               1,
                               3,
                               true,
                               1,
                               0,
                               {"level_start level_index=4", "firebase level_start_4"}},
                    LoaderCase{"StoredIndexBeyondTheLevels",
                               1,
                               9,
                               false,
                               1,
                               -1,
                               {"level_start level_index=10", "firebase level_start_10"}},
                    LoaderCase{"NegativeStoredIndex",
                               1,
                               -1,
                               false,
                               1,
                               -1,
                               {"level_start level_index=0", "firebase level_start_0"}},
                    LoaderCase{"TestingLevelNumberZero",
                               1,
                               0,
                               true,
                               0,
                               -1,
                               {"level_start level_index=1", "firebase level_start_1"}},
                    LoaderCase{"NoStory",
                               0,
                               2,
                               false,
                               1,
                               -1,
                               {"level_start level_index=3", "firebase level_start_3"}}),
    [](const testing::TestParamInfo<LoaderCase>& i) { return i.param.name; });

// SetUp has installed the recorder, so it is removed again before the level starts. The empty
// event list shows that nothing reached it.
TEST_F(LevelFlowTest, WithoutAnalyticsTheLevelStillStarts) {
    AnalyticsService::Use(nullptr);
    StartLevel(2);
    EXPECT_TRUE(Active("Levels/Level_2"));
    EXPECT_TRUE(Active("Canvas/Objective"));
    EXPECT_TRUE(events.empty());
}

// --- hand-over and cut-scenes ----------------------------------------------------------------

TEST_F(LevelFlowTest, ALevelWithoutCutSceneIsReadyAtOnceAndSpawnsOnce) {
    auto& gsm = StartLevel(0);
    EXPECT_EQ(iron::Time().timeScale, 1.0f);
    EXPECT_TRUE(Active("Canvas/Objective"));
    EXPECT_TRUE(Active("Canvas/Objective/Skip"));
    EXPECT_EQ(TextAt("Canvas/Objective/Text"), "Reach the gate.");
    EXPECT_EQ(TextAt("Canvas/Objective/Hint"), "Walk on.");
    EXPECT_EQ(gsm.levelCash, 100);
    // The player already exists before OkButton is pressed, because this level has no cut-scene to
    // wait for.
    EXPECT_EQ(CountNamed("FootPlayer"), 1);
    gsm.OkButton();
    gsm.OkButton();
    EXPECT_EQ(CountNamed("FootPlayer"), 1)
        << "the start control spawns nothing on a level without cut-scene";
    EXPECT_EQ(CountNamed("FootCamera"), 1);
}

// Brackets the wait for the skip control: it is still hidden after 3.9 s and shown by 4.1 s. Both
// values count from the return of StartLevel.
TEST_F(LevelFlowTest, ASkippableCutSceneShowsSkipAfterItsTimeOrAtItsEnd) {
    auto& gsm = StartLevel(1);
    EXPECT_TRUE(Active("Canvas/Objective"));
    EXPECT_FALSE(Active("Canvas/Objective/Skip"));
    EXPECT_EQ(CountNamed("HorsePlayer"), 0) << "a cut-scene level spawns when play begins";
    Seconds(3.9);
    EXPECT_FALSE(Active("Canvas/Objective/Skip"));
    Seconds(0.2);
    EXPECT_TRUE(Active("Canvas/Objective/Skip"));

    // Skipped before the cut-scene reported its end: the end report shows skip again.
    gsm.SkipCutScene();
    EXPECT_FALSE(Active("Canvas/Objective/Skip"));
    EXPECT_TRUE(Active("Levels/Level_1/CutSceneCamera")) << "the cut-scene stays until play begins";
    gsm.CutSceneCompleted();
    EXPECT_TRUE(Active("Canvas/Objective/Skip"));
}

// One second is well short of the skip wait checked above, so only the end report can have shown
// the control.
TEST_F(LevelFlowTest, AnEarlyEndReportShowsSkipBeforeItsTime) {
    auto& gsm = StartLevel(1);
    Seconds(1.0);
    gsm.CutSceneCompleted();
    EXPECT_TRUE(Active("Canvas/Objective/Skip"));
}

TEST_F(LevelFlowTest, AnUnskippableCutSceneCountsOnlyItsFirstEndReport) {
    auto& gsm = StartLevel(2);
    // Far longer than the wait on the skippable level, so a timer running here by mistake would
    // have fired.
    Seconds(10.0);
    EXPECT_FALSE(Active("Canvas/Objective/Skip"))
        << "no timer for a cut-scene that must be watched";
    gsm.CutSceneCompleted();
    EXPECT_TRUE(Active("Canvas/Objective/Skip"));
    // Skipping hides the control again. Without this step the second report could not be told from
    // one that does nothing, since the control would be visible either way.
    gsm.SkipCutScene();
    gsm.CutSceneCompleted();
    EXPECT_FALSE(Active("Canvas/Objective/Skip")) << "the second report does nothing";
}

TEST_F(LevelFlowTest, SkippingRestoresTheTextsAndTheClock) {
    auto& gsm = StartLevel(1);
    // The text and the clock are both disturbed first, so the checks below pass only if skipping
    // really writes them back.
    At("Canvas/Objective/Text")->GetComponent<iron::Text>()->text = "scribbled";
    iron::Time().timeScale = 0.25f;
    gsm.SkipCutScene();
    EXPECT_EQ(TextAt("Canvas/Objective/Text"), "Ride to the ford.");
    EXPECT_EQ(iron::Time().timeScale, 1.0f);
}

// --- start of play ---------------------------------------------------------------------------

struct StartCase {
    const char* name;
    int level;
    bool timeBar;
    bool miniMap;
    // Serves as both the template's name and the spawned object's name, so it can be used for
    // counting and for comparing.
    const char* playerTemplate;
    int spawnedType;  // the level type the spawn announces to the HUD
    int indicator;    // what the HUD is told about its Indicator: -1 nothing, 0 hide, 1 show
};

// Runs the same opening of play over each fixture level.
class StartOfPlayTest : public LevelFlowTest, public testing::WithParamInterface<StartCase> {};

// Records each announcement from before the level starts until after a second press. One expected
// list therefore fits levels that spawn at hand-over as well as levels that spawn on OkButton.
TEST_P(StartOfPlayTest, OkButtonOpensPlay) {
    const auto& c = GetParam();
    lftest::FakeAds ads;
    ads.Install();
    std::vector<int> spawns;
    // Subscribed before StartLevel, because a level without a cut-scene announces its spawn inside
    // that call.
    GameStateManager::onPlayerSpawned.Subscribe([&](LevelType t) {
        spawns.push_back(static_cast<int>(t));
        // The manager is read from the static because the local reference does not exist yet when
        // the first spawn may be announced.
        auto* gsm = GameStateManager::instance.get();
        EXPECT_TRUE(gsm && gsm->player && gsm->camera) << "the HUD is told once both exist";
    });
    std::vector<int> indicator;
    GameStateManager::onTimeLimitIndicator.Subscribe([&](bool on) { indicator.push_back(on); });
    auto& gsm = StartLevel(c.level);
    int started = 0;
    // This may be subscribed after StartLevel, since the game start is announced only once
    // OkButton is pressed.
    GameStateManager::onGameStart.Subscribe([&] {
        ++started;
        EXPECT_EQ(Active("Canvas/MiniMap"), c.miniMap)
            << "markers see the minimap already switched";
    });
    // Play's controls must be hidden beforehand, or the checks after the press would prove
    // nothing.
    EXPECT_FALSE(Active("Canvas/PauseButton"));
    EXPECT_FALSE(Active("Canvas/Gameplay"));
    EXPECT_FALSE(Active("Canvas/TimeBar"));

    gsm.OkButton();
    EXPECT_TRUE(gsm.timeCheck);
    EXPECT_TRUE(GameStateManager::isGameRunning);
    EXPECT_EQ(Active("Canvas/TimeBar"), c.timeBar);
    EXPECT_EQ(Active("Canvas/MiniMap"), c.miniMap);
    EXPECT_TRUE(Active("Canvas/PauseButton"));
    EXPECT_FALSE(Active("Canvas/Objective"));
    EXPECT_TRUE(Active("Canvas/Gameplay"));
    EXPECT_EQ(started, 1);
    // The list covers everything since the fake was installed, so starting the level must not
    // touch the ads itself.
    EXPECT_THAT(ads.calls, ElementsAre("banner show"));
    EXPECT_EQ(CountNamed(c.playerTemplate), 1);
    ASSERT_TRUE(gsm.player);
    EXPECT_EQ(gsm.player->Name(), c.playerTemplate);
    // Exactly one announcement is allowed, whether it came at hand-over or with the press.
    EXPECT_THAT(spawns, ElementsAre(c.spawnedType));
    if (c.indicator < 0)
        EXPECT_TRUE(indicator.empty()) << "an untimed level leaves the Indicator alone";
    else
        EXPECT_THAT(indicator, ElementsAre(c.indicator == 1));
    gsm.OkButton();
    EXPECT_EQ(spawns.size(), 1u) << "a second press announces no second spawn";
}

// The timed levels are 1, 2 and 3, and only level 3 asks for the Indicator to be shown. The other
// two are told to hide it, which differs from the untimed levels, where no message is sent.
INSTANTIATE_TEST_SUITE_P(
    Levels, StartOfPlayTest,
    testing::Values(StartCase{"UntimedWithMinimap", 0, false, true, "FootPlayer", 0, -1},
                    StartCase{"TimedHorseCutScene", 1, true, false, "HorsePlayer", 1, 0},
                    StartCase{"TimedMustWatch", 2, true, false, "FootPlayer", 0, 0},
                    StartCase{"TimedIndicatorLevel", 3, true, false, "FootPlayer", 0, 1},
                    StartCase{"UntimedOnFoot", 4, false, false, "FootPlayer", 0, -1}),
    [](const testing::TestParamInfo<StartCase>& i) { return i.param.name; });

// No ads fake is installed and nothing subscribes, so OkButton has to get through both the banner
// call and its announcements with no one there.
TEST_F(LevelFlowTest, PlayWithoutAnAdsManagerOrSubscribersStillBegins) {
    auto& gsm = StartLevel(0);
    gsm.OkButton();
    EXPECT_TRUE(Active("Canvas/Gameplay"));
}

TEST_F(LevelFlowTest, PlayBeginningEndsTheCutScene) {
    auto& gsm = StartLevel(1);
    EXPECT_TRUE(Active("Levels/Level_1/CutSceneCamera"));
    gsm.OkButton();
    EXPECT_FALSE(Active("Levels/Level_1/CutSceneCamera"));
}

// --- spawning --------------------------------------------------------------------------------

glm::vec3 Pos(Object* o) {
    // A missing object yields a position far from the fixture's markers, so the comparison fails
    // cleanly instead of dereferencing null.
    return o ? o->Position() : glm::vec3(-999.0f);
}

// Checks the spawned player, camera and companion against the level's markers. No OkButton is
// needed, as level 0 spawns at hand-over.
TEST_F(LevelFlowTest, OnFootSpawnsAtTheMarkersWithCompanionAndMinimap) {
    auto& gsm = StartLevel(0);
    ASSERT_TRUE(gsm.player && gsm.camera);
    EXPECT_EQ(Pos(gsm.player.get()), glm::vec3(3, 0, 4));
    EXPECT_NEAR(gsm.player->EulerAngles().y, 90.0f, 0.1f);
    EXPECT_EQ(gsm.camera->Name(), "FootCamera");
    EXPECT_EQ(Pos(gsm.camera.get()), glm::vec3(0, 10, -10))
        << "the camera keeps its template's placement";
    auto* follow = gsm.camera->GetComponentInChildren<ThirdPersonCamera>(true);
    ASSERT_TRUE(follow);
    EXPECT_EQ(follow->target.get(), gsm.player.get());
    EXPECT_EQ(gsm.miniMap->target.get(), gsm.player.get());

    // Counts cannot be negative, so a sum of zero proves that neither template was used.
    EXPECT_EQ(CountNamed("HorseA") + CountNamed("HorseB"), 0)
        << "no horses on foot, markers or not";
    // The horse marker is switched off even though no horse was placed on it.
    EXPECT_FALSE(At("Levels/Level_0/HorseSpawn")->ActiveSelf());
    EXPECT_FALSE(At("Levels/Level_0/PlayerSpawn")->ActiveSelf());

    EXPECT_FALSE(At("Levels/Level_0/CompanionSpawn")->ActiveSelf());
    // The companion may come from either template, so the test takes whichever one is present.
    Object* companion = At("CompanionA") ? At("CompanionA") : At("CompanionB");
    ASSERT_TRUE(companion);
    EXPECT_EQ(Pos(companion), glm::vec3(5, 0, 6));
}

TEST_F(LevelFlowTest, AHorseLevelPutsAHorseOnEveryMarker) {
    auto& gsm = StartLevel(1);
    gsm.OkButton();
    gsm.OkButton();  // a second press spawns nothing more
    EXPECT_EQ(CountNamed("HorsePlayer"), 1);
    EXPECT_EQ(gsm.camera->Name(), "HorseCamera");
    EXPECT_EQ(gsm.camera->GetComponent<ThirdPersonCamera>()->target.get(), gsm.player.get());
    std::vector<float> xs;
    E().ForEachObject([&](Object* o) {
        if (o->Name() == "HorseA" || o->Name() == "HorseB") xs.push_back(o->Position().x);
    });
    // Sorted because the order in which the engine visits objects is not part of what is tested.
    std::sort(xs.begin(), xs.end());
    EXPECT_THAT(xs, ElementsAre(10.0f, 20.0f, 30.0f));
    EXPECT_TRUE(gsm.miniMap->target.get() == nullptr)
        << "a level without minimap leaves its target alone";
}

// Tries several seeds until one level holds both templates. If each marker picks evenly, three
// horses match with a chance of 1/4, so twelve matching levels in a row would be about 6 in 100
// million.
TEST_F(LevelFlowTest, HorseTemplatesAreChosenPerMarker) {
    // Drawn once per level, the three horses of a level would always match.
    bool mixed = false;
    for (uint64_t seed = 1; seed <= 12 && !mixed; ++seed) {
        // Each try needs a new world, and the content has to be handed over again after the reset.
        // The seed is set before the level starts, so that it governs the picks.
        iron::Engine::Reset();
        E().SetContent(content);
        iron::Random::Seed(seed);
        StartLevel(1).OkButton();
        int a = CountNamed("HorseA"), b = CountNamed("HorseB");
        EXPECT_EQ(a + b, 3);
        mixed = a > 0 && b > 0;
    }
    EXPECT_TRUE(mixed);
}

TEST_F(LevelFlowTest, ABrokenHorseLevelSpawnsThePlayerAndLogs) {
    auto full = std::dynamic_pointer_cast<GameData>(content->Asset("GameData"));
    // Only the cash, the rider and the rider's camera are copied. The horse list keeps what a
    // newly made GameData holds, which is what breaks this level.
    auto data = std::make_shared<GameData>();
    data->levelCash = full->levelCash;
    data->warriorWithHorse = full->warriorWithHorse;
    data->cameraWarriorWithHorse = full->cameraWarriorWithHorse;
    P::SetSMap(1);
    P::SetCurrentLevelOfStoryOne(1);
    ASSERT_EQ(E().LoadSceneNow("Level"), "");
    // Swapped after the scene is created but before its first frame, so the hand-over already
    // works with the reduced data.
    GameStateManager::instance->gameData.asset = data;
    Frames(2);
    GameStateManager::instance->OkButton();
    EXPECT_EQ(CountNamed("HorsePlayer"), 1);
    EXPECT_EQ(CountNamed("HorseA") + CountNamed("HorseB"), 0);
    bool logged = false;
    // The |= keeps an earlier hit, so the line may stand anywhere in the log.
    for (auto& line : iron::Log::All()) logged |= line.find("horsePrefabs") != std::string::npos;
    EXPECT_TRUE(logged);
}

}  // namespace
