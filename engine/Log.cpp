/*
 * Keeps log lines in one process-wide list and turns outside text into something fit for a single
 * line. Write appends under the mutex; TakeNew copies what lies past the taken index and moves
 * that index to the end. LogSafeText stands apart from this state, and Write does not call it, so
 * callers must clean outside text first.
 */
#include "engine/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>

namespace iron {
namespace {
// Ad networks may log from their own threads, so the lines are guarded.
struct LogState {
    std::mutex mutex;
    std::vector<std::string> lines;
    // Index of the first line TakeNew has not handed out. It must not pass lines.size(), so Clear
    // zeroes it along with the list.
    size_t taken = 0;
    // Atomic because SetEcho stores it without taking the mutex.
    std::atomic<bool> echo{false};
};
LogState& State() {
    static LogState s;
    return s;
}

// Length of the UTF-8 sequence starting at s[i], or 0 when it is not a valid one.
size_t Utf8SequenceLength(const std::string& s, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    size_t n = 0;
    // Collects the code point's bits: C3 A9 gives 3 from the first byte, then (3 << 6) | 0x29 =
    // 0xE9, a valid two-byte form. C0 80 gives 0, below the two-byte minimum of 0x80, and is
    // refused.
    uint32_t cp = 0;
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0) {
        n = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and values past the last code point are not text.
    static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

}  // namespace

std::string LogSafeText(const std::string& text, size_t maxBytes) {
    std::string out;
    out.reserve(std::min(text.size(), maxBytes) + 3);
    for (size_t i = 0; i < text.size();) {
        size_t n = Utf8SequenceLength(text, i);
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool control = n == 1 && (c < 0x20 || c == 0x7F);
        const size_t width = (n == 0 || control) ? 1 : n;
        // A whole sequence is tested before it is added, so a cut never splits a character. The
        // dots come on top of maxBytes, which is why three extra bytes are reserved.
        if (out.size() + width > maxBytes) {
            out += "...";
            return out;
        }
        if (n == 0 || control)
            out += '?';
        else
            out.append(text, i, n);
        // After a bad byte only that byte is skipped, so the rest of a broken sequence is tested
        // again byte by byte.
        i += n == 0 ? 1 : n;
    }
    return out;
}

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
