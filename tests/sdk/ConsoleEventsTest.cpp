// The console drives the simulated networks in scripted mode: each event must reach exactly the
// handler the game attached, with its arguments, and anything it cannot deliver is an error.
#include <gtest/gtest.h>

#include "SdkTestSupport.h"

namespace {

using sdktest::Recorder;
using sdktest::Wired;

class ScriptedAds : public ::testing::Test {
  protected:
    // Declared before the platform and therefore destroyed after it, so handlers stored in the
    // platform don't outlive the recorder they refer to. GoogleTest builds a new fixture for each
    // test, which gives each case a fresh platform.
    Recorder r;
    sdk::AdPlatform ads{sdktest::Scripted()};
};

struct EventCase {
    const char* line;
    // The complete list expected after the line, in order. An empty list means the console accepts
    // the event but no handler hears of it.
    std::vector<std::string> reports;
    friend std::ostream& operator<<(std::ostream& out, const EventCase& c) { return out << c.line; }
};

// The parameter comes in through WithParamInterface because ScriptedAds already derives from Test;
// TestWithParam would bring in a second Test base.
class ConsoleEvent : public ScriptedAds, public ::testing::WithParamInterface<EventCase> {};

TEST_P(ConsoleEvent, ReachesOnlyItsHandlerWithItsArguments) {
    // Handlers of all four networks are attached, so an event that strays to another handler shows
    // up as a wrong or extra line.
    Wired wired(r, ads);
    // Wired has asked for initialisation and loads by now. A report here would also mix with those
    // of the case, so the test stops if there is one.
    ads.Pump(0.1);
    ASSERT_TRUE(r.Take().empty()) << "scripted mode must not load or initialise by itself";

    // The answer just says that the line was accepted. The handler's report is collected after the
    // next Pump.
    EXPECT_EQ(ads.ConsoleLine(GetParam().line), "ok");
    ads.Pump(0.1);
    EXPECT_EQ(r.Take(), GetParam().reports);
}

// Text after the event name is passed on whole, spaces included, as in "Request timed out";
// without text, a failed AdMob load reports "No fill". Reward amounts are printed with six
// decimals, so 2.5 becomes 2.500000. A video error carries its message but not the placement. For
// AppLovin, a ready rewarded ad sends LOADED while a ready interstitial sends nothing.
INSTANTIATE_TEST_SUITE_P(
    AllNetworks, ConsoleEvent,
    ::testing::Values(
        EventCase{"admob sdk initialized", {"admob initialized"}},
        EventCase{"admob banner loaded", {"banner loaded"}},
        EventCase{"admob banner failed Request timed out",
                  {"banner failedToLoad Request timed out"}},
        EventCase{"admob interstitial loaded", {"interstitial loaded"}},
        EventCase{"admob interstitial failed", {"interstitial failedToLoad No fill"}},
        EventCase{"admob rewarded opening", {"rewarded opening"}},
        EventCase{"admob rewarded failedtoshow Ad expired", {"rewarded failedToShow Ad expired"}},
        EventCase{"admob rewarded reward 2.5 gems", {"rewarded reward 2.500000 gems"}},
        EventCase{"admob rewarded reward 1 coins", {"rewarded reward 1.000000 coins"}},
        EventCase{"admob rewarded closed", {"rewarded closed"}},
        EventCase{"facebook interstitial loaded", {"fbInterstitial loaded"}},
        EventCase{"facebook interstitial failed Network error",
                  {"fbInterstitial error Network error"}},
        EventCase{"facebook interstitial impression", {"fbInterstitial impression"}},
        EventCase{"facebook interstitial clicked", {"fbInterstitial clicked"}},
        EventCase{"facebook interstitial closed", {"fbInterstitial closed"}},
        EventCase{"facebook interstitial destroyed", {"fbInterstitial finished"}},
        EventCase{"facebook rewarded closed", {"fbRewarded closed"}},
        EventCase{"facebook rewarded validated", {"fbRewarded validated"}},
        EventCase{"facebook rewarded notvalidated", {"fbRewarded notValidated"}},
        EventCase{"videonet default ready", {"videonet ready default"}},
        EventCase{"videonet rewardedVideo start", {"videonet start rewardedVideo"}},
        EventCase{"videonet default error Out of videos", {"videonet error Out of videos"}},
        EventCase{"videonet rewardedVideo finish Finished",
                  {"videonet finish rewardedVideo Finished"}},
        EventCase{"videonet rewardedVideo finish Skipped",
                  {"videonet finish rewardedVideo Skipped"}},
        EventCase{"videonet default finish Failed", {"videonet finish default Failed"}},
        EventCase{"applovin sdk event REWARDAPPROVEDINFO|10|coins",
                  {"applovin REWARDAPPROVEDINFO|10|coins"}},
        EventCase{"applovin sdk event LOADED", {"applovin LOADED"}},
        EventCase{"applovin rewarded ready", {"applovin LOADED"}},
        EventCase{"applovin interstitial ready", {}}),
    [](const auto& info) { return sdktest::CaseName(info.param.line); });

struct ErrorCase {
    const char* line;
    // A fragment that the answer must contain, so the rest of the wording is free to change.
    const char* mentions;
    friend std::ostream& operator<<(std::ostream& out, const ErrorCase& c) { return out << c.line; }
};

class ConsoleError : public ScriptedAds, public ::testing::WithParamInterface<ErrorCase> {};

// Nothing has been created or initialised: every handle is missing.
TEST_P(ConsoleError, AnswersErrorAndRaisesNothing) {
    // The listener and the receiver are attached although neither network is initialised. An event
    // raised in spite of the error would then be recorded and fail the test.
    sdktest::VideoListener listener(r);
    ads.VideoNetwork().AddListener(&listener);
    ads.AppLovin().SetEventReceiver("MainMenu");
    const auto token =
        ads.AppLovin().RegisterReceiver("MainMenu", [this](const std::string& m) { r.Add(m); });

    const std::string answer = ads.ConsoleLine(GetParam().line);
    // Searching backwards from position 0 can match at position 0 alone, so this asks whether the
    // answer starts with the prefix.
    EXPECT_EQ(answer.rfind("error: ", 0), 0u) << answer;
    EXPECT_NE(answer.find(GetParam().mentions), std::string::npos) << answer;
    ads.Pump(0.1);
    EXPECT_TRUE(r.Take().empty());
    // The listener is local and ends before the fixture's platform, which holds its address.
    ads.VideoNetwork().RemoveListener(&listener);
    ads.AppLovin().UnregisterReceiver(token);
}

// The cases also pin which problem is named when a line has several. "admob banner reward 1 coins"
// complains about the event although no banner exists, and "videonet bonus ready" about the format
// although the network isn't initialised. An event must also suit its format: validated belongs to
// Facebook's rewarded ad and is unknown for its interstitial.
INSTANTIATE_TEST_SUITE_P(
    MissingHandlesAndUnknownNames, ConsoleError,
    ::testing::Values(ErrorCase{"nosuchnet rewarded loaded", "unknown network 'nosuchnet'"},
                      ErrorCase{"", "needs a network"}, ErrorCase{"admob", "needs a network"},
                      ErrorCase{"admob video loaded", "no format 'video'"},
                      ErrorCase{"admob banner reward 1 coins", "unknown event 'reward'"},
                      ErrorCase{"admob rewarded loaded", "no ad exists"},
                      ErrorCase{"admob sdk initialized", "not asked to initialise"},
                      ErrorCase{"facebook rewarded loaded", "no ad exists"},
                      ErrorCase{"facebook interstitial validated", "unknown event 'validated'"},
                      ErrorCase{"videonet rewardedVideo ready", "not initialised"},
                      ErrorCase{"videonet bonus ready", "no format 'bonus'"},
                      ErrorCase{"applovin sdk event LOADED", "not initialised"},
                      ErrorCase{"applovin banner ready", "no format 'banner'"}),
    [](const auto& info) { return sdktest::CaseName(info.param.line); });

struct BadArgumentCase {
    const char* line;
    const char* mentions;
    friend std::ostream& operator<<(std::ostream& out, const BadArgumentCase& c) {
        return out << c.line;
    }
};

// Kept apart from ConsoleError because its cases need the opposite start: handles that exist.
class ConsoleBadArgument : public ScriptedAds,
                           public ::testing::WithParamInterface<BadArgumentCase> {};

TEST_P(ConsoleBadArgument, AnswersErrorForExistingHandles) {
    // With all handles in place a missing ad can't be the cause, so the error must come from the
    // argument.
    Wired wired(r, ads);
    const std::string answer = ads.ConsoleLine(GetParam().line);
    EXPECT_EQ(answer.rfind("error: ", 0), 0u) << answer;
    EXPECT_NE(answer.find(GetParam().mentions), std::string::npos) << answer;
    ads.Pump(0.1);
    // A refused line must not leave a half-formed event in the queue.
    EXPECT_TRUE(r.Take().empty());
}

// The amount comes first and must be a real number: "coins 1" is refused for its order and "nan
// coins" although many number parsers accept nan. A missing finish result gets the same answer as
// an unknown one.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ConsoleBadArgument,
    ::testing::Values(
        BadArgumentCase{"admob rewarded reward", "needs an amount"},
        BadArgumentCase{"admob rewarded reward coins 1", "needs an amount"},
        BadArgumentCase{"admob rewarded reward nan coins", "needs an amount"},
        BadArgumentCase{"videonet rewardedVideo finish Done", "Finished, Skipped or Failed"},
        BadArgumentCase{"videonet rewardedVideo finish", "Finished, Skipped or Failed"},
        BadArgumentCase{"applovin sdk event", "needs the message"},
        BadArgumentCase{"admob sdk ready", "unknown event 'ready'"}),
    [](const auto& info) { return sdktest::CaseName(info.param.line); });

