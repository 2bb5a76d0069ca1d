/*
 * Keeps a simulated clock, a seeded random source, an event queue and a screen with room for one
 * full-screen ad. Advance moves the clock and runs due timers; their actions and the networks' own
 * calls queue events, which wait until the caller collects them with TakeDeliveries. Opening an ad
 * hands out a show id that a later timer or dismissal must match. Nothing here takes the mutex, so
 * callers hold it around everything that touches this shared state.
 */
#include "sdk/AdSimulation.h"

#include <algorithm>
#include <cmath>

namespace sdk {
namespace {
double Sane(double v, double fallback) {
    return std::isfinite(v) && v >= 0 ? v : fallback;
}
}  // namespace

std::optional<SimMode> ParseSimMode(std::string_view text) {
    if (text == "auto") return SimMode::Auto;
    if (text == "scripted") return SimMode::Scripted;
    return std::nullopt;
}

const char* ToString(SimMode mode) {
    return mode == SimMode::Auto ? "auto" : "scripted";
}

AdSimulation::AdSimulation(const AdSimSettings& settings)
    : settings_(settings), rng_(settings.seed) {
    // Settings come from the command line and content; odd values are brought into range
    // rather than letting a NaN delay stall every load.
    auto& s = settings_;
    s.fillRate = std::isfinite(s.fillRate) ? std::clamp(s.fillRate, 0.0, 1.0) : 0.0;
    s.loadDelayMin = Sane(s.loadDelayMin, 0.5);
    // Needs the corrected minimum as its fallback: a minimum of 4 with a NaN maximum gives a fixed
    // delay of 4.
    s.loadDelayMax = Sane(s.loadDelayMax, s.loadDelayMin);
    if (s.loadDelayMax < s.loadDelayMin) std::swap(s.loadDelayMin, s.loadDelayMax);
    s.initSeconds = Sane(s.initSeconds, 0.3);
    s.retrySeconds = Sane(s.retrySeconds, 10.0);
    s.interstitialSeconds = Sane(s.interstitialSeconds, 5.0);
    s.rewardedSeconds = Sane(s.rewardedSeconds, 15.0);
}

double AdSimulation::Uniform() {
    // 53 random bits; std::uniform_real_distribution differs between standard libraries.
    return static_cast<double>(rng_() >> 11) * 0x1.0p-53;
}

// Uniform stays below 1, so a rate of 1 fills every request and a rate of 0 fills none.
bool AdSimulation::DrawFill() {
    return Uniform() < settings_.fillRate;
}

double AdSimulation::DrawLoadDelay() {
    return settings_.loadDelayMin + (settings_.loadDelayMax - settings_.loadDelayMin) * Uniform();
}

void AdSimulation::After(double seconds, std::function<void()> action) {
    timers_.emplace(now_ + Sane(seconds, 0.0), std::move(action));
}

void AdSimulation::Raise(std::string source, std::function<void()> deliver) {
    deliveries_.push_back({nullptr, std::move(source), std::move(deliver)});
}

void AdSimulation::RaiseOn(SdkWorker* worker, std::string source, std::function<void()> deliver) {
    deliveries_.push_back({worker, std::move(source), std::move(deliver)});
}

uint64_t AdSimulation::OpenFullScreen(ShowRequest request) {
    if (screen_) return 0;
    const uint64_t id = nextShowId_++;
    shown_.push_back({request.network, request.format});
    const double duration = request.duration;
    screen_ = Screen{id, std::move(request), now_};
    if (IsAuto()) {
        After(duration, [this, id] {
            // The ad may have been closed early and another opened since; ids are not reused, so a
            // stale timer leaves the newer ad alone.
            if (IsOnScreen(id)) EndFullScreen(true);
        });
    }
    return id;
}

bool AdSimulation::IsOnScreen(uint64_t showId) const {
    return showId != 0 && screen_ && screen_->id == showId;
}

void AdSimulation::DismissFullScreen(uint64_t showId) {
    if (IsOnScreen(showId)) screen_.reset();
}

std::optional<FullScreenAd> AdSimulation::FullScreen() const {
    if (!screen_) return std::nullopt;
    const auto& r = screen_->request;
    const double elapsed = now_ - screen_->startedAt;
    FullScreenAd ad;
    ad.network = r.network;
    ad.format = r.format;
    ad.unit = r.unit;
    ad.duration = r.duration;
    ad.secondsLeft = std::max(0.0, r.duration - elapsed);
    ad.canClose = elapsed >= r.closableAfter;
    ad.rewarded = r.rewarded;
    return ad;
}

bool AdSimulation::CloseFullScreen() {
    if (!screen_) return false;
    const double elapsed = now_ - screen_->startedAt;
    if (elapsed < screen_->request.closableAfter) return false;
    // Closed 6 seconds into a 15 second ad, this passes false; a scripted ad still up at 20
    // seconds passes true.
    EndFullScreen(elapsed >= screen_->request.duration);
    return true;
}

void AdSimulation::EndFullScreen(bool completed) {
    Screen ended = std::move(*screen_);
    // Emptied before the end action runs, so that action finds the screen free and may open
    // another ad; the local copy keeps the action alive meanwhile.
    screen_.reset();
    if (ended.request.onEnd) ended.request.onEnd(completed);
}

std::vector<ShownAd> AdSimulation::TakeShown() {
    std::vector<ShownAd> out;
    out.swap(shown_);
    return out;
}

void AdSimulation::Advance(double seconds) {
    const double target = now_ + Sane(seconds, 0.0);
    // Timers run in due order, each seeing the clock at its own moment, so a long step (a
    // stalled frame) still orders a show's end before the reload it starts.
    while (!timers_.empty() && timers_.begin()->first <= target) {
        // Removed before it runs, as the action may add timers. From 0 with a step of 10, a timer
        // due at 5 that calls After with 2 adds one due at 7, which still runs in this loop.
        auto node = timers_.extract(timers_.begin());
        now_ = std::max(now_, node.key());
        node.mapped()();
    }
    now_ = target;
}

std::vector<AdSimulation::Delivery> AdSimulation::TakeDeliveries() {
    std::vector<Delivery> out;
    out.swap(deliveries_);
    return out;
}

}  // namespace sdk
