// AdMob reports on its own thread; the other networks on the caller's (main) thread. The
// AppLovin key never leaves the SDK.
#include <gtest/gtest.h>

#include "SdkTestSupport.h"
#include "engine/Log.h"

namespace {

using sdktest::Recorder;

TEST(AdMobThread, InitialisationAndAdEventsArriveOnTheSdkThreadOnly) {
    sdk::AdSimSettings settings;
    settings.mode = sdk::SimMode::Auto;
    // All loads must succeed, or the exact count of AdMob reports below would not hold.
    settings.fillRate = 1.0;
    sdk::AdPlatform ads(settings);
    Recorder r;
    sdktest::Wired wired(r, ads);
    const auto mainThread = std::this_thread::get_id();
    const auto sdkThread = ads.AdMob().EventThreadId();
    ASSERT_NE(sdkThread, mainThread);

    ads.Pump(settings.initSeconds + settings.loadDelayMax + 0.01);
    wired.rewarded->Show();
    wired.rewarded.reset();  // dropped by the game while on screen: it must still pay
    ads.Pump(settings.rewardedSeconds + 0.01);

    // Pump returns only once the SDK thread has delivered, so everything is here already.
    const auto threads = r.Threads();
    // The thread ids were copied first because Take clears them along with the reports. Equal
    // sizes let one index serve both lists.
    const auto reports = r.Take();
    ASSERT_EQ(reports.size(), threads.size());
    int admobReports = 0;
    for (size_t i = 0; i < reports.size(); ++i) {
        // AdMob's reports are known by how they begin. Facebook's start with "fb", so "fbRewarded
        // loaded" doesn't match "rewarded" at position 0 and is expected on the main thread.
        const bool fromAdMob =
            reports[i].rfind("admob", 0) == 0 || reports[i].rfind("banner", 0) == 0 ||
            reports[i].rfind("interstitial", 0) == 0 || reports[i].rfind("rewarded", 0) == 0;
        EXPECT_EQ(threads[i], fromAdMob ? sdkThread : mainThread) << reports[i];
        admobReports += fromAdMob;
    }
    EXPECT_EQ(admobReports, 7);  // initialised, three loads, opening, reward, closed
    EXPECT_NE(std::find(reports.begin(), reports.end(), "rewarded reward 1.000000 coins"),
              reports.end());
}

TEST(AdMobThread, AThrowingHandlerIsLoggedAndTheNextEventsStillArrive) {
    sdk::AdPlatform ads{sdktest::Scripted()};
    Recorder r;
    // The log outlives a single test, so lines left by earlier ones are dropped before the exact
    // comparison below.
    iron::Log::TakeNew();
    auto ad = ads.AdMob().CreateRewarded("unit");
    auto handlers = sdktest::AdMobHandlers(r, "rewarded");
    // Replaces one handler and leaves the rest recording. An exception that escaped a std::thread
    // would end the process, so it has to be caught around the handler; the later closed report
    // shows that the thread went on.
    handlers.onLoaded = [] { throw std::runtime_error("handler bug"); };
    ad->SetHandlers(handlers);
    ASSERT_EQ(ads.ConsoleLine("admob rewarded loaded"), "ok");
    ASSERT_EQ(ads.ConsoleLine("admob rewarded closed"), "ok");
    ads.Pump(0.1);
    EXPECT_EQ(r.Take(), std::vector<std::string>{"rewarded closed"});
    // The exception's text is kept after a prefix that names the network, and the list must hold
    // this one line.
    EXPECT_EQ(iron::Log::TakeNew(),
              std::vector<std::string>{"admob: an event handler threw: handler bug"});
}

struct KeyCase {
    std::string key;
    bool initialises;
    // The key itself is not printed: test output is a log too.
    friend std::ostream& operator<<(std::ostream& out, const KeyCase& c) {
        return out << c.key.size() << " characters";
    }
};

class AppLovinKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(AppLovinKey, NeverAppearsInLogsStateOrAnswers) {
    const auto& c = GetParam();
    iron::Log::TakeNew();
    sdk::AdPlatform ads{sdktest::Scripted()};
    auto& applovin = ads.AppLovin();
    applovin.SetSdkKey(c.key);
    applovin.InitializeSdk();
    EXPECT_EQ(applovin.IsInitialized(), c.initialises);
    applovin.SetEventReceiver("MainMenu");
    std::vector<std::string> messages;
    // The callback refers to the local vector, so it is unregistered before the test ends.
    const auto token =
        applovin.RegisterReceiver("MainMenu", [&](const std::string& m) { messages.push_back(m); });

    std::vector<std::string> seen;
    // Console answers are checked too. Without initialisation these lines are refused, and an
    // error text could quote the key just as a log line could.
    seen.push_back(ads.ConsoleLine("applovin sdk event LOADED"));
    seen.push_back(ads.ConsoleLine("applovin rewarded ready"));
    seen.push_back(ads.ConsoleLine("applovin interstitial closed"));
    // These calls run for good and bad keys alike, to reach the places that may log or report.
    // Their messages are collected by the Pump that follows.
    applovin.ShowInterstitial();
    applovin.LoadIncentInterstitial();
    applovin.ShowRewardedInterstitial();
    applovin.ShowBanner(1, 2);
    ads.Pump(1.0);
    seen.push_back(ads.State().dump());
    for (const auto& line : iron::Log::TakeNew()) seen.push_back(line);
    for (const auto& m : messages) seen.push_back(m);
    if (!c.initialises) {
        // A refused key must leave the network as if it had not been set up, even after the show
        // and load calls above.
        EXPECT_EQ(ads.State()["applovin"]["interstitial"]["exists"], false);
    }

    // Looks for the complete key in all that was gathered: answers, state, log lines and receiver
    // messages.
    for (const auto& text : seen) {
        EXPECT_EQ(text.find(c.key), std::string::npos) << "the key leaked into: " << text;
    }
    applovin.UnregisterReceiver(token);
}

// One good key and one bad for each rule: placeholder text, 85 characters, 85 plus a character
// that isn't allowed, which makes the length right again, and 87 characters.
INSTANTIATE_TEST_SUITE_P(
    Keys, AppLovinKey,
    ::testing::Values(KeyCase{sdktest::TestSdkKey(), true}, KeyCase{"YOUR_SDK_KEY_HERE", false},
                      KeyCase{sdktest::TestSdkKey().substr(0, 85), false},
                      KeyCase{sdktest::TestSdkKey().substr(0, 85) + "!", false},
                      KeyCase{sdktest::TestSdkKey() + "Z", false}));

TEST(AppLovinKeyMissing, IsLoggedAndTheSdkStaysDown) {
    iron::Log::TakeNew();
    sdk::AdPlatform ads{sdktest::Scripted()};
    // No key was set, unlike the bad keys above. The failure is told by the log, not by an
    // exception, and the platform remains usable.
    ads.AppLovin().InitializeSdk();
    EXPECT_FALSE(ads.AppLovin().IsInitialized());
    EXPECT_EQ(
        iron::Log::TakeNew(),
        std::vector<std::string>{"applovin: no SDK key was set; the SDK stays uninitialised"});
}

}  // namespace
