// A network's paying signal reaches the screen that asked for the video, through the one
// purpose the manager holds, once per shown ad; and the level flow's and screens' calls reach
// the manager through AdService.
#include <functional>

#include "AdsTestSupport.h"
#include "game/ads/RewardRouting.h"
#include "game/frontend/LevelSelect.h"
#include "game/frontend/MainMenu.h"
#include "game/levelflow/GameStateManager.h"

namespace {

using adstest::AdsTest;
using adstest::Logged;
using adstest::LoggedSomethingWith;
using RVT = RewardedVideoType;

// Every receiver present and active; the level pays 250.
class RoutingTest : public AdsTest {
  public:
    // Builds the world in a fixed order: statics cleared, the manager started, one receiver of
    // each class added, one frame run, and the cash noted last, so that nothing during start-up
    // counts as a reward.
    void SetUp() override {
        AdsTest::SetUp();
        // These are statics and outlive a test. A leftover counter would shift the interstitial
        // rotation, which the rotation test counts from 0.
        GameStateManager::instance = nullptr;
        GameStateManager::adsCounter = 0;
        GameStateManager::rateScreenCounter = 1;
        m = Started();
        menu = Receiver<MainMenu>("MainMenu");
        levels = Receiver<LevelSelect>("LevelSelection");
        level = Receiver<GameStateManager>("GameStateManager");
        level->levelCash = 250;
        Frames(1);
        cashBefore = PlayerPrefsManager::GetCash();
    }
    // The statics are cleared again after the base has torn down, so neither the instance pointer
    // nor the counter leaks into the next test.
    void TearDown() override {
        AdsTest::TearDown();
        GameStateManager::instance = nullptr;
        GameStateManager::adsCounter = 0;
    }
    // Measured against the cash noted in SetUp, so the expectations hold whatever amount the store
    // started with.
    int CashGained() const { return PlayerPrefsManager::GetCash() - cashBefore; }

    // One shown rewarded video per network, ending with the given signal(s).
    void AdMobVideo(int rewards = 1) {
        Ads("admob rewarded loaded");
        // The loaded event gets a frame to reach the manager before the show call; the closing
        // signals get theirs at the end.
        Frames(1);
        m->ShowAdmobRewardedAd();
        // With rewards = 0 the ad closes unpaid; with 2 both rewards arrive before the close, with
        // no frame between them.
        for (int i = 0; i < rewards; ++i) Ads("admob rewarded reward 1 coins");
        Ads("admob rewarded closed");
        Frames(1);
    }
    // This network has no separate reward message here: "closed" is the signal expected to pay,
    // and any other ending, such as "destroyed", takes its place.
    void FacebookVideo(const std::string& ending = "closed", int times = 1) {
        Ads("facebook rewarded loaded");
        Frames(1);
        m->ShowFacebookRewardedVideo();
        for (int i = 0; i < times; ++i) Ads("facebook rewarded " + ending);
        Frames(1);
    }
    // The placement selects the show call: "default" goes out as an interstitial and anything else
    // as a rewarded video. The result is the word reported at the finish, of which the cases below
    // expect only "Finished" to pay.
    void VideoNetwork(const std::string& placement, const std::string& result, int times = 1) {
        Ads("videonet " + placement + " ready");
        Frames(1);
        if (placement == "default")
            m->ShowVideoNetworkInterstitial();
        else
            m->ShowVideoNetworkRewardedVideo();
        // Repeats are all sent before the one frame, so the manager meets them back to back.
        for (int i = 0; i < times; ++i) Ads("videonet " + placement + " finish " + result);
        Frames(1);
    }

    AdsManager* m = nullptr;
    MainMenu* menu = nullptr;
    LevelSelect* levels = nullptr;
    GameStateManager* level = nullptr;
    int cashBefore = 0;
};

// One row of the table below. The name becomes part of the test's name, so it must be unique and
// hold only letters, digits or underscores; PrintTo shows it in failures instead of raw bytes.
struct SignalCase {
    std::string name;
    RVT purpose;
    // Takes the fixture as an argument because the rows are built before any fixture exists. The
    // lambdas are not members of it, which is why the fixture's helpers are public.
    std::function<void(RoutingTest&)> signal;
    int cashGained;
    friend void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }
};

class PayingSignals : public RoutingTest, public ::testing::WithParamInterface<SignalCase> {};

