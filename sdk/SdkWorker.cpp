#include "sdk/SdkWorker.h"

#include <exception>

namespace sdk {

SdkWorker::SdkWorker(std::string name) : name_(std::move(name)) {
    thread_ = std::thread([this] { Run(); });
    id_ = thread_.get_id();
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
    wake_.notify_one();
}

void SdkWorker::WaitIdle() {
    if (std::this_thread::get_id() == id_) return;
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return stopping_ || (queue_.empty() && !busy_); });
}

void SdkWorker::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    idle_.notify_all();
    if (thread_.joinable() && std::this_thread::get_id() != id_) thread_.join();
}

std::vector<std::string> SdkWorker::TakeErrors() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    out.swap(errors_);
    return out;
}

void SdkWorker::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) break;
        std::function<void()> work = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        lock.unlock();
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
        lock.lock();
        if (!failure.empty()) errors_.push_back(name_ + ": an event handler threw: " + failure);
        busy_ = false;
        if (queue_.empty()) idle_.notify_all();
    }
    busy_ = false;
    idle_.notify_all();
}

}  // namespace sdk