TEST_F(ScriptedAds, DestroyedAndDisposedAdsAreGoneForTheConsoleAndRaiseNothingQueued) {
    Wired wired(r, ads);
    EXPECT_EQ(ads.ConsoleLine("admob banner loaded"), "ok");
    EXPECT_EQ(ads.ConsoleLine("facebook interstitial loaded"), "ok");
    // Both events were accepted before the ads go away, and the first Pump comes afterwards.
    // Ending an ad must therefore also cancel what is waiting for it.
    wired.banner->Destroy();
    wired.fbInterstitial->Dispose();
    ads.Pump(0.1);
    EXPECT_TRUE(r.Take().empty()) << "events queued before the destroy must not arrive";
    // The test still holds pointers to both ads here. For the console an ad ends with Destroy or
    // Dispose, not with its last pointer.
    EXPECT_NE(ads.ConsoleLine("admob banner loaded").find("no ad exists"), std::string::npos);
    EXPECT_NE(ads.ConsoleLine("facebook interstitial closed").find("no ad exists"),
              std::string::npos);
}

TEST_F(ScriptedAds, ShowsStayOnScreenUntilTheConsoleEndsThem) {
    Wired wired(r, ads);
    // Scripted mode loads nothing by itself, so the ad must be loaded by a line before Show can
    // succeed.
    ASSERT_EQ(ads.ConsoleLine("admob rewarded loaded"), "ok");
    ads.Pump(0.1);
    r.Take();

    wired.rewarded->Show();
    ads.Pump(1000.0);  // time alone ends nothing in scripted mode
    EXPECT_EQ(r.Take(), std::vector<std::string>{"rewarded opening"});
    auto screen = ads.FullScreen();
    ASSERT_TRUE(screen.has_value());
    EXPECT_EQ(screen->network, "admob");
    EXPECT_EQ(screen->format, "rewarded");
    EXPECT_TRUE(screen->rewarded);

    // The game asks for the next ad at once; the reward still belongs to the one on screen,
    // which the game no longer holds.
    wired.rewarded = ads.AdMob().CreateRewarded("unit-next");
    // The label "next" tells the two ads apart. If the console picked the newest ad instead of the
    // one on screen, the reward would be reported as "next reward 1.000000 coins".
    wired.rewarded->SetHandlers(sdktest::AdMobHandlers(r, "next"));
    EXPECT_EQ(ads.ConsoleLine("admob rewarded reward 1 coins"), "ok");
    EXPECT_EQ(ads.ConsoleLine("admob rewarded closed"), "ok");
    ads.Pump(0.1);
    EXPECT_EQ(r.Take(),
              (std::vector<std::string>{"rewarded reward 1.000000 coins", "rewarded closed"}));
    // The closed event does more than call the handler: it also frees the screen.
    EXPECT_FALSE(ads.FullScreen().has_value());
    EXPECT_EQ(ads.TakeShown().dump(), R"([{"network":"admob","format":"rewarded"}])");
    // TakeShown hands over the list and empties it, so a show is told once.
    EXPECT_EQ(ads.TakeShown().dump(), "[]");
}

