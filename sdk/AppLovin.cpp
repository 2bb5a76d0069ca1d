/*
 * Simulates an ad network that holds one interstitial, one rewarded ad and a banner, and tells the
 * app what happens through queued text messages. The simulation's mutex guards all of the client's
 * state, and methods ending in Locked expect the caller to hold it. Loading and showing do nothing
 * until InitializeSdk has accepted a key. Timer and end-of-show callbacks take no lock and call
 * Locked methods directly, so they count on running with the mutex held, whereas message delivery
 * takes the lock itself.
 */
#include "sdk/AppLovin.h"

#include <algorithm>
#include <optional>

#include "engine/Log.h"
#include "sdk/AdSimulation.h"
#include "sdk/SimDetail.h"

namespace sdk::applovin {
namespace {
using Lock = std::lock_guard<std::mutex>;
constexpr const char* kNetwork = "applovin";

// Accepts only the values that make sense across the screen: kPositionTop (-20000) passed as x
// gives nullopt, and ShowBanner then refuses the whole request.
std::optional<BannerStrip::Horizontal> Horizontal(int x) {
    switch (x) {
        case kPositionCentre:
            return BannerStrip::Horizontal::Centre;
        case kPositionLeft:
            return BannerStrip::Horizontal::Left;
        case kPositionRight:
            return BannerStrip::Horizontal::Right;
        default:
            return std::nullopt;
    }
}

std::optional<BannerStrip::Vertical> Vertical(int y) {
    switch (y) {
        case kPositionCentre:
            return BannerStrip::Vertical::Middle;
        case kPositionTop:
            return BannerStrip::Vertical::Top;
        case kPositionBottom:
            return BannerStrip::Vertical::Bottom;
        default:
            return std::nullopt;
    }
}
}  // namespace

// Checks length and characters only. The explicit ASCII ranges keep the result independent of the
// locale.
bool IsWellFormedSdkKey(const std::string& key) {
    return key.size() == 86 && std::all_of(key.begin(), key.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '-';
           });
}

Client::Client(std::shared_ptr<AdSimulation> sim) : sim_(std::move(sim)) {}

void Client::SetSdkKey(const std::string& key) {
    Lock lock(sim_->Mutex());
    sdkKey_ = key;
}

bool Client::HasSdkKey() const {
    Lock lock(sim_->Mutex());
    return !sdkKey_.empty();
}

// A failed attempt leaves initialized_ false, so it can be repeated after SetSdkKey. Once it has
// succeeded, further calls return at once and start no second preload.
void Client::InitializeSdk() {
    Lock lock(sim_->Mutex());
    if (initialized_) return;
    // The lines name the problem only: the key itself must never reach a log.
    if (sdkKey_.empty()) {
        iron::Log::Write("applovin: no SDK key was set; the SDK stays uninitialised");
        return;
    }
    if (!IsWellFormedSdkKey(sdkKey_)) {
        iron::Log::Write("applovin: the SDK key is malformed (" + std::to_string(sdkKey_.size()) +
                         " characters; 86 letters, digits, '_' or '-' expected); the SDK stays "
                         "uninitialised");
        return;
    }
    initialized_ = true;
    // Outside auto mode nothing loads by itself; the slot then becomes ready through the console's
    // "ready" event.
    if (sim_->IsAuto()) PreloadInterstitialLocked();
}

bool Client::IsInitialized() const {
    Lock lock(sim_->Mutex());
    return initialized_;
}

void Client::SetEventReceiver(const std::string& objectName) {
    Lock lock(sim_->Mutex());
    receiverName_ = objectName;
}

// Tokens count up from 1 and are not reused, so an old token cannot remove a newer receiver.
// Appending keeps the list oldest first, the order SendLocked searches in.
uint64_t Client::RegisterReceiver(const std::string& objectName, MessageHandler handler) {
    Lock lock(sim_->Mutex());
    const uint64_t token = nextToken_++;
    receivers_.push_back({token, objectName, std::move(handler)});
    return token;
}

void Client::UnregisterReceiver(uint64_t token) {
    Lock lock(sim_->Mutex());
    std::erase_if(receivers_, [token](const Receiver& r) { return r.token == token; });
}

void Client::SetRewardedVideoUsername(const std::string& name) {
    Lock lock(sim_->Mutex());
    username_ = name;
}

std::string Client::RewardedVideoUsername() const {
    Lock lock(sim_->Mutex());
    return username_;
}

