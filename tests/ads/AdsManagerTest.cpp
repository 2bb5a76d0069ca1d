// The ads manager over the simulated networks: one instance for the run, its start-up, what it
// asks each network for, what it answers about readiness, and what it logs.
#include <thread>

#include "AdsTestSupport.h"
#include "engine/Content.h"
#include "engine/Registry.h"

namespace {

using adstest::AdsTest;
using adstest::Logged;
using AdMode = AdsManager::AdMode;

// The first manager gets a loaded interstitial before the second object appears. Comparing the
// handle afterwards tells an ad that was kept from one that was requested afresh.
TEST_F(AdsTest, ASecondAdsObjectDestroysItselfAndTheFirstKeepsItsLoadedAds) {
    AdsManager* first = Spawn();
    Seconds(0.2);
    Ads("facebook interstitial loaded");
    Frames(1);
    ASSERT_TRUE(first->IsFacebookInterstitialAvailable());
    auto firstFbInterstitial = first->interstitialAdFb;

    // Emptied here because the whole log is compared below, and it should hold nothing but what
    // the second object writes.
    iron::Log::Clear();
    Spawn(AdMode::TestMode, "AdsManagerObject (2)");
    Frames(2);

    EXPECT_EQ(AdsManager::instance.get(), first);
    EXPECT_EQ(iron::Engine::Get().FindPath("AdsManagerObject (2)"), nullptr);
    EXPECT_EQ(iron::Engine::Get().FindObjectsOfType<AdsManager>(true).size(), 1u);
    EXPECT_TRUE(first->IsFacebookInterstitialAvailable());
    EXPECT_EQ(first->interstitialAdFb, firstFbInterstitial);
    // The newcomer started nothing of its own before it went.
    EXPECT_EQ(iron::Log::All(), std::vector<std::string>{"AdViewTest was destroyed!"});
    // Belonging to the persistent scene is what lets the manager outlive a scene load, which the
    // next test depends on.
    EXPECT_EQ(first->GetObject()->OwnerScene(), iron::Engine::Get().PersistentScene());
}

// Both kinds of state are set up before the load: the purpose as a plain value, and the pending
// request by showing the video. The frames that follow are too few for the request's three-second
// delay, so it must still be waiting in the new scene.
TEST_F(AdsTest, TheManagerSurvivesSceneLoadsWithItsPurposeAndPendingRequests) {
    adstest::TempContent content({{"build.json", R"({"scenes": ["One", "Two"]})"},
                                  {"scenes/One.json", R"({"name": "One", "objects": []})"},
                                  {"scenes/Two.json", R"({"name": "Two", "objects": []})"}});
    ASSERT_EQ(content.Install(), "");
    ASSERT_EQ(iron::Engine::Get().LoadSceneNow("One"), "");
    AdsManager* m = Spawn();
    Frames(1);
    Ads("facebook rewarded loaded");
    Frames(1);
    m->rewardedVideoType(RewardedVideoType::ForCashMainMenu);
    m->ShowFacebookRewardedVideo();
    ASSERT_TRUE(m->IsInvoking("RequestFacebookRewardedVideo"));

    // LoadScene just accepts the request. The frames let it take effect, and the scene's name is
    // checked first so that the later checks cannot pass without a load having happened.
    ASSERT_TRUE(iron::Engine::Get().LoadScene("Two"));
    Frames(2);
    ASSERT_EQ(iron::Engine::Get().ActiveScene()->Name(), "Two");
    ASSERT_EQ(AdsManager::instance.get(), m);
    EXPECT_EQ(m->rewardedVideoType(), RewardedVideoType::ForCashMainMenu);
    EXPECT_TRUE(m->IsInvoking("RequestFacebookRewardedVideo"));
}

// The test stops at each stage of the start-up: after one frame, after AdMob's completion, and
// after AppLovin's delay. At each stop it checks what exists and what does not exist yet.
TEST_F(AdsTest, StartUpRequestsFacebookAtOnceAdMobAfterItsInitialisationAndAppLovinLater) {
    AdsManager* m = Spawn();
    EXPECT_EQ(m->rewardedVideoType(), RewardedVideoType::None);
    Frames(1);
    // Before AdMob reports: only the Facebook ads and the video network.
    EXPECT_TRUE(m->interstitialAdFb && m->rewardedVideoAd);
    EXPECT_EQ(m->interstitialAdFb->PlacementId(), "fb-interstitial");
    EXPECT_EQ(m->rewardedVideoAd->PlacementId(), "fb-rewarded");
    // AdMob has not reported its initialisation, so none of its three handles may have been made.
    EXPECT_FALSE(m->bannerView || m->interstitialAd || m->rewardedAd);
    EXPECT_TRUE(platform->AdMob().PauseAppWhileFullScreen());
    EXPECT_TRUE(platform->VideoNetwork().IsInitialized());
    EXPECT_EQ(m->gameId, "4127391");
    EXPECT_EQ(platform->VideoNetwork().GameId(), "4127391");
    EXPECT_TRUE(m->IsInvoking("InitAppLovin"));

    // AdMob's completion is handed to the main thread and the three requests follow in the
    // same frame's drain.
    Ads("admob sdk initialized");
    Frames(1);
    EXPECT_TRUE(m->bannerView && m->interstitialAd && m->rewardedAd);

    // AppLovin is asked 0.1 s of game time after start; without a key it stays off.
    Seconds(0.2);
    // 0.2 s is past the 0.1 s delay, so the call has fired. That AppLovin is off is then the
    // result of the attempt and not of its still waiting.
    EXPECT_FALSE(m->IsInvoking("InitAppLovin"));
    EXPECT_FALSE(platform->AppLovin().IsInitialized());
    EXPECT_TRUE(
        Logged("AppLovin stays off: no SDK key was configured (IRONMANE_APPLOVIN_SDK_KEY)"));
    // ... and the other three networks are unaffected.
    Ads("videonet rewardedVideo ready");
    Ads("facebook rewarded loaded");
    Ads("admob interstitial loaded");
    Frames(1);
    // The Facebook interstitial got no event and is left out here; each of the three questions
    // matches one of the events above.
    EXPECT_TRUE(m->IsVideoNetworkRewardedAvailable());
    EXPECT_TRUE(m->IsFacebookRewardedVideoAvailable());
    EXPECT_TRUE(m->IsAdmobInterstitialAdAvailable());
}

// One ad mode with the test flag and the three AdMob unit ids it must lead to.
struct UnitCase {
    AdMode mode;
    bool testMode;
    std::string banner, interstitial, rewarded;
    // GoogleTest finds this by argument lookup and prints the mode's name for a case; without it
    // the struct would be printed as raw bytes.
    friend void PrintTo(const UnitCase& c, std::ostream* os) {
        *os << (c.testMode ? "test" : "live");
    }
};

class AdModeUnits : public AdsTest, public ::testing::WithParamInterface<UnitCase> {};

// The mode has to reach two places: the unit ids of the AdMob requests and the test flag given to
// the video network.
TEST_P(AdModeUnits, EveryAdMobRequestUsesTheModesUnitsAndCarriesTheTargeting) {
    const UnitCase& c = GetParam();
    AdsManager* m = Started(c.mode);
    EXPECT_EQ(m->testMode, c.testMode);
    EXPECT_EQ(platform->VideoNetwork().IsTestMode(), c.testMode);
    // First requests, then the ones made again by showing and by asking for the banner afresh.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(m->bannerView->Unit(), c.banner);
        EXPECT_EQ(m->interstitialAd->Unit(), c.interstitial);
        EXPECT_EQ(m->rewardedAd->Unit(), c.rewarded);
        // The casts bring three handle types to their common base, since a braced list needs a
        // single element type.
        for (const sdk::admob::Ad* ad : {static_cast<sdk::admob::Ad*>(m->bannerView.get()),
                                         static_cast<sdk::admob::Ad*>(m->interstitialAd.get()),
                                         static_cast<sdk::admob::Ad*>(m->rewardedAd.get())}) {
            auto request = ad->LastRequest();
            // Asserted, not just expected, because the lines below dereference it.
            ASSERT_TRUE(request);
            EXPECT_EQ(request->keywords, std::vector<std::string>{AdsManager::kAdRequestKeyword});
            EXPECT_EQ(request->extras,
                      (std::map<std::string, std::string>{{"color_bg", "9B30FF"}}));
        }
        m->ShowAdmobInterstitialAd();
        m->ShowAdmobRewardedAd();
        m->RequestAdmobBannerAd();
    }
    EXPECT_EQ(m->bannerView->GetPosition(), sdk::admob::Position::Top);
    EXPECT_EQ(m->bannerView->Size().width, sdk::admob::kStandardBanner.width);
}

