/*
 * Drives four ad networks from one manager object: it requests ads ahead of time, shows them on
 * demand and turns a finished rewarded video into one game reward. Awake settles which object is
 * the instance and Start, which depends on that, sets the networks going. Network callbacks hold a
 * Ref to the manager and test it before use. Shows on AdMob rewarded, Facebook rewarded and the
 * video network are tracked by an AdTicket, which DispatchReward checks before routing by the
 * current rewardedVideoType_. AppLovin rewards are only logged.
 */
#include "game/ads/AdsManager.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <type_traits>

#include "engine/CharConv.h"
#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "engine/Registrar.h"
#include "engine/Registry.h"
#include "engine/automation/Console.h"
#include "game/ads/RewardRouting.h"

// Set by the first manager to wake; a later one finds it set and destroys its own object.
iron::Ref<AdsManager> AdsManager::instance;
// Raised after RewardRouting::Dispatch has returned, with the purpose that was routed.
iron::Event<RewardedVideoType> AdsManager::onRewardRouted;

namespace {

// Can be null when no platform is current, so callers test the result before using it.
sdk::AdPlatform* Platform() {
    return sdk::AdPlatform::Current();
}

// An unset variable and an empty one both give the placeholder, which InitAppLovin compares
// against to stay off.
std::string SdkKeyFromEnvironment() {
    const char* key = std::getenv(AdsManager::kSdkKeyVariable);
    return key && *key ? std::string(key) : std::string(AdsManager::kSdkKeyPlaceholder);
}

// Length of the UTF-8 sequence starting at s[i], or 0 when it is not a valid one.
size_t Utf8SequenceLength(const std::string& s, size_t i) {
    // The cast matters where char is signed: a byte such as 0xC3 would otherwise be negative and
    // spoil the comparison with 0x80.
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    size_t n = 0;
    uint32_t cp = 0;
    if (c < 0x80) return 1;
    // The high bits of the lead byte give the length, its low bits the start of the code point.
    // For C3 A9, 0xC3 & 0x1F is 3, and the loop below makes (3 << 6) | 0x29 = 0xE9.
    if ((c & 0xE0) == 0xC0) {
        n = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4;
        cp = c & 0x07;
    } else {
        // A continuation byte (0x80 to 0xBF) or a byte from 0xF8 up cannot start a character.
        return 0;
    }
    // A sequence cut off by the end of the string is refused before its absent bytes are read.
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and values past the last code point are not text.
    static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    // kMin is indexed by the length n. C0 AF decodes to 0x2F with n = 2, which is below 0x80, so
    // this overlong slash is refused.
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

// Splits on '|' keeping empty fields: "a||b" is three fields.
std::vector<std::string> SplitFields(const std::string& text) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        size_t bar = text.find('|', start);
        // With no bar left, npos as the length takes the rest of the text. Empty text therefore
        // gives one empty field, so the result has at least one entry and front() on it is valid.
        fields.push_back(text.substr(start, bar == std::string::npos ? bar : bar - start));
        if (bar == std::string::npos) return fields;
        start = bar + 1;
    }
}

// A plain decimal number, nothing before or after it, finite.
bool ParseAmount(const std::string& text, double& out) {
    if (text.empty()) return false;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (*first == '+') ++first;  // from_chars takes no plus sign
    auto [end, ec] = iron::FromChars(first, last, out);
    // Parsing must reach the end of the text, so trailing characters as in "5x" are refused.
    return ec == std::errc() && end == last && std::isfinite(out);
}

}  // namespace

// Makes text from a network fit for the log: invalid bytes and ASCII control characters become
// '?', so a newline in a message cannot start a log line of its own. maxBytes limits the text
// itself and the three dots come on top: with a limit of 4, "abcdef" gives "abcd...".
std::string LogSafeText(const std::string& text, size_t maxBytes) {
    std::string out;
    out.reserve(std::min(text.size(), maxBytes) + 3);
    for (size_t i = 0; i < text.size();) {
        size_t n = Utf8SequenceLength(text, i);
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool control = n == 1 && (c < 0x20 || c == 0x7F);
        const size_t width = (n == 0 || control) ? 1 : n;
        // The whole character must fit: with one byte left, a two-byte letter is left out rather
        // than cut in half.
        if (out.size() + width > maxBytes) {
            out += "...";
            return out;
        }
        if (n == 0 || control)
            out += '?';
        else
            out.append(text, i, n);
        // After an invalid byte decoding resumes at the very next one, so a valid character behind
        // it is kept.
        i += n == 0 ? 1 : n;
    }
    return out;
}