// The purpose is set before the video and read again after it, since paying must not clear it. For
// example, AdMobDoubleReward gains the 250 that SetUp gave the level, and the purpose still reads
// ForCashDoubleReward.
TEST_P(PayingSignals, PayThePurposesReceiverOnceAndLeaveThePurposeAsItWas) {
    const SignalCase& c = GetParam();
    m->rewardedVideoType(c.purpose);
    c.signal(*this);
    EXPECT_EQ(CashGained(), c.cashGained);
    EXPECT_EQ(m->rewardedVideoType(), c.purpose);
}

// The menu and the level selection pay 100, while doubling and skipping pay the level's own 250.
// Rows expecting 0 cover both a signal that does not pay and a purpose with no receiver. The last
// row casts 9 to the purpose type: it must pay nothing, yet still read back as 9.
INSTANTIATE_TEST_SUITE_P(
    Networks, PayingSignals,
    ::testing::Values(
        SignalCase{"VideoNetworkFinishedMainMenu", RVT::ForCashMainMenu,
                   [](RoutingTest& t) { t.VideoNetwork("rewardedVideo", "Finished"); }, 100},
        SignalCase{"VideoNetworkSkipped", RVT::ForCashMainMenu,
                   [](RoutingTest& t) { t.VideoNetwork("rewardedVideo", "Skipped"); }, 0},
        SignalCase{"VideoNetworkFailed", RVT::ForCashLevelSelect,
                   [](RoutingTest& t) { t.VideoNetwork("rewardedVideo", "Failed"); }, 0},
        SignalCase{"VideoNetworkInterstitialWithNoPurpose", RVT::None,
                   [](RoutingTest& t) { t.VideoNetwork("default", "Finished"); }, 0},
        SignalCase{"VideoNetworkInterstitialPaysThePurposeLeftSet", RVT::ForCashMainMenu,
                   [](RoutingTest& t) { t.VideoNetwork("default", "Finished"); }, 100},
        SignalCase{"AdMobLevelSelect", RVT::ForCashLevelSelect,
                   [](RoutingTest& t) { t.AdMobVideo(); }, 100},
        SignalCase{"AdMobDoubleReward", RVT::ForCashDoubleReward,
                   [](RoutingTest& t) { t.AdMobVideo(); }, 250},
        SignalCase{"AdMobClosedWithoutReward", RVT::ForCashDoubleReward,
                   [](RoutingTest& t) { t.AdMobVideo(0); }, 0},
        SignalCase{"FacebookClosedMainMenu", RVT::ForCashMainMenu,
                   [](RoutingTest& t) { t.FacebookVideo(); }, 100},
        SignalCase{"FacebookClosedSkipLevel", RVT::FOrSkipLevel,
                   [](RoutingTest& t) { t.FacebookVideo(); }, 250},
        SignalCase{"FacebookDestroyedWithoutClose", RVT::ForCashMainMenu,
                   [](RoutingTest& t) { t.FacebookVideo("destroyed"); }, 0},
        SignalCase{"Grenade", RVT::ForGrenade, [](RoutingTest& t) { t.AdMobVideo(); }, 0},
        SignalCase{"HealthKit", RVT::ForHealthKit, [](RoutingTest& t) { t.FacebookVideo(); }, 0},
        SignalCase{"OutOfRange", static_cast<RVT>(9), [](RoutingTest& t) { t.AdMobVideo(); }, 0}),
    [](const auto& info) { return info.param.name; });

// The table checks the cash for this purpose; this checks its other effect. The expected scale is
// tiny but not zero, and EXPECT_FLOAT_EQ tells the two apart, so a scale of exactly 0 would fail.
TEST_F(RoutingTest, SkippingTheLevelByVideoCompletesIt) {
    m->rewardedVideoType(RVT::FOrSkipLevel);
    VideoNetwork("rewardedVideo", "Finished");
    EXPECT_FLOAT_EQ(iron::Time().timeScale, 1e-7f) << "the completed level freezes the world";
}

struct RepeatCase {
    std::string name;
    // The test calls this twice, so each call has to load and show an ad of its own.
    std::function<void(RoutingTest&)> showWithRepeatedSignal;
    friend void PrintTo(const RepeatCase& c, std::ostream* os) { *os << c.name; }
};

class RepeatedSignals : public RoutingTest, public ::testing::WithParamInterface<RepeatCase> {};

