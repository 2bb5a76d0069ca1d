/*
 * Turns the callbacks of the four simulated ad networks into lines of text in one list, so that a
 * test can compare what was reported, in which order and on which thread. A test makes a platform
 * and a recorder, lets Wired create the ads and attach handlers, drives the platform by Pump or
 * console lines, and then reads the list with Take. The handlers hold a reference to the recorder,
 * so it must outlive anything that may still report. The remaining helpers supply settings, a key
 * and test names.
 */
#pragma once
#include <cctype>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sdk/AdPlatform.h"

namespace sdktest {

// Collects what the SDKs report, from whichever thread they report it on.
class Recorder {
  public:
    // One lock covers both vectors because AdMob reports from another thread. They grow together,
    // so the same index in each belongs to the same report.
    void Add(std::string what) {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(std::move(what));
        threads_.push_back(std::this_thread::get_id());
    }
    // Empties the recorder, so the next call returns just what came later. The thread ids go as
    // well: call Threads first if both are needed.
    std::vector<std::string> Take() {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::string> out;
        out.swap(calls_);
        threads_.clear();
        return out;
    }
    std::vector<std::thread::id> Threads() {
        std::lock_guard<std::mutex> lock(mutex_);
        return threads_;
    }

  private:
    std::mutex mutex_;
    std::vector<std::string> calls_;
    std::vector<std::thread::id> threads_;
};

// The label is captured by value because callers pass temporaries and the handlers outlive this
// call; the recorder is captured by reference and must outlive them.
inline sdk::admob::Handlers AdMobHandlers(Recorder& r, const std::string& who) {
    sdk::admob::Handlers h;
    h.onLoaded = [&r, who] { r.Add(who + " loaded"); };
    h.onFailedToLoad = [&r, who](const std::string& m) { r.Add(who + " failedToLoad " + m); };
    h.onOpening = [&r, who] { r.Add(who + " opening"); };
    h.onFailedToShow = [&r, who](const std::string& m) { r.Add(who + " failedToShow " + m); };
    // std::to_string prints six decimals, so an amount of 2.5 gives "reward 2.500000 gems".
    h.onUserEarnedReward = [&r, who](const sdk::admob::Reward& reward) {
        r.Add(who + " reward " + std::to_string(reward.amount) + " " + reward.type);
    };
    h.onClosed = [&r, who] { r.Add(who + " closed"); };
    return h;
}

inline sdk::facebook::Handlers FacebookHandlers(Recorder& r, const std::string& who) {
    sdk::facebook::Handlers h;
    h.onLoaded = [&r, who] { r.Add(who + " loaded"); };
    h.onError = [&r, who](const std::string& e) { r.Add(who + " error " + e); };
    h.onImpression = [&r, who] { r.Add(who + " impression"); };
    h.onClicked = [&r, who] { r.Add(who + " clicked"); };
    h.onClosed = [&r, who] { r.Add(who + " closed"); };
    h.onDidFinishHandling = [&r, who] { r.Add(who + " finished"); };
    h.onValidated = [&r, who] { r.Add(who + " validated"); };
    h.onNotValidated = [&r, who] { r.Add(who + " notValidated"); };
    return h;
}

// One listener hears all placements, so its lines name the placement, except errors, which arrive
// with a message alone.
class VideoListener : public sdk::videonet::Listener {
  public:
    explicit VideoListener(Recorder& r) : r_(r) {}
    void OnVideoReady(const std::string& p) override { r_.Add("videonet ready " + p); }
    void OnVideoError(const std::string& m) override { r_.Add("videonet error " + m); }
    void OnVideoStart(const std::string& p) override { r_.Add("videonet start " + p); }
    void OnVideoFinish(const std::string& p, sdk::videonet::ShowResult result) override {
        r_.Add("videonet finish " + p + " " + sdk::videonet::ToString(result));
    }

