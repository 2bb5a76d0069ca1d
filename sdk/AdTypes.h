#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sdk {

// How the simulated networks behave, chosen once at start.
//  Auto: a requested ad loads by itself after a short random delay, or fails to fill, by the
//        fill rate; a shown full-screen ad counts down and closes itself (a rewarded one pays
//        at the end); the self-loading networks (video network, AppLovin) refill themselves.
//  Scripted: nothing happens with the passage of time. A requested ad stays unloaded and a
//        shown ad stays on screen until the console raises the network's event (or the player
//        closes it). Only what a call causes at once still happens (a show of a ready ad opens
//        it and reports its opening).
enum class SimMode { Auto, Scripted };

std::optional<SimMode> ParseSimMode(std::string_view text);  // "auto" or "scripted"
const char* ToString(SimMode mode);

// A video network placement the simulated SDK knows.
struct VideoPlacement {
    std::string id;
    bool rewarded = false;
};

struct AdSimSettings {
    SimMode mode = SimMode::Auto;
    uint64_t seed = 1;
    // Share of load requests that fill, 0..1 (auto mode).
    double fillRate = 0.9;
    // A load answers after a uniform random delay in this range, unscaled seconds (auto mode).
    double loadDelayMin = 0.5;
    double loadDelayMax = 2.0;
    // AdMob's initialisation takes this long (auto mode).
    double initSeconds = 0.3;
    // The self-loading networks ask again this long after a request that did not fill.
    double retrySeconds = 10.0;
    // How long a full-screen ad plays before it ends by itself.
    double interstitialSeconds = 5.0;
    double rewardedSeconds = 15.0;
    // What a completed rewarded ad pays, as the networks report it.
    std::string admobRewardType = "coins";
    double admobRewardAmount = 1.0;
    std::string applovinRewardCurrency = "coins";
    double applovinRewardAmount = 10.0;
    bool videoNetworkSupported = true;
    std::vector<VideoPlacement> videoNetworkPlacements = {{"default", false},
                                                          {"rewardedVideo", true}};
};

// One network format as `ads state` reports it.
struct FormatState {
    bool exists = false;
    bool loaded = false;   // ready to show now (banner: has an ad)
    bool showing = false;  // on screen now (banner: visible)
    std::string unit;      // ad unit or placement id of the handle; never a key
};

// A banner strip for the backend to draw.
struct BannerStrip {
    enum class Vertical { Top, Middle, Bottom };
    enum class Horizontal { Left, Centre, Right };
    std::string network;  // "admob", "applovin"
    std::string unit;
    Vertical vertical = Vertical::Top;
    Horizontal horizontal = Horizontal::Centre;
    int width = 320;
    int height = 50;
    bool visible = false;
};

// What covers the screen right now. The backend draws it and blocks game input meanwhile.
struct FullScreenAd {
    std::string network;  // "admob", "facebook", "videonet", "applovin"
    std::string format;   // "interstitial", "rewarded", or the video network's placement id
    std::string unit;
    double duration = 0;
    double secondsLeft = 0;
    bool canClose = false;  // the close control is offered now
    bool rewarded = false;
};

// An entry of `ads shown`.
struct ShownAd {
    std::string network;
    std::string format;
};

}  // namespace sdk
