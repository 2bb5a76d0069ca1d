#pragma once
#include "engine/Engine.h"
#include "game/services/RewardedVideoType.h"

// What the screens and the level flow may ask of the ads: the one seam between them and the
// ads manager. The manager implements it, and so do the tests' stand-ins. The names are the
// manager's own operations, so every caller keeps its order of networks and of recording the
// purpose exactly as written at the call site.
class AdService {
  public:
    virtual ~AdService() = default;

    // Banner.
    virtual void ShowAdmobBannerAd() = 0;
    virtual void HideAdmobBannerAd() = 0;

    // Rewarded videos and their one purpose.
    virtual bool IsVideoNetworkRewardedAvailable() = 0;
    virtual void ShowVideoNetworkRewardedVideo() = 0;
    virtual bool IsAdmobRewardedAdAvailable() = 0;
    virtual void ShowAdmobRewardedAd() = 0;
    virtual bool IsFacebookRewardedVideoAvailable() = 0;
    virtual void ShowFacebookRewardedVideo() = 0;
    virtual RewardedVideoType rewardedVideoType() const = 0;
    virtual void rewardedVideoType(RewardedVideoType value) = 0;

    // Interstitials.
    virtual bool IsVideoNetworkInterstitialAvailable() = 0;
    virtual void ShowVideoNetworkInterstitial() = 0;
    virtual bool IsFacebookInterstitialAvailable() = 0;
    virtual void ShowFacebookInterstitial() = 0;
    virtual bool IsAdmobInterstitialAdAvailable() = 0;
    virtual void ShowAdmobInterstitialAd() = 0;
    virtual void ShowApplovinInterstitial() = 0;

    // The service of this run, or nullptr when there is none: every caller asks, and does
    // nothing without one. A service that is a component stops being current once it is gone,
    // so a caller never reaches a destroyed manager.
    static AdService* Current();
    // Makes SERVICE current (nullptr: none). OWNER is the component whose life it shares.
    static void Use(AdService* service, iron::Component* owner = nullptr);
};
