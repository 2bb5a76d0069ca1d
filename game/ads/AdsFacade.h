#pragma once
#include <functional>

#include "game/ads/RewardedVideoType.h"

// The level flow's door to the ads manager. The level code asks only through these functions;
// the ads manager plugs itself in by filling AdsFacade::hooks once (for example from a start
// hook or its Awake):
//
//     AdsFacade::hooks.exists = [] { return AdsManager::instance != nullptr; };
//     AdsFacade::hooks.showAdmobBannerAd = [] { AdsManager::instance->ShowAdmobBannerAd(); };
//     ...
//
// Every function here first asks Exists(): with no manager (hooks empty, or `exists`
// answering false) queries answer false and actions do nothing. The names mirror the ads
// manager's own operations, so the callers keep their order of networks and of setting the
// purpose exactly as written at the call site.
namespace AdsFacade {

struct Hooks {
    // Whether the ads manager's instance exists right now.
    std::function<bool()> exists;

    // Banner.
    std::function<void()> showAdmobBannerAd;
    std::function<void()> hideAdmobBannerAd;

    // Rewarded videos and their purpose (the manager's rewardedVideoType).
    std::function<bool()> isVideoNetworkRewardedAvailable;
    std::function<void()> showVideoNetworkRewardedVideo;
    std::function<bool()> isAdmobRewardedAdAvailable;
    std::function<void()> showAdmobRewardedAd;
    std::function<void(RewardedVideoType)> setRewardedVideoType;
    std::function<RewardedVideoType()> getRewardedVideoType;
    std::function<bool()> isFacebookRewardedVideoAvailable;
    std::function<void()> showFacebookRewardedVideo;

    // Interstitials.
    std::function<bool()> isVideoNetworkInterstitialAvailable;
    std::function<void()> showVideoNetworkInterstitial;
    std::function<bool()> isFacebookInterstitialAvailable;
    std::function<void()> showFacebookInterstitial;
    std::function<bool()> isAdmobInterstitialAdAvailable;
    std::function<void()> showAdmobInterstitialAd;
    std::function<void()> showApplovinInterstitial;
};

inline Hooks hooks;

inline bool Exists() {
    return hooks.exists && hooks.exists();
}

namespace detail {
inline bool Ask(const std::function<bool()>& f) {
    return Exists() && f && f();
}
inline void Do(const std::function<void()>& f) {
    if (Exists() && f) f();
}
}  // namespace detail

inline void ShowAdmobBannerAd() {
    detail::Do(hooks.showAdmobBannerAd);
}
inline void HideAdmobBannerAd() {
    detail::Do(hooks.hideAdmobBannerAd);
}

inline bool IsVideoNetworkRewardedAvailable() {
    return detail::Ask(hooks.isVideoNetworkRewardedAvailable);
}
inline void ShowVideoNetworkRewardedVideo() {
    detail::Do(hooks.showVideoNetworkRewardedVideo);
}
inline bool IsAdmobRewardedAdAvailable() {
    return detail::Ask(hooks.isAdmobRewardedAdAvailable);
}
inline void ShowAdmobRewardedAd() {
    detail::Do(hooks.showAdmobRewardedAd);
}
inline void SetRewardedVideoType(RewardedVideoType t) {
    if (Exists() && hooks.setRewardedVideoType) hooks.setRewardedVideoType(t);
}
inline bool IsFacebookRewardedVideoAvailable() {
    return detail::Ask(hooks.isFacebookRewardedVideoAvailable);
}
inline void ShowFacebookRewardedVideo() {
    detail::Do(hooks.showFacebookRewardedVideo);
}
inline RewardedVideoType GetRewardedVideoType() {
    return Exists() && hooks.getRewardedVideoType ? hooks.getRewardedVideoType()
                                                  : RewardedVideoType::None;
}

inline bool IsVideoNetworkInterstitialAvailable() {
    return detail::Ask(hooks.isVideoNetworkInterstitialAvailable);
}
inline void ShowVideoNetworkInterstitial() {
    detail::Do(hooks.showVideoNetworkInterstitial);
}
inline bool IsFacebookInterstitialAvailable() {
    return detail::Ask(hooks.isFacebookInterstitialAvailable);
}
inline void ShowFacebookInterstitial() {
    detail::Do(hooks.showFacebookInterstitial);
}
inline bool IsAdmobInterstitialAdAvailable() {
    return detail::Ask(hooks.isAdmobInterstitialAdAvailable);
}
inline void ShowAdmobInterstitialAd() {
    detail::Do(hooks.showAdmobInterstitialAd);
}
inline void ShowApplovinInterstitial() {
    detail::Do(hooks.showApplovinInterstitial);
}

// Drops every hook (tests; an ads manager that goes away).
inline void Reset() {
    hooks = Hooks{};
}

}  // namespace AdsFacade
