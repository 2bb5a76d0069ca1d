// The game in a web browser (the emcc build). The page's script (web/pre.js) has mounted the
// browser's storage where SDL_GetPrefPath points and read it back before main runs; here the
// game starts as on the desktop and the browser paces the window's frames.
#if defined(__EMSCRIPTEN__)
// EM_ASM's inline scripts name their arguments $0, $1...
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "app/Options.h"
#include "app/real/GameWindow.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/store/Prefs.h"

// web/library.js: brings in the JS functions SDL's inline browser code calls.
extern "C" void ironmane_web_deps();

namespace ironmane {
namespace {

struct WebRun {
    real::GameWindow window;
    int interval = 0;  // frames of the display per game frame, 0 before the first frame
    bool ended = false;
};

// Lives for the page's lifetime: main does not return while the browser runs the frames.
WebRun* gRun = nullptr;

void PageFailed(const std::string& why) {
    std::fprintf(stderr, "ironmane: %s\n", why.c_str());
    EM_ASM({ Module.ironmaneFailed&& Module.ironmaneFailed(UTF8ToString($0)); }, why.c_str());
}

// A game that asks for fewer frames (a menu at 30) gets every second display frame rather than a
// sleep, which would hold up the whole page.
void FollowTargetRate(WebRun& run) {
    int fps = iron::Time().targetFrameRate;
    int interval = fps > 0 && fps < 60 ? std::max(1, int(std::lround(60.0 / fps))) : 1;
    if (interval == run.interval) return;
    run.interval = interval;
    emscripten_set_main_loop_timing(EM_TIMING_RAF, interval);
}

void WebFrame(void* arg) {
    auto& run = *static_cast<WebRun*>(arg);
    if (run.ended) return;
    run.window.Frame();
    FollowTargetRate(run);
    if (run.window.ShouldQuit()) {
        // A page cannot close itself: the game stops, its saves go to the browser's storage and
        // the page says how to start again.
        run.ended = true;
        run.window.Hide();
        emscripten_cancel_main_loop();
        EM_ASM({ Module.ironmaneEnded&& Module.ironmaneEnded(); });
    }
}

}  // namespace

int RunWeb(Options o) {
    ironmane_web_deps();
    o.contentDir = "/content";
    if (o.adsMode.empty() || o.adsMode == "scripted") o.adsMode = "auto";
    std::string error = StartGame(o);
    if (!error.empty()) {
        PageFailed(error);
        return 1;
    }
    // Every committed write asks the page for a copy into the browser's storage; the page
    // gathers them into a few copies a second (the hook runs inside the commit: only ask here).
    iron::Prefs::Store().SetCommitListener(
        [] { EM_ASM({ Module.ironmaneSaveSoon&& Module.ironmaneSaveSoon(); }); });

    gRun = new WebRun();
    real::GameWindowConfig config;
    config.fullscreen = false;
    config.pace = false;  // the browser's display paces the frames
    config.openUrls = true;
    std::string why;
    if (!gRun->window.Open(config, &why)) {
        PageFailed(why + " (this browser may lack WebGL 2)");
        return 1;
    }
    gRun->window.Show();
    gRun->window.onFirstFrame = [] {
        EM_ASM({ Module.ironmaneFirstFrame&& Module.ironmaneFirstFrame(); });
    };
    emscripten_set_main_loop_arg(WebFrame, gRun, 0, 1);
    return 0;
}

}  // namespace ironmane

// For the page and its browser test: how many frames the game has put on screen.
extern "C" EMSCRIPTEN_KEEPALIVE double ironmane_frames_presented() {
    return ironmane::gRun ? double(ironmane::gRun->window.FramesPresented()) : 0.0;
}
#endif