TEST_F(ScriptedAds, StateReportsEachNetworkAndFormat) {
    Wired wired(r, ads);
    ASSERT_EQ(ads.ConsoleLine("admob banner loaded"), "ok");
    ASSERT_EQ(ads.ConsoleLine("facebook rewarded loaded"), "ok");
    ASSERT_EQ(ads.ConsoleLine("videonet rewardedVideo ready"), "ok");
    ASSERT_EQ(ads.ConsoleLine("applovin interstitial ready"), "ok");
    // Showing uses the ad up: in the expected text it is showing but no longer loaded.
    wired.fbRewarded->Show();
    ads.AppLovin().ShowBanner(sdk::applovin::kPositionCentre, sdk::applovin::kPositionBottom);

    // No Pump has run, so console lines and show calls must change the state at once, although
    // handler reports wait for one.
    const auto state = ads.State();
    // Compared as text, so the order of networks, formats and keys counts too. The AdMob banner
    // shows as soon as it is loaded, whereas the AppLovin banner counts as loaded without a
    // console line. AppLovin's units are empty because its ads were requested without one.
    const std::string expected =
        R"({"admob":{)"
        R"("banner":{"exists":true,"loaded":true,"showing":true,"unit":"unit-banner"},)"
        R"("interstitial":{"exists":true,"loaded":false,"showing":false,"unit":"unit-interstitial"},)"
        R"("rewarded":{"exists":true,"loaded":false,"showing":false,"unit":"unit-rewarded"}},)"
        R"("facebook":{)"
        R"("interstitial":{"exists":true,"loaded":false,"showing":false,"unit":"fb-interstitial"},)"
        R"("rewarded":{"exists":true,"loaded":false,"showing":true,"unit":"fb-rewarded"}},)"
        R"("videonet":{)"
        R"("default":{"exists":true,"loaded":false,"showing":false,"unit":"default"},)"
        R"("rewardedVideo":{"exists":true,"loaded":true,"showing":false,"unit":"rewardedVideo"}},)"
        R"("applovin":{)"
        R"("interstitial":{"exists":true,"loaded":true,"showing":false,"unit":""},)"
        R"("rewarded":{"exists":true,"loaded":false,"showing":false,"unit":""},)"
        R"("banner":{"exists":true,"loaded":true,"showing":true,"unit":""}}})";
    EXPECT_EQ(state.dump(), expected);

    // Hiding changes visibility alone; the banner still exists and can be shown again.
    wired.banner->Hide();
    EXPECT_FALSE(ads.State()["admob"]["banner"]["showing"].get<bool>());
    EXPECT_TRUE(ads.State()["admob"]["banner"]["exists"].get<bool>());
}