// The function at the end names each case from its flag. GoogleTest needs these names to be
// unique, which holds as long as there is one case per flag value.
INSTANTIATE_TEST_SUITE_P(
    Modes, AdModeUnits,
    ::testing::Values(UnitCase{AdMode::TestMode, true, AdsManager::kTestBannerUnit,
                               AdsManager::kTestInterstitialUnit, AdsManager::kTestRewardedUnit},
                      UnitCase{AdMode::LiveMode, false, "live-banner", "live-interstitial",
                               "live-rewarded"}),
    [](const auto& info) { return info.param.testMode ? "TestMode" : "LiveMode"; });

// Goes from no handles at all, through handles that have not loaded, to loaded ads, asking the
// same questions at each stage.
TEST_F(AdsTest, AvailabilityAnswersFollowTheHandlesAndTheirLoading) {
    AdsManager* m = Spawn();
    // Nothing exists yet: every question answers false, every show does nothing.
    EXPECT_FALSE(m->IsAdmobInterstitialAdAvailable());
    EXPECT_FALSE(m->IsAdmobRewardedAdAvailable());
    EXPECT_FALSE(m->IsAnyAdAvailable());
    m->ShowAdmobInterstitialAd();
    m->ShowFacebookInterstitial();
    m->ShowVideoNetworkRewardedVideo();
    // With a handle present, a show also asks for the next interstitial. Without one it must ask
    // for nothing, so the handle stays empty.
    EXPECT_FALSE(m->interstitialAd);

    Frames(1);
    Ads("admob sdk initialized");
    Frames(1);
    // A rewarded handle counts as available before it loads; an interstitial does not.
    EXPECT_TRUE(m->IsAdmobRewardedAdAvailable());
    EXPECT_FALSE(m->rewardedAd->IsLoaded());
    EXPECT_FALSE(m->IsAdmobInterstitialAdAvailable());
    // The rewarded handle that has just counted as available does not make this one true.
    EXPECT_FALSE(m->IsAnyAdAvailable());
    EXPECT_FALSE(m->IsFacebookInterstitialAvailable());
    EXPECT_FALSE(m->IsFacebookRewardedVideoAvailable());

    // One network event and the answers expected after it, in the order in which the loop asks the
    // questions.
    struct Step {
        std::string event;
        bool admobInterstitial, fbInterstitial, fbRewarded, videoDefault, videoRewarded, any;
    };
    // The rows build on each other, so each repeats what the earlier events made available. The
    // first row leaves the last column false, since a ready rewardedVideo placement does not count
    // there; the default placement in the second row turns it true. From then on it stays true, so
    // the later rows do not tell which further ads count.
    const Step steps[] = {
        {"videonet rewardedVideo ready", false, false, false, false, true, false},
        {"videonet default ready", false, false, false, true, true, true},
        {"facebook interstitial loaded", false, true, false, true, true, true},
        {"facebook rewarded loaded", false, true, true, true, true, true},
        {"admob interstitial loaded", true, true, true, true, true, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.event);
        Ads(s.event);
        Frames(1);
        EXPECT_EQ(m->IsAdmobInterstitialAdAvailable(), s.admobInterstitial);
        EXPECT_EQ(m->IsFacebookInterstitialAvailable(), s.fbInterstitial);
        EXPECT_EQ(m->IsFacebookRewardedVideoAvailable(), s.fbRewarded);
        EXPECT_EQ(m->IsVideoNetworkInterstitialAvailable(), s.videoDefault);
        EXPECT_EQ(m->IsVideoNetworkRewardedAvailable(), s.videoRewarded);
        EXPECT_EQ(m->IsAnyAdAvailable(), s.any);
    }
    // Loading must not touch the close flags, which belong to the end of a show.
    EXPECT_TRUE(m->didFbRewardedVideoClosed == false && m->didFbInterstitialClose == false);
}

