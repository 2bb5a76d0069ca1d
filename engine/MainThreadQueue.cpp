/*
 * Collects work from other threads in one locked list and runs it in batches. Drain swaps the list
 * out under the lock and runs it after release, so a work item can call Post without deadlock.
 */
#include "engine/MainThreadQueue.h"

namespace iron {

std::mutex& MainThreadQueue::Mutex() {
    static std::mutex m;
    return m;
}
std::vector<std::function<void()>>& MainThreadQueue::Items() {
    static std::vector<std::function<void()>> items;
    return items;
}

void MainThreadQueue::Post(std::function<void()> work) {
    std::lock_guard<std::mutex> lock(Mutex());
    Items().push_back(std::move(work));
}

void MainThreadQueue::Drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(Mutex());
        batch.swap(Items());
    }
    for (auto& w : batch) w();
}

size_t MainThreadQueue::Pending() {
    std::lock_guard<std::mutex> lock(Mutex());
    return Items().size();
}

}  // namespace iron
