// Auto mode: requests fill by the fill rate with a repeatable generator, shows count down and
// end by themselves, and an ad cut short ends the way its network ends one.
#include <gtest/gtest.h>

#include <algorithm>

#include "SdkTestSupport.h"

namespace {

using sdktest::Recorder;

// Settings not set here keep their defaults, and the tests read those back (load delays, show
// length, retry time) rather than repeat numbers. The seed has a default too, so a test that names
// none still draws the same sequence on each run.
sdk::AdSimSettings Auto(double fillRate, uint64_t seed = 7) {
    sdk::AdSimSettings s;
    s.mode = sdk::SimMode::Auto;
    s.fillRate = fillRate;
    s.seed = seed;
    return s;
}

// Loads a batch of Facebook interstitials and tells which ones filled, in request order.
std::vector<bool> LoadBatch(const sdk::AdSimSettings& settings, int count) {
    // The platform is local to the call, so each batch starts its generator afresh from the seed.
    // Comparing two batches depends on this: on one shared platform the second batch would
    // continue the sequence.
    sdk::AdPlatform ads(settings);
    std::vector<std::shared_ptr<sdk::facebook::Interstitial>> batch;
    // -1 stands for no answer yet, 0 for an error and 1 for a load. The vector gets its full size
    // here because the handlers write through a reference to it, each at its own captured index.
    std::vector<int> outcome(count, -1);
    for (int i = 0; i < count; ++i) {
        auto ad = ads.Facebook().CreateInterstitial("fb-" + std::to_string(i));
        sdk::facebook::Handlers h;
        h.onLoaded = [&outcome, i] { outcome[i] = 1; };
        h.onError = [&outcome, i](const std::string&) { outcome[i] = 0; };
        ad->SetHandlers(h);
        ad->Load();
        // Keeps the ad alive after the loop turn ends, so that IsValid can still be asked once the
        // answers are in.
        batch.push_back(ad);
    }
    // Stops short of the shortest delay, when no answer may exist yet. The second Pump adds the
    // longest delay in full, so the total passes it and each request must have answered.
    ads.Pump(settings.loadDelayMin * 0.9);
    EXPECT_TRUE(std::all_of(outcome.begin(), outcome.end(), [](int o) { return o == -1; }))
        << "nothing may answer before the shortest load delay";
    ads.Pump(settings.loadDelayMax);
    std::vector<bool> filled;
    for (int i = 0; i < count; ++i) {
        // EXPECT rather than ASSERT: GoogleTest's fatal checks can't be used in a function that
        // returns a value. A request without an answer counts as not filled, so the result still
        // has one entry per request.
        EXPECT_NE(outcome[i], -1) << "request " << i << " never answered";
        filled.push_back(outcome[i] == 1);
        EXPECT_EQ(batch[i]->IsValid(), outcome[i] == 1);
    }
    return filled;
}

TEST(AutoFill, FollowsTheFillRate) {
    // The ends are exact, the middle rates need room for chance. At 0.5, 200 requests average 100
    // fills with a standard deviation near 7, so 70 to 130 is about four deviations each way. At
    // 0.9 the average is 180, and the limit of 199 demands at least one miss.
    const int n = 200;
    struct Case {
        double fillRate;
        int minFilled;
        int maxFilled;
    };
    for (const Case c :
         {Case{0.0, 0, 0}, Case{1.0, n, n}, Case{0.5, 70, 130}, Case{0.9, 160, 199}}) {
        auto filled = LoadBatch(Auto(c.fillRate), n);
        const int count = static_cast<int>(std::count(filled.begin(), filled.end(), true));
        EXPECT_GE(count, c.minFilled) << "fill rate " << c.fillRate;
        EXPECT_LE(count, c.maxFilled) << "fill rate " << c.fillRate;
    }
}

TEST(AutoFill, TheSameSeedRepeatsEveryOutcomeAndAnotherSeedDoesNot) {
    // At a rate of 0.5 the outcomes vary the most. If the draws are independent, two seeds agree
    // on all 64 by accident about once in 2^64.
    const auto first = LoadBatch(Auto(0.5, 1234), 64);
    EXPECT_EQ(LoadBatch(Auto(0.5, 1234), 64), first);
    EXPECT_NE(LoadBatch(Auto(0.5, 99), 64), first);
}

TEST(AutoFill, SelfLoadingNetworksTryAgainAfterNoFill) {
    auto settings = Auto(0.0);
    sdk::AdPlatform ads(settings);
    Recorder r;
    sdktest::VideoListener listener(r);
    ads.VideoNetwork().AddListener(&listener);
    ads.VideoNetwork().Initialize("1234567", false);
    // The extra 0.01 carries the clock past the longest delay, so both placements have answered.
    ads.Pump(settings.loadDelayMax + 0.01);
    auto reports = r.Take();
    std::sort(reports.begin(), reports.end());
    EXPECT_EQ(reports,
              (std::vector<std::string>{"videonet error No fill for placement default",
                                        "videonet error No fill for placement rewardedVideo"}));
    // Covers the wait before the retry plus one more load delay. Exactly two new reports also show
    // that no placement asks twice in that time.
    ads.Pump(settings.retrySeconds + settings.loadDelayMax);
    EXPECT_EQ(r.Take().size(), 2u) << "each placement asks once more";
    // The platform was given a raw pointer, and the listener, declared later, is destroyed before
    // the platform.
    ads.VideoNetwork().RemoveListener(&listener);
}

struct ShowCase {
    const char* name;
    bool closeEarly;
    std::vector<std::string> reports;
    // GoogleTest needs unique test names of letters, digits and underscores. A network can appear
    // twice, so the ending is part of the name: "admob" closed early gives admob_closedEarly.
    std::string Title() const {
        return std::string(name) + (closeEarly ? "_closedEarly" : "_toTheEnd");
    }
    friend std::ostream& operator<<(std::ostream& out, const ShowCase& c) {
        return out << c.Title();
    }
};

class AutoShow : public ::testing::TestWithParam<ShowCase> {};

// Loads every network's rewarded ad, shows the one of the case and either lets it play out or
// closes it halfway.
TEST_P(AutoShow, EndsAsItsNetworkEndsIt) {
    const auto& c = GetParam();
    auto settings = Auto(1.0);
    sdk::AdPlatform ads(settings);
    Recorder r;
    sdktest::Wired wired(r, ads);
    // Wired requests the ads of the other networks but not AppLovin's rewarded one.
    ads.AppLovin().LoadIncentInterstitial();
    // Initialisation and loading may follow one another, so both times are added. Take then drops
    // the load reports, leaving what the show itself causes.
    ads.Pump(settings.loadDelayMax + settings.initSeconds + 0.01);
    r.Take();

    const std::string name = c.name;
    if (name == "admob") wired.rewarded->Show();
    if (name == "facebook") {
        ASSERT_TRUE(wired.fbRewarded->Show());
    }
    if (name == "videonet") ads.VideoNetwork().Show("rewardedVideo");
    if (name == "applovin") ads.AppLovin().ShowRewardedInterstitial();
    // Stopping halfway proves that the countdown follows the pumped time: half the length is gone
    // and half must be left, give or take rounding.
    ads.Pump(settings.rewardedSeconds / 2);
    auto screen = ads.FullScreen();
    ASSERT_TRUE(screen.has_value());
    EXPECT_TRUE(screen->rewarded);
    EXPECT_NEAR(screen->secondsLeft, settings.rewardedSeconds / 2, 1e-9);

    if (c.closeEarly) {
        ASSERT_TRUE(screen->canClose);
        EXPECT_TRUE(ads.CloseFullScreen());
        // A short Pump delivers the reports that the close has caused.
        ads.Pump(0.01);
    } else {
        // With the first half already pumped, this takes the countdown just past zero.
        ads.Pump(settings.rewardedSeconds / 2 + 0.01);
    }
    EXPECT_FALSE(ads.FullScreen().has_value());
    auto reports = r.Take();
    // The self-loading networks start refilling; only the show's own reports are compared.
    std::erase_if(reports,
                  [](const std::string& s) { return s.find("ready") != std::string::npos; });
    // Not sorted, since the order of one network's events is part of the contract. No expected
    // line contains "ready", so the filter above can't remove one of them.
    EXPECT_EQ(reports, c.reports);
    EXPECT_EQ(ads.TakeShown().size(), 1u);
}

// An early close costs the reward, and each network says so differently: AdMob leaves the reward
// line out, the video network finishes with Skipped, and AppLovin sends USERCLOSEDEARLY in place
// of REWARDAPPROVEDINFO. Facebook has no early case because its rewarded ad can't be closed.
INSTANTIATE_TEST_SUITE_P(
    RewardedAds, AutoShow,
    ::testing::Values(
        ShowCase{"admob",
                 false,
                 {"rewarded opening", "rewarded reward 1.000000 coins", "rewarded closed"}},
        ShowCase{"admob", true, {"rewarded opening", "rewarded closed"}},
        ShowCase{"facebook",
                 false,
                 {"fbRewarded impression", "fbRewarded closed", "fbRewarded finished"}},
        ShowCase{"videonet",
                 false,
                 {"videonet start rewardedVideo", "videonet finish rewardedVideo Finished"}},
        ShowCase{"videonet",
                 true,
                 {"videonet start rewardedVideo", "videonet finish rewardedVideo Skipped"}},
        ShowCase{"applovin",
                 false,
                 {"applovin DISPLAYED", "applovin VIDEOBEGAN", "applovin VIDEOSTOPPED",
                  "applovin REWARDAPPROVEDINFO|10|coins", "applovin HIDDEN"}},
        ShowCase{"applovin",
                 true,
                 {"applovin DISPLAYED", "applovin VIDEOBEGAN", "applovin VIDEOSTOPPED",
                  "applovin USERCLOSEDEARLY", "applovin HIDDEN"}}),
    [](const auto& info) { return info.param.Title(); });

TEST(AutoShowRules, FacebookRewardedCannotBeCutShortAndOneAdShowsAtATime) {
    auto settings = Auto(1.0);
    sdk::AdPlatform ads(settings);
    Recorder r;
    sdktest::Wired wired(r, ads);
    ads.Pump(settings.loadDelayMax + settings.initSeconds + 0.01);
    r.Take();

    ASSERT_TRUE(wired.fbRewarded->Show());
    EXPECT_FALSE(wired.fbRewarded->Show()) << "a shown ad is used up";
    ads.Pump(1.0);
    EXPECT_FALSE(ads.FullScreen()->canClose);
    EXPECT_FALSE(ads.CloseFullScreen());
    EXPECT_TRUE(wired.fbRewarded->IsShowing());

    // Everything else asked to show meanwhile is refused the way its network refuses it.
    EXPECT_FALSE(wired.fbInterstitial->Show());
    // Facebook's refusal is just the false return value, so fbInterstitial has no line in the
    // expected list. These other calls are refused through reports, which need a Pump to arrive.
    wired.rewarded->Show();
    ads.VideoNetwork().Show("default");
    ads.AppLovin().ShowInterstitial();
    ads.Pump(0.01);
    // AdMob reports on its own thread, so only the order within each network is fixed.
    auto reports = r.Take();
    std::sort(reports.begin(), reports.end());
    // The impression belongs to the accepted show. One refused call on the video network makes two
    // lines, an error with the reason and a finish with Failed.
    EXPECT_EQ(reports, (std::vector<std::string>{"applovin DISPLAYFAILED", "fbRewarded impression",
                                                 "rewarded failedToShow Another ad is on screen",
                                                 "videonet error Another ad is on screen",
                                                 "videonet finish default Failed"}));
    // Refused shows are not recorded as shown.
    EXPECT_EQ(ads.TakeShown().size(), 1u);
}

TEST(AutoShowRules, ShowingWhatHasNotLoadedFailsWithoutTakingTheScreen) {
    // With a fill rate of zero no request succeeds, so each show below meets an ad that isn't
    // there.
    sdk::AdPlatform ads(Auto(0.0));
    Recorder r;
    sdktest::Wired wired(r, ads);
    ads.Pump(5.0);
    // Drops the reports of the failed loads, so that the list below holds just the refusals.
    r.Take();
    wired.interstitial->Show();
    wired.rewarded->Show();
    EXPECT_FALSE(wired.fbRewarded->Show());
    ads.AppLovin().ShowInterstitial();
    ads.VideoNetwork().Show("rewardedVideo");
    ads.Pump(0.01);
    EXPECT_FALSE(ads.FullScreen().has_value());
    EXPECT_EQ(ads.TakeShown().size(), 0u);
    auto reports = r.Take();
    std::sort(reports.begin(), reports.end());
    // The reasons differ from those given when another ad holds the screen. Facebook again answers
    // by return value and adds no line.
    EXPECT_EQ(reports,
              (std::vector<std::string>{"applovin DISPLAYFAILED",
                                        "interstitial failedToShow The ad has not loaded",
                                        "rewarded failedToShow The ad has not loaded",
                                        "videonet error Placement rewardedVideo is not ready",
                                        "videonet finish rewardedVideo Failed"}));
}

}  // namespace
