#pragma once
#include <functional>
#include <mutex>
#include <vector>

namespace iron {

// The one door from other threads into game state: work posted here runs on the main thread
// at the start of the next frame, in the order it was posted.
class MainThreadQueue {
  public:
    static void Post(std::function<void()> work);
    // Runs everything posted so far; work posted while draining waits for the next drain.
    static void Drain();
    static size_t Pending();

  private:
    static std::mutex& Mutex();
    static std::vector<std::function<void()>>& Items();
};

}  // namespace iron
