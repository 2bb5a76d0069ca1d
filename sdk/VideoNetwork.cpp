/*
 * Simulates a video ad network whose placements load, show and report to a shared list of
 * listeners. Initialize starts the loads in auto mode, a filled load makes a placement ready, Show
 * uses that up, and the end of the show starts the next load. The placements and the listener list
 * are guarded by the simulation's mutex; methods named Locked expect it to be held already. Events
 * go through ReportLocked, which hands them to the simulation instead of calling listeners under
 * the lock. Console events drive the same state by hand.
 */
#include "sdk/VideoNetwork.h"

#include <algorithm>

#include "sdk/AdSimulation.h"
#include "sdk/SimDetail.h"

namespace sdk::videonet {
namespace {
using Lock = std::lock_guard<std::mutex>;
constexpr const char* kNetwork = "videonet";
}  // namespace

const char* ToString(ShowResult result) {
    switch (result) {
        case ShowResult::Failed:
            return "Failed";
        case ShowResult::Skipped:
            return "Skipped";
        case ShowResult::Finished:
            return "Finished";
    }
    return "?";
}

Client::Client(std::shared_ptr<AdSimulation> sim) : sim_(std::move(sim)) {
    for (const auto& p : sim_->Settings().videoNetworkPlacements) {
        // The first entry for an id wins and later duplicates are ignored. order_ keeps the order
        // of the settings, which the map would lose by sorting.
        if (p.id.empty() || placements_.count(p.id)) continue;
        order_.push_back(p.id);
        placements_[p.id].rewarded = p.rewarded;
    }
}

bool Client::IsSupported() const {
    return sim_->Settings().videoNetworkSupported;
}

bool Client::IsInitialized() const {
    Lock lock(sim_->Mutex());
    return initialized_;
}

bool Client::IsTestMode() const {
    Lock lock(sim_->Mutex());
    return testMode_;
}

void Client::Initialize(const std::string& gameId, bool testMode) {
    Lock lock(sim_->Mutex());
    if (initialized_) return;
    // IsSupported takes no lock, so it can be called here; IsInitialized would lock the same mutex
    // a second time.
    if (!IsSupported()) {
        ReportLocked([](Listener& l) { l.OnVideoError("This device is not supported"); });
        return;
    }
    if (gameId.empty()) {
        ReportLocked(
            [](Listener& l) { l.OnVideoError("Initialisation failed: the game id is empty"); });
        return;
    }
    gameId_ = gameId;
    testMode_ = testMode;
    initialized_ = true;
    // Outside auto mode no load starts by itself, and a placement becomes ready through the
    // console's ready event.
    if (sim_->IsAuto()) {
        for (const auto& id : order_) StartLoadLocked(id);
    }
}

void Client::AddListener(Listener* listener) {
    if (!listener) return;
    Lock lock(sim_->Mutex());
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
        listeners_.push_back(listener);
    }
}

void Client::RemoveListener(Listener* listener) {
    Lock lock(sim_->Mutex());
    std::erase(listeners_, listener);
}

void Client::ReportLocked(std::function<void(Listener&)> call) {
    // The delivery takes the lock itself, so it has to run after the caller has released it. The
    // listener is called without the lock and may therefore call Show or RemoveListener.
    sim_->Raise(kNetwork, [this, call = std::move(call)] {
        // Iterating over a copy lets listeners come and go during the delivery; one added
        // meanwhile first hears the next event.
        std::vector<Listener*> snapshot;
        {
            Lock lock(sim_->Mutex());
            snapshot = listeners_;
        }
        for (Listener* listener : snapshot) {
            // An earlier listener may have removed (and destroyed) a later one.
            {
                Lock lock(sim_->Mutex());
                if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
                    continue;
                }
            }
            call(*listener);
        }
    });
}

void Client::StartLoadLocked(const std::string& placementId) {
    auto& p = placements_[placementId];
    p.ready = false;
    p.loading = true;
    // The number ties the answer to this load. If load 1 is under way and the console's ready
    // event raises the number to 2, the answer carrying 1 is dropped.
    const uint64_t generation = ++p.generation;
    const double delay = sim_->DrawLoadDelay();
    // Delay and fill are drawn at the request and not when the answer falls due, so the outcome
    // follows the order of requests.
    const bool fills = sim_->DrawFill();
    sim_->After(delay, [this, placementId, generation, fills] {
        auto& p = placements_[placementId];
        if (p.generation != generation || !p.loading) return;
        p.loading = false;
        if (fills) {
            p.ready = true;
            ReportLocked([placementId](Listener& l) { l.OnVideoReady(placementId); });
            return;
        }
        ReportLocked(
            [placementId](Listener& l) { l.OnVideoError("No fill for placement " + placementId); });
        // The network keeps its placements filled by itself.
        sim_->After(sim_->Settings().retrySeconds, [this, placementId, generation] {
            // A placement made ready or reloaded during the wait has a higher generation, and the
            // retry then leaves it alone.
            if (placements_[placementId].generation == generation) StartLoadLocked(placementId);
        });
    });
}

