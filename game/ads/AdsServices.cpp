/*
 * Builds the simulated ad platform and the analytics service once, keeps them until the process
 * exits, and lets the console drive and inspect them. A start hook runs Start, which registers the
 * commands, creates both services, publishes them through their SetCurrent calls and installs the
 * frame hook. From then on Pump passes frame time to the platform. Pump and the console commands
 * look the services up through Current and answer or return quietly when there is none, while
 * Start and Shutdown work on the owned objects.
 */
#include "game/ads/AdsServices.h"

#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "engine/Registrar.h"
#include "engine/automation/Console.h"
#include "game/ads/AdsManager.h"
#include "sdk/AdPlatform.h"
#include "sdk/Analytics.h"

namespace AdsServices {
namespace {

struct Services {
    std::unique_ptr<sdk::AdPlatform> platform;
    std::unique_ptr<sdk::Analytics> analytics;
    bool frameHook = false;
};
// Start calls this before it registers the exit handler. Exit work runs in reverse order, so
// Shutdown still finds the platform alive and the static is destroyed afterwards.
Services& Owned() {
    static Services s;
    return s;
}

// Unit ids and event names come from content and networks: never let a stray byte make an
// answer unwritable.
std::string Dump(const nlohmann::ordered_json& j) {
    // An indent of -1 keeps the answer on one line. The replace handler turns invalid UTF-8 into
    // U+FFFD, where the default strict handler would throw.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string AdsCommand(const iron::Console::Line& l) {
    sdk::AdPlatform* platform = sdk::AdPlatform::Current();
    if (!platform) return "error: the ad networks are not running";
    const auto& w = l.words;
    if (w.empty()) return "error: usage: ads state | ads shown | ads NETWORK FORMAT EVENT [ARG]";
    if (w.size() == 1 && w[0] == "state") {
        AdsManager* manager = AdsManager::instance.get();
        nlohmann::ordered_json state;
        // Without a manager the answer keeps both fields, reading 0 and false.
        state["rewardedVideoType"] = manager ? static_cast<int>(manager->rewardedVideoType()) : 0;
        state["bannerVisible"] = manager != nullptr && manager->IsAdmobBannerVisible();
        const nlohmann::ordered_json networks = platform->State();
        // A platform key with the same name as one of the two fields above would overwrite it.
        for (auto it = networks.begin(); it != networks.end(); ++it) state[it.key()] = it.value();
        return Dump(state);
    }
    // Only the exact single word matches, so "ads shown x" goes on to the platform's own parser
    // below.
    if (w.size() == 1 && w[0] == "shown") return Dump(platform->TakeShown());
    return platform->ConsoleLine(l.rest);
}

std::string AnalyticsCommand(const iron::Console::Line& l) {
    if (!l.words.empty()) return "error: usage: analytics";
    sdk::Analytics* analytics = sdk::Analytics::Current();
    if (!analytics) return "error: the analytics services are not running";
    return Dump(analytics->TakeNew());
}

}  // namespace

void RegisterConsoleCommands() {
    iron::Console::AddCommand("ads", AdsCommand,
                              "ads state | ads shown | ads NETWORK FORMAT EVENT [ARG]");
    iron::Console::AddCommand("analytics", AnalyticsCommand);
}

void Start() {
    Services& s = Owned();
    RegisterConsoleCommands();
    // A repeated Start keeps the existing services and their state, and adds no second exit
    // handler.
    if (!s.platform) {
        const auto& cfg = iron::AppConfig::Get();
        sdk::AdSimSettings settings;
        auto mode = sdk::ParseSimMode(cfg.adsMode);
        if (!mode)
            iron::Log::Write("Unknown ads mode \"" + cfg.adsMode +
                             "\"; the ad networks wait for "
                             "the console (scripted)");
        settings.mode = mode.value_or(sdk::SimMode::Scripted);
        settings.seed = cfg.seed;
        s.platform = std::make_unique<sdk::AdPlatform>(settings);
        sdk::AdPlatform::SetCurrent(s.platform.get());
        s.analytics = std::make_unique<sdk::Analytics>(sdk::AnalyticsSettings{cfg.saveDir});
        sdk::Analytics::SetCurrent(s.analytics.get());
        // At exit the scenes go before these services; AdMob's thread must stop first.
        std::atexit(+[] { Shutdown(); });
    }
    InstallFrameHook();
}

void Pump(double unscaledSeconds) {
    if (sdk::AdPlatform* platform = sdk::AdPlatform::Current()) platform->Pump(unscaledSeconds);
}

void InstallFrameHook() {
    Services& s = Owned();
    // A second hook could pump twice per frame, so a 0.016 s frame would count as 0.032 s.
    if (s.frameHook) return;
    s.frameHook = true;
    iron::AppHooks::AddFrameHook(Pump);
}

void Shutdown() {
    // Stops the platform without freeing it, and does nothing if Start never created one.
    if (auto& platform = Owned().platform) platform->Shutdown();
}

}  // namespace AdsServices

static void RegisterAdsServices() {
    iron::AppHooks::AddStartHook(AdsServices::Start);
}
IRON_REGISTER_CLASSES(RegisterAdsServices);
