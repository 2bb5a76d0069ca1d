#pragma once
#include <string>
#include <vector>

namespace iron {

// The engine's log: plain lines for maintainers. Lines are kept for the automation console
// (`log` answers the ones written since it last asked) and echoed to stderr when verbose.
class Log {
  public:
    static void Write(const std::string& line);
    // Lines written since the last call, oldest first.
    static std::vector<std::string> TakeNew();
    // Every line of this run, oldest first (tests).
    static const std::vector<std::string>& All();
    static void SetEcho(bool echo);
    static void Clear();
};

// Outside text (a network's message, a player's name) made safe for one log line: valid UTF-8,
// no control characters (each bad byte becomes '?'), and not longer than maxBytes (the cut is
// marked "...").
std::string LogSafeText(const std::string& text, size_t maxBytes = 256);

}  // namespace iron
