#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/Event.h"
#include "game/services/AdService.h"
#include "game/services/RewardedVideoType.h"
#include "sdk/AdPlatform.h"

// A text the game fixes itself; content and the console may read it but not set it.
struct FixedText {
    std::string value;
    operator const std::string&() const { return value; }
};

// One ad as the manager has put it on screen. A network may report one reward twice for the
// same ad; the ticket lets it pay once, while the next ad gets a ticket of its own.
struct AdTicket {
    bool shown = false;
    // Its one paying signal has been taken (paid, or the ad ended without pay).
    bool settled = false;
};

// The game's one facade over the four ad networks. It lives on a long-lived object made at
// start-up, keeps one ad per network and format loading, answers which ads are ready, shows
// them on request and turns each paying signal into one call of the reward routing. It decides
// nothing about when ads appear; the screens and the level flow do, through AdService.
class AdsManager : public iron::Component, public sdk::videonet::Listener, public AdService {
  public:
    enum class AdMode : int32_t { TestMode = 0, LiveMode = 1 };

    // The network's public sample units, used for every AdMob request in test mode.
    static constexpr const char* kTestBannerUnit = "ca-app-pub-3940256099942544/6300978111";
    static constexpr const char* kTestInterstitialUnit = "ca-app-pub-3940256099942544/1033173712";
    static constexpr const char* kTestRewardedUnit = "ca-app-pub-3940256099942544/5224354917";
    // What the AppLovin key reads when the build was given none.
    static constexpr const char* kSdkKeyPlaceholder = "YOUR_SDK_KEY_HERE";
    static constexpr const char* kSdkKeyVariable = "IRONMANE_APPLOVIN_SDK_KEY";
    // The only object name AppLovin's messages are delivered to.
    static constexpr const char* kAppLovinReceiver = "MainMenu";
    static constexpr const char* kAdRequestKeyword = "action game";

    static iron::Ref<AdsManager> instance;
    // Raised on the main thread each time a paying signal reaches the routing, with the purpose
    // it was routed by (also None: the signal was honoured, nothing was owed).
    static iron::Event<RewardedVideoType> onRewardRouted;

    RewardedVideoType rewardedVideoType() const override { return rewardedVideoType_; }
    void rewardedVideoType(RewardedVideoType value) override { rewardedVideoType_ = value; }

    AdMode adMode = AdMode::TestMode;
    bool testMode = true;
    std::string admobAndroidBanner;
    std::string admobAndroidInterstitial;
    std::string admobAndroidRewarded;
    std::string admobIosBanner;
    std::string admobIosInterstitial;
    std::string admobIosRewarded;
    std::shared_ptr<sdk::admob::Banner> bannerView;
    std::shared_ptr<sdk::admob::Interstitial> interstitialAd;
    std::shared_ptr<sdk::admob::Rewarded> rewardedAd;
    std::shared_ptr<sdk::facebook::RewardedVideo> rewardedVideoAd;
    bool isFbRewardedVideoLoaded = false;
    bool didFbRewardedVideoClosed = false;
    std::shared_ptr<sdk::facebook::Interstitial> interstitialAdFb;
    bool isFbInterstitialLoaded = false;
    bool didFbInterstitialClose = false;
    std::string fbAndroidBanner;
    std::string fbAndroidInterstitial;
    std::string fbAndroidRewardVideo;
    std::string fbIosBanner;
    std::string fbIosInterstitial;
    std::string fbIosRewardVideo;
    int fbRewardPurpose = 0;
    std::string videoNetworkAndroidID;
    std::string videoNetworkIosID;
    std::string gameId;
    FixedText myPlacementId{"rewardedVideo"};
    // Taken from the environment when the manager is created. Never logged, shown or dumped:
    // it is deliberately not a registered field.
    std::string SDK_KEY = kSdkKeyPlaceholder;
    bool IsPreloadingRewardedVideo = false;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // AdMob.
    void InitAdmobAds();
    void HandleInitCompleteAction();
    sdk::admob::Request CreateAdRequest() const;
    void RequestAdmobBannerAd();
    void ShowAdmobBannerAd() override;
    void HideAdmobBannerAd() override;
    void DestroyBannerAd();
    bool IsAdmobBannerVisible() const;
    void RequestAdmobInterstitialAd();
    bool IsAdmobInterstitialAdAvailable() override;
    void ShowAdmobInterstitialAd() override;
    void DestroyInterstitialAd();
    void RequestAdmobRewardedAd();
    bool IsAdmobRewardedAdAvailable() override;
    void ShowAdmobRewardedAd() override;
    void HandleRewardedAdLoaded();
    void HandleRewardedAdFailedToLoad(const std::string& message);
    void HandleRewardedAdOpening();
    void HandleRewardedAdFailedToShow(const std::string& message);
    // Runs on AdMob's own thread: the dispatch itself is handed to the main thread.
    void HandleUserEarnedReward(std::shared_ptr<AdTicket> sender, const sdk::admob::Reward& reward);
    void HandleRewardedAdClosed();

