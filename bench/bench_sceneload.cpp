// Loading the gameplay scene with a level, as the level selection's play button does: the time
// of the load itself, and the longest frame from the load through the first seconds of play.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "engine/Content.h"
#include "engine/Engine.h"
#include "engine/Registrar.h"
#include "engine/store/Prefs.h"
#include "game/progress/PlayerPrefsManager.h"

namespace {

double Ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// A fresh content library each time, so every load reads and parses its files like the first
// load after start-up.
void BM_LoadGameplayScene(benchmark::State& state) {
    iron::Registrar::RunAll();
    const int level = static_cast<int>(state.range(0));
    double longestFrame = 0;
    for (auto _ : state) {
        state.PauseTiming();
        iron::Engine::Reset();
        iron::Prefs::Use(iron::KeyValueStore::OpenInMemory());
        PlayerPrefsManager::WriteFirstRunValues(100);
        PlayerPrefsManager::SetCurrentLevelOfStoryOne(level);
        auto lib = std::make_shared<iron::ContentLibrary>(IRONMANE_CONTENT_DIR);
        if (auto err = lib->Load(); !err.empty()) {
            state.SkipWithError(err.c_str());
            break;
        }
        iron::Engine::Get().SetContent(lib);
        if (auto err = iron::Engine::Get().LoadSceneNow("Menus"); !err.empty()) {
            state.SkipWithError(err.c_str());
            break;
        }
        state.ResumeTiming();

        // The load happens at the end of the frame that asked for it.
        auto t0 = std::chrono::steady_clock::now();
        iron::Engine::Get().LoadScene("StoryOne_Levels");
        iron::Engine::Get().RunFrame(1.0 / 30.0);
        auto t1 = std::chrono::steady_clock::now();
        if (iron::Engine::Get().ActiveScene()->Name() != "StoryOne_Levels") {
            state.SkipWithError("the gameplay scene did not load");
            break;
        }
        longestFrame = std::max(longestFrame, Ms(t1 - t0));

        state.PauseTiming();
        // Then a few seconds of the level: objective screen, spawning, play.
        for (int f = 0; f < 150; ++f) {
            auto a = std::chrono::steady_clock::now();
            iron::Engine::Get().RunFrame(1.0 / 30.0);
            longestFrame = std::max(longestFrame, Ms(std::chrono::steady_clock::now() - a));
        }
        state.ResumeTiming();
    }
    state.counters["longest_frame_ms"] = longestFrame;
    iron::Engine::Reset();
}

}  // namespace

BENCHMARK(BM_LoadGameplayScene)
    ->Arg(0)
    ->Arg(8)
    ->Arg(19)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_MAIN();