TEST(AdsStateText, UnitsThatAreNotUtf8CanStillBeWritten) {
    sdk::AdPlatform ads{sdktest::Scripted()};
    // The bytes ff and fe can't occur in valid UTF-8, and a JSON writer may throw on them. The
    // pointer is held so that the ad still exists when the state is written.
    auto ad = ads.AdMob().CreateInterstitial("ca-app\xff\xfe");
    std::string line;
    ASSERT_NO_THROW(line = ads.State().dump());
    // ef bf bd is the UTF-8 form of U+FFFD, the replacement character, so the readable part of the
    // unit survives and the bad bytes are replaced.
    EXPECT_NE(line.find("ca-app\xef\xbf\xbd"), std::string::npos) << line;
}

TEST(AdsStateFresh, NothingExistsBeforeTheGameAsks) {
    sdk::AdPlatform ads{sdktest::Scripted()};
    // Kept in a variable because items() refers to the object it is called on; a temporary would
    // be gone before the loop runs.
    const auto state = ads.State();
    for (const auto& [network, formats] : state.items()) {
        for (const auto& [format, s] : formats.items()) {
            EXPECT_FALSE(s["exists"].get<bool>()) << network << " " << format;
            EXPECT_FALSE(s["loaded"].get<bool>()) << network << " " << format;
            EXPECT_FALSE(s["showing"].get<bool>()) << network << " " << format;
        }
    }
}

