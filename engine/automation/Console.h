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
    // A command: how `help` shows it, and what runs it.
    struct Command {
        std::string usage;
        Handler run;
    };

    Console();
    // "" for lines that answer nothing (empty, comments).
    std::string Execute(const std::string& line);
    bool QuitRequested() const { return quit_; }

    // Commands that other layers add (ads, analytics, gameplay, screenshots). The usage is what
    // `help` shows (the name when empty). A built-in command of the same name stays in place.
    static void AddCommand(const std::string& name, Handler h, const std::string& usage = "");
    // The kind of the accessor that reads a key: "int", "float", "text", or "" when unknown.
    static std::function<std::string(const std::string& key)> prefKindOf;
    // Runs one frame of the game (the headless or the real loop) with this unscaled step.
    std::function<void()> runFrame;
    double frameSeconds = 1.0 / 30.0;

  private:
    std::string Run(const Line& l);
    const Command* Find(const std::string& name) const;
    std::string Help() const;
    std::string Expect(const Line& l);
    std::string Step(const Line& l);
    std::string Wait(const Line& l);
    std::string Until(const Line& l);
    std::string Load(const Line& l);

    // The built-in commands, by name; AddCommand's live beside them in one shared table.
    std::map<std::string, Command> commands_;
    static constexpr int kMaxExpectDepth = 8;
    int expectDepth_ = 0;
    bool quit_ = false;
};

}  // namespace iron
