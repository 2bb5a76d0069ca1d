#include "sdk/SimAd.h"

#include "sdk/AdSimulation.h"

namespace sdk::detail {

void LoadState::DrawAnswer(AdSimulation& sim, std::weak_ptr<const void> owner,
                           const std::atomic<bool>& gone, uint64_t generation,
                           std::function<void(bool fills)> answered) {
    if (!sim.IsAuto()) return;
    const double delay = sim.DrawLoadDelay();
    const bool fills = sim.DrawFill();
    sim.After(delay, [this, owner = std::move(owner), &gone, generation, fills,
                      answered = std::move(answered)] {
        // Holding the owner keeps this state, its gone flag and what ANSWERED refers to alive.
        auto held = owner.lock();
        if (!held || gone || generation != generation_ || !loading_) return;
        loading_ = false;
        loaded_ = fills;
        answered(fills);
    });
}

}  // namespace sdk::detail