TEST_F(ScriptedAds, BannerStripsFollowLoadHideAndDestroy) {
    Wired wired(r, ads);
    // The vector is the test's own copy, so it must be asked for again after each change. AdMob
    // comes first and AppLovin second while both have a strip.
    auto strips = ads.Banners();
    ASSERT_EQ(strips.size(), 2u);  // AdMob's (not loaded yet) and AppLovin's (not shown)
    EXPECT_FALSE(strips[0].visible);
    EXPECT_FALSE(strips[1].visible);

    ads.ConsoleLine("admob banner loaded");  // a loaded banner shows at once
    ads.AppLovin().ShowBanner(sdk::applovin::kPositionCentre, sdk::applovin::kPositionBottom);
    // Read without a Pump: strips follow the console line and ShowBanner immediately. AdMob's Top
    // was chosen when Wired created the banner, AppLovin's place by the ShowBanner arguments.
    strips = ads.Banners();
    ASSERT_EQ(strips.size(), 2u);
    EXPECT_EQ(strips[0].network, "admob");
    EXPECT_EQ(strips[0].vertical, sdk::BannerStrip::Vertical::Top);
    EXPECT_TRUE(strips[0].visible);
    EXPECT_EQ(strips[1].network, "applovin");
    EXPECT_EQ(strips[1].vertical, sdk::BannerStrip::Vertical::Bottom);
    EXPECT_EQ(strips[1].horizontal, sdk::BannerStrip::Horizontal::Centre);
    EXPECT_TRUE(strips[1].visible);

    wired.banner->Hide();
    EXPECT_FALSE(ads.Banners()[0].visible);
    // Show needs no new load after Hide, since the loaded banner was kept.
    wired.banner->Show();
    EXPECT_TRUE(ads.Banners()[0].visible);
    wired.banner->Destroy();
    ads.AppLovin().HideBanner();
    strips = ads.Banners();
    // Destroy removes AdMob's strip altogether, which moves AppLovin's to index 0. HideBanner
    // keeps the strip and just makes it invisible.
    ASSERT_EQ(strips.size(), 1u);
    EXPECT_EQ(strips[0].network, "applovin");
    EXPECT_FALSE(strips[0].visible);
}

}  // namespace
