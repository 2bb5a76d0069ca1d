#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

// What every simulated network's ad handle shares; not part of the SDK's API.
namespace sdk {
class AdSimulation;
}

namespace sdk::detail {

// An ad's event handlers, set by the game on its thread and copied by the deliveries.
template <class Handlers>
class HandlerSlot {
  public:
    void Set(Handlers handlers) {
        std::lock_guard<std::mutex> lock(mutex_);
        handlers_ = std::move(handlers);
    }
    Handlers Copy() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return handlers_;
    }

  private:
    mutable std::mutex mutex_;
    Handlers handlers_;
};

// The load of one ad handle: a new load forgets what was loaded, and an answer settles only
// the load it belongs to, so a late answer to an older request never counts. Guarded by the
// simulation's lock.
class LoadState {
  public:
    bool Loaded() const { return loaded_; }
    bool Loading() const { return loading_; }

    // Starts a load; the generation to answer it with.
    uint64_t Begin() {
        loaded_ = false;
        loading_ = true;
        return ++generation_;
    }
    // The request could not even be made (an empty unit or placement).
    void Refuse() { loading_ = false; }
    // A scripted answer: settles now, and a drawn answer still on its way no longer counts.
    void Answer(bool fills) {
        ++generation_;
        loading_ = false;
        loaded_ = fills;
    }
    // Shown, destroyed or disposed: nothing loaded any more.
    void Forget() { loaded_ = false; }
    void Drop() {
        loaded_ = false;
        loading_ = false;
    }

    // In auto mode, answers load GENERATION as the simulation draws it: the delay and the fill
    // are drawn now, so the outcome depends only on the order of requests; after the delay the
    // load is settled and ANSWERED(fills) runs, unless the ad has gone (OWNER released, or
    // GONE set) or a later load or scripted answer has replaced it. OWNER is the ad holding
    // this state; it is kept alive while the answer runs. Expects the simulation's lock.
    void DrawAnswer(AdSimulation& sim, std::weak_ptr<const void> owner,
                    const std::atomic<bool>& gone, uint64_t generation,
                    std::function<void(bool fills)> answered);

  private:
    bool loaded_ = false;
    bool loading_ = false;
    uint64_t generation_ = 0;
};

}  // namespace sdk::detail
