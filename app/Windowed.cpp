#include <cstdio>
#include <cstdlib>

#include "app/Options.h"
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "app/real/Benchmark.h"
#include "app/real/ConsoleLines.h"
#include "app/real/GameWindow.h"
#include "backend/Text.h"
#include "engine/Engine.h"
#include "engine/automation/Console.h"
#include "engine/store/Prefs.h"
#include "engine/store/SaveFolder.h"
#include "game/frontend/BenchmarkButton.h"

namespace ironmane {

namespace {

// The command line's benchmark: the menu as a player reaches it, then the run, one JSON line.
int RunBenchmark(real::GameWindow& window, const Options& o) {
    auto& e = iron::Engine::Get();
    for (int i = 0; i < 30 * 30 && !window.ShouldQuit(); ++i) {
        iron::Scene* s = e.ActiveScene();
        if (s && s->Name() == "Menus" && !e.SceneLoadPending()) break;
        window.Frame();
    }
    // The menu's first frames (its preview, its textures) are not the level's.
    for (int i = 0; i < 30 && !window.ShouldQuit(); ++i) window.Frame();
    real::BenchmarkPlan plan;
    plan.level = o.benchmark;
    plan.quality = o.benchmarkQuality;
    plan.scale = o.benchmarkScale;
    plan.seconds = o.benchmarkSeconds;
    real::BenchmarkRun run(window, plan);
    while (!run.Done() && !window.ShouldQuit()) run.Frame();
    int status = 1;
    if (run.Done()) {
        std::printf("%s\n", run.Figures().JsonLine().c_str());
        status = run.Figures().frames > 0 ? 0 : 1;
    } else {
        std::fprintf(stderr, "ironmane: the window closed before the benchmark ended\n");
    }
    window.Hide();
    iron::Prefs::Use(nullptr);
    std::fflush(stdout);
    std::fflush(stderr);
#if !defined(__SANITIZE_ADDRESS__)
    std::_Exit(status);
#endif
    return status;
}

}  // namespace

int RunWindowed(const Options& o) {
    std::ifstream script;
    if (!o.script.empty()) {
        script.open(o.script);
        if (!script) {
            std::fprintf(stderr, "ironmane: cannot read the script %s\n", o.script.c_str());
            return 2;
        }
    }
    // The window lives until the process ends: taking the GL context down makes EGL unload
    // Mesa's driver, whose last allocations then look leaked to the sanitizers' leak check.
    // Held by a static, it stays reachable; at the end of the run it only hides and falls
    // silent, and the system takes it down with the process.
    static real::GameWindow* const kWindow = new real::GameWindow();
    real::GameWindow& window = *kWindow;
    real::GameWindowConfig config;
    config.fullscreen = o.fullscreen;
    // The game starts (store, content, first scene) while the window and the renderer open:
    // neither side touches the other's state until the thread is joined, and the player waits
    // for the longer of the two instead of both. The window opens hidden and shows once the
    // game has started, so a game that cannot start never flashes one.
    config.hidden = true;
    config.openUrls = o.script.empty() && !o.console && o.benchmark < 0;
    // The save folder also keeps the linked shader programs, which a later start loads instead
    // of compiling. Found here, before the window opens; the game then starts on the same one.
    Options started = o;
    if (std::string folder = iron::ResolveSaveFolder(o.saveDir); !folder.empty()) {
        started.saveDir = folder;
        config.programCache = folder + "/programs.cache";
    }
    std::string startError;
    std::thread starter([&started, &startError] {
        startError = StartGame(started, /*checkAllContent=*/false);
        // The fonts load on first use; here they load while the renderer builds.
        iron::backend::MeasureText("Ironmane", 28.0f, 0.0f, false);
        iron::backend::MeasureText("Ironmane", 28.0f, 0.0f, true);
        // Loading the content leaves many small blocks freed inside the heap; they go back to
        // the system here, off the path to the first frame, instead of staying resident.
#ifdef __GLIBC__
        malloc_trim(0);
#endif
    });
    std::string why;
    bool opened = window.Open(config, &why);
    starter.join();
    if (!startError.empty()) {
        std::fprintf(stderr, "ironmane: %s\n", startError.c_str());
        return 1;
    }
    if (!opened) {
        std::fprintf(stderr, "ironmane: %s; --headless runs without a window\n", why.c_str());
        return 1;
    }
    window.Show();
    // Start-up timing scripts wait for this line; it stays off stdout otherwise, where the
    // console's answers go.
    const char* marker = std::getenv("IRONMANE_MARK_FIRST_FRAME");
    if (marker && *marker && *marker != '0' && o.script.empty() && !o.console) {
        window.onFirstFrame = [] {
            std::fputs("first frame\n", stdout);
            std::fflush(stdout);
        };
    }

    if (o.benchmark >= 0) return RunBenchmark(window, o);

    real::ConsoleLines lines;
    bool driven = !o.script.empty() || o.console;
    if (!o.script.empty())
        lines.TakeAll(script);
    else if (o.console)
        lines.StartReading(0);
    // The settings panel's benchmark: the busiest level at the player's quality, then back to
    // the panel with its figures. Its frames take the place of the loop's own while it runs.
    std::optional<real::BenchmarkRun> run;
    BenchmarkButton::startRun = [&run, &window] {
        if (run) return false;
        real::BenchmarkPlan plan;
        plan.backToMenu = true;
        run.emplace(window, plan);
        return true;
    };
    auto frame = [&run, &window](bool forced) {
        if (!run) {
            window.Frame(forced);
            return;
        }
        run->Frame();
        if (run->Done()) run.reset();
    };
    iron::Console console;
    // step, wait, until and load run real frames of this loop.
    console.runFrame = [&frame] { frame(true); };

    bool failed = false;
    long frames = 0;
    bool checking = true;  // what the first scene did not need, one piece a frame
    while (!window.ShouldQuit()) {
        frame(false);
        ++frames;
        if (!driven && o.frames >= 0 && frames >= o.frames) break;
        if (checking) checking = CheckMoreContent();
        if (!driven) continue;
        std::string line;
        while (!console.QuitRequested() && !window.ShouldQuit() && lines.Next(line)) {
            std::string answer = console.Execute(line);
            if (answer.empty()) continue;
            if (answer.rfind("error:", 0) == 0 || answer.rfind("fail:", 0) == 0) failed = true;
            std::fputs(answer.c_str(), stdout);
            std::fputc('\n', stdout);
            std::fflush(stdout);
        }
        // Like the console without a window, the run ends with its input.
        if (console.QuitRequested() || lines.Finished()) break;
    }
    lines.Stop();
    BenchmarkButton::startRun = nullptr;
    // What must reach the disk and the speakers is closed first: the saved progress and the
    // sound. The rest (the window, the scene, the caches) is the system's to free as the
    // process ends, with no pass over it; a sanitised build still returns, so its leak check
    // sees the whole run.
    window.Hide();
    iron::Prefs::Use(nullptr);
    std::fflush(stdout);
    std::fflush(stderr);
    if (!window.Failure().empty()) {
        std::fprintf(stderr, "ironmane: %s\n", window.Failure().c_str());
        failed = true;
    }
    int status = failed ? 1 : 0;
#if !defined(__SANITIZE_ADDRESS__)
    std::_Exit(status);
#endif
    return status;
}

}  // namespace ironmane