    // Facebook.
    void RequestFacebookInterstitial();
    bool IsFacebookInterstitialAvailable() override;
    void ShowFacebookInterstitial() override;
    void RequestFacebookRewardedVideo();
    bool IsFacebookRewardedVideoAvailable() override;
    void ShowFacebookRewardedVideo() override;

    // Video network.
    void InitVideoNetworkAds();
    bool IsVideoNetworkInterstitialAvailable() override;
    void ShowVideoNetworkInterstitial() override;
    bool IsVideoNetworkRewardedAvailable() override;
    void ShowVideoNetworkRewardedVideo() override;
    void OnVideoNetworkAdsReady(const std::string& placementId);
    void OnVideoNetworkAdsDidError(const std::string& message);
    void OnVideoNetworkAdsDidStart(const std::string& placementId);
    void OnVideoNetworkAdsDidFinish(const std::string& placementId,
                                    sdk::videonet::ShowResult result);

    // AppLovin.
    void InitAppLovin();
    void ShowApplovinInterstitial() override;
    void PreloadOrShowRewardedInterstitial();
    void ShowBanner();
    void onAppLovinEventReceived(std::string ev);

    bool IsAnyAdAvailable();
    void Log(std::string message);

    // The listener interface of the video network.
    void OnVideoReady(const std::string& placementId) override {
        OnVideoNetworkAdsReady(placementId);
    }
    void OnVideoError(const std::string& message) override { OnVideoNetworkAdsDidError(message); }
    void OnVideoStart(const std::string& placementId) override {
        OnVideoNetworkAdsDidStart(placementId);
    }
    void OnVideoFinish(const std::string& placementId, sdk::videonet::ShowResult result) override {
        OnVideoNetworkAdsDidFinish(placementId, result);
    }

    static void Register();

  private:
    // Pays the current purpose once for the shown ad behind the ticket. Main thread only.
    void DispatchReward(const std::shared_ptr<AdTicket>& ticket, const std::string& network);
    void ShowVideoNetworkPlacement(const std::string& placementId);

    RewardedVideoType rewardedVideoType_ = RewardedVideoType::None;
    // The manager as its handlers see it: reads as null once the manager is gone. Set in Awake,
    // before any handler exists, and never changed after, so AdMob's thread may copy it.
    iron::Ref<AdsManager> self_;
    std::shared_ptr<AdTicket> rewardedAdTicket_;
    std::shared_ptr<AdTicket> rewardedVideoAdTicket_;
    // Video network placements shown and not finished yet, each with its ticket.
    std::map<std::string, std::shared_ptr<AdTicket>> videoNetworkShows_;
    bool listening_ = false;
    uint64_t appLovinReceiver_ = 0;
};

// A network's or a player's text made safe for one log line: valid UTF-8, no control
// characters, and not longer than maxBytes (the cut is marked).
std::string LogSafeText(const std::string& text, size_t maxBytes = 256);
