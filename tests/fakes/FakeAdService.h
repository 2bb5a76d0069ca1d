/*
 * Test doubles for the ads and analytics services that the game reaches through a static current
 * pointer. Install puts the fake's own address in that slot, and the destructor empties it again,
 * so a fake has to stay alive and in place while the code under test runs; that is also why
 * copying is disabled. Requests are appended as strings to one list per fake, which lets a test
 * compare content and order in a single step.
 */
#pragma once
#include <string>
#include <vector>

#include "game/services/AdService.h"
#include "game/services/AnalyticsService.h"

namespace fakes {

// A stand-in ads manager: which ads are ready is set by the test, and what was asked of it is
// recorded in order. Current from Install() until it goes.
class FakeAds : public AdService {
  public:
    // No ad is ready until a test says so, and showing one does not use it up: the flag stays as
    // it was set.
    bool videoNetworkRewarded = false, admobRewarded = false, facebookRewarded = false;
    bool videoNetworkInterstitial = false, facebookInterstitial = false, admobInterstitial = false;
    RewardedVideoType purpose = RewardedVideoType::None;
    std::vector<std::string> calls;

    FakeAds() = default;
    FakeAds(const FakeAds&) = delete;
    FakeAds& operator=(const FakeAds&) = delete;
    ~FakeAds() override {
        // The slot is emptied only if it still holds this fake, so one that goes away after
        // another was installed leaves the newer one in place.
        if (AdService::Current() == this) AdService::Use(nullptr);
    }
    void Install() { AdService::Use(this); }

    // The show methods only log. No ad plays and no reward or closing callback follows, so a test
    // sees the request and nothing after it.
    void ShowAdmobBannerAd() override { calls.push_back("banner show"); }
    void HideAdmobBannerAd() override { calls.push_back("banner hide"); }
    bool IsVideoNetworkRewardedAvailable() override { return videoNetworkRewarded; }
    void ShowVideoNetworkRewardedVideo() override { calls.push_back("videonet rewarded"); }
    bool IsAdmobRewardedAdAvailable() override { return admobRewarded; }
    void ShowAdmobRewardedAd() override { calls.push_back("admob rewarded"); }
    bool IsFacebookRewardedVideoAvailable() override { return facebookRewarded; }
    void ShowFacebookRewardedVideo() override { calls.push_back("facebook rewarded"); }
    RewardedVideoType rewardedVideoType() const override { return purpose; }
    // The purpose goes into the same list as the shows, so a test can tell whether it was set
    // before or after one. It is written as the enum's number, as in "purpose 1". Reading the
    // purpose leaves no entry.
    void rewardedVideoType(RewardedVideoType t) override {
        purpose = t;
        calls.push_back("purpose " + std::to_string(static_cast<int>(t)));
    }
    bool IsVideoNetworkInterstitialAvailable() override { return videoNetworkInterstitial; }
    void ShowVideoNetworkInterstitial() override { calls.push_back("videonet interstitial"); }
    bool IsFacebookInterstitialAvailable() override { return facebookInterstitial; }
    void ShowFacebookInterstitial() override { calls.push_back("facebook interstitial"); }
    bool IsAdmobInterstitialAdAvailable() override { return admobInterstitial; }
    void ShowAdmobInterstitialAd() override { calls.push_back("admob interstitial"); }
    void ShowApplovinInterstitial() override { calls.push_back("applovin interstitial"); }
};

// A stand-in analytics facade: every report as one line ("name k=v", "firebase name").
class FakeAnalytics : public AnalyticsService {
  public:
    std::vector<std::string> events;

    FakeAnalytics() = default;
    FakeAnalytics(const FakeAnalytics&) = delete;
    FakeAnalytics& operator=(const FakeAnalytics&) = delete;
    ~FakeAnalytics() override {
        if (AnalyticsService::Current() == this) AnalyticsService::Use(nullptr);
    }
    void Install() { AnalyticsService::Use(this); }

    void AddCustomEvent(std::string name, const Parameters& parameters) override {
        // The by-value name doubles as the line being built: "start" with level set to 3 becomes
        // "start level=3". Without parameters the bare name is recorded.
        for (auto& [k, v] : parameters) name += " " + k + "=" + v;
        events.push_back(name);
    }
    void AddFirebaseAnalytics(std::string name) override { events.push_back("firebase " + name); }
};

}  // namespace fakes
