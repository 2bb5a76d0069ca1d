#pragma once
// Console commands for the window loop: read on a thread of their own so the window keeps
// drawing while nobody types, and handed to the main thread, which runs them between frames.
#include <atomic>
#include <deque>
#include <istream>
#include <mutex>
#include <string>
#include <thread>

namespace ironmane::real {

class ConsoleLines {
  public:
    ConsoleLines() = default;
    ~ConsoleLines();
    ConsoleLines(const ConsoleLines&) = delete;
    ConsoleLines& operator=(const ConsoleLines&) = delete;

    // Reads file descriptor fd (standard input: 0) line by line on a reader thread.
    void StartReading(int fd);
    // Takes every line of a stream at once (a script file).
    void TakeAll(std::istream& in);

    // The next line, in order; false when none is waiting now.
    bool Next(std::string& line);
    // The input has ended and every line has been taken.
    bool Finished() const;
    void Stop();

  private:
    void Push(std::string line);
    void Read(int fd);
    mutable std::mutex mutex_;
    std::deque<std::string> lines_;
    bool ended_ = false;
    std::atomic<bool> stop_{false};
    std::thread reader_;
};

}  // namespace ironmane::real
