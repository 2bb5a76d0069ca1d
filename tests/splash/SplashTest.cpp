/*
 * Drives the start-up component `Splash` through the real engine, one fixed frame of 1/30 s at a
 * time, and checks what it leaves on screen, in the prefs store and in the log. `Content` turns a
 * `StartScene` into JSON scenes and templates, and the fixture's `Start` installs them and loads
 * the start-up scene, after which each test runs frames or calls `Splash` directly. `SetUp` runs
 * once per test, so tests that loop over rows reset the engine themselves. The last test leaves
 * the made-up content aside and loads the game's own content folder.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/Device.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Registrar.h"
#include "engine/UI.h"
#include "engine/store/Prefs.h"
#include "game/ads/PlayServices.h"
#include "game/frontend/Splash.h"
#include "game/progress/PlayerPrefsManager.h"
#include "tests/engine/ContentFixture.h"

using iron::Engine;
using iron::Prefs;
using P = PlayerPrefsManager;

namespace {

// What the loading screen shows at the end of each frame, after the routines have run and
// before a scene load replaces the scene.
struct Seen {
    std::string text;
    float fill;
};
class LoadingWatcher : public iron::Component {
  public:
    // Static because the scene loader creates the component from JSON and a test has no instance
    // to hand the vector to. The pointer does not own the vector, and null turns recording off, so
    // a test must set it back to null before its vector goes away.
    static inline std::vector<Seen>* journal = nullptr;
    iron::Ref<iron::Text> text;
    iron::Ref<iron::Image> radial;
    void LateUpdate() override {
        if (journal && text && radial) journal->push_back({text->text, radial->FillAmount()});
    }
};
// The names given here are the ones the scene JSON in `Content` uses: "class": "LoadingWatcher",
// with "text" and "radial" as object paths. Renaming one side alone breaks the link.
void RegisterWatcher() {
    iron::Registry::Get()
        .Class<LoadingWatcher>("LoadingWatcher")
        .Field("text", &LoadingWatcher::text)
        .Field("radial", &LoadingWatcher::radial);
}
IRON_REGISTER_CLASSES(RegisterWatcher);

struct StartScene {
    bool deleteAllWhenStart = false;
    int startDelay = 2;
    // This and the next two members hold raw JSON, quotes included, because `Content` pastes them
    // in unchanged. That lets a row write `null` or a list as easily as a string.
    std::string admob = "\"Ads\"";
    std::string playServices = "\"Services\"";
    std::string buildOrder = R"(["Start", "Next"])";
};

// A start-up scene shaped like the game's, with a delay other than the default so the field is
// seen to be read, and a next scene to arrive in.
std::map<std::string, std::string> Content(const StartScene& s) {
    std::string splash = R"({"class": "Splash", "deleteAllWhenStart": )" +
                         std::string(s.deleteAllWhenStart ? "true" : "false") +
                         R"(, "startDelay": )" + std::to_string(s.startDelay) + R"(, "admob": )" +
                         s.admob + R"(, "playServices": )" + s.playServices +
                         R"(, "loadingScreen": "Canvas/Loading",
                              "loadingRadial": "Canvas/Loading/Radial",
                              "loadingText": "Canvas/Loading/Percent"})";
    // The loading screen begins inactive, with a fill of 0.7 and the text "stale". These are
    // deliberately wrong values: a start that forgot to show or clear the screen would leave them
    // visible.
    return {
        {"build.json", R"({"scenes": )" + s.buildOrder + "}"},
        {"scenes/Start.json", R"({"name": "Start", "objects": [
            {"name": "Canvas", "rect": {"stretch": 0}, "components": [{"class": "Canvas"}],
             "children": [{"name": "Loading", "active": false, "children": [
                 {"name": "Radial", "components": [{"class": "Image", "sprite": "ring",
                                                    "fillMethod": 1, "fillAmount": 0.7}]},
                 {"name": "Percent", "components": [{"class": "Text", "text": "stale"}]}]}]},
            {"name": "Splash", "components": [)" +
                                  splash + R"(]},
            {"name": "Watcher", "components": [{"class": "LoadingWatcher",
                "text": "Canvas/Loading/Percent", "radial": "Canvas/Loading/Radial"}]}]})"},
        {"scenes/Next.json", R"({"name": "Next", "objects": [{"name": "Arrived"}]})"},
        {"templates/Ads.json", R"({"name": "Ads"})"},
        {"templates/Services.json",
         R"({"name": "Services", "components": [{"class": "PlayServices"}]})"},
    };
}

class SplashTest : public testing::Test {
  protected:
    void SetUp() override {
        iron::Registrar::RunAll();
        Engine::Reset();
        // A fresh in-memory store gives each test an empty set of prefs and keeps it off the disk.
        Prefs::Use(iron::KeyValueStore::OpenInMemory());
        iron::Log::Clear();
    }
    void TearDown() override {
        Engine::Reset();
        Prefs::Use(nullptr);
    }

    // Installs the content and loads the start-up scene as the game starts it.
    void Start(const StartScene& s = {}) {
        // The fixture keeps the content in a member so that it outlives this call and stays in
        // place while the test runs frames. A second `Start` replaces it.
        content_ = std::make_unique<TempContent>(Content(s));
        ASSERT_EQ(content_->Install(), "");
        ASSERT_EQ(Engine::Get().LoadSceneNow("Start"), "");
    }
    static Splash* TheSplash() { return Engine::Get().FindObjectOfType<Splash>(); }
    static std::string SceneName() { return Engine::Get().ActiveScene()->Name(); }
    static iron::Image* Radial() {
        auto* o = Engine::Get().FindPath("Canvas/Loading/Radial");
        return o ? o->GetComponent<iron::Image>() : nullptr;
    }
    static iron::Text* Percent() {
        auto* o = Engine::Get().FindPath("Canvas/Loading/Percent");
        return o ? o->GetComponent<iron::Text>() : nullptr;
    }
    static int CountNamed(const std::string& name) {
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise. Duplicates count separately, which is
        // how a template created twice is noticed.
        Engine::Get().ForEachObject([&](iron::Object* o) { n += o->Name() == name; });
        return n;
    }
    // Runs frames until the start-up scene is gone or SECONDS of unscaled time have passed;
    // the unscaled time at which it went, or a negative number.
    static double RunUntilSceneChanges(double seconds) {
        auto& e = Engine::Get();
        // The limit counts from the current clock, so the helper can be called in the middle of a
        // run. It uses unscaled time, because a slowed game clock would stretch the wait.
        double end = e.time.unscaledTime + seconds;
        while (e.time.unscaledTime < end) {
            e.RunFrame(1.0 / 30.0);
            // The returned value is the engine's absolute clock, not the time since the call. It
            // equals the time since the start only if the engine was reset just before `Start`.
            if (SceneName() != "Start") return e.time.unscaledTime;
        }
        // A timeout gives -1, which is below every `earliest` bound and so fails the caller's
        // lower check.
        return -1;
    }

    std::unique_ptr<TempContent> content_;
};

TEST_F(SplashTest, StartWritesFirstRunValuesOnlyWhenTheStoreSaysSo) {
    struct Case {
        const char* name;
        std::function<void()> before;  // what earlier runs left in the store
        bool deleteAllWhenStart;
        int cash;
        std::string playerName;
        int currentLevel;  // a key the first run never writes
    };
    // The row using this expects 250 cash, that is 100 from the first run plus 150, so `SetCash`
    // is taken to add to the balance and not to replace it. `SetNext(3)` leaves a value that the
    // coming start has to put back to 0.
    auto returning = [] {
        P::WriteFirstRunValues(100);
        P::SetCash(150);
        P::SetPlayerName("Ærin of the Ford");
        P::SetCurrentLevelOfStoryOne(6);
        P::SetNext(3);
    };
    const std::vector<Case> cases = {
        {"fresh install", [] {}, false, 100, "Davivuze", 0},
        {"returning player", returning, false, 250, "Ærin of the Ford", 6},
        {"returning player, debug wipe on", returning, true, 100, "Davivuze", 0},
        // Only an absent (or zero) marker means a first run; other values are left alone.
        {"odd first-run marker",
         [] {
             P::SetFirstRun(1);
             P::SetCash(7);
         },
         false, 7, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        Prefs::Use(iron::KeyValueStore::OpenInMemory());
        // The store must be filled before `Start`, since the first-run decision is made while the
        // scene loads.
        c.before();
        Start({.deleteAllWhenStart = c.deleteAllWhenStart});
        EXPECT_EQ(P::GetCash(), c.cash);
        EXPECT_EQ(P::GetPlayerName(), c.playerName);
        // In the wipe row this tells a real wipe from mere overwriting: the first run never writes
        // the level, so a 6 left by the earlier run would still be there.
        EXPECT_EQ(P::GetCurrentLevelOfStoryOne(), c.currentLevel);
        EXPECT_EQ(Prefs::GetInt("Next"), 0) << "every start opens the menu on its main screen";
        // A 0 read back could also come from a missing key, so the key itself has to be present.
        EXPECT_TRUE(Prefs::HasKey("Next"));
    }
}

TEST_F(SplashTest, StartPreparesTheRunBeforeTheFirstFrame) {
    Engine::Get().time.timeScale = 0.0f;  // as a paused level would leave it
    Start();
    // The delay runs on game time, so a scale left at 0 would keep the next scene from ever
    // arriving.
    EXPECT_EQ(Engine::Get().time.timeScale, 1.0f);
    EXPECT_EQ(iron::Device::sleepTimeout, iron::Device::NeverSleep);
    EXPECT_TRUE(Engine::Get().FindPath("Canvas/Loading")->ActiveInHierarchy());
    ASSERT_NE(Radial(), nullptr);
    EXPECT_EQ(Radial()->FillAmount(), 0.0f);
    EXPECT_EQ(Percent()->text, "");
    EXPECT_EQ(TheSplash()->ao, nullptr) << "nothing loads during the delay";
    EXPECT_EQ(CountNamed("Ads"), 1);
    EXPECT_EQ(CountNamed("Services"), 1);
}

TEST_F(SplashTest, NextSceneArrivesAfterTheDelayOnGameTime) {
    struct Case {
        int startDelay;
        float timeScale;  // set after the start, as a debug tool might
        // The earliest arrival is the delay divided by the scale, for example 2 / 0.5 = 4.0
        // unscaled seconds. The further 0.3 s, about nine frames, leaves room for the load itself.
        double earliest, latest;
    };
    const std::vector<Case> cases = {
        {2, 1.0f, 2.0, 2.3},
        {1, 1.0f, 1.0, 1.3},
        {2, 0.5f, 4.0, 4.3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("delay " + std::to_string(c.startDelay) + " at scale " +
                     std::to_string(c.timeScale));
        Engine::Reset();
        Start({.startDelay = c.startDelay});
        // This has to follow `Start`, which sets the scale back to 1.
        Engine::Get().time.timeScale = c.timeScale;
        double at = RunUntilSceneChanges(10);
        EXPECT_GE(at, c.earliest);
        EXPECT_LE(at, c.latest);
        EXPECT_EQ(SceneName(), "Next");
        EXPECT_EQ(Engine::Get().ActiveScene()->BuildIndex(), 1);
    }
}

TEST_F(SplashTest, LoadingScreenFollowsTheLoadUntilTheSceneTakesOver) {
    std::vector<Seen> seen;
    LoadingWatcher::journal = &seen;
    Start();
    auto& e = Engine::Get();
    while (SceneName() == "Start" && e.time.unscaledTime < 5) e.RunFrame(1.0 / 30.0);
    // Detached before the assertions below, because a failing `ASSERT` leaves the test at once and
    // the static pointer would outlive `seen`.
    LoadingWatcher::journal = nullptr;
    ASSERT_EQ(SceneName(), "Next");
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().text, "");
    EXPECT_EQ(seen.back().text, "100 %") << "the frame of the switch shows it full";
    EXPECT_EQ(seen.back().fill, 1.0f);
    // While waiting the screen is empty; once loading, the percentage never goes back.
    int last = -1;
    for (const auto& s : seen) {
        if (s.text.empty()) {
            EXPECT_EQ(last, -1) << "the text emptied again after loading started";
            EXPECT_EQ(s.fill, 0.0f);
            continue;
        }
        // `stoi` stops at the space, so "45 %" gives 45. Building the text again from that number
        // then checks the exact format, with no decimals or padding.
        int percent = std::stoi(s.text);
        EXPECT_EQ(s.text, std::to_string(percent) + " %");
        EXPECT_GE(percent, last);
        // The text drops the fraction while the bar keeps it, so they may differ by just under
        // 0.01: a progress of 0.899 shows 89 % beside a fill of 0.899.
        EXPECT_NEAR(s.fill, percent / 100.0f, 0.011f);
        last = percent;
    }
    EXPECT_EQ(CountNamed("Ads"), 1) << "the long-lived objects survive the load";
    EXPECT_EQ(CountNamed("Services"), 1);
    EXPECT_NE(e.FindObjectOfType<PlayServices>(), nullptr);
    EXPECT_FALSE(e.SceneLoadPending());
}

TEST_F(SplashTest, ProgressShowsAsTruncatedPercentAndFullAtNinetyPercent) {
    struct Case {
        float progress;
        const char* text;
        float fill;
        // The expected return value of `ShowProgress`: true in the 0.9 row only, not at 1.0,
        // although both show a full bar. The `nextafter` row pins the threshold by taking the
        // closest float below 0.9, which must still show 89 %.
        bool mayActivate;
    };
    const std::vector<Case> cases = {
        {0.0f, "0 %", 0.0f, false},
        {0.45f, "45 %", 0.45f, false},
        {0.5f, "50 %", 0.5f, false},
        {0.899f, "89 %", 0.899f, false},
        {std::nextafter(0.9f, 0.0f), "89 %", std::nextafter(0.9f, 0.0f), false},
        {0.9f, "100 %", 1.0f, true},
        {1.0f, "100 %", 1.0f, false},
    };
    // No frame runs after this, so the delay never ends and the component's own routine cannot
    // overwrite what the direct calls show.
    Start();
    Splash* splash = TheSplash();
    ASSERT_NE(splash, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progress);
        EXPECT_EQ(splash->ShowProgress(c.progress), c.mayActivate);
        EXPECT_EQ(Percent()->text, c.text);
        EXPECT_FLOAT_EQ(Radial()->FillAmount(), c.fill);
    }
}

TEST_F(SplashTest, ContinueLoadingAgainCreatesTheObjectsAgainAndLoadsOnce) {
    struct Case {
        const char* name;
        double callAfter;  // seconds after the start
    };
    const std::vector<Case> cases = {
        {"in the same frame as the start", 0.0},
        {"during the delay", 1.0},
        {"just as loading starts", 2.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        Start();
        auto& e = Engine::Get();
        int loads = 0;
        // Set after `Start`, so the load of the start-up scene is not counted. The lambda refers
        // to the local `loads` and is therefore cleared at the end of each round.
        e.onSceneLoaded = [&] { ++loads; };
        while (e.time.unscaledTime < c.callAfter - 1e-9) e.RunFrame(1.0 / 30.0);
        // Guards the next line: once the next scene has taken over there is no `Splash` left to
        // call.
        ASSERT_EQ(SceneName(), "Start");
        TheSplash()->ContinueLoading();
        // One set of objects comes from the start and one from this call. The repeat is allowed to
        // double the objects but not the scene load.
        EXPECT_EQ(CountNamed("Ads"), 2);
        EXPECT_EQ(CountNamed("Services"), 2);
        RunUntilSceneChanges(6);
        // Give a second load every chance to show up.
        while (e.time.unscaledTime < 8) e.RunFrame(1.0 / 30.0);
        EXPECT_EQ(SceneName(), "Next");
        EXPECT_EQ(loads, 1);
        EXPECT_FALSE(e.SceneLoadPending()) << "a load was left waiting for activation";
        EXPECT_EQ(CountNamed("Ads"), 2);
        EXPECT_EQ(CountNamed("Services"), 2);
        e.onSceneLoaded = nullptr;
    }
}

TEST_F(SplashTest, MissingPiecesAreLoggedAndTheStartGoesOn) {
    struct Case {
        const char* name;
        StartScene scene;
        const char* logged;
        bool reachesNext;
    };
    const std::vector<Case> cases = {
        {"no scene after the start-up scene",
         {.buildOrder = R"(["Start"])"},
         "no scene at build index 1",
         false},
        {"no ads template", {.admob = "null"}, "no template is set in admob", true},
        {"no services template",
         {.playServices = "\"\""},
         "no template is set in playServices",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        iron::Log::Clear();
        Start(c.scene);
        // Four seconds are well past the default delay of 2, so a scene that has not changed by
        // then is stuck and not merely slow.
        RunUntilSceneChanges(4);
        EXPECT_EQ(SceneName() == "Next", c.reachesNext);
        bool found = false;
        for (const auto& line : iron::Log::All())
            found = found || line.find(c.logged) != std::string::npos;
        EXPECT_TRUE(found) << "expected a log line with: " << c.logged;
        // Rows share one store: the first start writes 100 and the later ones must leave it at
        // that.
        EXPECT_EQ(P::GetCash(), 100) << "the first-run values do not depend on the rest";
    }
}

// The shipped start-up scene, wired as the game runs it.
TEST_F(SplashTest, GameStartUpSceneLoadsTheMenusKeepingTheLongLivedObjects) {
    auto lib = std::make_shared<iron::ContentLibrary>(IRONMANE_CONTENT_DIR);
    ASSERT_EQ(lib->Load(), "");
    Engine::Get().SetContent(lib);
    ASSERT_EQ(Engine::Get().BuildOrder().front(), "Splash");
    ASSERT_EQ(Engine::Get().LoadSceneNow("Splash"), "");
    Splash* splash = TheSplash();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->startDelay, 3);
    EXPECT_EQ(splash->startingScore, 100);
    EXPECT_FALSE(splash->deleteAllWhenStart) << "the debug wipe must not ship switched on";
    // Checks the references before the lines below follow them, and shows that the shipped paths
    // lead to real objects.
    ASSERT_TRUE(splash->loadingRadial && splash->loadingText && splash->loadingScreen);
    EXPECT_EQ(splash->loadingRadial->fillMethod, iron::Image::FillMethod::Radial360);
    EXPECT_EQ(splash->loadingRadial->sprite, "ring");
    // The loop is written out because `RunUntilSceneChanges` compares against the name "Start",
    // while this scene is called "Splash".
    auto& e = Engine::Get();
    while (e.ActiveScene()->Name() == "Splash" && e.time.unscaledTime < 5) e.RunFrame(1.0 / 30.0);
    EXPECT_EQ(e.ActiveScene()->Name(), "Menus");
    EXPECT_EQ(e.ActiveScene()->BuildIndex(), 1);
    EXPECT_GT(e.time.unscaledTime, 3.0);
    EXPECT_NE(e.FindPath("AdsManagerObject"), nullptr);
    EXPECT_NE(e.FindPath("PlayServicesObject"), nullptr);
    EXPECT_NE(e.FindObjectOfType<PlayServices>(), nullptr);
}

}  // namespace
