#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sdk/AdNetwork.h"

namespace sdk {
class AdSimulation;
}

// The simulated AppLovin network. It reports everything as text messages sent to a receiver
// object by name, on the main thread (delivered by AdPlatform::Pump):
//   "LOADED" / "LOADFAILED"            a rewarded interstitial asked for has loaded / not filled
//   "DISPLAYED"                        a full-screen ad is on screen
//   "DISPLAYFAILED"                    a show was asked for with nothing ready (or another ad up)
//   "VIDEOBEGAN" / "VIDEOSTOPPED"      a rewarded interstitial's video starts / stops
//   "REWARDAPPROVEDINFO|amount|currency"  a rewarded interstitial played to its end
//   "USERCLOSEDEARLY"                  a rewarded interstitial was closed before its end
//   "HIDDEN"                           the full-screen ad has gone
// The SDK key is a secret: it is kept only to check it, and appears in no log line, state or
// message.
namespace sdk::applovin {

// Banner position values: any of these for x and y.
inline constexpr int kPositionCentre = -10000;
inline constexpr int kPositionTop = -20000;
inline constexpr int kPositionLeft = -30000;
inline constexpr int kPositionRight = -40000;
inline constexpr int kPositionBottom = -50000;

// A well-formed key: 86 letters, digits, underscores or hyphens.
bool IsWellFormedSdkKey(const std::string& key);

class Client final : public AdNetwork {
  public:
    using MessageHandler = std::function<void(const std::string& message)>;

    explicit Client(std::shared_ptr<AdSimulation> sim);

    void SetSdkKey(const std::string& key);
    bool HasSdkKey() const;
    // Initialises with the key set before; a missing or malformed key is logged (without the
    // key) and the SDK stays uninitialised. The interstitial then preloads by itself.
    void InitializeSdk();
    bool IsInitialized() const;

    // The name of the object that receives the SDK's messages.
    void SetEventReceiver(const std::string& objectName);
    // Objects make themselves reachable by name; a message goes to the oldest receiver of the
    // chosen name. Returns a token for UnregisterReceiver.
    uint64_t RegisterReceiver(const std::string& objectName, MessageHandler handler);
    void UnregisterReceiver(uint64_t token);

    void SetRewardedVideoUsername(const std::string& name);
    std::string RewardedVideoUsername() const;

    bool HasPreloadedInterstitial() const;
    // Shows the preloaded interstitial; with none, reports DISPLAYFAILED.
    void ShowInterstitial();
    bool IsIncentInterstitialReady() const;
    // Asks for a rewarded interstitial; reports LOADED or LOADFAILED.
    void LoadIncentInterstitial();
    // Shows the rewarded interstitial; with none ready, reports DISPLAYFAILED.
    void ShowRewardedInterstitial();

    // Position values above; anything else is logged and the banner stays as it was.
    void ShowBanner(int x, int y);
    void HideBanner();
    bool IsBannerVisible() const;

    std::string_view Name() const override { return "applovin"; }
    std::vector<std::string> Formats() const override;
    FormatState StateLocked(const std::string& format) const override;
    std::string ConsoleEventLocked(const std::string& format, const std::string& event,
                                   const std::string& arg) override;
    std::vector<BannerStrip> BannersLocked() const override;

  private:
    struct Receiver {
        uint64_t token;
        std::string name;
        MessageHandler handler;
    };
    struct Slot {
        bool ready = false;
        bool loading = false;
        uint64_t generation = 0;
        uint64_t showId = 0;
    };
    void SendLocked(std::string message);
    void PreloadInterstitialLocked();
    void ShowLocked(bool rewarded);

    std::shared_ptr<AdSimulation> sim_;
    std::string sdkKey_;
    bool initialized_ = false;
    std::string receiverName_;
    std::vector<Receiver> receivers_;
    uint64_t nextToken_ = 1;
    std::string username_;
    Slot interstitial_;
    Slot incent_;
    bool bannerVisible_ = false;
    BannerStrip::Vertical bannerVertical_ = BannerStrip::Vertical::Bottom;
    BannerStrip::Horizontal bannerHorizontal_ = BannerStrip::Horizontal::Centre;
};

}  // namespace sdk::applovin