// The frame runs without AdMob reporting its initialisation, so the banner can come from the Show
// call alone and not from the start-up requests.
TEST_F(AdsTest, TheBannerAskedForBeforeAdMobInitialisedIsRequestedAtOnceAndKeepsItsVisibility) {
    AdsManager* m = Spawn();
    Frames(1);
    m->HideAdmobBannerAd();  // nothing to hide yet
    EXPECT_FALSE(m->bannerView);
    m->ShowAdmobBannerAd();
    ASSERT_TRUE(m->bannerView);
    EXPECT_EQ(m->bannerView->Unit(), AdsManager::kTestBannerUnit);
    // The request makes the handle at once, but there is nothing to see until the load is
    // answered.
    EXPECT_FALSE(m->IsAdmobBannerVisible());
    Ads("admob banner loaded");
    Frames(1);
    EXPECT_TRUE(m->IsAdmobBannerVisible()) << "a loaded banner shows at once";
    m->HideAdmobBannerAd();
    EXPECT_FALSE(m->IsAdmobBannerVisible());
    auto banner = m->bannerView;
    m->ShowAdmobBannerAd();
    EXPECT_EQ(m->bannerView, banner) << "an existing banner is shown, not asked for again";
    EXPECT_TRUE(m->IsAdmobBannerVisible());
    // A result of 0 means the answer begins with these fields. The banner was shown again just
    // before, so bannerVisible must be true.
    EXPECT_EQ(Console("ads state").find(R"({"rewardedVideoType":0,"bannerVisible":true,)"), 0u);

    m->DestroyBannerAd();
    EXPECT_FALSE(m->bannerView);
    // The test's own reference keeps the handle alive after the manager has let go of it, so its
    // state can still be read.
    EXPECT_TRUE(banner->IsDestroyed());
}