bool Client::IsReady(const std::string& placementId) const {
    Lock lock(sim_->Mutex());
    auto it = placements_.find(placementId);
    return initialized_ && it != placements_.end() && it->second.ready;
}

bool Client::IsShowing(const std::string& placementId) const {
    Lock lock(sim_->Mutex());
    auto it = placements_.find(placementId);
    return it != placements_.end() && sim_->IsOnScreen(it->second.showId);
}

// Reports the error first and the Failed finish second, so a listener waiting for the end of a
// show gets one even when nothing was shown.
void Client::FailShowLocked(const std::string& placementId, const std::string& message) {
    ReportLocked([message](Listener& l) { l.OnVideoError(message); });
    ReportLocked([placementId](Listener& l) { l.OnVideoFinish(placementId, ShowResult::Failed); });
}

void Client::Show(const std::string& placementId) {
    Lock lock(sim_->Mutex());
    if (!initialized_) return FailShowLocked(placementId, "The video network is not initialised");
    auto it = placements_.find(placementId);
    if (it == placements_.end())
        return FailShowLocked(placementId, "Unknown placement " + placementId);
    auto& p = it->second;
    // Readiness is tested before the screen. Showing a placement twice in a row reports "not
    // ready" the second time, while a different, ready placement reports "Another ad is on
    // screen".
    if (!p.ready) return FailShowLocked(placementId, "Placement " + placementId + " is not ready");
    if (sim_->FullScreenBusy()) return FailShowLocked(placementId, "Another ad is on screen");

    const auto& settings = sim_->Settings();
    AdSimulation::ShowRequest show;
    show.network = kNetwork;
    show.format = placementId;
    show.unit = placementId;
    show.duration = p.rewarded ? settings.rewardedSeconds : settings.interstitialSeconds;
    show.rewarded = p.rewarded;
    // Takes no lock, because it changes the placement and calls Locked methods; it relies on the
    // mutex being held when the show ends.
    show.onEnd = [this, placementId](bool completed) {
        auto& p = placements_[placementId];
        p.showId = 0;
        const ShowResult result = completed ? ShowResult::Finished : ShowResult::Skipped;
        ReportLocked([placementId, result](Listener& l) { l.OnVideoFinish(placementId, result); });
        if (sim_->IsAuto()) StartLoadLocked(placementId);
    };
    // The video is used up as soon as it opens; a new load has to make the placement ready again.
    p.ready = false;
    p.showId = sim_->OpenFullScreen(std::move(show));
    ReportLocked([placementId](Listener& l) { l.OnVideoStart(placementId); });
}

std::vector<std::string> Client::Formats() const {
    return order_;
}

FormatState Client::StateLocked(const std::string& format) const {
    FormatState state;
    auto it = placements_.find(format);
    if (it == placements_.end()) return state;
    state.exists = initialized_;
    state.loaded = initialized_ && it->second.ready;
    state.showing = sim_->IsOnScreen(it->second.showId);
    state.unit = format;
    return state;
}

std::string Client::ConsoleEventLocked(const std::string& format, const std::string& event,
                                       const std::string& arg) {
    auto it = placements_.find(format);
    if (it == placements_.end()) return detail::UnknownFormat(kNetwork, format, order_);
    const std::vector<std::string> events = {"ready", "start", "error", "finish"};
    if (std::find(events.begin(), events.end(), event) == events.end()) {
        return detail::UnknownEvent(kNetwork, format, event, events);
    }
    if (!initialized_) return "videonet " + format + ": the video network is not initialised";
    auto& p = it->second;
    const std::string placementId = format;
    if (event == "ready") {
        // Raising the generation makes a drawn answer or a waiting retry stale, so neither can
        // undo the ready state set here.
        ++p.generation;
        p.loading = false;
        p.ready = true;
        ReportLocked([placementId](Listener& l) { l.OnVideoReady(placementId); });
    } else if (event == "start") {
        // Only reports the start; no screen is opened and the placement stays as it was.
        ReportLocked([placementId](Listener& l) { l.OnVideoStart(placementId); });
    } else if (event == "error") {
        const std::string message = arg.empty() ? "Internal error" : arg;
        ReportLocked([message](Listener& l) { l.OnVideoError(message); });
    } else {
        ShowResult result;
        if (arg == "Finished") {
            result = ShowResult::Finished;
        } else if (arg == "Skipped") {
            result = ShowResult::Skipped;
        } else if (arg == "Failed") {
            result = ShowResult::Failed;
        } else {
            // Returns before anything has changed, so a mistyped result leaves a running show on
            // screen.
            return "finish needs a result: Finished, Skipped or Failed";
        }
        // Has to be asked before the dismissal takes the screen away. A finish without a running
        // show is still reported, but it starts no load.
        const bool wasShowing = sim_->IsOnScreen(p.showId);
        sim_->DismissFullScreen(p.showId);
        p.showId = 0;
        ReportLocked([placementId, result](Listener& l) { l.OnVideoFinish(placementId, result); });
        if (wasShowing && sim_->IsAuto()) StartLoadLocked(placementId);
    }
    return {};
}

}  // namespace sdk::videonet
