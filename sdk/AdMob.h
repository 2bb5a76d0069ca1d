#pragma once
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sdk/AdNetwork.h"
#include "sdk/SdkWorker.h"
#include "sdk/SimAd.h"

namespace sdk {
class AdSimulation;
}

// The simulated AdMob network. Its completion callback and every ad event are raised on the
// SDK's own worker thread, never on the caller's: a handler must hand anything that touches
// game state to the main thread. SDK operations are for the main thread; a handler may read
// IsLoaded() and the like on the worker.
namespace sdk::admob {

// What every ad request carries.
struct Request {
    std::vector<std::string> keywords;
    std::map<std::string, std::string> extras;

    Request& AddKeyword(std::string keyword);
    Request& AddExtra(std::string key, std::string value);
};

struct Reward {
    std::string type;
    double amount = 0;
};

struct InitStatus {
    bool complete = true;
};

enum class Format { Banner, Interstitial, Rewarded };
const char* ToString(Format format);  // "banner", "interstitial", "rewarded"

enum class Position { Top, Bottom };

struct AdSize {
    int width = 320;
    int height = 50;
};
// The network's standard phone banner.
inline constexpr AdSize kStandardBanner{320, 50};

// One handler per event; unset ones are skipped. Which events a format raises:
//  banner: loaded, failed to load;
//  interstitial: loaded, failed to load, opening, failed to show, closed;
//  rewarded: all of them, the reward just before closed when the ad played to its end.
struct Handlers {
    std::function<void()> onLoaded;
    std::function<void(const std::string& message)> onFailedToLoad;
    std::function<void()> onOpening;
    std::function<void(const std::string& message)> onFailedToShow;
    std::function<void(const Reward& reward)> onUserEarnedReward;
    std::function<void()> onClosed;
};

class Client;

// An ad handle. Made by Client; shared so that an ad on screen stays alive, with its handlers,
// until its last event has been delivered even when the game has dropped it. A destroyed ad
// raises no further events. Every operation is a no-op once the platform is gone.
class Ad : public std::enable_shared_from_this<Ad> {
  public:
    class Key {
        Key() = default;
        friend class Client;
    };
    Ad(Key, std::weak_ptr<AdSimulation> sim, SdkWorker* worker, Format format, std::string unit);
    virtual ~Ad() = default;
    Ad(const Ad&) = delete;
    Ad& operator=(const Ad&) = delete;

    Format GetFormat() const { return format_; }
    const std::string& Unit() const { return unit_; }

    // Set before Load; replaces all handlers.
    void SetHandlers(Handlers handlers);
    // Starts loading; a loaded ad is discarded and loaded afresh. An empty unit fails at once.
    void Load(const Request& request);
    // A loaded ad that has not been shown yet (a banner: it has an ad).
    bool IsLoaded() const;
    // Takes the ad off screen for good; it raises nothing afterwards.
    void Destroy();
    bool IsDestroyed() const { return destroyed_; }
    // The request of the last Load, for checking what was asked for.
    std::optional<Request> LastRequest() const;

  protected:
    friend class Client;
    void ShowFullScreen();  // interstitial and rewarded
    bool IsShowingLocked() const;
    void EndShowLocked(bool completed);
    void RaiseLocked(std::function<void(const Handlers&)> call);

    const std::weak_ptr<AdSimulation> sim_;
    SdkWorker* const worker_;
    const Format format_;
    const std::string unit_;
    std::atomic<bool> destroyed_{false};
    detail::HandlerSlot<Handlers> handlers_;
    // Guarded by the simulation's lock:
    detail::LoadState load_;
    uint64_t showId_ = 0;
    bool bannerShown_ = true;
    std::optional<Request> lastRequest_;
};

// Shows at once when it has loaded and stays visible until hidden.
class Banner final : public Ad {
  public:
    Banner(Key key, std::weak_ptr<AdSimulation> sim, SdkWorker* worker, std::string unit,
           AdSize size, Position position);
    void Show();
    void Hide();
    // On screen now: loaded, not hidden, not destroyed.
    bool IsVisible() const;
    AdSize Size() const { return size_; }
    Position GetPosition() const { return position_; }

  private:
    const AdSize size_;
    const Position position_;
};

class Interstitial final : public Ad {
  public:
    Interstitial(Key key, std::weak_ptr<AdSimulation> sim, SdkWorker* worker, std::string unit);
    // Shows a loaded ad; one that has not loaded reports a failure to show.
    void Show();
    bool IsShowing() const;
};

class Rewarded final : public Ad {
  public:
    Rewarded(Key key, std::weak_ptr<AdSimulation> sim, SdkWorker* worker, std::string unit);
    // Shows a loaded ad; one that has not loaded reports a failure to show. Closed before its
    // end, it pays nothing.
    void Show();
    bool IsShowing() const;
};

class Client final : public AdNetwork {
  public:
    explicit Client(std::shared_ptr<AdSimulation> sim);
    ~Client() override;

    // The iOS setting that pauses the app while a full-screen ad is up; kept, not acted on.
    void SetPauseAppWhileFullScreen(bool pause);
    bool PauseAppWhileFullScreen() const;
    // Starts initialising; onComplete runs on the worker thread when it ends (at once, next
    // Pump, when it has already ended). Ads may be created and loaded before that.
    void Initialize(std::function<void(const InitStatus&)> onComplete);
    bool IsInitialized() const;

    std::shared_ptr<Banner> CreateBanner(const std::string& unit, AdSize size, Position position);
    std::shared_ptr<Interstitial> CreateInterstitial(const std::string& unit);
    std::shared_ptr<Rewarded> CreateRewarded(const std::string& unit);

    // The thread the SDK's events arrive on.
    std::thread::id EventThreadId() const { return worker_.Id(); }
    SdkWorker& Worker() { return worker_; }

    std::string_view Name() const override { return "admob"; }
    std::vector<std::string> Formats() const override;
    FormatState StateLocked(const std::string& format) const override;
    std::string ConsoleEventLocked(const std::string& format, const std::string& event,
                                   const std::string& arg) override;
    std::vector<BannerStrip> BannersLocked() const override;

  private:
    template <class T, class... Args>
    std::shared_ptr<T> Create(Args&&... args);
    std::shared_ptr<Ad> CurrentLocked(Format format) const;
    std::shared_ptr<Ad> ShowingLocked(Format format) const;
    void FinishInitLocked();

    std::shared_ptr<AdSimulation> sim_;
    SdkWorker worker_{"admob"};
    std::vector<std::weak_ptr<Ad>> ads_;
    bool pauseApp_ = false;
    bool initialized_ = false;
    bool initializing_ = false;
    std::vector<std::function<void(const InitStatus&)>> pendingInit_;
};

}  // namespace sdk::admob
