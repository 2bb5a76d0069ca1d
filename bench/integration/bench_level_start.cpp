// The longest frame a player sees when a scene starts, through the game's whole window loop at
// 1280 x 720 (offscreen, unpaced, a fixed 1/30 s step):
//   BM_LevelStart/QUALITY/LEVEL  from pressing play in the menu (the loading screen's frames,
//                                the level's first frame) through 5 s of play;
//   BM_MenuStart/QUALITY         from the start-up scene's switch to the menu through 3 s of it,
//                                character preview included;
//   BM_LevelPlay/QUALITY/LEVEL   a level played by the bot through the player's controls: from
//                                pressing play in the menu through the objective screen (PLAY
//                                pressed after a second of it) to 5 s of play (start_longest_ms),
//                                then 10 s more of play, whose frames give median_ms and p95_ms;
//                                ui_pass_ms is the interface pass of the last frame alone;
//   BM_LevelPlayAtScale/Q/L/S    the same with the 3D scene at S percent of the window (0: auto).
// Everything a first use makes (textures, shader variants, the shadow map) is only made once a
// process, so one run measures one start: run each figure in its own process, as
// bench/window_figures.sh does, e.g.
//   SDL_VIDEODRIVER=offscreen ./bench_level_start --benchmark_filter='BM_LevelStart/3/8$'
// Counters: longest_ms (the figure), at_frame (which frame it was, counted from the request),
// median_ms over the same frames, and start_longest_ms / play_p95_ms (see Report).
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "app/real/GameWindow.h"
#include "engine/AppConfig.h"
#include "engine/Content.h"
#include "engine/Device.h"
#include "engine/Engine.h"
#include "engine/Registrar.h"
#include "engine/store/Prefs.h"
#include "game/autoplay/Autoplay.h"
#include "game/levelflow/GameStateManager.h"
#include "game/progress/PlayerPrefsManager.h"

namespace real = ironmane::real;

namespace {

real::GameWindow* SharedWindow() {
    static real::GameWindow* w = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        auto* win = new real::GameWindow();
        real::GameWindowConfig cfg;
        cfg.hidden = true;
        cfg.audio = false;
        cfg.pace = false;
        cfg.fixedStep = 1.0 / 30.0;
        if (!win->Open(cfg)) return static_cast<real::GameWindow*>(nullptr);
        return win;
    }();
    return w;
}

// The game as it stands after start-up, on a fresh in-memory save with LEVEL chosen.
std::string StartOn(const std::string& scene, int quality, int level) {
    iron::Registrar::RunAll();
    iron::Engine::Reset();
    iron::AppConfig::Get().contentDir = IRONMANE_CONTENT_DIR;
    iron::Prefs::Use(iron::KeyValueStore::OpenInMemory());
    PlayerPrefsManager::WriteFirstRunValues(100);
    PlayerPrefsManager::SetQuality(quality);
    PlayerPrefsManager::SetCurrentLevelOfStoryOne(level);
    iron::QualitySettings::SetQualityLevel(quality);
    auto lib = std::make_shared<iron::ContentLibrary>(IRONMANE_CONTENT_DIR);
    if (auto err = lib->Load(); !err.empty()) return err;
    iron::Engine::Get().SetContent(lib);
    iron::AppHooks::RunStartHooks();
    return iron::Engine::Get().LoadSceneNow(scene);
}

