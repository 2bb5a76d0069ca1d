#pragma once
#include <string>

namespace ironmane {

struct Options {
    bool headless = false;
    bool console = false;
    bool fullscreen = false;
    bool verbose = false;
    std::string script;
    std::string saveDir;
    std::string contentDir;
    std::string adsMode;  // empty: auto with a window, scripted headless
    unsigned long long seed = 12345;
    bool showFps = false;
    long frames = -1;              // headless without a console: frames to run (-1: until quit)
    std::string autoplay;          // a level (0-based) or "all" for the bot to play; empty: no bot
    bool standStill = false;       // the bot presses play and then leaves every control alone
    int benchmark = -1;            // a level (0-based) for the built-in benchmark; -1: none
    int benchmarkQuality = -1;     // -1: the saved quality
    int benchmarkScale = 100;      // the render scale asked for, in percent; 0: auto
    double benchmarkSeconds = 20;  // of play after the start
};

// Parses the command line; on a problem or --help/--version prints and sets exitCode >= 0.
Options ParseOptions(int argc, char** argv, int& exitCode);

// Prepares a run: classes, store, content, hooks, first scene. Returns "" or the reason it
// cannot start. With checkAllContent false, only what the first scene needs is checked before
// it starts (building it checks it in full); CheckMoreContent checks the rest, later.
std::string StartGame(const Options& o, bool checkAllContent = true);
// Checks one more template, data asset or scene that StartGame left unchecked and logs what is
// wrong with it (a broken scene is also refused when it is loaded, and the one on screen
// stays). False once everything is checked.
bool CheckMoreContent();

int RunHeadless(const Options& o);
// The bot plays the levels of --autoplay, one JSON line each; 0 only when every one completed.
int RunAutoplay(const Options& o);
int RunWindowed(const Options& o);
// The web build's run: the page's canvas, frames called by the browser (app/Web.cpp).
int RunWeb(Options o);
// Runs the console over a stream of lines with the given frame function; returns the exit
// status of a script run.
int RunConsoleLines(std::istream& in, bool interactive);

}  // namespace ironmane