// --- creation and start-up --------------------------------------------------------------------

void AdsManager::Awake() {
    // Callbacks capture copies of self_ instead of the raw pointer, so it has to be set before any
    // request is made.
    self_ = this;
    auto& engine = iron::Engine::Get();
    // Worked out before instance is assigned, because both the duplicate branch and the early
    // return below depend on the earlier state.
    const bool first = !instance;
    if (first)
        instance = this;
    else
        engine.Destroy(GetObject());
    // Derived from adMode, so a testMode value given before Awake is overwritten here.
    testMode = adMode == AdMode::TestMode;
    engine.DontDestroyOnLoad(GetObject());
    // A duplicate stops here, which leaves the seam pointing at the first manager.
    if (!first) return;
    SDK_KEY = SdkKeyFromEnvironment();
    // The screens and the level flow reach this manager through the seam, for as long as it
    // lives.
    AdService::Use(this, this);
}

// Facebook ads are requested directly, while AdMob's first requests wait for its initialisation
// callback and AppLovin's start is delayed.
void AdsManager::Start() {
    // A duplicate is on its way out; it must not start networks of its own.
    if (instance != this) return;
    // The string is the name under which Register lists the operation; keep the two in step.
    Invoke("InitAppLovin", 0.1);
    InitAdmobAds();
    InitVideoNetworkAds();
    RequestFacebookInterstitial();
    RequestFacebookRewardedVideo();
}

// listening_ and a nonzero receiver id record what this object itself registered, so a manager
// that never started its networks withdraws nothing.
void AdsManager::OnDestroy() {
    if (auto* p = Platform()) {
        if (listening_) p->VideoNetwork().RemoveListener(this);
        if (appLovinReceiver_) p->AppLovin().UnregisterReceiver(appLovinReceiver_);
    }
    listening_ = false;
    appLovinReceiver_ = 0;
    // The Facebook ads belong to the manager's object and go with it.
    if (interstitialAdFb) interstitialAdFb->Dispose();
    if (rewardedVideoAd) rewardedVideoAd->Dispose();
    Log("AdViewTest was destroyed!");
}

// --- AdMob ------------------------------------------------------------------------------------

void AdsManager::InitAdmobAds() {
    auto* p = Platform();
    if (!p) return;
    p->AdMob().SetPauseAppWhileFullScreen(true);
    // The callback may run after the manager is gone, so it carries its own copy of the reference
    // and tests it on arrival.
    iron::Ref<AdsManager> self = self_;
    p->AdMob().Initialize([self](const sdk::admob::InitStatus&) {
        // AdMob's thread. It delivers only while the main thread waits inside the platform's
        // pump, so looking at the reference here races with nothing.
        if (AdsManager* m = self.get()) m->HandleInitCompleteAction();
    });
}

void AdsManager::HandleInitCompleteAction() {
    // Called on AdMob's thread: only hands the requests over.
    iron::Ref<AdsManager> self = self_;
    iron::MainThreadQueue::Post([self] {
        // Tested again on the main thread, since the manager may be destroyed between the posting
        // and the run of this task.
        if (AdsManager* m = self.get()) {
            m->RequestAdmobBannerAd();
            m->RequestAdmobInterstitialAd();
            m->RequestAdmobRewardedAd();
        }
    });
}

// Banner, interstitial and rewarded requests all start from this, so a keyword or extra changed
// here applies to the three of them.
sdk::admob::Request AdsManager::CreateAdRequest() const {
    sdk::admob::Request request;
    request.AddKeyword(kAdRequestKeyword).AddExtra("color_bg", "9B30FF");
    return request;
}

void AdsManager::RequestAdmobBannerAd() {
    auto* p = Platform();
    if (!p) return;
    const std::string unit = testMode ? kTestBannerUnit : admobAndroidBanner;
    // The handle is about to be overwritten, so the old banner is destroyed while it can still be
    // reached.
    if (bannerView) bannerView->Destroy();
    bannerView =
        p->AdMob().CreateBanner(unit, sdk::admob::kStandardBanner, sdk::admob::Position::Top);
    bannerView->Load(CreateAdRequest());
}

// Without a banner, for instance after DestroyBannerAd, this requests a new one instead of
// showing.
void AdsManager::ShowAdmobBannerAd() {
    if (bannerView)
        bannerView->Show();
    else
        RequestAdmobBannerAd();
}

