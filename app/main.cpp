/*
 * Turns the command line into an Options value and hands it to one of the ways to run the game.
 * ParseOptions checks each option by itself and stops at the first problem, while main checks the
 * combinations, which can be judged only once the whole line is read. The exit code carries the
 * outcome between them: -1 means go on, 0 that help or the version was printed, 2 that the usage
 * was wrong. In a browser build main goes straight to RunWeb.
 */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/Options.h"

namespace ironmane {

namespace {
// The ranges quoted here are enforced in ParseOptions and repeated in its error messages, so a
// changed limit has to be changed in all of these places.
const char* kHelp =
    "Usage: ironmane [options]\n"
    "\n"
    "  --headless          run without a window, frames at a fixed 1/30 s, no sleeping\n"
    "  --script FILE       run the automation commands in FILE, one answer line each, then exit\n"
    "                      (exit 0 when nothing answered error: or fail:, 1 otherwise, 2 when\n"
    "                      FILE cannot be read)\n"
    "  --console           read automation commands from standard input\n"
    "  --save-dir DIR      folder of the saved progress (default: IRONMANE_SAVE_DIR, else the\n"
    "                      user's data folder); a fresh folder is a fresh install\n"
    "  --seed N            seed of the random generator\n"
    "  --ads auto|scripted simulated ad networks fill by themselves, or wait for `ads` commands\n"
    "                      (default: auto with a window, scripted headless)\n"
    "  --content DIR       another content folder\n"
    "  --fullscreen        start in full screen (F11 switches)\n"
    "  --fps               show the frame time and rate at the top (F3 switches)\n"
    "  --frames N          headless without a console: run N frames, then exit\n"
    "  --verbose           echo the log to standard error\n"
    "  --autoplay LEVEL    with --headless: a bot plays LEVEL (0-based, or all) with the\n"
    "                      player's controls; one JSON line per level, exit 0 only when\n"
    "                      every level completed\n"
    "  --stand-still       the bot presses play and then touches nothing\n"
    "  --benchmark LEVEL   open the window, let the bot play LEVEL (0-based) unpaced and print\n"
    "                      one JSON line of its frame times and peak memory\n"
    "  --quality Q         with --benchmark: the graphics quality, 0 to 5 (default: the saved)\n"
    "  --scale S           with --benchmark: the render scale, 100, 75, 50 or auto\n"
    "  --seconds N         with --benchmark: seconds of play after the start (default 20)\n"
    "  --help, --version\n";
}

Options ParseOptions(int argc, char** argv, int& exitCode) {
    Options o;
    exitCode = -1;
    // Moves i on to the value, so the main loop does not read it again as an option. Whatever
    // follows is taken, even another option: "--script --fps" names a script called --fps. With
    // nothing left it sets exitCode to 2 and returns null, which skips the caller's block and ends
    // the loop. The pointer is into argv, so it outlives the parsing.
    auto value = [&](int& i, const char* flag) -> const char* {
        if (i + 1 >= argc) {
            std::fprintf(stderr, "ironmane: %s needs a value\n", flag);
            exitCode = 2;
            return nullptr;
        }
        return argv[++i];
    };
    // The condition on exitCode makes the first problem, or --help, end the parsing, so at most
    // one message is printed.
    for (int i = 1; i < argc && exitCode < 0; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kHelp, stdout);
            exitCode = 0;
        } else if (a == "--version") {
            std::printf("ironmane %s\n", IRONMANE_VERSION);
            exitCode = 0;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--console") {
            o.console = true;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--fps") {
            o.showFps = true;
        } else if (a == "--stand-still") {
            o.standStill = true;
        } else if (a == "--autoplay") {
            if (auto v = value(i, "--autoplay")) o.autoplay = v;
        } else if (a == "--benchmark" || a == "--quality" || a == "--seconds") {
            if (auto v = value(i, a.c_str())) {
                char* end = nullptr;
                double n = std::strtod(v, &end);
                // end must sit on the terminator, so "3x" is refused. The finite test is needed
                // because infinity equals its own floor.
                bool whole = end && !*end && std::isfinite(n) && n == std::floor(n);
                // A number that breaks its option's rule matches none of these branches and falls
                // to the shared message: "--quality 2.5" is not whole and ends there, while
                // "--seconds 2.5" passes, as seconds may be fractional. The limit of 20 levels is
                // the same as kLevels in app/Autoplay.cpp and has to move with it.
                if (a == "--benchmark" && whole && n >= 0 && n < 20) {
                    o.benchmark = int(n);
                } else if (a == "--quality" && whole && n >= 0 && n <= 5) {
                    o.benchmarkQuality = int(n);
                } else if (a == "--seconds" && end && !*end && n >= 1 && n <= 3600) {
                    o.benchmarkSeconds = n;
                } else {
                    std::fprintf(stderr, "ironmane: %s takes %s\n", a.c_str(),
                                 a == "--benchmark" ? "a level from 0 to 19"
                                 : a == "--quality" ? "a quality from 0 to 5"
                                                    : "seconds from 1 to 3600");
                    exitCode = 2;
                }
            }
        } else if (a == "--scale") {
            if (auto v = value(i, "--scale")) {
                std::string s = v;
                // "75%" and "75" mean the same; a lone "%" becomes empty and is refused below.
                if (!s.empty() && s.back() == '%') s.pop_back();
                if (s == "100" || s == "75" || s == "50") {
                    o.benchmarkScale = std::stoi(s);
                } else if (s == "auto") {
                    // 0 stands for auto in Options, which is why it cannot be asked for as a
                    // number.
                    o.benchmarkScale = 0;
                } else {
                    std::fprintf(stderr, "ironmane: --scale takes 100, 75, 50 or auto\n");
                    exitCode = 2;
                }
            }
        } else if (a == "--script") {
            if (auto v = value(i, "--script")) o.script = v;
        } else if (a == "--save-dir") {
            if (auto v = value(i, "--save-dir")) o.saveDir = v;
        } else if (a == "--content") {
            if (auto v = value(i, "--content")) o.contentDir = v;
        } else if (a == "--ads") {
            if (auto v = value(i, "--ads")) {
                o.adsMode = v;
                if (o.adsMode != "auto" && o.adsMode != "scripted") {
                    std::fprintf(stderr, "ironmane: --ads takes auto or scripted\n");
                    exitCode = 2;
                }
            }
        } else if (a == "--seed" || a == "--frames") {
            if (auto v = value(i, a.c_str())) {
                char* end = nullptr;
                long long n = std::strtoll(v, &end, 10);
                // Refuses trailing text such as "12x" and negative numbers. The -1 that means
                // "until quit" for frames is therefore only reachable by leaving --frames out.
                if (!end || *end || n < 0) {
                    std::fprintf(stderr, "ironmane: %s takes a whole number\n", a.c_str());
                    exitCode = 2;
                } else if (a == "--seed") {
                    o.seed = static_cast<unsigned long long>(n);
                } else {
                    o.frames = static_cast<long>(n);
                }
            }
        } else {
            std::fprintf(stderr, "ironmane: unknown option %s (see --help)\n", a.c_str());
            exitCode = 2;
        }
    }
    if (o.contentDir.empty()) o.contentDir = IRONMANE_CONTENT_DIR;
    // Waits until the loop is over because the default depends on --headless, which may come
    // anywhere on the line. An explicit --ads is kept in either mode.
    if (o.adsMode.empty()) o.adsMode = o.headless ? "scripted" : "auto";
    return o;
}

}  // namespace ironmane