  private:
    Recorder& r_;
};

// A well-formed AppLovin key made up for the tests.
inline std::string TestSdkKey() {
    std::string key;
    // The index is the current length modulo the pattern's twelve characters: seven full rounds
    // make 84, and its first two characters complete the 86. The key tests derive wrong lengths
    // and characters from this result.
    const std::string pattern = "Qx7_kP2-zR9m";
    while (key.size() < 86) key += pattern[key.size() % pattern.size()];
    return key;
}

// Everything the game's ads manager would set up, with every report going to the recorder.
struct Wired {
    // Both references must outlive this object. It must also stay where it was built, because
    // callbacks capture its address and the video network is given the address of its listener.
    Recorder& r;
    sdk::AdPlatform& ads;
    // Members are initialised in order of declaration, so r is already bound when the listener
    // takes it.
    VideoListener listener{r};
    std::shared_ptr<sdk::admob::Banner> banner;
    std::shared_ptr<sdk::admob::Interstitial> interstitial;
    std::shared_ptr<sdk::admob::Rewarded> rewarded;
    std::shared_ptr<sdk::facebook::Interstitial> fbInterstitial;
    std::shared_ptr<sdk::facebook::RewardedVideo> fbRewarded;
    uint64_t receiver = 0;

    Wired(Recorder& recorder, sdk::AdPlatform& platform) : r(recorder), ads(platform) {
        auto& admob = ads.AdMob();
        admob.Initialize([this](const sdk::admob::InitStatus&) { r.Add("admob initialized"); });
        sdk::admob::Request request;
        request.AddKeyword("game").AddExtra("color_bg", "9B30FF");
        banner = admob.CreateBanner("unit-banner", sdk::admob::kStandardBanner,
                                    sdk::admob::Position::Top);
        // Handlers go on before Load, here and for the other ads, so that no answer can come
        // before there is someone to hear it.
        banner->SetHandlers(AdMobHandlers(r, "banner"));
        banner->Load(request);
        interstitial = admob.CreateInterstitial("unit-interstitial");
        interstitial->SetHandlers(AdMobHandlers(r, "interstitial"));
        interstitial->Load(request);
        rewarded = admob.CreateRewarded("unit-rewarded");
        rewarded->SetHandlers(AdMobHandlers(r, "rewarded"));
        rewarded->Load(request);

        fbInterstitial = ads.Facebook().CreateInterstitial("fb-interstitial");
        fbInterstitial->SetHandlers(FacebookHandlers(r, "fbInterstitial"));
        fbInterstitial->Load();
        fbRewarded = ads.Facebook().CreateRewardedVideo("fb-rewarded");
        fbRewarded->SetHandlers(FacebookHandlers(r, "fbRewarded"));
        fbRewarded->Load();

        ads.VideoNetwork().AddListener(&listener);
        ads.VideoNetwork().Initialize("1234567", true);

        auto& applovin = ads.AppLovin();
        // The key has to come before InitializeSdk, which leaves the SDK uninitialised without
        // one.
        applovin.SetSdkKey(TestSdkKey());
        applovin.InitializeSdk();
        applovin.SetEventReceiver("MainMenu");
        receiver = applovin.RegisterReceiver(
            "MainMenu", [this](const std::string& m) { r.Add("applovin " + m); });
    }
    ~Wired() {
        // The listener and the receiver's callback both point into this object, so they are
        // withdrawn before its members go.
        ads.VideoNetwork().RemoveListener(&listener);
        ads.AppLovin().UnregisterReceiver(receiver);
    }
};

// A test name made from a case's text: "admob rewarded reward 1 coins" ->
// admob_rewarded_reward_1_coins.
inline std::string CaseName(const std::string& text) {
    std::string name;
    // The cast matters: isalnum is undefined for negative values, which a plain char may hold.
    // Lines that differ just in punctuation give the same name, and GoogleTest rejects duplicates.
    for (char c : text) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    // An empty line is a valid case, but GoogleTest doesn't accept an empty name.
    return name.empty() ? "empty" : name;
}

// In this mode ads load, show and end by console lines, not by elapsed time.
inline sdk::AdSimSettings Scripted() {
    sdk::AdSimSettings s;
    s.mode = sdk::SimMode::Scripted;
    return s;
}

}  // namespace sdktest