// Keeps the handle, so a later ShowAdmobBannerAd can bring the same banner back without a new
// request.
void AdsManager::HideAdmobBannerAd() {
    if (bannerView) bannerView->Hide();
}

// Unlike hiding, this gives the handle up, and the next show has to request a banner again.
void AdsManager::DestroyBannerAd() {
    if (!bannerView) return;
    bannerView->Destroy();
    bannerView.reset();
}

bool AdsManager::IsAdmobBannerVisible() const {
    return bannerView && bannerView->IsVisible();
}

void AdsManager::RequestAdmobInterstitialAd() {
    auto* p = Platform();
    if (!p) return;
    const std::string unit = testMode ? kTestInterstitialUnit : admobAndroidInterstitial;
    if (interstitialAd) {
        // The next one is asked for right after a show: destroying the one on screen would
        // take it straight off again. The network keeps a shown ad until its show ends.
        if (!interstitialAd->IsShowing()) interstitialAd->Destroy();
    }
    interstitialAd = p->AdMob().CreateInterstitial(unit);
    interstitialAd->Load(CreateAdRequest());
}

// A show replaces the handle with a new ad, so from then on the answer is about the next
// interstitial and not the one on screen.
bool AdsManager::IsAdmobInterstitialAdAvailable() {
    return interstitialAd && interstitialAd->IsLoaded();
}

// Show has to come before the request, because the request puts a new ad into interstitialAd.
void AdsManager::ShowAdmobInterstitialAd() {
    if (!interstitialAd) return;
    interstitialAd->Show();
    RequestAdmobInterstitialAd();
}

// The handle stays set after Destroy; the next request replaces it.
void AdsManager::DestroyInterstitialAd() {
    if (interstitialAd) interstitialAd->Destroy();
}

// Pairs each new ad with a new ticket. The reward handler captures that ticket, so a late reward
// is judged by the ad it came from even when rewardedAdTicket_ already belongs to the next one.
void AdsManager::RequestAdmobRewardedAd() {
    auto* p = Platform();
    if (!p) return;
    const std::string unit = testMode ? kTestRewardedUnit : admobAndroidRewarded;
    // The previous ad is only dropped: one on screen still pays through its own handlers.
    rewardedAd = p->AdMob().CreateRewarded(unit);
    auto ticket = std::make_shared<AdTicket>();
    rewardedAdTicket_ = ticket;
    // These run on AdMob's thread (see InitAdmobAds on why reading `self` there is safe).
    iron::Ref<AdsManager> self = self_;
    sdk::admob::Handlers h;
    h.onLoaded = [self] {
        if (AdsManager* m = self.get()) m->HandleRewardedAdLoaded();
    };
    h.onOpening = [self] {
        if (AdsManager* m = self.get()) m->HandleRewardedAdOpening();
    };
    h.onFailedToShow = [self](const std::string& message) {
        if (AdsManager* m = self.get()) m->HandleRewardedAdFailedToShow(message);
    };
    h.onUserEarnedReward = [self, ticket](const sdk::admob::Reward& reward) {
        if (AdsManager* m = self.get()) m->HandleUserEarnedReward(ticket, reward);
    };
    h.onClosed = [self] {
        if (AdsManager* m = self.get()) m->HandleRewardedAdClosed();
    };
    // The handlers go in before Load, so an event that comes early finds them in place.
    rewardedAd->SetHandlers(std::move(h));
    rewardedAd->Load(CreateAdRequest());
}

bool AdsManager::IsAdmobRewardedAdAvailable() {
    return rewardedAd != nullptr;
}

void AdsManager::ShowAdmobRewardedAd() {
    if (rewardedAd) {
        // Marked before Show, so a reward reported during the call already finds its ad shown.
        // Assigning a whole ticket also clears any earlier settled mark.
        if (rewardedAdTicket_) *rewardedAdTicket_ = AdTicket{true, false};
        rewardedAd->Show();
    }
    // Runs even when there was no ad to show, so such a call still leaves one requested for the
    // next time.
    RequestAdmobRewardedAd();
}

void AdsManager::HandleRewardedAdLoaded() {
    Log("HandleRewardedAdLoaded event received");
}

void AdsManager::HandleRewardedAdFailedToLoad(const std::string& message) {
    Log("HandleRewardedAdFailedToLoad event received with message: " + LogSafeText(message));
}

void AdsManager::HandleRewardedAdOpening() {
    Log("HandleRewardedAdOpening event received");
}

