/*
 * Queues lines under mutex_, from a reader thread or a whole stream, until Next takes them. Read
 * gathers bytes up to a newline and Push queues the finished line; ended_ is set after the last
 * Push, so Finished can't turn true too early. Stop raises stop_ and joins the thread.
 */
#include "app/real/ConsoleLines.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace ironmane::real {

ConsoleLines::~ConsoleLines() {
    Stop();
}

void ConsoleLines::Stop() {
    stop_ = true;
    // With no input coming, this waits at most about one poll timeout, 100 ms.
    if (reader_.joinable()) reader_.join();
}

void ConsoleLines::Push(std::string line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back(std::move(line));
}

void ConsoleLines::StartReading(int fd) {
    // A reader that ended by itself stays joinable, so another starts only after Stop.
    if (reader_.joinable()) return;
    stop_ = false;
    reader_ = std::thread([this, fd] { Read(fd); });
}

void ConsoleLines::Read(int fd) {
    // poll with a timeout rather than a blocking read, so the thread can be told to stop and
    // joined when the window closes while nobody types.
    std::string partial;
    char buf[4096];
    while (!stop_) {
        pollfd p{fd, POLLIN, 0};
        int r = ::poll(&p, 1, 100);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) break;
        if (r == 0) continue;
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) break;
        partial.append(buf, size_t(n));
        // From "a\nb\nc" this queues "a" and "b"; "c" stays in partial for the next read.
        for (size_t nl; (nl = partial.find('\n')) != std::string::npos;) {
            Push(partial.substr(0, nl));
            partial.erase(0, nl + 1);
        }
    }
    // The last line may lack a newline and still counts.
    if (!partial.empty()) Push(partial);
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
}

void ConsoleLines::TakeAll(std::istream& in) {
    for (std::string line; std::getline(in, line);) Push(line);
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
}

bool ConsoleLines::Next(std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (lines_.empty()) return false;
    line = std::move(lines_.front());
    lines_.pop_front();
    return true;
}

bool ConsoleLines::Finished() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return ended_ && lines_.empty();
}

}  // namespace ironmane::real
