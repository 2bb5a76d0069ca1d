// Which network serves each kind of ad the game asks for, in which order they are tried, and
// when a rewarded video's purpose is recorded: all of it in the two tables below, so that no
// screen chooses networks of its own.
#include <initializer_list>
#include <iterator>

#include "game/services/AdService.h"

namespace {

enum class Ad {
    VideoNetworkRewarded,
    AdmobRewarded,
    FacebookRewarded,
    VideoNetworkInterstitial,
    FacebookInterstitial,
    AdmobInterstitial,
    ApplovinInterstitial,
};

// When a choice writes the manager's one rewarded-video purpose.
enum class Record {
    Never,
    Before,     // the requested purpose, before the show
    After,      // the requested purpose, after the show
    ClearFirst  // None, before the show: an interstitial whose finish must pay nothing
};

struct Choice {
    Ad ad;
    Record record = Record::Never;
    // Asked whether it is ready first; without, it is asked to show ready or not (the network
    // then does what it does with an ad that has not loaded).
    bool ifReady = true;
    // Shown once it is ready. A choice that is not shown still counts as an offer taken: the
    // caller says nothing.
    bool show = true;
};

using Choices = std::initializer_list<Choice>;

struct RewardedRow {
    RewardedVideoType purpose;
    Choices choices;
};

using P = RewardedVideoType;

// Each purpose's rewarded video, by the screen that asks for it. Level selection and the
// outcome screens fall back on AdMob, the main menu does not; the purpose goes in before the
// video network's show (its finish may come at once) and after AdMob's; the skip records it
// after either show.
const RewardedRow kRewarded[] = {
    {P::ForCashLevelSelect,
     {{Ad::VideoNetworkRewarded, Record::Before}, {Ad::AdmobRewarded, Record::After}}},
    {P::ForCashMainMenu, {{Ad::VideoNetworkRewarded, Record::Before}}},
    {P::ForCashDoubleReward,
     {{Ad::VideoNetworkRewarded, Record::Before}, {Ad::AdmobRewarded, Record::After}}},
    {P::FOrSkipLevel,
     {{Ad::VideoNetworkRewarded, Record::After}, {Ad::AdmobRewarded, Record::After}}},
    // Character selection: Facebook's video, paying what was recorded last. The video
    // network's default placement is no rewarded video: with only that ready there is nothing
    // to show, and nothing to say either.
    {P::None, {{Ad::FacebookRewarded}, {Ad::VideoNetworkInterstitial, Record::Never, true, false}}},
};

// The interstitial rotation of leaving a level, one row a step: each step prefers another
// network, and the last asks AppLovin, ready or not, when nothing else is.
const Choices kRotation[] = {
    {{Ad::VideoNetworkInterstitial, Record::ClearFirst}, {Ad::FacebookInterstitial}},
    {{Ad::FacebookInterstitial}, {Ad::AdmobInterstitial}},
    {{Ad::AdmobInterstitial},
     {Ad::VideoNetworkInterstitial, Record::ClearFirst},
     {Ad::ApplovinInterstitial, Record::Never, false}},
};
constexpr int32_t kRotationSteps = static_cast<int32_t>(std::size(kRotation));

// The level selection's back control.
const Choice kBackButton = {Ad::AdmobInterstitial, Record::Never, false};

}  // namespace

// The networks' side of the seam, as the tables use it.
struct AdPlacement {
    struct Network {
        bool (AdService::*ready)();  // nullptr: the network answers no readiness question
        void (AdService::*show)();
    };
    static const Network& Of(Ad ad) {
        static const Network kNetworks[] = {
            // In the order of Ad.
            {&AdService::IsVideoNetworkRewardedAvailable,
             &AdService::ShowVideoNetworkRewardedVideo},
            {&AdService::IsAdmobRewardedAdAvailable, &AdService::ShowAdmobRewardedAd},
            {&AdService::IsFacebookRewardedVideoAvailable, &AdService::ShowFacebookRewardedVideo},
            {&AdService::IsVideoNetworkInterstitialAvailable,
             &AdService::ShowVideoNetworkInterstitial},
            {&AdService::IsFacebookInterstitialAvailable, &AdService::ShowFacebookInterstitial},
            {&AdService::IsAdmobInterstitialAdAvailable, &AdService::ShowAdmobInterstitialAd},
            {nullptr, &AdService::ShowApplovinInterstitial},
        };
        return kNetworks[static_cast<int>(ad)];
    }
    static bool Ready(AdService& s, Ad ad) {
        const Network& n = Of(ad);
        return n.ready && (s.*n.ready)();
    }
    static void Show(AdService& s, Ad ad) { (s.*Of(ad).show)(); }

    // Takes the first choice that is ready: false when none is.
    static bool TryInOrder(AdService& s, Choices choices, RewardedVideoType purpose) {
        for (const Choice& c : choices) {
            if (c.ifReady && !Ready(s, c.ad)) continue;
            if (c.record == Record::Before) s.rewardedVideoType(purpose);
            if (c.record == Record::ClearFirst) s.rewardedVideoType(RewardedVideoType::None);
            if (c.show) Show(s, c.ad);
            if (c.record == Record::After) s.rewardedVideoType(purpose);
            return true;
        }
        return false;
    }
};

bool AdService::ShowRewarded(RewardedVideoType purpose) {
    for (const RewardedRow& row : kRewarded)
        if (row.purpose == purpose) return AdPlacement::TryInOrder(*this, row.choices, purpose);
    return false;  // a purpose no screen offers a video for
}

void AdService::ShowInterstitial() {
    int32_t step = interstitialStep;
    // A step outside the rotation (set from outside) shows nothing and stays.
    if (step < 0 || step >= kRotationSteps) return;
    // The step moves on before any network is asked, so it moves whether or not one shows.
    interstitialStep = (step + 1) % kRotationSteps;
    AdPlacement::TryInOrder(*this, kRotation[step], RewardedVideoType::None);
}

void AdService::ShowBackButtonInterstitial() {
    AdPlacement::TryInOrder(*this, {kBackButton}, RewardedVideoType::None);
}