void AdsManager::HandleRewardedAdFailedToShow(const std::string& message) {
    Log("HandleRewardedAdFailedToShow event received with message: " + LogSafeText(message));
}

// The amount and type sent by AdMob are only logged; what the player gets depends on
// rewardedVideoType_ at the time the posted dispatch runs.
void AdsManager::HandleUserEarnedReward(std::shared_ptr<AdTicket> sender,
                                        const sdk::admob::Reward& reward) {
    // AdMob's thread: the dispatch calls into the screens, so it runs on the main thread.
    iron::Ref<AdsManager> self = self_;
    iron::MainThreadQueue::Post([self, sender] {
        if (AdsManager* m = self.get()) m->DispatchReward(sender, "AdMob");
    });
    Log("HandleRewardedAdRewarded event received for " + iron::FormatNumber(reward.amount) + " " +
        LogSafeText(reward.type));
}

void AdsManager::HandleRewardedAdClosed() {
    Log("HandleRewardedAdClosed event received");
}

// Routes a reward at most once per shown ad. The first report for a ticket that is shown and not
// settled marks it settled and goes on; a second report for the same show then stops at the
// settled test. Both refusals are logged under the network's name. Must run on the main thread, as
// it calls into the screens.
void AdsManager::DispatchReward(const std::shared_ptr<AdTicket>& ticket,
                                const std::string& network) {
    if (ticket) {
        if (!ticket->shown) {
            Log(network + " reported a reward for an ad the game did not show; nothing is granted");
            return;
        }
        if (ticket->settled) {
            Log(network + " reported one shown ad's reward again; nothing more is granted");
            return;
        }
        // Set before the dispatch, so a repeat that arrives while the screens are handling this
        // reward is already refused.
        ticket->settled = true;
    }
    // Copied first: code called by Dispatch may set a new purpose, and the event must carry the
    // one that was routed.
    const RewardedVideoType purpose = rewardedVideoType_;
    RewardRouting::Dispatch(purpose);
    onRewardRouted.Raise(purpose);
}

// --- Facebook ---------------------------------------------------------------------------------

void AdsManager::RequestFacebookInterstitial() {
    auto* p = Platform();
    if (!p) return;
    auto ad = p->Facebook().CreateInterstitial(fbAndroidInterstitial);
    interstitialAdFb = ad;
    // The ad holds this handler, so capturing a strong pointer to it would make the ad keep itself
    // alive.
    std::weak_ptr<sdk::facebook::Interstitial> weak = ad;
    iron::Ref<AdsManager> self = self_;
    sdk::facebook::Handlers h;
    h.onLoaded = [self] {
        if (AdsManager* m = self.get()) {
            m->Log("Interstitial Fb ad loaded.");
            m->isFbInterstitialLoaded = true;
            // Cleared with each load, so that onDidFinishHandling can tell whether this ad's show
            // was closed.
            m->didFbInterstitialClose = false;
        }
    };
    h.onError = [self](const std::string& error) {
        if (AdsManager* m = self.get())
            m->Log("Interstitial ad failed to load with error: " + LogSafeText(error));
    };
    h.onImpression = [self] {
        if (AdsManager* m = self.get()) m->Log("Interstitial ad logged impression.");
    };
    h.onClicked = [self] {
        if (AdsManager* m = self.get()) m->Log("Interstitial ad clicked.");
    };
    h.onClosed = [self, weak] {
        if (AdsManager* m = self.get()) {
            m->Log("Interstitial ad did close.");
            m->didFbInterstitialClose = true;
        }
        // Disposes the ad that closed, not whatever interstitialAdFb holds by now, since a later
        // request may have replaced it. This also runs when the manager is gone.
        if (auto closed = weak.lock()) closed->Dispose();
    };
    h.onDidFinishHandling = [self] {
        AdsManager* m = self.get();
        // Silent after a normal close; the lines below are for a show that ended without one.
        if (!m || m->didFbInterstitialClose) return;
        m->Log("Interstitial activity destroyed without being closed first.");
        m->Log("Game should resume.");
    };
    ad->SetHandlers(std::move(h));
    ad->Load();
}

// Answers from a flag that onLoaded sets and a show clears, so it turns false as soon as a show is
// attempted.
bool AdsManager::IsFacebookInterstitialAvailable() {
    return isFbInterstitialLoaded;
}

void AdsManager::ShowFacebookInterstitial() {
    if (isFbInterstitialLoaded) {
        if (interstitialAdFb) interstitialAdFb->Show();
        // Cleared at once, so a second call before the next load shows nothing.
        isFbInterstitialLoaded = false;
    }
    // Scheduled whether or not an ad was shown, so after a failed load the next show call leads to
    // another attempt.
    Invoke("RequestFacebookInterstitial", 3.0);
}

