#pragma once
#include <cstdint>

#include "engine/Engine.h"
#include "game/services/RewardedVideoType.h"

// What the screens and the level flow may ask of the ads: the one seam between them and the
// ads manager. They ask for a purpose (a rewarded video that pays for this, an interstitial as
// the player leaves a level); which network serves it, in which order the networks are tried
// and when the purpose is recorded are the ads' own business, written once in
// game/services/AdPlacement.cpp. The manager implements the networks' side, and so do the
// tests' stand-ins.
class AdService {
  public:
    virtual ~AdService() = default;

    // Banner.
    virtual void ShowAdmobBannerAd() = 0;
    virtual void HideAdmobBannerAd() = 0;

    // Shows a rewarded video that pays for PURPOSE, from the first network of that purpose's
    // order that has one, and records the purpose as that order says. False when none has:
    // nothing is shown, no purpose is recorded, and the caller tells the player. None asks for
    // a video that records no purpose of its own (character selection's): it pays whatever
    // purpose was recorded last.
    bool ShowRewarded(RewardedVideoType purpose);
    // One step of the interstitial rotation run as the player leaves a level: the step moves on
    // whether or not a network has an ad to show.
    void ShowInterstitial();
    // The level selection's back control: AdMob's interstitial, asked to show ready or not.
    void ShowBackButtonInterstitial();
    // The rotation's step, 0, 1 or 2: the whole run's, across scene loads (the level flow
    // names it adsCounter).
    static inline int32_t interstitialStep = 0;

    // The service of this run, or nullptr when there is none: every caller asks, and does
    // nothing without one. A service that is a component stops being current once it is gone,
    // so a caller never reaches a destroyed manager.
    static AdService* Current();
    // Makes SERVICE current (nullptr: none). OWNER is the component whose life it shares.
    static void Use(AdService* service, iron::Component* owner = nullptr);

  private:
    // What each network has ready and shows, and the one purpose: only the placement rules
    // above call these.
    virtual bool IsVideoNetworkRewardedAvailable() = 0;
    virtual void ShowVideoNetworkRewardedVideo() = 0;
    virtual bool IsAdmobRewardedAdAvailable() = 0;
    virtual void ShowAdmobRewardedAd() = 0;
    virtual bool IsFacebookRewardedVideoAvailable() = 0;
    virtual void ShowFacebookRewardedVideo() = 0;
    virtual RewardedVideoType rewardedVideoType() const = 0;
    virtual void rewardedVideoType(RewardedVideoType value) = 0;
    virtual bool IsVideoNetworkInterstitialAvailable() = 0;
    virtual void ShowVideoNetworkInterstitial() = 0;
    virtual bool IsFacebookInterstitialAvailable() = 0;
    virtual void ShowFacebookInterstitial() = 0;
    virtual bool IsAdmobInterstitialAdAvailable() = 0;
    virtual void ShowAdmobInterstitialAd() = 0;
    virtual void ShowApplovinInterstitial() = 0;

    friend struct AdPlacement;
};