// One frame of the loop drawn to the end (glFinish), in milliseconds.
double TimedFrame(real::GameWindow* w) {
    auto t0 = std::chrono::steady_clock::now();
    w->Frame();
    glFinish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Frames of the loop until `until` says stop or `limit`.
template <class Until>
void TimeFrames(real::GameWindow* w, std::vector<double>& ms, int limit, Until until) {
    for (int i = 0; i < limit && !until(); ++i) ms.push_back(TimedFrame(w));
}

// The p-th percentile of values sorted in ascending order (not empty).
double Percentile(const std::vector<double>& sorted, size_t p) {
    return sorted[std::min(sorted.size() - 1, sorted.size() * p / 100)];
}

// The menu on screen and settled, LEVEL chosen at QUALITY, before play is pressed. False, with
// the benchmark skipped, when the game does not start.
bool SettledInMenu(benchmark::State& state, real::GameWindow* w, int quality, int level) {
    if (auto err = StartOn("Menus", quality, level); !err.empty()) {
        state.SkipWithError(err.c_str());
        return false;
    }
    for (int i = 0; i < 30; ++i) w->Frame();
    glFinish();
    return true;
}

// started: the index of the new scene's first frame. On a busy machine the longest frame of
// the whole stretch may be any frame; start_longest_ms (the loading frames and the scene's first
// ten) beside play_p95_ms (the frames after them) tells a start's hitch from the machine's.
void Report(benchmark::State& state, const std::vector<double>& ms, size_t started) {
    if (ms.empty()) return;
    auto longest = std::max_element(ms.begin(), ms.end());
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    state.counters["longest_ms"] = *longest;
    state.counters["at_frame"] = double(longest - ms.begin());
    state.counters["median_ms"] = sorted[sorted.size() / 2];
    state.counters["frames"] = double(ms.size());
    state.counters["loading_frames"] = double(started);
    size_t split = std::min(ms.size(), started + 10);
    state.counters["start_longest_ms"] = *std::max_element(ms.begin(), ms.begin() + long(split));
    std::vector<double> play(ms.begin() + long(split), ms.end());
    std::sort(play.begin(), play.end());
    if (!play.empty()) state.counters["play_p95_ms"] = Percentile(play, 95);
}

void BM_LevelStart(benchmark::State& state) {
    real::GameWindow* w = SharedWindow();
    if (!w) {
        state.SkipWithError("no GL");
        return;
    }
    std::vector<double> ms;
    size_t started = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!SettledInMenu(state, w, int(state.range(0)), int(state.range(1)))) return;
        state.ResumeTiming();
        auto& e = iron::Engine::Get();
        if (!e.LoadSceneAsync("StoryOne_Levels")) {
            state.SkipWithError("no gameplay scene");
            return;
        }
        TimeFrames(w, ms, 300, [&] {
            iron::Scene* s = e.ActiveScene();
            return s && s->Name() == "StoryOne_Levels" && !e.SceneLoadPending();
        });
        if (!e.ActiveScene() || e.ActiveScene()->Name() != "StoryOne_Levels") {
            state.SkipWithError("the gameplay scene did not start");
            return;
        }
        // The frame that built the scene drew it too: it is the last one timed above.
        started = ms.size() - 1;
        TimeFrames(w, ms, 150, [] { return false; });  // 5 s of play
    }
    Report(state, ms, started);
}
BENCHMARK(BM_LevelStart)
    ->ArgsProduct({{0, 3, 5}, {0, 8, 19}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_MenuStart(benchmark::State& state) {
    real::GameWindow* w = SharedWindow();
    if (!w) {
        state.SkipWithError("no GL");
        return;
    }
    std::vector<double> ms;
    size_t started = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (auto err = StartOn("Splash", int(state.range(0)), 0); !err.empty()) {
            state.SkipWithError(err.c_str());
            return;
        }
        w->Frame();
        glFinish();
        state.ResumeTiming();
        auto& e = iron::Engine::Get();
        // The start-up scene moves on by itself; its frames until then count too.
        TimeFrames(w, ms, 600, [&] {
            iron::Scene* s = e.ActiveScene();
            return s && s->Name() == "Menus" && !e.SceneLoadPending();
        });
        if (!e.ActiveScene() || e.ActiveScene()->Name() != "Menus") {
            state.SkipWithError("the menu did not start");
            return;
        }
        started = ms.size() - 1;
        TimeFrames(w, ms, 90, [] { return false; });
    }
    Report(state, ms, started);
}
// What the interface pass of the window's last frame costs: its widgets drawn alone over a
// cleared screen against the clear alone, each drawn to the end, the median of many of each in
// turn, in milliseconds.
double InterfacePassMs(real::GameWindow* w) {
    iron::backend::RenderFrame ui = w->LastFrame();
    ui.meshes.clear();
    iron::backend::RenderFrame bare = ui;
    bare.ui.clear();
    const glm::ivec2 size = w->Window().DrawableSize();
    auto time = [&](const iron::backend::RenderFrame& f) {
        glFinish();
        auto t0 = std::chrono::steady_clock::now();
        w->Renderer().Render(f, size.x, size.y);
        glFinish();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
            .count();
    };
    time(ui);  // glyphs and sprites this frame needs are made once
    std::vector<double> with, without;
    for (int i = 0; i < 31; ++i) {
        with.push_back(time(ui));
        without.push_back(time(bare));
    }
    std::sort(with.begin(), with.end());
    std::sort(without.begin(), without.end());
    return with[with.size() / 2] - without[without.size() / 2];
}

// The frames of one level in play, the bot at the controls so that its enemies, companion and
// triggers do what they do in a player's game. When the bot's level ends early the figures are
// of the frames until then (frames counts them).
void PlayLevel(benchmark::State& state, int renderScale) {
    real::GameWindow* w = SharedWindow();
    if (!w) {
        state.SkipWithError("no GL");
        return;
    }
    iron::QualitySettings::SetRenderScale(renderScale);
    const int level = int(state.range(1));
    std::vector<double> start, play;
    size_t pressedAt = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!SettledInMenu(state, w, int(state.range(0)), level)) return;
        state.ResumeTiming();
        auto& e = iron::Engine::Get();
        AutoplayBot bot(level, 1, false);
        if (!e.LoadSceneAsync("StoryOne_Levels")) {
            state.SkipWithError("no gameplay scene");
            return;
        }
        auto frame = [&](std::vector<double>& into) {
            bot.Tick();
            into.push_back(TimedFrame(w));
        };
        // Loading, the objective screen, PLAY.
        for (int i = 0; i < 30 * 90 && bot.Frames() == 0 && !bot.Done(); ++i) frame(start);
        if (bot.Frames() == 0) {
            state.SkipWithError("PLAY was never pressed");
            return;
        }
        pressedAt = start.size();
        for (int i = 0; i < 150 && !bot.Done(); ++i) frame(start);
        for (int i = 0; i < 300 && !bot.Done(); ++i) frame(play);
        state.PauseTiming();
        state.counters["ui_pass_ms"] = InterfacePassMs(w);
        state.ResumeTiming();
    }
    state.counters["start_longest_ms"] = *std::max_element(start.begin(), start.end());
    state.counters["pressed_at_frame"] = double(pressedAt);
    if (!play.empty()) {
        std::sort(play.begin(), play.end());
        state.counters["median_ms"] = play[play.size() / 2];
        state.counters["p95_ms"] = Percentile(play, 95);
        state.counters["longest_play_ms"] = play.back();
    }
    state.counters["frames"] = double(play.size());
}

void BM_LevelPlay(benchmark::State& state) {
    PlayLevel(state, 100);
}
BENCHMARK(BM_LevelPlay)
    ->ArgsProduct({{0, 3, 5}, benchmark::CreateDenseRange(0, 19, 1)})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The same at a render scale (percent, 0 for auto): BM_LevelPlayAtScale/QUALITY/LEVEL/SCALE.
void BM_LevelPlayAtScale(benchmark::State& state) {
    PlayLevel(state, int(state.range(2)));
}
BENCHMARK(BM_LevelPlayAtScale)
    ->ArgsProduct({{0, 3}, {0, 8, 19}, {100, 75, 50, 0}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_MenuStart)->Arg(0)->Arg(3)->Arg(5)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