// Queues the message instead of calling the receiver directly, because the caller holds the mutex.
// At delivery the handler is copied under the lock and called after its release, so it may call
// back into this client without deadlocking. With no matching receiver the message is dropped.
void Client::SendLocked(std::string message) {
    sim_->Raise(kNetwork, [this, message = std::move(message)] {
        MessageHandler handler;
        {
            // Looked up at delivery, as a message goes to whichever object has the name then.
            Lock lock(sim_->Mutex());
            for (const auto& r : receivers_) {
                // An empty receiver name matches nothing, not even a receiver registered under an
                // empty name.
                if (!receiverName_.empty() && r.name == receiverName_) {
                    handler = r.handler;
                    break;
                }
            }
        }
        if (handler) handler(message);
    });
}

// Starts a load attempt stamped with a new generation, so that timers of earlier attempts can
// recognise they are out of date. If attempt 4 is waiting and the console's "ready" raises the
// generation to 5, the timer carrying 4 returns without touching the slot. The outcome sends no
// message; callers find out through HasPreloadedInterstitial.
void Client::PreloadInterstitialLocked() {
    auto& slot = interstitial_;
    slot.loading = true;
    const uint64_t generation = ++slot.generation;
    const double delay = sim_->DrawLoadDelay();
    const bool fills = sim_->DrawFill();
    sim_->After(delay, [this, generation, fills] {
        auto& slot = interstitial_;
        if (slot.generation != generation || !slot.loading) return;
        slot.loading = false;
        if (fills) {
            slot.ready = true;
            return;
        }
        // Without a fill the attempt repeats after retrySeconds, unless the generation has moved
        // on in the meantime.
        sim_->After(sim_->Settings().retrySeconds, [this, generation] {
            if (interstitial_.generation == generation) PreloadInterstitialLocked();
        });
    });
}

bool Client::HasPreloadedInterstitial() const {
    Lock lock(sim_->Mutex());
    return initialized_ && interstitial_.ready;
}

bool Client::IsIncentInterstitialReady() const {
    Lock lock(sim_->Mutex());
    return initialized_ && incent_.ready;
}

// Before initialisation this is silent: DISPLAYFAILED is sent only once the SDK is up.
void Client::ShowInterstitial() {
    Lock lock(sim_->Mutex());
    if (initialized_) ShowLocked(false);
}

void Client::ShowRewardedInterstitial() {
    Lock lock(sim_->Mutex());
    if (initialized_) ShowLocked(true);
}

void Client::ShowLocked(bool rewarded) {
    Slot& slot = rewarded ? incent_ : interstitial_;
    // Refusing here leaves ready untouched, so an ad turned away because another one was on screen
    // can still be shown later.
    if (!slot.ready || sim_->FullScreenBusy()) {
        SendLocked("DISPLAYFAILED");
        return;
    }
    const auto& settings = sim_->Settings();
    AdSimulation::ShowRequest show;
    show.network = kNetwork;
    show.format = rewarded ? "rewarded" : "interstitial";
    show.duration = rewarded ? settings.rewardedSeconds : settings.interstitialSeconds;
    show.rewarded = rewarded;
    // Runs when the show ends. A rewarded ad reports VIDEOSTOPPED, then either the reward or
    // USERCLOSEDEARLY, and HIDDEN comes last for both formats.
    show.onEnd = [this, rewarded](bool completed) {
        Slot& slot = rewarded ? incent_ : interstitial_;
        slot.showId = 0;
        if (rewarded) {
            SendLocked("VIDEOSTOPPED");
            if (completed) {
                SendLocked("REWARDAPPROVEDINFO|" +
                           detail::FormatNumber(sim_->Settings().applovinRewardAmount) + "|" +
                           sim_->Settings().applovinRewardCurrency);
            } else {
                SendLocked("USERCLOSEDEARLY");
            }
        }
        SendLocked("HIDDEN");
        // Only the interstitial refills itself; another rewarded ad needs a new
        // LoadIncentInterstitial call.
        if (!rewarded && sim_->IsAuto()) PreloadInterstitialLocked();
    };
    // The ad is used up by the show, so another show of this format fails until a new load fills
    // the slot.
    slot.ready = false;
    slot.showId = sim_->OpenFullScreen(std::move(show));
    SendLocked("DISPLAYED");
    if (rewarded) SendLocked("VIDEOBEGAN");
}