// Shows twice, first an ad that has not loaded and then a loaded one. Both calls must leave a new
// handle behind, but they treat the old ad differently.
TEST_F(AdsTest, AnAdMobInterstitialShownWithoutAReadinessTestIsReplacedAtOnce) {
    AdsManager* m = Started();
    // Not loaded: the network refuses to show it, and the next one is asked for all the same.
    auto unloaded = m->interstitialAd;
    m->ShowAdmobInterstitialAd();
    EXPECT_NE(m->interstitialAd, unloaded);
    EXPECT_TRUE(unloaded->IsDestroyed());
    // An empty list proves that the refused ad never reached the screen, although the handle was
    // replaced.
    EXPECT_TRUE(Shown().empty());

    Ads("admob interstitial loaded");
    Frames(1);
    auto loaded = m->interstitialAd;
    m->ShowAdmobInterstitialAd();
    EXPECT_NE(m->interstitialAd, loaded);
    EXPECT_FALSE(m->IsAdmobInterstitialAdAvailable()) << "the next one has not loaded yet";
    EXPECT_EQ(Shown(), std::vector<std::string>{"admob interstitial"});
    // Asking for the next ad must not take the one just shown off the screen.
    auto up = platform->FullScreen();
    ASSERT_TRUE(up);
    EXPECT_EQ(up->network, "admob");
    // The unloaded ad above was destroyed on replacement. One that is on screen has to survive it,
    // or asking for the next ad would end the show.
    EXPECT_FALSE(loaded->IsDestroyed());
    Ads("admob interstitial closed");
    Frames(1);
    EXPECT_FALSE(platform->FullScreen());
}

// Follows both Facebook formats through a show and the delayed request, and checks how each old
// handle is treated.
TEST_F(AdsTest, FacebookAdsAreAskedForAgainThreeSecondsOfGameTimeAfterEveryShow) {
    AdsManager* m = Started();
    Ads("facebook interstitial loaded");
    Ads("facebook rewarded loaded");
    Frames(1);
    auto interstitial = m->interstitialAdFb;
    auto video = m->rewardedVideoAd;
    m->ShowFacebookInterstitial();
    // The show itself clears the flag, before the ad has been closed.
    EXPECT_FALSE(m->isFbInterstitialLoaded);
    EXPECT_EQ(Shown(), std::vector<std::string>{"facebook interstitial"});
    Ads("facebook interstitial closed");
    Frames(1);
    EXPECT_TRUE(interstitial->IsDisposed()) << "a closed interstitial is disposed";
    EXPECT_TRUE(m->didFbInterstitialClose);
    EXPECT_TRUE(Logged("Interstitial ad did close."));

    // Paused game time holds the new request back.
    iron::Time().timeScale = 0.0f;
    // Five seconds is longer than the three-second delay, so the handle would have changed by now
    // if the delay ignored the time scale.
    Seconds(5);
    EXPECT_EQ(m->interstitialAdFb, interstitial);
    iron::Time().timeScale = 1.0f;
    // A little over three seconds, so the request is due whatever the rounding of the frame steps.
    Seconds(3.1);
    EXPECT_NE(m->interstitialAdFb, interstitial);

    // A show with nothing loaded still schedules the next request.
    m->ShowFacebookRewardedVideo();
    // Reading the list empties it: the interstitial read earlier is gone, and the second read
    // below holds just what has been shown since this one.
    EXPECT_EQ(Shown(), std::vector<std::string>{"facebook rewarded"});
    m->ShowFacebookRewardedVideo();
    EXPECT_TRUE(Shown().empty());
    Seconds(3.1);
    EXPECT_NE(m->rewardedVideoAd, video);
    // The interstitial above was disposed when it closed, whereas the manager lets go of its video
    // without a Dispose call.
    EXPECT_FALSE(video->IsDisposed()) << "a rewarded video is only dropped";
}

// Raises the events that lead to nothing but a log line: failed loads, impression, click, both
// validation answers, and screens that end without a close.
TEST_F(AdsTest, FacebookLoadFailuresAndScreensTornDownWithoutACloseAreLoggedOnly) {
    AdsManager* m = Started();
    // A purpose is set so that a reward granted by mistake would have somewhere to go and would be
    // counted.
    m->rewardedVideoType(RewardedVideoType::ForCashMainMenu);
    Ads("facebook interstitial failed No fill");
    Ads("facebook rewarded failed Network error");
    Frames(1);
    EXPECT_TRUE(Logged("Interstitial ad failed to load with error: No fill"));
    EXPECT_TRUE(Logged("RewardedVideo ad failed to load with error: Network error"));
    EXPECT_FALSE(m->IsFacebookInterstitialAvailable());

    // A failed load is not the end of a handle; a later loaded answer makes the same placement
    // usable.
    Ads("facebook interstitial loaded");
    Ads("facebook rewarded loaded");
    Frames(1);
    m->ShowFacebookInterstitial();
    m->ShowFacebookRewardedVideo();
    Ads("facebook interstitial destroyed");
    Frames(1);
    Ads("facebook rewarded impression");
    Ads("facebook rewarded clicked");
    Ads("facebook rewarded validated");
    Ads("facebook rewarded notvalidated");
    Ads("facebook rewarded destroyed");
    Frames(1);
    // Each line is looked up on its own, so the order in which they were logged is not tested.
    for (const char* line : {"Interstitial activity destroyed without being closed first.",
                             "Game should resume.", "RewardedVideo ad logged impression.",
                             "RewardedVideo ad clicked.", "Rewarded video ad validated by server",
                             "Rewarded video ad not validated, or no response from server",
                             "Rewarded video activity destroyed without being closed first.",
                             "Game should resume. User should not get a reward."})
        EXPECT_TRUE(Logged(line)) << line;
    // Neither the server's validation nor a destroyed screen may grant anything.
    EXPECT_EQ(rewards, 0);
}

