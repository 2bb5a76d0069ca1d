#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sdk {

// A network SDK's own thread. Work posted here runs on it, in order. Game code must never run
// here: a handler called on this thread hands its work to the main thread.
//
// The web build has no threads: there the worker's work runs on the main thread's queue, still
// in order and still after the call that posted it, and WaitIdle runs what is left at once.
class SdkWorker {
  public:
    explicit SdkWorker(std::string name);
    ~SdkWorker();
    SdkWorker(const SdkWorker&) = delete;
    SdkWorker& operator=(const SdkWorker&) = delete;

    void Post(std::function<void()> work);
    // Blocks until everything posted so far has run (returns at once on the worker itself, or
    // once stopped).
    void WaitIdle();
    // Ends the thread; work not yet run is dropped. Posting afterwards drops the work.
    void Stop();
    std::thread::id Id() const { return id_; }
    const std::string& Name() const { return name_; }
    // What handlers that threw on this thread said, for the main thread to log.
    std::vector<std::string> TakeErrors();

  private:
    void Run();
    // Runs one piece of posted work, keeping what it threw for TakeErrors.
    void RunOne(std::function<void()>& work);
#if defined(__EMSCRIPTEN__)
    // Runs the work posted so far, on the calling thread.
    void RunPending();
    // Lets work handed to the main thread's queue find out that the worker has gone.
    std::shared_ptr<SdkWorker*> self_;
#endif

    std::string name_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> queue_;
    std::vector<std::string> errors_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
    std::thread::id id_;
};

}  // namespace sdk