// A ready ad is announced again without a new load. A request made while one is loading is
// absorbed, so both requests share a single answer.
void Client::LoadIncentInterstitial() {
    Lock lock(sim_->Mutex());
    if (!initialized_) return;
    if (incent_.ready) {
        SendLocked("LOADED");
        return;
    }
    if (incent_.loading) return;
    incent_.loading = true;
    const uint64_t generation = ++incent_.generation;
    // In manual mode the slot stays in loading until the console's "ready" event settles it.
    if (!sim_->IsAuto()) return;
    const double delay = sim_->DrawLoadDelay();
    const bool fills = sim_->DrawFill();
    sim_->After(delay, [this, generation, fills] {
        // Ignores a load that the console has already settled, which would otherwise overwrite
        // ready and send a second answer.
        if (incent_.generation != generation || !incent_.loading) return;
        incent_.loading = false;
        incent_.ready = fills;
        SendLocked(fills ? "LOADED" : "LOADFAILED");
    });
}

void Client::ShowBanner(int x, int y) {
    Lock lock(sim_->Mutex());
    if (!initialized_) return;
    auto h = Horizontal(x);
    auto v = Vertical(y);
    // Both axes are checked before either is stored, so a good x with a bad y does not move the
    // banner halfway.
    if (!h || !v) {
        iron::Log::Write("applovin: banner position " + std::to_string(x) + ", " +
                         std::to_string(y) + " is not one of the position values");
        return;
    }
    bannerHorizontal_ = *h;
    bannerVertical_ = *v;
    bannerVisible_ = true;
}

void Client::HideBanner() {
    Lock lock(sim_->Mutex());
    bannerVisible_ = false;
}

bool Client::IsBannerVisible() const {
    Lock lock(sim_->Mutex());
    return initialized_ && bannerVisible_;
}

std::vector<std::string> Client::Formats() const {
    return {"interstitial", "rewarded", "banner"};
}

// Loaded and showing follow each other for full-screen ads: ShowLocked clears ready when it opens
// one, so an ad on screen reads as showing but not loaded.
FormatState Client::StateLocked(const std::string& format) const {
    // The network keeps its own ads, so they exist as long as the SDK is up. No unit: the
    // only identifier this network has is the key, which is never shown.
    FormatState state;
    state.exists = initialized_;
    if (!initialized_) return state;
    if (format == "interstitial" || format == "rewarded") {
        const Slot& slot = format == "rewarded" ? incent_ : interstitial_;
        state.loaded = slot.ready;
        state.showing = sim_->IsOnScreen(slot.showId);
    } else if (format == "banner") {
        state.loaded = true;
        state.showing = bannerVisible_;
    } else {
        state.exists = false;
    }
    return state;
}

// A hidden banner is still returned, with visible set to false; the list is empty only before
// initialisation.
std::vector<BannerStrip> Client::BannersLocked() const {
    if (!initialized_) return {};
    BannerStrip strip;
    strip.network = kNetwork;
    strip.vertical = bannerVertical_;
    strip.horizontal = bannerHorizontal_;
    strip.visible = bannerVisible_;
    return {strip};
}

// Plays an event by hand. An empty result means it was carried out, and other text explains the
// refusal. Format and event names are checked before initialisation, so a typing mistake is
// reported even while the SDK is down.
std::string Client::ConsoleEventLocked(const std::string& format, const std::string& event,
                                       const std::string& arg) {
    std::vector<std::string> events;
    if (format == "sdk") {
        events = {"event"};
    } else if (format == "interstitial" || format == "rewarded") {
        events = {"ready", "closed"};
    } else {
        return detail::UnknownFormat(kNetwork, format, {"sdk", "interstitial", "rewarded"});
    }
    if (std::find(events.begin(), events.end(), event) == events.end()) {
        return detail::UnknownEvent(kNetwork, format, event, events);
    }
    if (!initialized_) return "applovin " + format + ": the SDK is not initialised";
    if (format == "sdk") {
        if (arg.empty()) return "event needs the message text, e.g. 'event LOADED'";
        SendLocked(arg);
        return {};
    }
    Slot& slot = format == "rewarded" ? incent_ : interstitial_;
    if (event == "ready") {
        // Makes a pending load or retry timer out of date, so it cannot later change the slot set
        // here.
        ++slot.generation;
        slot.loading = false;
        slot.ready = true;
        // Only the rewarded format announces a load, matching the silent preload of the
        // interstitial.
        if (format == "rewarded") SendLocked("LOADED");
    } else {
        sim_->DismissFullScreen(slot.showId);
        slot.showId = 0;
        // Sent without checking that an ad was on screen, so the app's handling of a stray HIDDEN
        // can be tried too.
        SendLocked("HIDDEN");
    }
    return {};
}

}  // namespace sdk::applovin
