#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/Format.h"

namespace iron {

// The automation console: one command a line, one answer a line (see the README).
// Commands never advance time except step, wait, until and load.
class Console {
  public:
    // The rest of the line after the command word, and its words.
    struct Line {
        std::string command;
        std::string rest;
        std::vector<std::string> words;
    };
    using Handler = std::function<std::string(const Line&)>;

    Console();
    // "" for lines that answer nothing (empty, comments).
    std::string Execute(const std::string& line);
    bool QuitRequested() const { return quit_; }

    // Commands that other layers add (ads, analytics, gameplay, screenshots).
    static void AddCommand(const std::string& name, Handler h);
    // The kind of the accessor that reads a key: "int", "float", "text", or "" when unknown.
    static std::function<std::string(const std::string& key)> prefKindOf;
    // Runs one frame of the game (the headless or the real loop) with this unscaled step.
    std::function<void()> runFrame;
    double frameSeconds = 1.0 / 30.0;

  private:
    std::string Run(const Line& l);
    std::string Query(const std::string& line);
    bool quit_ = false;
};

}  // namespace iron
