/*
 * Runs the game without a window, driven by a script, by standard input or by a plain frame loop,
 * in that order of precedence.
 */
#include <cstdio>
#include <fstream>
#include <iostream>

#include "app/Options.h"
#include "engine/Engine.h"

namespace ironmane {

int RunHeadless(const Options& o) {
    std::ifstream script;
    if (!o.script.empty()) {
        // Opened before the game starts, so an unreadable script returns 2 with no save folder
        // touched.
        script.open(o.script);
        if (!script) {
            std::fprintf(stderr, "ironmane: cannot read the script %s\n", o.script.c_str());
            return 2;
        }
    }
    if (auto err = StartGame(o); !err.empty()) {
        std::fprintf(stderr, "ironmane: %s\n", err.c_str());
        return 1;
    }
    if (!o.script.empty()) return RunConsoleLines(script, false);
    if (o.console) return RunConsoleLines(std::cin, true);
    auto& e = iron::Engine::Get();
    for (long i = 0; (o.frames < 0 || i < o.frames) && !e.QuitRequested(); ++i)
        e.RunFrame(1.0 / 30.0);
    return 0;
}

}  // namespace ironmane