int main(int argc, char** argv) {
    int exitCode = -1;
    ironmane::Options o = ironmane::ParseOptions(argc, argv, exitCode);
    // Must come before o is used: after a problem the options hold only what was read up to that
    // point.
    if (exitCode >= 0) return exitCode;
#if defined(__EMSCRIPTEN__)
    // The checks below are not compiled into this build. RunWeb takes a copy of the options, puts
    // its own content folder in it and replaces scripted ads with auto.
    return ironmane::RunWeb(o);
#else
    // Whether an option was given is told by comparing with its default, so "--scale 100" without
    // --benchmark passes. The -1, 100 and 20 repeat the initial values in Options: changing the
    // scale or seconds default there but not here would refuse each run without --benchmark.
    if (o.benchmark < 0 &&
        (o.benchmarkQuality >= 0 || o.benchmarkScale != 100 || o.benchmarkSeconds != 20)) {
        std::fprintf(stderr, "ironmane: --quality, --scale and --seconds go with --benchmark\n");
        return 2;
    }
    // RunWindowed is the one that starts the benchmark, so options leading to another kind of run
    // are turned down here instead of being ignored.
    if (o.benchmark >= 0 && (o.headless || !o.autoplay.empty() || !o.script.empty())) {
        std::fprintf(stderr,
                     "ironmane: --benchmark runs in the window, without --headless, "
                     "--autoplay or --script\n");
        return 2;
    }
    // Tested ahead of the plain headless run, because --autoplay also needs --headless and would
    // otherwise end up in RunHeadless.
    if (!o.autoplay.empty()) {
        if (!o.headless) {
            std::fprintf(stderr, "ironmane: --autoplay runs with --headless\n");
            return 2;
        }
        return ironmane::RunAutoplay(o);
    }
    return o.headless ? ironmane::RunHeadless(o) : ironmane::RunWindowed(o);
#endif
}