TEST_F(AdsTest, AdMobRewardedEventsAreLoggedWithTheirDetails) {
    AdsManager* m = Started();
    Ads("admob rewarded loaded");
    Frames(1);
    m->ShowAdmobRewardedAd();
    // The amount and the currency have to come back unchanged in the log, so "2.5 gems" must not
    // turn into "2 gems" or "2.500000 gems".
    Ads("admob rewarded reward 2.5 gems");
    Ads("admob rewarded closed");
    Frames(1);
    m->ShowAdmobRewardedAd();  // the new one has not loaded: the network refuses it
    Frames(1);
    // The last two literals join into a single message, "The ad has not loaded", which is the
    // answer to the second show.
    for (const char* line :
         {"HandleRewardedAdLoaded event received", "HandleRewardedAdOpening event received",
          "HandleRewardedAdRewarded event received for 2.5 gems",
          "HandleRewardedAdClosed event received",
          "HandleRewardedAdFailedToShow event received with message: The ad "
          "has not loaded"})
        EXPECT_TRUE(Logged(line)) << line;
}

// Follows one reward through its stages: AdMob's thread delivers the event, the manager puts work
// in the main thread's queue, and draining the queue dispatches the reward.
TEST_F(AdsTest, AdMobReportsOnItsOwnThreadAndTheRewardIsDispatchedOnTheMainThread) {
    AdsManager* m = Started();
    Ads("admob rewarded loaded");
    Frames(1);
    m->rewardedVideoType(RewardedVideoType::ForGrenade);
    m->ShowAdmobRewardedAd();
    // If both ids were the same, the thread comparison at the end would prove nothing.
    ASSERT_NE(platform->AdMob().EventThreadId(), std::this_thread::get_id());
    std::vector<std::thread::id> dispatchThreads;
    // Storing the thread of each dispatch lets one comparison check both that there was a single
    // dispatch and where it ran.
    AdsManager::onRewardRouted.Subscribe(
        [&](RewardedVideoType) { dispatchThreads.push_back(std::this_thread::get_id()); });

    Ads("admob rewarded reward 1 coins");
    // The pump lets AdMob's thread deliver; what it hands over waits in the queue.
    platform->Pump(1.0 / 30.0);
    // Pump is called directly because a whole frame would drain the queue as well and hide this
    // moment. Nothing may be dispatched yet, and exactly one piece of work must be waiting.
    EXPECT_TRUE(dispatchThreads.empty());
    EXPECT_EQ(iron::MainThreadQueue::Pending(), 1u);
    iron::MainThreadQueue::Drain();
    EXPECT_EQ(dispatchThreads, std::vector<std::thread::id>{std::this_thread::get_id()});
}

// Loads an ad on three networks and sets a purpose before destroying the manager, so that a late
// event would have a reward to grant if a handler were still connected.
TEST_F(AdsTest, AnEventAfterTheManagerHasGoneReachesNothing) {
    AdsManager* m = Started();
    Ads("admob rewarded loaded");
    Ads("videonet rewardedVideo ready");
    Ads("facebook rewarded loaded");
    Frames(1);
    m->rewardedVideoType(RewardedVideoType::ForCashMainMenu);
    m->ShowAdmobRewardedAd();
    // A reference of the test's own, so that the ad handle does not go away together with the
    // manager.
    auto shownAdMob = m->rewardedAd;
    iron::Engine::Get().Destroy(m->GetObject());
    Frames(1);
    EXPECT_TRUE(Logged("AdViewTest was destroyed!"));
    EXPECT_FALSE(AdsManager::instance);
    // Game code that asks for the current service must find none, not a pointer to the destroyed
    // manager.
    EXPECT_EQ(AdService::Current(), nullptr);
    // The shown AdMob ad still reports; nobody is there to hear it.
    Ads("admob rewarded reward 1 coins");
    Ads("videonet rewardedVideo finish Finished");
    Frames(2);
    EXPECT_EQ(rewards, 0);
    // An empty queue shows that no late event left work behind for a manager that is gone.
    EXPECT_EQ(iron::MainThreadQueue::Pending(), 0u);
}

// A message to the AppLovin receiver, the preload flag set before it and expected after it, and
// the result line it should log.
struct AppLovinCase {
    std::string message;
    bool preloadingBefore;
    bool preloadingAfter;
    std::string logged;  // besides the message itself; "" for nothing
    // PrintToString quotes the message and escapes control characters, so the case with a line
    // break still prints on one line.
    friend void PrintTo(const AppLovinCase& c, std::ostream* os) {
        *os << ::testing::PrintToString(c.message);
    }
};

