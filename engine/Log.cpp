#include "engine/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace iron {
namespace {
// Ad networks may log from their own threads, so the lines are guarded.
struct LogState {
    std::mutex mutex;
    std::vector<std::string> lines;
    size_t taken = 0;
    std::atomic<bool> echo{false};
};
LogState& State() {
    static LogState s;
    return s;
}
}  // namespace

void Log::Write(const std::string& line) {
    auto& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.lines.push_back(line);
    if (s.echo) std::fprintf(stderr, "[ironmane] %s\n", line.c_str());
}

std::vector<std::string> Log::TakeNew() {
    auto& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::vector<std::string> out(s.lines.begin() + static_cast<long>(s.taken), s.lines.end());
    s.taken = s.lines.size();
    return out;
}

const std::vector<std::string>& Log::All() {
    return State().lines;
}
void Log::SetEcho(bool echo) {
    State().echo = echo;
}
void Log::Clear() {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().lines.clear();
    State().taken = 0;
}

}  // namespace iron
