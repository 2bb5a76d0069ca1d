// The twenty levels headless, as the game runs them without a window (a fixed 1/30 s step):
//   BM_LevelLoad/LEVEL   from the level selection's request for the gameplay scene to the end
//                        of the first frame of play: the scene's load, the objective screen's
//                        first frame, and the frame in which PLAY is pressed (the player and
//                        the level's characters are placed then). Each iteration starts again
//                        from the menu; the content is parsed and checked once, as start-up
//                        does.
//   BM_PlayFrame/LEVEL   one frame of play, with the bot at the controls so the enemies, the
//                        companion and the triggers do what they do in a player's game. When
//                        the level ends (won, lost, out of time) it starts again from the menu,
//                        outside the timing.
// The time of each is the thread's CPU time. Counters: median_ms, p95_ms and max_ms of the
// iterations, and for play the average number of enemies alive and of those with a target
// (fighting), the share of frames in which at least one enemy fights and the median and 95th
// percentile of those frames alone, so a figure from a quiet stretch shows as one.
//   ./bench_levels --benchmark_filter='BM_PlayFrame/19$'
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/AppConfig.h"
#include "engine/Content.h"
#include "engine/Engine.h"
#include "engine/Registrar.h"
#include "engine/store/Prefs.h"
#include "game/autoplay/Autoplay.h"
#include "game/levelflow/GameStateManager.h"
#include "game/progress/PlayerPrefsManager.h"
#include "kits/ai/EnemyAI.h"
#include "kits/base/Health.h"

namespace {

constexpr double kStep = 1.0 / 30.0;
const char* kScene = "StoryOne_Levels";

double ThreadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// The content as start-up leaves it: read, every scene and template parsed and checked.
std::shared_ptr<iron::ContentLibrary> Content(std::string& error) {
    static std::string failed;
    static std::shared_ptr<iron::ContentLibrary> lib = [] {
        iron::Registrar::RunAll();
        auto l = std::make_shared<iron::ContentLibrary>(IRONMANE_CONTENT_DIR);
        if (auto err = l->Load(); !err.empty()) failed = err;
        if (failed.empty())
            if (auto err = l->ValidateAll(); !err.empty()) failed = err;
        return l;
    }();
    error = failed;
    return failed.empty() ? lib : nullptr;
}

bool RunUntilScene(const std::string& name, int maxFrames) {
    auto& e = iron::Engine::Get();
    for (int i = 0; i < maxFrames; ++i) {
        if (e.ActiveScene() && e.ActiveScene()->Name() == name && !e.SceneLoadPending())
            return true;
        e.RunFrame(kStep);
    }
    return e.ActiveScene() && e.ActiveScene()->Name() == name && !e.SceneLoadPending();
}

// The game on the menu with LEVEL chosen, on a fresh in-memory save; "" or the error.
std::string OnTheMenu(int level) {
    std::string error;
    auto lib = Content(error);
    if (!lib) return error;
    iron::Registrar::RunAll();
    iron::Engine::Reset();
    auto& cfg = iron::AppConfig::Get();
    cfg.contentDir = IRONMANE_CONTENT_DIR;
    cfg.headless = true;
    iron::Prefs::Use(iron::KeyValueStore::OpenInMemory());
    PlayerPrefsManager::WriteFirstRunValues(100);
    PlayerPrefsManager::SetSMap(1);
    PlayerPrefsManager::SetCurrentLevelOfStoryOne(level);
    PlayerPrefsManager::SetLevelsOfStory_One(level + 1);
    iron::Engine::Get().SetContent(lib);
    iron::AppHooks::RunStartHooks();
    if (auto err = iron::Engine::Get().LoadSceneNow("Menus"); !err.empty()) return err;
    for (int i = 0; i < 5; ++i) iron::Engine::Get().RunFrame(kStep);
    return "";
}

void Figures(benchmark::State& state, std::vector<double>& ms) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p95_ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
    state.counters["max_ms"] = ms.back();
}