void AdsManager::RequestFacebookRewardedVideo() {
    auto* p = Platform();
    if (!p) return;
    auto ad = p->Facebook().CreateRewardedVideo(fbAndroidRewardVideo);
    rewardedVideoAd = ad;
    // The same pairing as for AdMob: onClosed captures this ticket, so a close is matched to its
    // own ad after a newer request has replaced the member.
    auto ticket = std::make_shared<AdTicket>();
    rewardedVideoAdTicket_ = ticket;
    iron::Ref<AdsManager> self = self_;
    sdk::facebook::Handlers h;
    h.onLoaded = [self] {
        if (AdsManager* m = self.get()) {
            m->Log("RewardedVideo ad loaded.");
            m->isFbRewardedVideoLoaded = true;
            m->didFbRewardedVideoClosed = false;
        }
    };
    h.onError = [self](const std::string& error) {
        if (AdsManager* m = self.get())
            m->Log("RewardedVideo ad failed to load with error: " + LogSafeText(error));
    };
    h.onImpression = [self] {
        if (AdsManager* m = self.get()) m->Log("RewardedVideo ad logged impression.");
    };
    h.onClicked = [self] {
        if (AdsManager* m = self.get()) m->Log("RewardedVideo ad clicked.");
    };
    h.onValidated = [self] {
        if (AdsManager* m = self.get()) m->Log("Rewarded video ad validated by server");
    };
    h.onNotValidated = [self] {
        if (AdsManager* m = self.get())
            m->Log("Rewarded video ad not validated, or no response from server");
    };
    // Closing is what leads to the reward; the two validation handlers above only log. The ticket
    // lets one show pay once, however often its close is reported.
    h.onClosed = [self, ticket] {
        if (AdsManager* m = self.get()) {
            m->Log("Rewarded video ad did close.");
            m->didFbRewardedVideoClosed = true;
            m->DispatchReward(ticket, "Facebook");
        }
    };
    // An activity destroyed before onClosed dispatches nothing, so its ticket stays unsettled and
    // no reward follows.
    h.onDidFinishHandling = [self] {
        AdsManager* m = self.get();
        if (!m || m->didFbRewardedVideoClosed) return;
        m->Log("Rewarded video activity destroyed without being closed first.");
        m->Log("Game should resume. User should not get a reward.");
    };
    ad->SetHandlers(std::move(h));
    ad->Load();
}

bool AdsManager::IsFacebookRewardedVideoAvailable() {
    return isFbRewardedVideoLoaded;
}

// The chain of conditions is ordered: Show is called only on an existing ad, and the ticket is
// marked only if Show returned true, so a refused show does not mark an ad as shown. AdMob's
// version marks first because it does not look at a result.
void AdsManager::ShowFacebookRewardedVideo() {
    if (isFbRewardedVideoLoaded) {
        // A handle loaded again and shown again is a new ad: it may pay again.
        if (rewardedVideoAd && rewardedVideoAd->Show() && rewardedVideoAdTicket_)
            *rewardedVideoAdTicket_ = AdTicket{true, false};
        isFbRewardedVideoLoaded = false;
    }
    // As with the interstitial, the next request follows even when nothing was loaded.
    Invoke("RequestFacebookRewardedVideo", 3.0);
}

// --- video network ----------------------------------------------------------------------------

void AdsManager::InitVideoNetworkAds() {
    // Assigned ahead of the early returns, so the registered gameId field has its value even
    // without a platform.
    gameId = videoNetworkAndroidID;
    auto* p = Platform();
    if (!p) return;
    auto& network = p->VideoNetwork();
    // An initialised network is left as it is, so a repeated call neither adds a second listener
    // nor initialises again.
    if (!network.IsSupported() || network.IsInitialized()) return;
    // Listening begins before Initialize, so events raised during it are received; listening_
    // tells OnDestroy to undo this.
    network.AddListener(this);
    listening_ = true;
    network.Initialize(gameId, testMode);
}

bool AdsManager::IsVideoNetworkInterstitialAvailable() {
    auto* p = Platform();
    return p && p->VideoNetwork().IsReady(sdk::videonet::kDefaultPlacement);
}

void AdsManager::ShowVideoNetworkInterstitial() {
    ShowVideoNetworkPlacement(sdk::videonet::kDefaultPlacement);
}

