#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sdk/AdNetwork.h"

namespace sdk {
class AdSimulation;
}

// The simulated video ad network: placements that load by themselves once the SDK is
// initialised, and one listener interface for their events, called on the main thread by
// AdPlatform::Pump.
namespace sdk::videonet {

inline constexpr const char* kDefaultPlacement = "default";

enum class ShowResult { Failed = 0, Skipped = 1, Finished = 2 };
const char* ToString(ShowResult result);  // "Failed", "Skipped", "Finished"

class Listener {
  public:
    virtual ~Listener() = default;
    virtual void OnVideoReady(const std::string& placementId) = 0;
    virtual void OnVideoError(const std::string& message) = 0;
    virtual void OnVideoStart(const std::string& placementId) = 0;
    virtual void OnVideoFinish(const std::string& placementId, ShowResult result) = 0;
};

class Client final : public AdNetwork {
  public:
    explicit Client(std::shared_ptr<AdSimulation> sim);

    bool IsSupported() const;
    bool IsInitialized() const;
    // Initialises once; the placements then start loading. An empty game id or an unsupported
    // device reports an error to the listeners and leaves the SDK uninitialised.
    void Initialize(const std::string& gameId, bool testMode);
    const std::string& GameId() const { return gameId_; }
    bool IsTestMode() const;

    // Listeners are not owned; remove one before it is destroyed. Adding twice is one listener.
    void AddListener(Listener* listener);
    void RemoveListener(Listener* listener);

    // Whether the placement has a video ready; with no argument, the default placement.
    bool IsReady(const std::string& placementId = kDefaultPlacement) const;
    // Shows the placement's video. Anything that prevents it (not initialised, unknown or not
    // ready placement, another ad on screen) reports an error and a Failed finish. A video
    // closed before its end finishes as Skipped.
    void Show(const std::string& placementId = kDefaultPlacement);
    bool IsShowing(const std::string& placementId) const;

    std::string_view Name() const override { return "videonet"; }
    std::vector<std::string> Formats() const override;
    FormatState StateLocked(const std::string& format) const override;
    std::string ConsoleEventLocked(const std::string& format, const std::string& event,
                                   const std::string& arg) override;

  private:
    struct Placement {
        bool rewarded = false;
        bool ready = false;
        bool loading = false;
        uint64_t generation = 0;
        uint64_t showId = 0;
    };
    void StartLoadLocked(const std::string& placementId);
    void ReportLocked(std::function<void(Listener&)> call);
    void FailShowLocked(const std::string& placementId, const std::string& message);

    std::shared_ptr<AdSimulation> sim_;
    std::vector<Listener*> listeners_;
    std::vector<std::string> order_;
    std::map<std::string, Placement> placements_;
    std::string gameId_;
    bool initialized_ = false;
    bool testMode_ = false;
};

}  // namespace sdk::videonet
