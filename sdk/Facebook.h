#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sdk/AdNetwork.h"
#include "sdk/SimAd.h"

namespace sdk {
class AdSimulation;
}

// The simulated Facebook audience network: an interstitial and a rewarded video per placement
// id. Its events arrive on the main thread, delivered by AdPlatform::Pump.
namespace sdk::facebook {

enum class Format { Interstitial, Rewarded };
const char* ToString(Format format);  // "interstitial", "rewarded"

// One handler per event; unset ones are skipped. The validation events belong to rewarded
// videos. A shown ad reports its impression, and when it ends, closed and then the end of its
// screen (did finish handling); a screen torn down without a close reports only the latter.
struct Handlers {
    std::function<void()> onLoaded;
    std::function<void(const std::string& error)> onError;
    std::function<void()> onImpression;
    std::function<void()> onClicked;
    std::function<void()> onClosed;
    std::function<void()> onDidFinishHandling;
    std::function<void()> onValidated;
    std::function<void()> onNotValidated;
};

class Client;

// A full-screen ad for one placement. Made by Client. A disposed ad raises nothing further.
class Ad : public std::enable_shared_from_this<Ad> {
  public:
    class Key {
        Key() = default;
        friend class Client;
    };
    Ad(Key, std::weak_ptr<AdSimulation> sim, Format format, std::string placementId);
    virtual ~Ad() = default;
    Ad(const Ad&) = delete;
    Ad& operator=(const Ad&) = delete;

    Format GetFormat() const { return format_; }
    const std::string& PlacementId() const { return placementId_; }

    void SetHandlers(Handlers handlers);
    // Starts loading; an empty placement id fails at once.
    void Load();
    // The last load succeeded (stays true after the ad has been shown).
    bool IsLoaded() const;
    // Loaded, not yet shown and not disposed: it can be shown now.
    bool IsValid() const;
    // Shows a valid ad; false (and nothing happens) otherwise or while another ad is up.
    bool Show();
    bool IsShowing() const;
    void Dispose();
    bool IsDisposed() const { return disposed_; }

  protected:
    friend class Client;
    void RaiseLocked(std::function<void(const Handlers&)> call);

    const std::weak_ptr<AdSimulation> sim_;
    const Format format_;
    const std::string placementId_;
    std::atomic<bool> disposed_{false};
    detail::HandlerSlot<Handlers> handlers_;
    // Guarded by the simulation's lock:
    detail::LoadState load_;
    bool shown_ = false;
    uint64_t showId_ = 0;
};

class Interstitial final : public Ad {
  public:
    Interstitial(Key key, std::weak_ptr<AdSimulation> sim, std::string placementId);
};

// Can be closed only once it has played to its end (it then closes by itself in auto mode).
class RewardedVideo final : public Ad {
  public:
    RewardedVideo(Key key, std::weak_ptr<AdSimulation> sim, std::string placementId);
};

class Client final : public AdNetwork {
  public:
    explicit Client(std::shared_ptr<AdSimulation> sim);

    std::shared_ptr<Interstitial> CreateInterstitial(const std::string& placementId);
    std::shared_ptr<RewardedVideo> CreateRewardedVideo(const std::string& placementId);

    std::string_view Name() const override { return "facebook"; }
    std::vector<std::string> Formats() const override;
    FormatState StateLocked(const std::string& format) const override;
    std::string ConsoleEventLocked(const std::string& format, const std::string& event,
                                   const std::string& arg) override;

  private:
    std::shared_ptr<Ad> CurrentLocked(Format format) const;
    std::shared_ptr<Ad> ShowingLocked(Format format) const;

    std::shared_ptr<AdSimulation> sim_;
    std::vector<std::weak_ptr<Ad>> ads_;
};

}  // namespace sdk::facebook