// Networks are known to report one reward twice for a single shown ad.
TEST_P(RepeatedSignals, PayOncePerShownAdWhileTheNextAdPaysAgain) {
    // The first ad sends two signals and pays 100, not 200. The second sends two more and brings
    // the total to 200, so whatever blocks the repeat has to be armed afresh for each shown ad; a
    // block that stayed on would leave 100.
    m->rewardedVideoType(RVT::ForCashMainMenu);
    GetParam().showWithRepeatedSignal(*this);
    EXPECT_EQ(CashGained(), 100);
    EXPECT_TRUE(LoggedSomethingWith("reported one shown ad's reward again"));
    GetParam().showWithRepeatedSignal(*this);
    EXPECT_EQ(CashGained(), 200);
}

INSTANTIATE_TEST_SUITE_P(
    Networks, RepeatedSignals,
    ::testing::Values(RepeatCase{"AdMob", [](RoutingTest& t) { t.AdMobVideo(2); }},
                      RepeatCase{"Facebook", [](RoutingTest& t) { t.FacebookVideo("closed", 2); }},
                      RepeatCase{
                          "VideoNetwork",
                          [](RoutingTest& t) { t.VideoNetwork("rewardedVideo", "Finished", 2); }}),
    [](const auto& info) { return info.param.name; });

TEST_F(RoutingTest, ASignalForAnAdTheGameDidNotShowPaysNothing) {
    // A purpose with an active receiver is set on purpose: a stray signal that got through would
    // pay 100, so the 0 below means something.
    m->rewardedVideoType(RVT::ForCashMainMenu);
    // A reward from the AdMob ad that is only loading, a finish of a video never shown, and a
    // finish reported again after the video was skipped.
    Ads("admob rewarded reward 1 coins");
    Ads("videonet rewardedVideo finish Finished");
    Frames(1);
    // This video really is shown and ends unpaid, which makes the "Finished" after it a second
    // ending for an ad that is already over.
    VideoNetwork("default", "Skipped");
    Ads("videonet default finish Finished");
    Frames(1);
    EXPECT_EQ(CashGained(), 0);
    EXPECT_TRUE(LoggedSomethingWith("AdMob reported a reward for an ad the game did not show"));
    EXPECT_TRUE(LoggedSomethingWith("finished video the game did not show (rewardedVideo)"));
}

TEST_F(RoutingTest, TheRewardGoesToTheFirstActiveReceiverWhenTheSignalArrives) {
    // The purpose is set only once here. Both videos below rely on it, the first finding no active
    // receiver and the second finding one.
    m->rewardedVideoType(RVT::ForCashMainMenu);
    Ads("facebook rewarded loaded");
    Frames(1);
    m->ShowFacebookRewardedVideo();
    // The player leaves the screen while the video plays.
    menu->GetObject()->SetActive(false);
    Ads("facebook rewarded closed");
    // The menu was active at the show call and is inactive by this frame. Gaining 0 shows that the
    // receiver is looked up when the signal arrives, not remembered from the show.
    Frames(1);
    EXPECT_EQ(CashGained(), 0);
    EXPECT_TRUE(
        Logged("Rewarded video for ForCashMainMenu: no active MainMenu to pay it; nothing "
               "is granted"));

    // Two screens of the class, the first inactive: the active one pays, once.
    auto* second = Receiver<MainMenu>("MainMenu (2)");
    (void)second;
    FacebookVideo();
    EXPECT_EQ(CashGained(), 100);
}

// Two videos at 100 each give 200, although only the first had its purpose set; the payout in
// between must leave it standing.
TEST_F(RoutingTest, APurposeStaysSetSoALaterVideoWithoutOneReusesIt) {
    m->rewardedVideoType(RVT::ForCashMainMenu);
    VideoNetwork("rewardedVideo", "Finished");
    // The character screen shows a Facebook video without setting a purpose.
    FacebookVideo();
    EXPECT_EQ(CashGained(), 200);
}

// Checks the routing table by itself, without manager, screens or frames. Each instantiation of
// PayFirstActive has its own function pointer, so comparing pointers checks the receiver's class
// and its paying method together.
TEST(RewardRoutes, EachPayingPurposeReachesItsReceiversPayingOperation) {
    using RewardRouting::PayFirstActive;
    using Pay = bool (*)(RewardedVideoType);
    struct Expect {
        RVT purpose;
        Pay pay;
    };
    const Expect routes[] = {
        {RVT::ForCashLevelSelect, &PayFirstActive<LevelSelect, &LevelSelect::YesLevelSelectReward>},
        {RVT::ForCashMainMenu, &PayFirstActive<MainMenu, &MainMenu::YesMainMenuReward>},
        {RVT::ForCashDoubleReward,
         &PayFirstActive<GameStateManager, &GameStateManager::DoubleTheReward>},
        {RVT::FOrSkipLevel, &PayFirstActive<GameStateManager, &GameStateManager::SkipTheLevel>}};
    for (const auto& e : routes) {
        const RewardRouting::Route* r = RewardRouting::RouteFor(e.purpose);
        // Has to be an ASSERT, because the next line dereferences the route.
        ASSERT_NE(r, nullptr) << RewardRouting::PurposeName(e.purpose);
        EXPECT_EQ(r->pay, e.pay) << RewardRouting::PurposeName(e.purpose);
    }
    for (RVT none : {RVT::None, RVT::ForGrenade, RVT::ForHealthKit})
        EXPECT_EQ(RewardRouting::RouteFor(none), nullptr);
}

