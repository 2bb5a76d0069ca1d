/*
 * Simulates AdMob: a Client creates ad handles, and the shared AdSimulation decides how loads are
 * answered and which ad is on screen. A handle goes from Load to Show to EndShowLocked, and each
 * step reports to the game through RaiseLocked, which hands the handler call to the simulation
 * along with the client's worker. The client holds its ads weakly, in creation order, so that
 * state queries and console events can find the right one. State is guarded by the simulation's
 * mutex, a std::mutex that must not be locked twice by one thread: methods ending in Locked expect
 * it to be held already.
 */
#include "sdk/AdMob.h"

#include <algorithm>

#include "sdk/AdSimulation.h"
#include "sdk/SimDetail.h"

namespace sdk::admob {
namespace {
using Lock = std::lock_guard<std::mutex>;
constexpr const char* kNetwork = "admob";
}  // namespace

Request& Request::AddKeyword(std::string keyword) {
    keywords.push_back(std::move(keyword));
    return *this;
}

Request& Request::AddExtra(std::string key, std::string value) {
    // A key given twice keeps the later value.
    extras[std::move(key)] = std::move(value);
    return *this;
}

// StateLocked and ConsoleEventLocked match format names against these words, and Formats lists the
// same ones, so a change here must be made there too.
const char* ToString(Format format) {
    switch (format) {
        case Format::Banner:
            return "banner";
        case Format::Interstitial:
            return "interstitial";
        case Format::Rewarded:
            return "rewarded";
    }
    return "?";
}

// ---- Ad ----

Ad::Ad(Key, std::weak_ptr<AdSimulation> sim, SdkWorker* worker, Format format, std::string unit)
    : sim_(std::move(sim)), worker_(worker), format_(format), unit_(std::move(unit)) {}

void Ad::SetHandlers(Handlers handlers) {
    handlers_.Set(std::move(handlers));
}

void Ad::RaiseLocked(std::function<void(const Handlers&)> call) {
    auto sim = sim_.lock();
    if (!sim) return;
    // The delivery holds the ad, so an ad the game has dropped still reaches its handlers.
    sim->RaiseOn(worker_, kNetwork, [self = shared_from_this(), call = std::move(call)] {
        // Checked at delivery, so Destroy also silences events that were raised before it but not
        // yet delivered. The handlers are fetched at delivery too, so ones set after the event was
        // raised still receive it.
        if (self->destroyed_) return;
        call(self->handlers_.Copy());
    });
}

void Ad::Load(const Request& request) {
    auto sim = sim_.lock();
    if (!sim || destroyed_) return;
    Lock lock(sim->Mutex());
    // Stored before the unit check, so LastRequest also reports a request that is then refused.
    lastRequest_ = request;
    const uint64_t generation = load_.Begin();
    // An empty unit id is refused without drawing an answer, and the game hears of it through
    // onFailedToLoad like any other failed load.
    if (unit_.empty()) {
        load_.Refuse();
        RaiseLocked([](const Handlers& h) {
            if (h.onFailedToLoad) h.onFailedToLoad("Invalid request: the ad unit id is empty");
        });
        return;
    }
    // The callback captures a bare this and calls RaiseLocked, so it needs the ad alive and the
    // mutex held when it runs. The weak reference passed along lets DrawAnswer find out whether
    // the ad still exists.
    load_.DrawAnswer(*sim, weak_from_this(), destroyed_, generation, [this](bool fills) {
        if (fills) {
            RaiseLocked([](const Handlers& h) {
                if (h.onLoaded) h.onLoaded();
            });
        } else {
            RaiseLocked([](const Handlers& h) {
                if (h.onFailedToLoad) h.onFailedToLoad("No fill");
            });
        }
    });
}

bool Ad::IsLoaded() const {
    auto sim = sim_.lock();
    if (!sim || destroyed_) return false;
    Lock lock(sim->Mutex());
    return load_.Loaded();
}

void Ad::Destroy() {
    auto sim = sim_.lock();
    if (!sim) return;
    Lock lock(sim->Mutex());
    // Set before the show is dismissed, so an EndShowLocked that comes after this point returns
    // without raising a reward or onClosed.
    destroyed_ = true;
    load_.Drop();
    sim->DismissFullScreen(showId_);
    showId_ = 0;
}

// Still answers after Destroy; it is empty only before the first Load or once the simulation is
// gone.
std::optional<Request> Ad::LastRequest() const {
    auto sim = sim_.lock();
    if (!sim) return std::nullopt;
    Lock lock(sim->Mutex());
    return lastRequest_;
}

bool Ad::IsShowingLocked() const {
    auto sim = sim_.lock();
    return sim && sim->IsOnScreen(showId_);
}

void Ad::ShowFullScreen() {
    auto sim = sim_.lock();
    if (!sim || destroyed_) return;
    Lock lock(sim->Mutex());
    std::string failure;
    // The missing load is reported first, even when another ad is on screen as well. Either
    // failure returns before the load is touched, so an ad refused because the screen was busy can
    // be shown later without another Load.
    if (!load_.Loaded()) {
        failure = "The ad has not loaded";
    } else if (sim->FullScreenBusy()) {
        failure = "Another ad is on screen";
    }
    if (!failure.empty()) {
        RaiseLocked([failure](const Handlers& h) {
            if (h.onFailedToShow) h.onFailedToShow(failure);
        });
        return;
    }
    const bool rewarded = format_ == Format::Rewarded;
    const auto& settings = sim->Settings();
    AdSimulation::ShowRequest show;
    show.network = kNetwork;
    show.format = ToString(format_);
    show.unit = unit_;
    show.duration = rewarded ? settings.rewardedSeconds : settings.interstitialSeconds;
    show.rewarded = rewarded;
    // The screen holds the ad until its show ends, as the network keeps a shown ad alive.
    show.onEnd = [self = shared_from_this()](bool completed) { self->EndShowLocked(completed); };
    // A load is given up once its show begins, so the game calls Load again before it shows this
    // handle another time.
    load_.Forget();
    // The id is stored while the mutex is still held, so no other thread can find the show open
    // with showId_ still unset. Destroy and the console need the id to dismiss the show.
    showId_ = sim->OpenFullScreen(std::move(show));
    RaiseLocked([](const Handlers& h) {
        if (h.onOpening) h.onOpening();
    });
}

void Ad::EndShowLocked(bool completed) {
    // Cleared before the destroyed_ check, so a destroyed ad does not keep the id of a show that
    // has ended.
    showId_ = 0;
    if (destroyed_) return;
    auto sim = sim_.lock();
    if (!sim) return;
    // A rewarded ad watched to its end raises the reward and then onClosed. One that was cut
    // short, or an interstitial, raises onClosed alone. The reward is read from the settings now,
    // not when the show began.
    if (completed && format_ == Format::Rewarded) {
        Reward reward{sim->Settings().admobRewardType, sim->Settings().admobRewardAmount};
        RaiseLocked([reward](const Handlers& h) {
            if (h.onUserEarnedReward) h.onUserEarnedReward(reward);
        });
    }
    RaiseLocked([](const Handlers& h) {
        if (h.onClosed) h.onClosed();
    });
}

// ---- formats ----

Banner::Banner(Key key, std::weak_ptr<AdSimulation> sim, SdkWorker* worker, std::string unit,
               AdSize size, Position position)
    : Ad(key, std::move(sim), worker, Format::Banner, std::move(unit)),
      size_(size),
      position_(position) {}

// Only sets a flag and raises no event. Since visibility needs both this flag and a load, Show may
// come before Load, and the banner then appears when the load succeeds.
void Banner::Show() {
    auto sim = sim_.lock();
    if (!sim || destroyed_) return;
    Lock lock(sim->Mutex());
    bannerShown_ = true;
}

void Banner::Hide() {
    auto sim = sim_.lock();
    if (!sim || destroyed_) return;
    Lock lock(sim->Mutex());
    bannerShown_ = false;
}

bool Banner::IsVisible() const {
    auto sim = sim_.lock();
    if (!sim || destroyed_) return false;
    Lock lock(sim->Mutex());
    return load_.Loaded() && bannerShown_;
}

Interstitial::Interstitial(Key key, std::weak_ptr<AdSimulation> sim, SdkWorker* worker,
                           std::string unit)
    : Ad(key, std::move(sim), worker, Format::Interstitial, std::move(unit)) {}

void Interstitial::Show() {
    ShowFullScreen();
}

// Takes the lock for outside callers; code that already holds it calls IsShowingLocked directly.
bool Interstitial::IsShowing() const {
    auto sim = sim_.lock();
    if (!sim) return false;
    Lock lock(sim->Mutex());
    return IsShowingLocked();
}

Rewarded::Rewarded(Key key, std::weak_ptr<AdSimulation> sim, SdkWorker* worker, std::string unit)
    : Ad(key, std::move(sim), worker, Format::Rewarded, std::move(unit)) {}

void Rewarded::Show() {
    ShowFullScreen();
}

bool Rewarded::IsShowing() const {
    auto sim = sim_.lock();
    if (!sim) return false;
    Lock lock(sim->Mutex());
    return IsShowingLocked();
}

// ---- Client ----

Client::Client(std::shared_ptr<AdSimulation> sim) : sim_(std::move(sim)) {}

Client::~Client() {
    // Stopping here, in the destructor's body, ends the worker's run before any member of the
    // client is destroyed.
    worker_.Stop();
}

void Client::SetPauseAppWhileFullScreen(bool pause) {
    Lock lock(sim_->Mutex());
    pauseApp_ = pause;
}

bool Client::PauseAppWhileFullScreen() const {
    Lock lock(sim_->Mutex());
    return pauseApp_;
}

void Client::Initialize(std::function<void(const InitStatus&)> onComplete) {
    Lock lock(sim_->Mutex());
    // Queued before the state is looked at, so early, repeated and late calls share one path: a
    // late one is answered at once by FinishInitLocked, and one made during initialisation waits
    // with the others. Empty callbacks stay out because the delivery calls them unchecked.
    if (onComplete) pendingInit_.push_back(std::move(onComplete));
    if (initialized_) {
        FinishInitLocked();
        return;
    }
    if (initializing_) return;
    initializing_ = true;
    // Without auto mode nothing is timed, and initialisation waits for the console's "sdk
    // initialized" event.
    if (sim_->IsAuto()) {
        sim_->After(sim_->Settings().initSeconds, [this] {
            // The console may have finished initialisation before the timer fires.
            if (!initialized_) FinishInitLocked();
        });
    }
}

void Client::FinishInitLocked() {
    initialized_ = true;
    initializing_ = false;
    // Each callback is moved into its delivery and the list is cleared afterwards, so none is
    // called twice however often this runs.
    for (auto& callback : pendingInit_) {
        sim_->RaiseOn(&worker_, kNetwork,
                      [callback = std::move(callback)] { callback(InitStatus{true}); });
    }
    pendingInit_.clear();
}

bool Client::IsInitialized() const {
    Lock lock(sim_->Mutex());
    return initialized_;
}

template <class T, class... Args>
std::shared_ptr<T> Client::Create(Args&&... args) {
    auto ad = std::make_shared<T>(Ad::Key{}, sim_, &worker_, std::forward<Args>(args)...);
    Lock lock(sim_->Mutex());
    // The client does not keep ads alive, so entries whose ad the game has dropped are swept out
    // whenever a new one is made.
    std::erase_if(ads_, [](const std::weak_ptr<Ad>& w) { return w.expired(); });
    // Appending keeps creation order, which CurrentLocked and ShowingLocked rely on when they walk
    // backwards to find the newest ad.
    ads_.push_back(ad);
    return ad;
}

std::shared_ptr<Banner> Client::CreateBanner(const std::string& unit, AdSize size,
                                             Position position) {
    return Create<Banner>(unit, size, position);
}

std::shared_ptr<Interstitial> Client::CreateInterstitial(const std::string& unit) {
    return Create<Interstitial>(unit);
}

std::shared_ptr<Rewarded> Client::CreateRewarded(const std::string& unit) {
    return Create<Rewarded>(unit);
}

std::shared_ptr<Ad> Client::CurrentLocked(Format format) const {
    for (auto it = ads_.rbegin(); it != ads_.rend(); ++it) {
        auto ad = it->lock();
        if (ad && ad->format_ == format && !ad->destroyed_) return ad;
    }
    return nullptr;
}

// Can differ from CurrentLocked: if the game shows ad A and then creates B in the same format, B
// is current while A is the one showing.
std::shared_ptr<Ad> Client::ShowingLocked(Format format) const {
    for (auto it = ads_.rbegin(); it != ads_.rend(); ++it) {
        auto ad = it->lock();
        if (ad && ad->format_ == format && !ad->destroyed_ && ad->IsShowingLocked()) return ad;
    }
    return nullptr;
}

std::vector<std::string> Client::Formats() const {
    return {"banner", "interstitial", "rewarded"};
}

// A format name that matches none of the three returns the default state. For full-screen formats,
// loaded and unit describe the newest ad while showing may come from an older one; for banners all
// of it comes from the newest.
FormatState Client::StateLocked(const std::string& format) const {
    FormatState state;
    for (Format f : {Format::Banner, Format::Interstitial, Format::Rewarded}) {
        if (format != ToString(f)) continue;
        auto current = CurrentLocked(f);
        auto showing = ShowingLocked(f);
        state.exists = current != nullptr;
        state.loaded = current && current->load_.Loaded();
        if (f == Format::Banner) {
            state.showing = current && current->load_.Loaded() && current->bannerShown_;
        } else {
            state.showing = showing != nullptr;
        }
        if (current) {
            state.unit = current->unit_;
        } else if (showing) {
            state.unit = showing->unit_;
        }
    }
    return state;
}

std::vector<BannerStrip> Client::BannersLocked() const {
    std::vector<BannerStrip> strips;
    for (const auto& weak : ads_) {
        auto ad = weak.lock();
        if (!ad || ad->destroyed_ || ad->format_ != Format::Banner) continue;
        // Banner's constructor passes Format::Banner to Ad, and the check above has let only that
        // format through, so the cast is valid.
        const auto& banner = static_cast<const Banner&>(*ad);
        BannerStrip strip;
        strip.network = kNetwork;
        strip.unit = banner.unit_;
        strip.vertical = banner.GetPosition() == Position::Top ? BannerStrip::Vertical::Top
                                                               : BannerStrip::Vertical::Bottom;
        strip.horizontal = BannerStrip::Horizontal::Centre;
        strip.width = banner.Size().width;
        strip.height = banner.Size().height;
        // Banners that are hidden or not loaded are still listed, with visible false.
        strip.visible = banner.load_.Loaded() && banner.bannerShown_;
        strips.push_back(strip);
    }
    return strips;
}

// Returns an empty string when the event was carried out, otherwise a message saying why it was
// not. The caller must hold the mutex.
std::string Client::ConsoleEventLocked(const std::string& format, const std::string& event,
                                       const std::string& arg) {
    if (format == "sdk") {
        if (event != "initialized")
            return detail::UnknownEvent(kNetwork, format, event, {"initialized"});
        if (initialized_) return "admob has already finished initialising";
        if (!initializing_) return "admob was not asked to initialise";
        FinishInitLocked();
        return {};
    }
    std::optional<Format> parsed;
    for (Format f : {Format::Banner, Format::Interstitial, Format::Rewarded}) {
        if (format == ToString(f)) parsed = f;
    }
    if (!parsed) {
        return detail::UnknownFormat(kNetwork, format,
                                     {"sdk", "banner", "interstitial", "rewarded"});
    }
    // Banners take only the load events; the full-screen formats add their show events.
    std::vector<std::string> events = {"loaded", "failed"};
    if (*parsed == Format::Interstitial) events = {"loaded", "failed", "opening", "closed"};
    if (*parsed == Format::Rewarded) {
        events = {"loaded", "failed", "opening", "failedtoshow", "reward", "closed"};
    }
    if (std::find(events.begin(), events.end(), event) == events.end()) {
        return detail::UnknownEvent(kNetwork, format, event, events);
    }

    // Load events go to the newest handle (the one loading); show events to the one on
    // screen, if any, as the network would send them.
    const bool loadEvent = event == "loaded" || event == "failed";
    std::shared_ptr<Ad> ad = loadEvent ? nullptr : ShowingLocked(*parsed);
    if (!ad) ad = CurrentLocked(*parsed);
    if (!ad) return "admob " + format + ": no ad exists";

    if (event == "loaded" || event == "failed") {
        const bool loaded = event == "loaded";
        ad->load_.Answer(loaded);
        if (loaded) {
            ad->RaiseLocked([](const Handlers& h) {
                if (h.onLoaded) h.onLoaded();
            });
        } else {
            const std::string message = arg.empty() ? "No fill" : arg;
            ad->RaiseLocked([message](const Handlers& h) {
                if (h.onFailedToLoad) h.onFailedToLoad(message);
            });
        }
    } else if (event == "opening") {
        // Only calls the handler: no show is opened and showId_ stays as it was.
        ad->RaiseLocked([](const Handlers& h) {
            if (h.onOpening) h.onOpening();
        });
    } else if (event == "failedtoshow" || event == "closed") {
        // Both events take the ad off the screen and differ in the handler they call. The reward
        // has an event of its own.
        sim_->DismissFullScreen(ad->showId_);
        ad->showId_ = 0;
        if (event == "closed") {
            ad->RaiseLocked([](const Handlers& h) {
                if (h.onClosed) h.onClosed();
            });
        } else {
            const std::string message = arg.empty() ? "Internal error" : arg;
            ad->RaiseLocked([message](const Handlers& h) {
                if (h.onFailedToShow) h.onFailedToShow(message);
            });
        }
    } else if (event == "reward") {
        // An arg of "5 gems" gives 5 of type gems, while "5" alone takes its type from the
        // settings. The ad stays on screen until a separate "closed".
        auto [amountText, type] = detail::SplitFirstWord(arg);
        auto amount = detail::ParseNumber(amountText);
        if (!amount) return "reward needs an amount and a type, e.g. 'reward 1 coins'";
        if (type.empty()) type = sim_->Settings().admobRewardType;
        Reward reward{type, *amount};
        ad->RaiseLocked([reward](const Handlers& h) {
            if (h.onUserEarnedReward) h.onUserEarnedReward(reward);
        });
    }
    return {};
}

}  // namespace sdk::admob
