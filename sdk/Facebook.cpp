/*
 * Simulates ads as separate objects that load, can be shown once per load and report through
 * handlers. An ad refers weakly to the simulation, and its calls do nothing or return false once
 * that is gone. The client in turn keeps weak references to the ads it creates, so the app decides
 * how long they live, and searches that list for state and console events. State changes happen
 * under the simulation's mutex, while handlers are queued and run later.
 */
#include "sdk/Facebook.h"

#include <algorithm>

#include "sdk/AdSimulation.h"
#include "sdk/SimDetail.h"

namespace sdk::facebook {
namespace {
using Lock = std::lock_guard<std::mutex>;
constexpr const char* kNetwork = "facebook";
}  // namespace

const char* ToString(Format format) {
    return format == Format::Interstitial ? "interstitial" : "rewarded";
}

// The object has to be owned by a shared_ptr, as the client's make_shared calls ensure, because
// RaiseLocked and Show use shared_from_this.
Ad::Ad(Key, std::weak_ptr<AdSimulation> sim, Format format, std::string placementId)
    : sim_(std::move(sim)), format_(format), placementId_(std::move(placementId)) {}

void Ad::SetHandlers(Handlers handlers) {
    handlers_.Set(std::move(handlers));
}

// Queues a handler call; the mutex must be held. The strong reference keeps the ad alive until
// delivery, even if the app has let go of it.
void Ad::RaiseLocked(std::function<void(const Handlers&)> call) {
    auto sim = sim_.lock();
    if (!sim) return;
    sim->Raise(kNetwork, [self = shared_from_this(), call = std::move(call)] {
        // Tested at delivery, so calls queued before Dispose are dropped as well. The handlers are
        // also read only now, so a replacement set in the meantime is the one that runs.
        if (self->disposed_) return;
        call(self->handlers_.Copy());
    });
}

void Ad::Load() {
    auto sim = sim_.lock();
    if (!sim || disposed_) return;
    Lock lock(sim->Mutex());
    // Each load makes the ad showable again once it is filled, even after an earlier show.
    shown_ = false;
    const uint64_t generation = load_.Begin();
    if (placementId_.empty()) {
        // An empty id ends the load at once, but the app still hears of it through the queued
        // onError, as with any other load failure.
        load_.Refuse();
        RaiseLocked([](const Handlers& h) {
            if (h.onError) h.onError("Invalid placement id: it is empty");
        });
        return;
    }
    // The callback calls RaiseLocked without taking the lock, so it counts on the mutex being held
    // when the answer arrives.
    load_.DrawAnswer(*sim, weak_from_this(), disposed_, generation, [this](bool fills) {
        if (fills) {
            RaiseLocked([](const Handlers& h) {
                if (h.onLoaded) h.onLoaded();
            });
        } else {
            RaiseLocked([](const Handlers& h) {
                if (h.onError) h.onError("No fill");
            });
        }
    });
}

// Stays true after a show, because Show leaves load_ alone; IsValid is the one that tells whether
// the ad can still be shown.
bool Ad::IsLoaded() const {
    auto sim = sim_.lock();
    if (!sim || disposed_) return false;
    Lock lock(sim->Mutex());
    return load_.Loaded();
}

bool Ad::IsValid() const {
    auto sim = sim_.lock();
    if (!sim || disposed_) return false;
    Lock lock(sim->Mutex());
    return load_.Loaded() && !shown_;
}

bool Ad::Show() {
    auto sim = sim_.lock();
    if (!sim || disposed_) return false;
    Lock lock(sim->Mutex());
    // A refusal is reported only by the return value: no handler is called and the ad keeps its
    // state, so it can be tried again when the screen is free.
    if (!load_.Loaded() || shown_ || sim->FullScreenBusy()) return false;
    const bool rewarded = format_ == Format::Rewarded;
    const auto& settings = sim->Settings();
    AdSimulation::ShowRequest show;
    show.network = kNetwork;
    show.format = ToString(format_);
    show.unit = placementId_;
    show.duration = rewarded ? settings.rewardedSeconds : settings.interstitialSeconds;
    // A rewarded video offers no way out before its end.
    show.closableAfter = rewarded ? show.duration : 0.0;
    show.rewarded = rewarded;
    // The strong reference keeps the ad alive for as long as the request is held. The completed
    // flag is ignored, and the end is reported as onClosed followed by onDidFinishHandling,
    // without onValidated.
    show.onEnd = [self = shared_from_this()](bool) {
        self->showId_ = 0;
        self->RaiseLocked([](const Handlers& h) {
            if (h.onClosed) h.onClosed();
        });
        self->RaiseLocked([](const Handlers& h) {
            if (h.onDidFinishHandling) h.onDidFinishHandling();
        });
    };
    shown_ = true;
    showId_ = sim->OpenFullScreen(std::move(show));
    RaiseLocked([](const Handlers& h) {
        if (h.onImpression) h.onImpression();
    });
    return true;
}

// Needs no test of disposed_, since Dispose resets showId_.
bool Ad::IsShowing() const {
    auto sim = sim_.lock();
    if (!sim) return false;
    Lock lock(sim->Mutex());
    return sim->IsOnScreen(showId_);
}

// Sets disposed_ before ending the show, so the app gets no onClosed or other handler call for an
// ad it has disposed of itself.
void Ad::Dispose() {
    auto sim = sim_.lock();
    if (!sim) return;
    Lock lock(sim->Mutex());
    disposed_ = true;
    load_.Drop();
    sim->DismissFullScreen(showId_);
    showId_ = 0;
}

Interstitial::Interstitial(Key key, std::weak_ptr<AdSimulation> sim, std::string placementId)
    : Ad(key, std::move(sim), Format::Interstitial, std::move(placementId)) {}

RewardedVideo::RewardedVideo(Key key, std::weak_ptr<AdSimulation> sim, std::string placementId)
    : Ad(key, std::move(sim), Format::Rewarded, std::move(placementId)) {}

// ---- Client ----

Client::Client(std::shared_ptr<AdSimulation> sim) : sim_(std::move(sim)) {}

std::shared_ptr<Interstitial> Client::CreateInterstitial(const std::string& placementId) {
    auto ad = std::make_shared<Interstitial>(Ad::Key{}, sim_, placementId);
    Lock lock(sim_->Mutex());
    // Expired entries are cleared at each creation, which keeps the list from growing with ads the
    // app has released. Adding at the back keeps it in creation order, which the lookups rely on.
    std::erase_if(ads_, [](const std::weak_ptr<Ad>& w) { return w.expired(); });
    ads_.push_back(ad);
    return ad;
}

// Both kinds of ad share one list, which is why the lookups compare the format.
std::shared_ptr<RewardedVideo> Client::CreateRewardedVideo(const std::string& placementId) {
    auto ad = std::make_shared<RewardedVideo>(Ad::Key{}, sim_, placementId);
    Lock lock(sim_->Mutex());
    std::erase_if(ads_, [](const std::weak_ptr<Ad>& w) { return w.expired(); });
    ads_.push_back(ad);
    return ad;
}

// Walks from newest to oldest and skips disposed ads: with A created before B and B disposed, the
// answer is A.
std::shared_ptr<Ad> Client::CurrentLocked(Format format) const {
    for (auto it = ads_.rbegin(); it != ads_.rend(); ++it) {
        auto ad = it->lock();
        if (ad && ad->format_ == format && !ad->disposed_) return ad;
    }
    return nullptr;
}

// Can differ from CurrentLocked when the app creates its next ad while an older one is still on
// screen.
std::shared_ptr<Ad> Client::ShowingLocked(Format format) const {
    for (auto it = ads_.rbegin(); it != ads_.rend(); ++it) {
        auto ad = it->lock();
        if (ad && ad->format_ == format && !ad->disposed_ && sim_->IsOnScreen(ad->showId_)) {
            return ad;
        }
    }
    return nullptr;
}

std::vector<std::string> Client::Formats() const {
    return {"interstitial", "rewarded"};
}

// A format that matches neither name gets the default state.
FormatState Client::StateLocked(const std::string& format) const {
    FormatState state;
    for (Format f : {Format::Interstitial, Format::Rewarded}) {
        if (format != ToString(f)) continue;
        auto current = CurrentLocked(f);
        auto showing = ShowingLocked(f);
        state.exists = current != nullptr;
        // The same condition as IsValid, so an ad that has been shown no longer counts as loaded.
        state.loaded = current && current->load_.Loaded() && !current->shown_;
        state.showing = showing != nullptr;
        if (current) {
            state.unit = current->placementId_;
        } else if (showing) {
            state.unit = showing->placementId_;
        }
    }
    return state;
}

// Plays an event by hand and returns empty text on success or the reason for refusing. The two
// validation events exist for the rewarded format only; for an interstitial they are answered as
// unknown.
std::string Client::ConsoleEventLocked(const std::string& format, const std::string& event,
                                       const std::string& arg) {
    std::optional<Format> parsed;
    for (Format f : {Format::Interstitial, Format::Rewarded}) {
        if (format == ToString(f)) parsed = f;
    }
    if (!parsed) return detail::UnknownFormat(kNetwork, format, Formats());
    std::vector<std::string> events = {"loaded",  "failed", "impression",
                                       "clicked", "closed", "destroyed"};
    if (*parsed == Format::Rewarded) {
        events.push_back("validated");
        events.push_back("notvalidated");
    }
    if (std::find(events.begin(), events.end(), event) == events.end()) {
        return detail::UnknownEvent(kNetwork, format, event, events);
    }
    const bool loadEvent = event == "loaded" || event == "failed";
    // Load events go to the newest ad, the others to the one on screen if there is one. With A
    // showing and B created after it, "closed" reaches A and "loaded" reaches B.
    std::shared_ptr<Ad> ad = loadEvent ? nullptr : ShowingLocked(*parsed);
    if (!ad) ad = CurrentLocked(*parsed);
    if (!ad) return "facebook " + format + ": no ad exists";

    // The pointer to member lets one helper queue any handler without arguments. It is captured by
    // value because the inner lambda runs after this method has returned.
    auto raise = [&ad](std::function<void()> Handlers::*member) {
        ad->RaiseLocked([member](const Handlers& h) {
            if (h.*member) (h.*member)();
        });
    };
    if (loadEvent) {
        // The load state changes before the handler is queued, so an onLoaded handler that asks
        // IsValid already sees the new answer.
        ad->load_.Answer(event == "loaded");
        ad->shown_ = false;
        if (event == "loaded") {
            raise(&Handlers::onLoaded);
        } else {
            const std::string message = arg.empty() ? "No fill" : arg;
            // Copied into the lambda, since the local string is gone by the time of delivery.
            ad->RaiseLocked([message](const Handlers& h) {
                if (h.onError) h.onError(message);
            });
        }
    } else if (event == "impression") {
        raise(&Handlers::onImpression);
    } else if (event == "clicked") {
        raise(&Handlers::onClicked);
    } else if (event == "closed" || event == "destroyed") {
        // Either ends a show under way; "destroyed" alone models the screen torn down
        // without a close.
        sim_->DismissFullScreen(ad->showId_);
        ad->showId_ = 0;
        // Raises one handler only, unlike the normal end of a show, which raises both; the console
        // can thus play each half separately.
        raise(event == "closed" ? &Handlers::onClosed : &Handlers::onDidFinishHandling);
    } else if (event == "validated") {
        raise(&Handlers::onValidated);
    } else if (event == "notvalidated") {
        raise(&Handlers::onNotValidated);
    }
    return {};
}

}  // namespace sdk::facebook