void BM_LevelLoad(benchmark::State& state) {
    const int level = int(state.range(0));
    std::vector<double> ms;
    double wallMs = 0;
    for (auto _ : state) {
        if (auto err = OnTheMenu(level); !err.empty()) {
            state.SkipWithError(err.c_str());
            return;
        }
        // Each start makes a new engine.
        auto& e = iron::Engine::Get();
        AutoplayBot bot(level, 1, false);
        auto wall0 = std::chrono::steady_clock::now();
        double t0 = ThreadMs();
        if (!e.LoadScene(kScene)) {
            state.SkipWithError("no gameplay scene");
            return;
        }
        // The request is served at the end of the frame that made it.
        double spent = 0;
        for (int i = 0; i < 600 && !(e.ActiveScene() && e.ActiveScene()->Name() == kScene &&
                                     !e.SceneLoadPending());
             ++i)
            e.RunFrame(kStep);
        e.RunFrame(kStep);  // the scene's first frame: the objective screen
        spent = ThreadMs() - t0;
        if (!e.ActiveScene() || e.ActiveScene()->Name() != kScene) {
            state.SkipWithError("the gameplay scene did not load");
            return;
        }
        // The player reads the objective (untimed) until the bot presses PLAY; the frame that
        // takes the press is timed.
        bool pressed = false;
        for (int i = 0; i < 30 * 90 && !pressed; ++i) {
            bot.Tick();
            pressed = bot.Frames() > 0 || GameStateManager::isGameRunning;
            if (bot.Done()) break;
            double a = ThreadMs();
            e.RunFrame(kStep);
            if (pressed) spent += ThreadMs() - a;
        }
        if (!pressed) {
            state.SkipWithError("PLAY was never pressed");
            return;
        }
        state.SetIterationTime(spent / 1e3);
        ms.push_back(spent);
        // Wall time over the same stretch, the objective screen's untimed frames included
        // (headless they take no time to speak of): the longest of the loads.
        wallMs = std::max(wallMs, std::chrono::duration<double, std::milli>(
                                      std::chrono::steady_clock::now() - wall0)
                                      .count());
    }
    Figures(state, ms);
    state.counters["wall_max_ms"] = wallMs;
    iron::Engine::Reset();
}
BENCHMARK(BM_LevelLoad)
    ->DenseRange(0, 19)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

struct Play {
    std::unique_ptr<AutoplayBot> bot;
    long rounds = 0;
};

// From the menu to the first frame of play with the bot at the controls; "" or the error.
std::string StartPlay(int level, Play& p) {
    if (auto err = OnTheMenu(level); !err.empty()) return err;
    auto& e = iron::Engine::Get();
    if (!e.LoadScene(kScene) || !RunUntilScene(kScene, 600)) return "the level did not load";
    p.bot = std::make_unique<AutoplayBot>(level, uint64_t(1 + p.rounds++), false);
    for (int i = 0; i < 30 * 90; ++i) {
        p.bot->Tick();
        if (p.bot->Done()) break;
        e.RunFrame(kStep);
        // The frame that took the press placed the characters: a load's frame, not play.
        if (p.bot->Frames() > 0) return "";
    }
    return "PLAY was never pressed";
}

void BM_PlayFrame(benchmark::State& state) {
    const int level = int(state.range(0));
    Play p;
    if (auto err = StartPlay(level, p); !err.empty()) {
        state.SkipWithError(err.c_str());
        return;
    }
    std::vector<double> ms, fightMs;
    double alive = 0, fighting = 0;
    for (auto _ : state) {
        p.bot->Tick();
        if (p.bot->Done()) {
            if (auto err = StartPlay(level, p); !err.empty()) {
                state.SkipWithError(err.c_str());
                return;
            }
            p.bot->Tick();
        }
        auto& e = iron::Engine::Get();  // a restart makes a new one
        double t0 = ThreadMs();
        e.RunFrame(kStep);
        double spent = ThreadMs() - t0;
        state.SetIterationTime(spent / 1e3);
        ms.push_back(spent);
        int busy = 0;
        for (EnemyAI* ai : e.FindObjectsOfType<EnemyAI>()) {
            auto* h = ai->GetComponent<Health>();
            if (!ai->GetObject()->ActiveInHierarchy() || (h && h->isDead)) continue;
            alive += 1;
            busy += ai->currentTarget ? 1 : 0;
        }
        fighting += busy;
        if (busy > 0) fightMs.push_back(spent);
    }
    state.counters["fighting_share"] =
        double(fightMs.size()) / double(std::max<size_t>(1, ms.size()));
    if (!fightMs.empty()) {
        std::sort(fightMs.begin(), fightMs.end());
        state.counters["fight_median_ms"] = fightMs[fightMs.size() / 2];
        state.counters["fight_p95_ms"] =
            fightMs[std::min(fightMs.size() - 1, fightMs.size() * 95 / 100)];
    }
    Figures(state, ms);
    state.counters["enemies_alive"] = alive / double(std::max<size_t>(1, ms.size()));
    state.counters["enemies_fighting"] = fighting / double(std::max<size_t>(1, ms.size()));
    state.counters["plays"] = double(p.rounds);
    iron::Engine::Reset();
}
BENCHMARK(BM_PlayFrame)
    ->DenseRange(0, 19)
    ->MinTime(1.0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