// --- the seam, as the level flow and the screens use it ---------------------------------------

TEST_F(RoutingTest, TheSeamReachesTheLiveManagerAndAnswersLikeNoManagerOnceItHasGone) {
    AdService* ads = AdService::Current();
    ASSERT_EQ(ads, static_cast<AdService*>(m));
    // AdMob's rewarded ad is there from its first request on: asked for through the seam, it
    // is shown and its purpose lands in the live manager.
    EXPECT_TRUE(ads->ShowRewarded(RVT::FOrSkipLevel));
    EXPECT_EQ(m->rewardedVideoType(), RVT::FOrSkipLevel);
    Ads("admob banner loaded");
    Frames(1);
    ads->HideAdmobBannerAd();
    EXPECT_FALSE(m->IsAdmobBannerVisible());
    ads->ShowAdmobBannerAd();
    EXPECT_TRUE(m->IsAdmobBannerVisible());

    // The level selection's back control: shown without a readiness test, the next requested.
    auto before = m->interstitialAd;
    levels->ShowAdsOnBackButton();
    EXPECT_NE(m->interstitialAd, before);

    iron::Engine::Get().Destroy(m->GetObject());
    Frames(1);
    EXPECT_EQ(AdService::Current(), nullptr);
    levels->ShowAdsOnBackButton();  // nothing to reach; must not crash
    level->DisplayAds();
}

TEST_F(RoutingTest, TheLevelSelectionBackButtonBeforeAdMobHasInitialisedDoesNothing) {
    // SetUp's manager has already started, so it is replaced by a new one that gets a single
    // frame, too little for AdMob to initialise. No interstitial exists yet, and the back button
    // must cope with that.
    iron::Engine::Get().Destroy(m->GetObject());
    Frames(1);
    AdsManager* fresh = Spawn();
    Frames(1);
    levels->ShowAdsOnBackButton();
    EXPECT_FALSE(fresh->interstitialAd);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(RoutingTest, TheInterstitialRotationReachesTheNetworksInItsOrder) {
    // Nothing ready: three exits in a row ask AppLovin on the third.
    for (int i = 0; i < 3; ++i) level->DisplayAds();
    // The counter started at 0 and is back at 0 after three exits, so the rotation has gone round
    // once.
    EXPECT_EQ(GameStateManager::adsCounter, 0);
    EXPECT_TRUE(Logged("Showing interstitial ad"));
    // The distance from the first match to the end is 1 only if the message is the last line and
    // occurs nowhere earlier, so it was logged once, by the final step.
    EXPECT_EQ(iron::Log::All().end() - std::find(iron::Log::All().begin(), iron::Log::All().end(),
                                                 "Showing interstitial ad"),
              1);

    // The video network ready on the first step after a paid video: the purpose is cleared
    // first, so its finish pays nothing.
    m->rewardedVideoType(RVT::ForCashDoubleReward);
    // This finish would pay the level's 250 if the purpose set above were still in place when it
    // arrives.
    Ads("videonet default ready");
    Frames(1);
    level->DisplayAds();
    EXPECT_EQ(m->rewardedVideoType(), RVT::None);
    EXPECT_EQ(Shown(), std::vector<std::string>{"videonet default"});
    Ads("videonet default finish Finished");
    Frames(1);
    EXPECT_EQ(CashGained(), 0);

    // Step 1 with only AdMob's interstitial loaded shows it.
    Ads("admob interstitial loaded");
    Frames(1);
    level->DisplayAds();
    // The video network's exit moved the counter from 0 to 1, and this one moves it from 1 to 2.
    EXPECT_EQ(GameStateManager::adsCounter, 2);
    // The earlier "videonet default" is not expected again: Shown() lists only what was shown
    // since it was last read.
    EXPECT_EQ(Shown(), std::vector<std::string>{"admob interstitial"});
}

}  // namespace
