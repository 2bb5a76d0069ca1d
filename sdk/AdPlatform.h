#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/AdMob.h"
#include "sdk/AdTypes.h"
#include "sdk/AppLovin.h"
#include "sdk/Facebook.h"
#include "sdk/VideoNetwork.h"

namespace sdk {

class AdSimulation;

// The four simulated ad networks, their shared clock and screen, and the console's hook.
//
// Pump(unscaledSeconds) once per frame on the main thread, before the engine drains its
// main-thread queue: it advances the simulation, delivers the main-thread networks' events
// (Facebook, video network, AppLovin) and hands AdMob's events to AdMob's worker thread,
// returning once that thread has delivered them. So whatever an AdMob handler posts to the
// main-thread queue is there for the same frame's drain, and runs repeat frame for frame.
// Every event (also one raised by the console) is delivered by the next Pump, never inside
// the call that caused it. Because the main thread waits inside Pump while AdMob's thread
// delivers, an AdMob handler never runs at the same time as main-thread code; it still runs
// on the other thread, so anything that calls into the game must be posted to the main thread.
// All SDK operations are for the main thread; a handler may call them too.
class AdPlatform {
  public:
    explicit AdPlatform(const AdSimSettings& settings = {});
    ~AdPlatform();
    AdPlatform(const AdPlatform&) = delete;
    AdPlatform& operator=(const AdPlatform&) = delete;

    // The platform the app has started, for the game's ads manager; null when there is none.
    static AdPlatform* Current();
    static void SetCurrent(AdPlatform* platform);

    SimMode Mode() const;
    const AdSimSettings& Settings() const;

    admob::Client& AdMob() { return *admob_; }
    facebook::Client& Facebook() { return *facebook_; }
    videonet::Client& VideoNetwork() { return *videonet_; }
    applovin::Client& AppLovin() { return *applovin_; }

    void Pump(double unscaledSeconds);

    // `ads NETWORK FORMAT EVENT [ARG]`: "ok", or "error: " and the reason (unknown network,
    // format or event, a bad argument, an event for a handle that does not exist).
    std::string ConsoleEvent(const std::string& network, const std::string& format,
                             const std::string& event, const std::string& arg);
    // The same from the words after "ads ": "admob rewarded reward 1 coins"; the argument is
    // the rest of the line.
    std::string ConsoleLine(std::string_view words);

    // `ads state` without the manager's own fields: {"admob": {"banner": {"exists", "loaded",
    // "showing", "unit"}, ...}, "facebook": {...}, "videonet": {...}, "applovin": {...}}.
    nlohmann::ordered_json State() const;
    // `ads shown`: full-screen ads put on screen since the last call, in order:
    // [{"network": "videonet", "format": "default"}, ...]. Banners are not listed.
    nlohmann::ordered_json TakeShown();

    // What covers the screen now, if anything.
    std::optional<FullScreenAd> FullScreen() const;
    // The player's close control. False when nothing is up or it cannot be closed yet. An ad
    // closed before its end ends as the network ends a cut-short ad: an AdMob rewarded ad pays
    // nothing, a video network video finishes as Skipped.
    bool CloseFullScreen();
    // The banner strips of AdMob (top) and AppLovin (bottom), visible or not.
    std::vector<BannerStrip> Banners() const;

    // Stops AdMob's worker and drops undelivered events. Call before the objects whose
    // handlers the SDKs hold are destroyed; the destructor does it too.
    void Shutdown();

  private:
    AdNetwork* Find(std::string_view name) const;

    std::shared_ptr<AdSimulation> sim_;
    std::unique_ptr<admob::Client> admob_;
    std::unique_ptr<facebook::Client> facebook_;
    std::unique_ptr<videonet::Client> videonet_;
    std::unique_ptr<applovin::Client> applovin_;
    bool shutDown_ = false;
};

}  // namespace sdk