class AppLovinMessages : public AdsTest, public ::testing::WithParamInterface<AppLovinCase> {};

TEST_P(AppLovinMessages, AreLoggedParsedAndNeverGrantAnything) {
    const AppLovinCase& c = GetParam();
    AdsManager* m = Started();
    m->rewardedVideoType(RewardedVideoType::ForCashMainMenu);
    m->IsPreloadingRewardedVideo = c.preloadingBefore;
    // Cleared after the start-up, because the whole log is compared: the message comes first, then
    // the result line if there is one.
    iron::Log::Clear();
    const int cash = PlayerPrefsManager::GetCash();

    // Calls the receiver directly, so the cases need neither an SDK key nor a running AppLovin.
    m->onAppLovinEventReceived(c.message);

    EXPECT_EQ(m->IsPreloadingRewardedVideo, c.preloadingAfter);
    // The message is logged in its cleaned form, which differs from the original in the case with
    // a line break and a stray byte.
    std::vector<std::string> expected{LogSafeText(c.message)};
    if (!c.logged.empty()) expected.push_back(c.logged);
    EXPECT_EQ(iron::Log::All(), expected);
    EXPECT_EQ(PlayerPrefsManager::GetCash(), cash);
    EXPECT_EQ(rewards, 0);
}

// A plain pointer, so the cases wrap it in std::string before adding the rest of the line.
const char* kMalformed = "AppLovin reward message is not REWARDAPPROVEDINFO|amount|currency: ";