bool AdsManager::IsVideoNetworkRewardedAvailable() {
    auto* p = Platform();
    return p && p->VideoNetwork().IsReady(myPlacementId);
}

void AdsManager::ShowVideoNetworkRewardedVideo() {
    ShowVideoNetworkPlacement(myPlacementId);
}

// Shared by the interstitial and rewarded shows, which differ only in placement. Readiness is
// checked first, so a show that cannot start leaves no ticket behind. Each show stores a new
// ticket over the placement's previous one, and a settled ticket therefore never blocks a later
// show.
void AdsManager::ShowVideoNetworkPlacement(const std::string& placementId) {
    auto* p = Platform();
    if (!p || !p->VideoNetwork().IsReady(placementId)) return;
    auto ticket = std::make_shared<AdTicket>();
    ticket->shown = true;
    // Stored before Show, so a finish reported during the call already finds it.
    videoNetworkShows_[placementId] = ticket;
    p->VideoNetwork().Show(placementId);
}

// These three events are ignored; only the finish decides about a reward.
void AdsManager::OnVideoNetworkAdsReady(const std::string&) {}
void AdsManager::OnVideoNetworkAdsDidError(const std::string&) {}
void AdsManager::OnVideoNetworkAdsDidStart(const std::string&) {}

void AdsManager::OnVideoNetworkAdsDidFinish(const std::string& placementId,
                                            sdk::videonet::ShowResult result) {
    // The network names a placement and not an ad object, so the ticket is looked up by that name
    // and belongs to the placement's latest show.
    auto it = videoNetworkShows_.find(placementId);
    std::shared_ptr<AdTicket> ticket = it == videoNetworkShows_.end() ? nullptr : it->second;
    if (result != sdk::videonet::ShowResult::Finished) {
        // The show is over without pay; a late second report for it must not pay either.
        if (ticket) ticket->settled = true;
        return;
    }
    // DispatchReward skips its checks for a null ticket, so a finish without a recorded show has
    // to be turned away here.
    if (!ticket) {
        Log("The video network reported a finished video the game did not show (" +
            LogSafeText(placementId) + "); nothing is granted");
        return;
    }
    DispatchReward(ticket, "The video network");
}

// --- AppLovin ---------------------------------------------------------------------------------

void AdsManager::InitAppLovin() {
    if (SDK_KEY == kSdkKeyPlaceholder) {
        Log(std::string("AppLovin stays off: no SDK key was configured (") + kSdkKeyVariable + ")");
        return;
    }
    auto* p = Platform();
    if (!p) return;
    auto& applovin = p->AppLovin();
    // The key is handed over before InitializeSdk, which starts the SDK with it.
    applovin.SetSdkKey(SDK_KEY);
    applovin.InitializeSdk();
    applovin.SetEventReceiver(kAppLovinReceiver);
    // AppLovin delivers to a receiver by name; the manager answers to the name it gave.
    if (!appLovinReceiver_) {
        // Reached only while no receiver is registered, so running InitAppLovin again does not
        // make each event arrive twice. The returned id is what OnDestroy needs to unregister.
        iron::Ref<AdsManager> self = self_;
        appLovinReceiver_ =
            applovin.RegisterReceiver(kAppLovinReceiver, [self](const std::string& message) {
                if (AdsManager* m = self.get()) m->onAppLovinEventReceived(message);
            });
    }
    applovin.SetRewardedVideoUsername("demo_user");
}

void AdsManager::ShowApplovinInterstitial() {
    Log("Showing interstitial ad");
    if (auto* p = Platform()) p->AppLovin().ShowInterstitial();
}

// One operation for two steps: a call that finds no ad ready starts loading one, and a later call
// shows it once it is ready. IsPreloadingRewardedVideo stays true from the start of a load until
// AppLovin reports LOADED or LOADFAILED, or until an ad is shown.
void AdsManager::PreloadOrShowRewardedInterstitial() {
    auto* p = Platform();
    if (p && p->AppLovin().IsIncentInterstitialReady()) {
        Log("Showing rewarded ad...");
        IsPreloadingRewardedVideo = false;
        p->AppLovin().ShowRewardedInterstitial();
    } else {
        Log("Preloading rewarded ad...");
        // Raised before the load starts, so an outcome reported during the call can clear it
        // again.
        IsPreloadingRewardedVideo = true;
        if (p) p->AppLovin().LoadIncentInterstitial();
    }
}

