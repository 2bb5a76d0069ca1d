#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "sdk/AdTypes.h"

namespace sdk {

class SdkWorker;

// The clock, chance, event queue and screen that the simulated networks share. One mutex
// guards it and the state of every ad handle; handlers never run while it is held, so a
// handler may call back into any network.
class AdSimulation {
  public:
    // An event ready to be delivered: on the main thread by the next Pump, or handed by it to
    // a network's worker thread.
    struct Delivery {
        SdkWorker* worker = nullptr;
        std::string source;  // network name, for error lines
        std::function<void()> work;
    };

    struct ShowRequest {
        std::string network;
        std::string format;
        std::string unit;
        double duration = 5.0;
        double closableAfter = 0.0;  // seconds into the show before the close control appears
        bool rewarded = false;
        // Runs (under the lock) when the show ends by itself or the player closes it;
        // completed is false when it was closed before its end.
        std::function<void(bool completed)> onEnd;
    };

    explicit AdSimulation(const AdSimSettings& settings);

    const AdSimSettings& Settings() const { return settings_; }
    std::mutex& Mutex() const { return mutex_; }

    // ---- Everything below expects Mutex() to be held. ----
    bool IsAuto() const { return settings_.mode == SimMode::Auto; }
    double Now() const { return now_; }
    double Uniform();  // [0, 1), the same sequence for the same seed on every platform
    bool DrawFill();
    double DrawLoadDelay();
    // Runs action (under the lock) once this many unscaled seconds have passed.
    void After(double seconds, std::function<void()> action);
    void Raise(std::string source, std::function<void()> deliver);
    void RaiseOn(SdkWorker* worker, std::string source, std::function<void()> deliver);

    // Puts an ad on screen; 0 when another one is already there.
    uint64_t OpenFullScreen(ShowRequest request);
    bool IsOnScreen(uint64_t showId) const;
    bool FullScreenBusy() const { return screen_.has_value(); }
    // Takes the ad off screen without its end handler (the network raises its own events).
    void DismissFullScreen(uint64_t showId);
    std::optional<FullScreenAd> FullScreen() const;
    // The player's close control; false when nothing is shown or it cannot be closed yet.
    bool CloseFullScreen();
    std::vector<ShownAd> TakeShown();

    void Advance(double seconds);
    std::vector<Delivery> TakeDeliveries();

  private:
    struct Screen {
        uint64_t id = 0;
        ShowRequest request;
        double startedAt = 0;
    };
    void EndFullScreen(bool completed);

    AdSimSettings settings_;
    mutable std::mutex mutex_;
    std::mt19937_64 rng_;
    double now_ = 0;
    std::multimap<double, std::function<void()>> timers_;
    std::vector<Delivery> deliveries_;
    std::optional<Screen> screen_;
    uint64_t nextShowId_ = 1;
    std::vector<ShownAd> shown_;
};

}  // namespace sdk
