/*
 * Joins four ad network clients to one shared simulation and drives them frame by frame. Pump
 * advances the clock and takes the queued events under the simulation's lock, then releases it
 * before running a handler, because a handler may call back into code that takes the same
 * non-recursive lock. The console, state and screen calls hold that lock just for their own work,
 * and events they cause wait for a later Pump. After Shutdown, Pump does nothing.
 */
#include "sdk/AdPlatform.h"

#include <atomic>
#include <exception>

#include "engine/Log.h"
#include "sdk/AdSimulation.h"
#include "sdk/SimDetail.h"

namespace sdk {
namespace {
using Lock = std::lock_guard<std::mutex>;
std::atomic<AdPlatform*> currentPlatform{nullptr};

}  // namespace

AdPlatform::AdPlatform(const AdSimSettings& settings)
    : sim_(std::make_shared<AdSimulation>(settings)),
      admob_(std::make_unique<admob::Client>(sim_)),
      facebook_(std::make_unique<facebook::Client>(sim_)),
      videonet_(std::make_unique<videonet::Client>(sim_)),
      applovin_(std::make_unique<applovin::Client>(sim_)) {}

AdPlatform::~AdPlatform() {
    Shutdown();
    AdPlatform* self = this;
    // Clears the global only if it still points here, so destroying an old platform leaves a newer
    // one in place. The exchange needs a writable copy of the pointer, as it overwrites it on a
    // mismatch.
    currentPlatform.compare_exchange_strong(self, nullptr);
}

AdPlatform* AdPlatform::Current() {
    return currentPlatform.load();
}
void AdPlatform::SetCurrent(AdPlatform* platform) {
    currentPlatform.store(platform);
}

SimMode AdPlatform::Mode() const {
    return sim_->Settings().mode;
}
// Read without the lock, since nothing changes the settings after construction. These are the
// corrected values: a fill rate passed as 1.5 reads back as 1.
const AdSimSettings& AdPlatform::Settings() const {
    return sim_->Settings();
}

void AdPlatform::Shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    // Runs before the lock is taken: a handler still busy on the worker may need that lock to
    // finish.
    admob_->Worker().Stop();
    std::vector<AdSimulation::Delivery> dropped;
    {
        Lock lock(sim_->Mutex());
        dropped = sim_->TakeDeliveries();
    }
    // Released outside the lock: they hold ads whose last reference may be here.
}

void AdPlatform::Pump(double unscaledSeconds) {
    if (shutDown_) return;
    std::vector<AdSimulation::Delivery> deliveries;
    {
        Lock lock(sim_->Mutex());
        sim_->Advance(unscaledSeconds);
        // Swaps the queue out, so an event raised by a handler below goes into a fresh queue for
        // the next Pump and cannot disturb the loop.
        deliveries = sim_->TakeDeliveries();
    }
    bool toWorker = false;
    for (auto& d : deliveries) {
        if (d.worker) {
            d.worker->Post(std::move(d.work));
            toWorker = true;
            continue;
        }
        // A throwing handler is a fault in the game, but it must not take the other
        // networks' events (or the game) down with it.
        try {
            d.work();
        } catch (const std::exception& e) {
            iron::Log::Write(d.source + ": an event handler threw: " + e.what());
        } catch (...) {
            iron::Log::Write(d.source + ": an event handler threw");
        }
    }
    deliveries.clear();
    if (toWorker) admob_->Worker().WaitIdle();
    // Read after the wait, so that a failure in this frame's worker handlers is logged in this
    // frame.
    for (const auto& line : admob_->Worker().TakeErrors()) iron::Log::Write(line);
}

AdNetwork* AdPlatform::Find(std::string_view name) const {
    for (AdNetwork* n : std::initializer_list<AdNetwork*>{admob_.get(), facebook_.get(),
                                                          videonet_.get(), applovin_.get()}) {
        if (n->Name() == name) return n;
    }
    return nullptr;
}

std::string AdPlatform::ConsoleEvent(const std::string& network, const std::string& format,
                                     const std::string& event, const std::string& arg) {
    AdNetwork* n = Find(network);
    if (!n) return "error: unknown network '" + network + "' (admob, facebook, applovin, videonet)";
    if (format.empty() || event.empty()) {
        return "error: an ads event needs a network, a format and an event";
    }
    std::string failure;
    {
        Lock lock(sim_->Mutex());
        failure = n->ConsoleEventLocked(format, event, arg);
    }
    return failure.empty() ? "ok" : "error: " + failure;
}

std::string AdPlatform::ConsoleLine(std::string_view words) {
    auto [network, afterNetwork] = detail::SplitFirstWord(words);
    auto [format, afterFormat] = detail::SplitFirstWord(afterNetwork);
    auto [event, arg] = detail::SplitFirstWord(afterFormat);
    // Checked here because ConsoleEvent looks the network up first and would report an empty line
    // as an unknown network.
    if (network.empty()) return "error: an ads event needs a network, a format and an event";
    return ConsoleEvent(network, format, event, arg);
}

nlohmann::ordered_json AdPlatform::State() const {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    // One lock spans all the networks, so the report shows a single moment and cannot mix states
    // from before and after an event.
    Lock lock(sim_->Mutex());
    for (AdNetwork* n : std::initializer_list<AdNetwork*>{admob_.get(), facebook_.get(),
                                                          videonet_.get(), applovin_.get()}) {
        nlohmann::ordered_json formats = nlohmann::ordered_json::object();
        for (const auto& format : n->Formats()) {
            const FormatState s = n->StateLocked(format);
            formats[format] = {{"exists", s.exists},
                               {"loaded", s.loaded},
                               {"showing", s.showing},
                               {"unit", detail::SafeText(s.unit)}};
        }
        out[std::string(n->Name())] = std::move(formats);
    }
    return out;
}

nlohmann::ordered_json AdPlatform::TakeShown() {
    std::vector<ShownAd> shown;
    {
        Lock lock(sim_->Mutex());
        shown = sim_->TakeShown();
    }
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const auto& s : shown) {
        out.push_back({{"network", s.network}, {"format", detail::SafeText(s.format)}});
    }
    return out;
}

std::optional<FullScreenAd> AdPlatform::FullScreen() const {
    Lock lock(sim_->Mutex());
    return sim_->FullScreen();
}

// Ending the show runs the network's end action under this lock, so that action may queue events
// but must not call a handler.
bool AdPlatform::CloseFullScreen() {
    Lock lock(sim_->Mutex());
    return sim_->CloseFullScreen();
}

std::vector<BannerStrip> AdPlatform::Banners() const {
    Lock lock(sim_->Mutex());
    std::vector<BannerStrip> strips = admob_->BannersLocked();
    for (auto& s : applovin_->BannersLocked()) strips.push_back(std::move(s));
    return strips;
}

}  // namespace sdk