// A reward needs exactly three parts and an amount that is a number as a whole. 2.50 is parsed and
// written again as 2.5, "10 " fails on its blank, and 1e999 is too large for a double. LOADED and
// LOADFAILED end a preload by exact match, so "LOADED " and "loaded" leave the flag set. In the
// last case the line break and the byte 0xFF each become a question mark. The cases are named by
// index, since the messages hold characters a test name may not contain.
INSTANTIATE_TEST_SUITE_P(
    Events, AppLovinMessages,
    ::testing::Values(
        AppLovinCase{"REWARDAPPROVEDINFO|10|coins", false, false, "Rewarded 10 coins"},
        AppLovinCase{"REWARDAPPROVEDINFO|2.50|gold coins", false, false, "Rewarded 2.5 gold coins"},
        // A reward message never ends a preload, even while one is under way.
        AppLovinCase{"REWARDAPPROVEDINFO|10|coins", true, true, "Rewarded 10 coins"},
        AppLovinCase{"REWARDAPPROVEDINFO", false, false,
                     std::string(kMalformed) + "REWARDAPPROVEDINFO; ignored"},
        AppLovinCase{"REWARDAPPROVEDINFO|10", false, false,
                     std::string(kMalformed) + "REWARDAPPROVEDINFO|10; ignored"},
        AppLovinCase{"REWARDAPPROVEDINFO|ten|coins", false, false,
                     std::string(kMalformed) + "REWARDAPPROVEDINFO|ten|coins; ignored"},
        AppLovinCase{"REWARDAPPROVEDINFO||coins", false, false,
                     std::string(kMalformed) + "REWARDAPPROVEDINFO||coins; ignored"},
        AppLovinCase{"REWARDAPPROVEDINFO|10|", false, false,
                     std::string(kMalformed) + "REWARDAPPROVEDINFO|10|; ignored"},
        AppLovinCase{"REWARDAPPROVEDINFO|10 |coins", false, false,
                     std::string(kMalformed) + "REWARDAPPROVEDINFO|10 |coins; ignored"},
        AppLovinCase{"REWARDAPPROVEDINFO|1e999|coins", false, false,
                     std::string(kMalformed) + "REWARDAPPROVEDINFO|1e999|coins; ignored"},
        AppLovinCase{"REWARDAPPROVEDINFO|nan|coins", false, false,
                     std::string(kMalformed) + "REWARDAPPROVEDINFO|nan|coins; ignored"},
        AppLovinCase{"REWARDAPPROVEDINFO|10|coins|extra", false, false,
                     std::string(kMalformed) + "REWARDAPPROVEDINFO|10|coins|extra; ignored"},
        // Other messages that mention a reward are only logged.
        AppLovinCase{"REWARDREJECTED|10|coins", true, true, ""},
        AppLovinCase{"USERCLOSEDEARLY", true, true, ""}, AppLovinCase{"LOADED", true, false, ""},
        AppLovinCase{"LOADFAILED", true, false, ""}, AppLovinCase{"LOADED", false, false, ""},
        AppLovinCase{"LOADED ", true, true, ""}, AppLovinCase{"loaded", true, true, ""},
        AppLovinCase{"", true, true, ""},
        // Whatever a network sends, the log gets one clean line.
        AppLovinCase{"REWARDAPPROVEDINFO|9\n9|coins\xff", false, false,
                     std::string(kMalformed) + "REWARDAPPROVEDINFO|9?9|coins?; ignored"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Calls the same method twice. With nothing loaded it starts a preload, and once the load has been
// answered it shows the ad.
TEST_F(AdsTest, PreloadingAnAppLovinRewardedInterstitialEndsWithItsLoadAnswer) {
    // Set before the manager starts, since AppLovin is initialised shortly afterwards and stays
    // off without a key.
    setenv(AdsManager::kSdkKeyVariable, adstest::TestSdkKey().c_str(), 1);
    AdsManager* m = Started();
    Seconds(0.2);
    ASSERT_TRUE(platform->AppLovin().IsInitialized());
    EXPECT_EQ(platform->AppLovin().RewardedVideoUsername(), "demo_user");

    m->PreloadOrShowRewardedInterstitial();
    EXPECT_TRUE(m->IsPreloadingRewardedVideo);
    EXPECT_TRUE(Logged("Preloading rewarded ad..."));
    Ads("applovin rewarded ready");  // the SDK answers LOADED to its receiver
    Frames(1);
    EXPECT_FALSE(m->IsPreloadingRewardedVideo);
    EXPECT_TRUE(Logged("LOADED"));

    // The flag is clear and an ad is ready, so this call takes the other path.
    m->PreloadOrShowRewardedInterstitial();
    EXPECT_TRUE(Logged("Showing rewarded ad..."));
    EXPECT_EQ(Shown(), std::vector<std::string>{"applovin rewarded"});

    m->ShowBanner();
    EXPECT_TRUE(Logged("Showing banner ad"));
    auto banners = platform->Banners();
    // Other networks can have banners in the list too, so the entry is picked by its network.
    auto applovin = std::find_if(banners.begin(), banners.end(),
                                 [](const auto& b) { return b.network == "applovin"; });
    ASSERT_NE(applovin, banners.end());
    EXPECT_TRUE(applovin->visible);
    EXPECT_EQ(applovin->vertical, sdk::BannerStrip::Vertical::Bottom);
    EXPECT_EQ(applovin->horizontal, sdk::BannerStrip::Horizontal::Centre);
}

// Gives the manager a key, creates some AppLovin traffic, and then searches what the console
// answers and what the log holds for that key.
TEST_F(AdsTest, TheAppLovinKeyComesFromTheEnvironmentAndIsNeverShown) {
    const std::string key = adstest::TestSdkKey();
    setenv(AdsManager::kSdkKeyVariable, key.c_str(), 1);
    AdsManager* m = Started();
    Seconds(0.2);
    ASSERT_TRUE(platform->AppLovin().IsInitialized());
    // Confirms that the manager really holds the key; otherwise its absence from the texts below
    // would mean nothing.
    EXPECT_EQ(m->SDK_KEY, key);
    m->ShowApplovinInterstitial();
    Ads("applovin sdk event REWARDAPPROVEDINFO|10|coins");
    Frames(1);
    EXPECT_TRUE(Logged("Rewarded 10 coins"));

    std::vector<std::string> answers = {Console("inspect AdsManagerObject"),
                                        Console("get AdsManager.SDK_KEY"), Console("ads state"),
                                        Console("log")};
    // Read after the console commands, so lines logged while answering them are searched as well.
    for (const auto& line : iron::Log::All()) answers.push_back(line);
    for (const auto& a : answers) EXPECT_EQ(a.find(key), std::string::npos) << a;
    const auto* ci = iron::Registry::Get().Find("AdsManager");
    ASSERT_NE(ci, nullptr);
    // The field is not registered at all, so commands that look fields up in the registry cannot
    // reach it.
    EXPECT_EQ(iron::Registry::Get().FindField(ci, "SDK_KEY"), nullptr);
}

// Works on the content the game ships instead of on test data, so an identifier left empty there
// fails here.
TEST_F(AdsTest, ContentMaySetTheIdentifiersButNotTheHandlesOrTheFixedPlacement) {
    // The shipped ads object: every identifier setting filled in, and the analytics facade.
    auto lib = std::make_shared<iron::ContentLibrary>(IRONMANE_CONTENT_DIR);
    // Load answers with an error text; an empty one means success.
    ASSERT_EQ(lib->Load(), "");
    iron::Engine::Get().SetContent(lib);
    iron::Object* o = iron::Engine::Get().Instantiate("AdsManagerObject");
    ASSERT_NE(o, nullptr);
    auto* m = o->GetComponent<AdsManager>();
    ASSERT_NE(m, nullptr);
    EXPECT_NE(o->GetComponent<AnalyticsScript>(), nullptr);
    EXPECT_EQ(m->adMode, AdMode::TestMode);
    for (const std::string* id :
         {&m->admobAndroidBanner, &m->admobAndroidInterstitial, &m->admobAndroidRewarded,
          &m->admobIosBanner, &m->admobIosInterstitial, &m->admobIosRewarded, &m->fbAndroidBanner,
          &m->fbAndroidInterstitial, &m->fbAndroidRewardVideo, &m->fbIosBanner,
          &m->fbIosInterstitial, &m->fbIosRewardVideo, &m->videoNetworkAndroidID,
          &m->videoNetworkIosID})
        EXPECT_FALSE(id->empty());
    // The placement is a wrapper type, and the cast asks for the string it converts to.
    EXPECT_EQ(static_cast<const std::string&>(m->myPlacementId), "rewardedVideo");

    const auto* ci = iron::Registry::Get().Find("AdsManager");
    for (const char* field : {"bannerView", "rewardedAd", "interstitialAdFb", "myPlacementId"}) {
        SCOPED_TRACE(field);
        const auto* f = iron::Registry::Get().FindField(ci, field);
        // The field has to be registered for the next check to count: the error must come from
        // refusing the value, not from an unknown name.
        ASSERT_NE(f, nullptr);
        iron::LiveContext ctx;
        // A separate object takes the attempted write, so the manager made from content is not
        // touched.
        AdsManager probe;
        EXPECT_THROW(f->read(&probe, iron::json("x"), ctx), iron::FieldError);
    }
}

TEST_F(AdsTest, TheAdsCommandAnswersStateShownAndRaisesNetworkEvents) {
    // Searching backwards from position 0 can match at the start alone, so this tests how the
    // answer begins. The error checks below use the same form and leave the rest of the wording
    // free.
    EXPECT_EQ(
        Console("ads state").rfind(R"({"rewardedVideoType":0,"bannerVisible":false,"admob":)", 0),
        0u)
        << "without a manager the two fields still lead";
    AdsManager* m = Started();
    m->rewardedVideoType(RewardedVideoType::FOrSkipLevel);
    // ordered_json keeps the keys as they were written, whereas the plain json type would sort
    // them and the order could not be compared.
    auto state = nlohmann::ordered_json::parse(Console("ads state"));
    std::vector<std::string> keys;
    for (auto it = state.begin(); it != state.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"rewardedVideoType", "bannerVisible", "admob",
                                              "facebook", "videonet", "applovin"}));
    // The purpose is written as its number; FOrSkipLevel is 4.
    EXPECT_EQ(state["rewardedVideoType"], 4);
    EXPECT_EQ(state["admob"]["rewarded"]["unit"], AdsManager::kTestRewardedUnit);

    EXPECT_EQ(Console("ads facebook rewarded loaded"), "ok");
    // The ad has been loaded but not shown, so the list is still empty.
    EXPECT_EQ(Console("ads shown"), "[]");
    Frames(1);
    m->ShowFacebookRewardedVideo();
    EXPECT_EQ(Console("ads shown"), R"([{"network":"facebook","format":"rewarded"}])");
    // The command hands over the shows since the last question, so asking again gives an empty
    // list.
    EXPECT_EQ(Console("ads shown"), "[]");
    EXPECT_EQ(Console("ads applovin sdk event LOADED").rfind("error: ", 0), 0u)
        << "AppLovin is off without a key";
    EXPECT_EQ(Console("ads nosuch banner loaded").rfind("error: ", 0), 0u);
    EXPECT_EQ(Console("ads").rfind("error: usage: ads state", 0), 0u);

    // Without a current platform the command has to answer with an error instead of using a null
    // pointer.
    sdk::AdPlatform::SetCurrent(nullptr);
    EXPECT_EQ(Console("ads state"), "error: the ad networks are not running");
    // Put back because the manager is still alive and the fixture has yet to clean up.
    sdk::AdPlatform::SetCurrent(platform.get());
}

// An input, the limit in bytes and the expected text. The dots that mark a cut come on top of the
// limit, so "abcdef" with a limit of 4 gives seven characters.
struct SafeTextCase {
    std::string in;
    size_t max;
    std::string out;
};

TEST(LogSafeText, KeepsTextAndReplacesWhatWouldBreakALogLine) {
    // Control characters and invalid bytes are replaced one for one: the two bytes of the overlong
    // slash give two question marks and the three of the surrogate give three. In the last row the
    // text has five bytes, two letters and a three-byte character. A cut at 4 would split that
    // character, so the text goes back to "ab".
    const SafeTextCase cases[] = {
        {"plain text", 256, "plain text"},
        {"Ärjan \xE2\x9C\x93", 256, "Ärjan \xE2\x9C\x93"},
        {"two\nlines\tand\x7f", 256, "two?lines?and?"},
        {"bad \xff byte", 256, "bad ? byte"},
        {"cut \xC3", 256, "cut ?"},                   // a sequence cut short
        {"over \xC0\xAF long", 256, "over ?? long"},  // an overlong '/'
        {"surrogate \xED\xA0\x80", 256, "surrogate ???"},
        {"abcdef", 4, "abcd..."},
        {"ab\xE2\x9C\x93", 4, "ab..."},  // never half a character
    };
    for (const auto& c : cases) EXPECT_EQ(LogSafeText(c.in, c.max), c.out) << c.in;
}

}  // namespace
