// The frame pacer in the game's menu: the window loop paced at the game's own rate (offscreen,
// 1280 x 720, the menu settled at quality 0), timed for 6 s of frames.
//   BM_PacedMenu/0  the wait that slept to 1.5 ms before the deadline and yielded the rest, as
//                   the pacer did before (kept here as the reference);
//   BM_PacedMenu/1  the pacer's own wait (backend::FramePacer).
// Counters: main_cpu_share, the main thread's CPU seconds per second of the run (what it takes
// from the rasteriser's threads), and wait_cpu_share, the part of it spent waiting;
// process_cpu_share, the whole process's; mean_step_ms and target_ms, the frames' mean and the
// rate they are held to; p50/p99/max_late_ms, how far each frame ended past its period (a frame
// that ended early shows 0). Each variant in its own
// process, alternating, as bench/pacer_figures.sh runs them:
//   SDL_VIDEODRIVER=offscreen ./bench_pacer --benchmark_filter='BM_PacedMenu/1/'
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "app/real/GameWindow.h"
#include "engine/AppConfig.h"
#include "engine/Content.h"
#include "engine/Device.h"
#include "engine/Engine.h"
#include "engine/Registrar.h"
#include "engine/store/Prefs.h"
#include "game/progress/PlayerPrefsManager.h"

namespace real = ironmane::real;
namespace backend = iron::backend;

namespace {

double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double ThreadCpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double ProcessCpu() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto s = [](const timeval& v) { return double(v.tv_sec) + double(v.tv_usec) * 1e-6; };
    return s(u.ru_utime) + s(u.ru_stime);
}

// The wait the pacer had before: a sleep to 1.5 ms short of the deadline, then yields.
void YieldLoopSleep(double seconds) {
    double end = Now() + seconds;
    if (seconds > 0.002)
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds - 0.0015));
    while (Now() < end) std::this_thread::yield();
}

void BM_PacedMenu(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The window does not pace itself: the loop below holds it with the wait under test, so
    // both variants run the same frames and differ only in how they wait.
    static real::GameWindow* w = [] {
        auto* win = new real::GameWindow();
        real::GameWindowConfig cfg;
        cfg.hidden = true;
        cfg.audio = false;
        cfg.pace = false;
        if (!win->Open(cfg)) return static_cast<real::GameWindow*>(nullptr);
        return win;
    }();
    if (!w) {
        state.SkipWithError("no GL");
        return;
    }
    iron::Registrar::RunAll();
    iron::Engine::Reset();
    iron::AppConfig::Get().contentDir = IRONMANE_CONTENT_DIR;
    iron::Prefs::Use(iron::KeyValueStore::OpenInMemory());
    PlayerPrefsManager::WriteFirstRunValues(100);
    PlayerPrefsManager::SetQuality(0);
    iron::QualitySettings::SetQualityLevel(0);
    auto lib = std::make_shared<iron::ContentLibrary>(IRONMANE_CONTENT_DIR);
    if (auto err = lib->Load(); !err.empty()) {
        state.SkipWithError(err.c_str());
        return;
    }
    iron::Engine::Get().SetContent(lib);
    iron::AppHooks::RunStartHooks();
    if (auto err = iron::Engine::Get().LoadSceneNow("Menus"); !err.empty()) {
        state.SkipWithError(err.c_str());
        return;
    }
    for (int i = 0; i < 60; ++i) w->Frame();
    glFinish();
    int fps = iron::Time().targetFrameRate > 0 ? iron::Time().targetFrameRate : 60;
    const double period = 1.0 / fps;
    backend::FramePacer pacer = state.range(0) == 0 ? backend::FramePacer(fps, Now, YieldLoopSleep)
                                                    : backend::FramePacer(fps);
    std::vector<double> steps;
    double wall = 0, mainCpu = 0, processCpu = 0, waitCpu = 0;
    for (auto _ : state) {
        pacer.Wait();
        double t0 = Now(), c0 = ThreadCpu(), p0 = ProcessCpu();
        while (Now() - t0 < 6.0) {
            w->Frame();
            double before = ThreadCpu();
            steps.push_back(pacer.Wait());
            waitCpu += ThreadCpu() - before;
        }
        wall = Now() - t0;
        mainCpu = ThreadCpu() - c0;
        processCpu = ProcessCpu() - p0;
    }
    std::vector<double> late;
    double sum = 0;
    for (double s : steps) {
        sum += s;
        late.push_back(std::max(0.0, s - period) * 1000.0);
    }
    std::sort(late.begin(), late.end());
    auto at = [&](size_t p) { return late[std::min(late.size() - 1, late.size() * p / 100)]; };
    state.counters["main_cpu_share"] = mainCpu / wall;
    state.counters["wait_cpu_share"] = waitCpu / wall;
    state.counters["process_cpu_share"] = processCpu / wall;
    state.counters["frames"] = double(steps.size());
    state.counters["target_ms"] = period * 1000.0;
    state.counters["mean_step_ms"] = sum / double(steps.size()) * 1000.0;
    state.counters["p50_late_ms"] = at(50);
    state.counters["p99_late_ms"] = at(99);
    state.counters["max_late_ms"] = late.back();
}
BENCHMARK(BM_PacedMenu)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
