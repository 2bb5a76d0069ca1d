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

}  // namespace iron