// AppLovin's own banner; it has nothing to do with the AdMob one held in bannerView.
void AdsManager::ShowBanner() {
    Log("Showing banner ad");
    if (auto* p = Platform())
        p->AppLovin().ShowBanner(sdk::applovin::kPositionCentre, sdk::applovin::kPositionBottom);
}

// Messages are plain text. REWARDAPPROVEDINFO|10|coins splits into three fields, 10 parses as the
// amount and the reward is logged with its currency. Messages without REWARD in them can only end
// a preload.
void AdsManager::onAppLovinEventReceived(std::string ev) {
    Log(LogSafeText(ev));
    if (ev.find("REWARD") != std::string::npos) {
        const std::vector<std::string> fields = SplitFields(ev);
        // Other messages containing REWARD end here, already logged above, and do not touch the
        // preload flag.
        if (fields.front() != "REWARDAPPROVEDINFO") return;
        double amount = 0;
        // The count is tested first, so fields[1] and fields[2] exist when they are read. An extra
        // bar, as in REWARDAPPROVEDINFO|10|a|b, makes four fields and is refused.
        if (fields.size() != 3 || !ParseAmount(fields[1], amount) || fields[2].empty()) {
            Log("AppLovin reward message is not REWARDAPPROVEDINFO|amount|currency: " +
                LogSafeText(ev) + "; ignored");
            return;
        }
        // AppLovin's rewards are reported only; nothing is granted for them.
        Log("Rewarded " + iron::FormatNumber(amount) + " " + LogSafeText(fields[2]));
        return;
    }
    // Success and failure both end the preload, and the text must match exactly.
    if (IsPreloadingRewardedVideo && (ev == "LOADED" || ev == "LOADFAILED"))
        IsPreloadingRewardedVideo = false;
}

// --- across networks --------------------------------------------------------------------------

bool AdsManager::IsAnyAdAvailable() {
    // Answers for the AdMob interstitial and the video network's default placement; Facebook,
    // AppLovin and rewarded ads do not enter into it.
    return IsAdmobInterstitialAdAvailable() || IsVideoNetworkInterstitialAvailable();
}

void AdsManager::Log(std::string message) {
    iron::Log::Write(message);
}

// --- registration -----------------------------------------------------------------------------

// The ad handles are the manager's run-time state: the console and the inspector show them,
// content may not set them.
template <class T>
struct iron::Codec<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<sdk::admob::Ad, T> ||
                                                        std::is_base_of_v<sdk::facebook::Ad, T>>> {
    static void Read(std::shared_ptr<T>&, const json&, FieldContext&) {
        throw FieldError("is an ad the manager requests itself, not a setting");
    }
    // An empty handle is written as JSON null, so no ad can be told from one that is still
    // loading, which gives an object with loaded set to false.
    static json Write(const std::shared_ptr<T>& v) {
        if (!v) return nullptr;
        json out;
        // The networks name their identifier differently, yet both go out under the key unit. if
        // constexpr compiles only the call that fits T.
        if constexpr (std::is_base_of_v<sdk::admob::Ad, T>)
            out["unit"] = v->Unit();
        else
            out["unit"] = v->PlacementId();
        out["loaded"] = v->IsLoaded();
        if constexpr (std::is_same_v<T, sdk::admob::Banner>) out["visible"] = v->IsVisible();
        return out;
    }
};

// Makes such a field readable but not settable: Read throws whatever value it is given, and Write
// hands out the text.
template <>
struct iron::Codec<FixedText> {
    static void Read(FixedText&, const json&, FieldContext&) {
        throw FieldError("is fixed by the game and cannot be set");
    }
    static json Write(const FixedText& v) { return v.value; }
};

