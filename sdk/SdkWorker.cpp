/*
 * Runs posted work one piece at a time and in posting order, on a thread of its own or, in the web
 * build, from the main thread's queue. Post appends to queue_; Run or RunPending takes the front
 * piece under mutex_, runs it through RunOne without the lock, and RunOne keeps what it threw for
 * TakeErrors. busy_ covers a piece that has left the queue but not yet finished, so WaitIdle needs
 * both an empty queue and a clear flag.
 */
#include "sdk/SdkWorker.h"

#include <exception>

#if defined(__EMSCRIPTEN__)
#include "engine/MainThreadQueue.h"
#endif

namespace sdk {

SdkWorker::SdkWorker(std::string name) : name_(std::move(name)) {
#if defined(__EMSCRIPTEN__)
    self_ = std::make_shared<SdkWorker*>(this);
    id_ = std::this_thread::get_id();
#else
    thread_ = std::thread([this] { Run(); });
    id_ = thread_.get_id();
#endif
}

SdkWorker::~SdkWorker() {
    Stop();
}

void SdkWorker::Post(std::function<void()> work) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) return;
        queue_.push_back(std::move(work));
    }
#if defined(__EMSCRIPTEN__)
    iron::MainThreadQueue::Post([weak = std::weak_ptr<SdkWorker*>(self_)] {
        // The lock fails once the worker is destroyed, so an entry left in the main thread's queue
        // then does nothing.
        if (auto self = weak.lock()) (*self)->RunPending();
    });
#else
    wake_.notify_one();
#endif
}

void SdkWorker::WaitIdle() {
#if defined(__EMSCRIPTEN__)
    RunPending();
#else
    // Waiting here on the worker itself would never end, since busy_ stays set until the calling
    // work returns.
    if (std::this_thread::get_id() == id_) return;
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return stopping_ || (queue_.empty() && !busy_); });
#endif
}

void SdkWorker::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    idle_.notify_all();
    // A thread cannot join itself; work that calls Stop just sets the flag, and Run leaves its
    // loop after that work returns.
    if (thread_.joinable() && std::this_thread::get_id() != id_) thread_.join();
}

std::vector<std::string> SdkWorker::TakeErrors() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    out.swap(errors_);
    return out;
}

void SdkWorker::RunOne(std::function<void()>& work) {
    std::string failure;
    try {
        work();
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
        failure = "unknown exception";
    }
    // The work (and the handles it holds) is released before the worker reports idle, so a
    // caller of WaitIdle sees every effect of it.
    work = nullptr;
    if (!failure.empty()) {
        std::lock_guard<std::mutex> lock(mutex_);
        errors_.push_back(name_ + ": an event handler threw: " + failure);
    }
}

#if defined(__EMSCRIPTEN__)
void SdkWorker::RunPending() {
    // Work that posts more work sees it run in this same pass, as the thread would run it next.
    while (!busy_) {
        std::function<void()> work;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_ || queue_.empty()) return;
            work = std::move(queue_.front());
            queue_.pop_front();
        }
        // Work that calls WaitIdle comes back into RunPending; the flag keeps the next piece from
        // starting inside the current one.
        busy_ = true;
        RunOne(work);
        busy_ = false;
    }
}
#endif

void SdkWorker::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) break;
        std::function<void()> work = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        // Released so that the work can call Post, which takes the same mutex.
        lock.unlock();
        RunOne(work);
        lock.lock();
        busy_ = false;
        if (queue_.empty()) idle_.notify_all();
    }
    busy_ = false;
    idle_.notify_all();
}

}  // namespace sdk