// Binds public names to members. The names given to Invoke in this file are among the operations,
// so renaming one here means changing its callers too. The two codecs above must stay ahead of
// this function, because a specialisation has to be declared before the use that would instantiate
// it.
void AdsManager::Register() {
    using M = AdsManager;
    iron::Registry::Get()
        .Class<M>("AdsManager")
        .Static("instance", &M::instance)
        .Field("rewardedVideoType", &M::rewardedVideoType_)
        .Field("adMode", &M::adMode)
        .Field("testMode", &M::testMode)
        .Field("admobAndroidBanner", &M::admobAndroidBanner)
        .Field("admobAndroidInterstitial", &M::admobAndroidInterstitial)
        .Field("admobAndroidRewarded", &M::admobAndroidRewarded)
        .Field("admobIosBanner", &M::admobIosBanner)
        .Field("admobIosInterstitial", &M::admobIosInterstitial)
        .Field("admobIosRewarded", &M::admobIosRewarded)
        .Field("bannerView", &M::bannerView)
        .Field("interstitialAd", &M::interstitialAd)
        .Field("rewardedAd", &M::rewardedAd)
        .Field("rewardedVideoAd", &M::rewardedVideoAd)
        .Field("isFbRewardedVideoLoaded", &M::isFbRewardedVideoLoaded)
        .Field("didFbRewardedVideoClosed", &M::didFbRewardedVideoClosed)
        .Field("interstitialAdFb", &M::interstitialAdFb)
        .Field("isFbInterstitialLoaded", &M::isFbInterstitialLoaded)
        .Field("didFbInterstitialClose", &M::didFbInterstitialClose)
        .Field("fbAndroidBanner", &M::fbAndroidBanner)
        .Field("fbAndroidInterstitial", &M::fbAndroidInterstitial)
        .Field("fbAndroidRewardVideo", &M::fbAndroidRewardVideo)
        .Field("fbIosBanner", &M::fbIosBanner)
        .Field("fbIosInterstitial", &M::fbIosInterstitial)
        .Field("fbIosRewardVideo", &M::fbIosRewardVideo)
        .Field("fbRewardPurpose", &M::fbRewardPurpose)
        .Field("videoNetworkAndroidID", &M::videoNetworkAndroidID)
        .Field("videoNetworkIosID", &M::videoNetworkIosID)
        .Field("gameId", &M::gameId)
        .Field("myPlacementId", &M::myPlacementId)
        .Field("IsPreloadingRewardedVideo", &M::IsPreloadingRewardedVideo)
        .Op("InitAdmobAds", &M::InitAdmobAds)
        .Op("RequestAdmobBannerAd", &M::RequestAdmobBannerAd)
        .Op("ShowAdmobBannerAd", &M::ShowAdmobBannerAd)
        .Op("HideAdmobBannerAd", &M::HideAdmobBannerAd)
        .Op("DestroyBannerAd", &M::DestroyBannerAd)
        .Op("RequestAdmobInterstitialAd", &M::RequestAdmobInterstitialAd)
        .Op("IsAdmobInterstitialAdAvailable", &M::IsAdmobInterstitialAdAvailable)
        .Op("ShowAdmobInterstitialAd", &M::ShowAdmobInterstitialAd)
        .Op("DestroyInterstitialAd", &M::DestroyInterstitialAd)
        .Op("RequestAdmobRewardedAd", &M::RequestAdmobRewardedAd)
        .Op("IsAdmobRewardedAdAvailable", &M::IsAdmobRewardedAdAvailable)
        .Op("ShowAdmobRewardedAd", &M::ShowAdmobRewardedAd)
        .Op("RequestFacebookInterstitial", &M::RequestFacebookInterstitial)
        .Op("IsFacebookInterstitialAvailable", &M::IsFacebookInterstitialAvailable)
        .Op("ShowFacebookInterstitial", &M::ShowFacebookInterstitial)
        .Op("RequestFacebookRewardedVideo", &M::RequestFacebookRewardedVideo)
        .Op("IsFacebookRewardedVideoAvailable", &M::IsFacebookRewardedVideoAvailable)
        .Op("ShowFacebookRewardedVideo", &M::ShowFacebookRewardedVideo)
        .Op("InitVideoNetworkAds", &M::InitVideoNetworkAds)
        .Op("IsVideoNetworkInterstitialAvailable", &M::IsVideoNetworkInterstitialAvailable)
        .Op("ShowVideoNetworkInterstitial", &M::ShowVideoNetworkInterstitial)
        .Op("IsVideoNetworkRewardedAvailable", &M::IsVideoNetworkRewardedAvailable)
        .Op("ShowVideoNetworkRewardedVideo", &M::ShowVideoNetworkRewardedVideo)
        .Op("InitAppLovin", &M::InitAppLovin)
        .Op("ShowApplovinInterstitial", &M::ShowApplovinInterstitial)
        .Op("PreloadOrShowRewardedInterstitial", &M::PreloadOrShowRewardedInterstitial)
        .Op("ShowBanner", &M::ShowBanner)
        .Op("onAppLovinEventReceived", &M::onAppLovinEventReceived)
        .Op("IsAnyAdAvailable", &M::IsAnyAdAvailable)
        .Op("Log", &M::Log);
}

static void RegisterAdsManager() {
    AdsManager::Register();
}
IRON_REGISTER_CLASSES(RegisterAdsManager);
