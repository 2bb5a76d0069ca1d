/*
 * Supports the ads tests with a temporary content folder, log searches and a gtest fixture that
 * runs the game's ads code against simulated services. Setup rebuilds the state that outlives a
 * test: engine world, in-memory prefs, log, static singletons and the current platform and
 * analytics. A test then spawns the ads object, raises network events as console words and runs
 * frames so the game code can react. Results are read back from the shown ads, the reward counter,
 * the console and the log. The services are reached through global pointers to objects the fixture
 * owns, so teardown clears those pointers before the fixture dies.
 */
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Content.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "engine/Registrar.h"
#include "engine/automation/Console.h"
#include "engine/store/KeyValueStore.h"
#include "engine/store/Prefs.h"
#include "game/ads/AdsManager.h"
#include "game/ads/AdsServices.h"
#include "game/ads/AnalyticsScript.h"
#include "game/progress/PlayerPrefsManager.h"
#include "sdk/AdPlatform.h"
#include "sdk/Analytics.h"

namespace adstest {

// A well-formed AppLovin key made up for the tests (86 letters, digits, '_' and '-').
inline std::string TestSdkKey() {
    std::string key;
    // Indexing by the key's current length repeats the 12 characters in order: seven full rounds
    // make 84, then the first two bring it to 86.
    const std::string pattern = "Tk4-wQ8_nB3v";
    while (key.size() < 86) key += pattern[key.size() % pattern.size()];
    return key;
}

// A content folder in a temporary directory, from relative path -> text.
class TempContent {
  public:
    explicit TempContent(const std::map<std::string, std::string>& files) {
        static int counter = 0;
        // The process id separates test runs going on at once, and the counter separates several
        // folders within one run.
        root_ = std::filesystem::temp_directory_path() /
                ("ironmane-ads-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(root_);
        for (const auto& [rel, text] : files) {
            auto p = root_ / rel;
            std::filesystem::create_directories(p.parent_path());
            // The stream is a temporary, closed at the end of this statement, so the text is on
            // disk before Install reads it. Binary mode keeps line endings as given.
            std::ofstream(p, std::ios::binary) << text;
        }
    }
    ~TempContent() {
        std::error_code ec;
        // The error_code overload reports a failed removal without throwing, which matters inside
        // a destructor.
        std::filesystem::remove_all(root_, ec);
    }
    // Returns the first error text, or an empty string on success. The engine receives the library
    // only after both loading and validation pass, so a failed install leaves its current content
    // in place.
    std::string Install() {
        lib_ = std::make_shared<iron::ContentLibrary>(root_.string());
        if (auto e = lib_->Load(); !e.empty()) return e;
        if (auto e = lib_->ValidateAll(); !e.empty()) return e;
        iron::Engine::Get().SetContent(lib_);
        return "";
    }

  private:
    std::filesystem::path root_;
    std::shared_ptr<iron::ContentLibrary> lib_;
};

// Matches a whole log line exactly; use LoggedSomethingWith for a fragment.
inline bool Logged(const std::string& line) {
    const auto& all = iron::Log::All();
    return std::find(all.begin(), all.end(), line) != all.end();
}

inline bool LoggedSomethingWith(const std::string& part) {
    for (const auto& line : iron::Log::All())
        if (line.find(part) != std::string::npos) return true;
    return false;
}

// A fresh world, store and pair of simulated services (networks scripted: nothing loads until
// a test raises the event) for every test. Frames pump the networks as the game does.
class AdsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        iron::Registrar::RunAll();
        iron::Engine::Reset();
        iron::Prefs::Use(iron::KeyValueStore::OpenInMemory());
        iron::Log::Clear();
        iron::MainThreadQueue::Drain();
        // These statics live as long as the process, so a value left by an earlier test would
        // otherwise be seen here.
        AdsManager::instance = nullptr;
        AdsManager::onRewardRouted.Clear();
        AnalyticsScript::instance = nullptr;
        AdService::Use(nullptr);
        AnalyticsService::Use(nullptr);
        // A key set in the developer's own shell must not change what the tests see.
        unsetenv(AdsManager::kSdkKeyVariable);
        NewPlatform(Scripted());
        analytics = std::make_unique<sdk::Analytics>(sdk::AnalyticsSettings{});
        sdk::Analytics::SetCurrent(analytics.get());
        AdsServices::InstallFrameHook();
        AdsServices::RegisterConsoleCommands();
        rewards = 0;
        // The handler captures this fixture, so TearDown has to clear the event before the fixture
        // is destroyed.
        AdsManager::onRewardRouted.Subscribe([this](RewardedVideoType) { ++rewards; });
    }
    void TearDown() override {
        // The world is reset while the platform and analytics are still current, so whatever runs
        // during the reset can still reach them.
        iron::Engine::Reset();
        iron::MainThreadQueue::Drain();
        if (platform) platform->Shutdown();
        sdk::AdPlatform::SetCurrent(nullptr);
        sdk::Analytics::SetCurrent(nullptr);
        AdsManager::onRewardRouted.Clear();
        AdService::Use(nullptr);
        AnalyticsService::Use(nullptr);
        unsetenv(AdsManager::kSdkKeyVariable);
        iron::Prefs::Use(nullptr);
    }

    static sdk::AdSimSettings Scripted() {
        sdk::AdSimSettings s;
        s.mode = sdk::SimMode::Scripted;
        return s;
    }
    void NewPlatform(const sdk::AdSimSettings& settings) {
        if (platform) platform->Shutdown();
        // The assignment destroys the previous platform, so the global pointer has to be moved to
        // the new one straight afterwards.
        platform = std::make_unique<sdk::AdPlatform>(settings);
        sdk::AdPlatform::SetCurrent(platform.get());
    }

    // The ads object as the start-up makes it: identifiers set, then created (Awake runs).
    AdsManager* Spawn(AdsManager::AdMode mode = AdsManager::AdMode::TestMode,
                      const std::string& name = "AdsManagerObject") {
        auto& e = iron::Engine::Get();
        iron::Object* o = e.CreateObject(name);
        // Keeping the object inactive holds Awake back until the fields below are filled in;
        // activating it at the end is what runs it.
        o->SetActive(false);
        auto* m = o->AddComponent<AdsManager>();
        m->adMode = mode;
        m->admobAndroidBanner = "live-banner";
        m->admobAndroidInterstitial = "live-interstitial";
        m->admobAndroidRewarded = "live-rewarded";
        m->fbAndroidInterstitial = "fb-interstitial";
        m->fbAndroidRewardVideo = "fb-rewarded";
        m->videoNetworkAndroidID = "4127391";
        o->SetActive(true);
        return m;
    }
    // Created and past its first frame, with AdMob initialised and its ads requested.
    AdsManager* Started(AdsManager::AdMode mode = AdsManager::AdMode::TestMode) {
        AdsManager* m = Spawn(mode);
        // The first frame comes before the event so the manager has started by the time AdMob
        // reports in; the second lets it act on that report.
        Frames(1);
        Ads("admob sdk initialized");
        Frames(1);
        return m;
    }

    // Raises a simulated network event, as the console's `ads` command does.
    void Ads(const std::string& words) { ASSERT_EQ(platform->ConsoleLine(words), "ok") << words; }
    std::string Console(const std::string& line) { return console.Execute(line); }

    static void Frames(int n) {
        // Steps are fixed at a thirtieth of a second, so Frames(30) stands for one second.
        for (int i = 0; i < n; ++i) iron::Engine::Get().RunFrame(1.0 / 30.0);
    }
    static void Seconds(double seconds) {
        auto& e = iron::Engine::Get();
        // Unscaled time keeps the loop moving even if the game is paused. The tiny margin absorbs
        // rounding: thirty steps may sum to just under 1.0, and without it Seconds(1) could run a
        // 31st frame. Partial steps round up, so 0.05 seconds takes two frames.
        double end = e.time.unscaledTime + seconds - 1e-9;
        while (e.time.unscaledTime < end) e.RunFrame(1.0 / 30.0);
    }
    // A screen that pays a reward, on an object of its own.
    template <class T>
    T* Receiver(const std::string& name) {
        iron::Object* o = iron::Engine::Get().CreateObject(name);
        return o->AddComponent<T>();
    }
    std::vector<std::string> Shown() {
        // Each entry becomes the network and the format joined by a space, in the order the
        // platform returned them.
        std::vector<std::string> out;
        for (const auto& s : platform->TakeShown())
            out.push_back(s["network"].get<std::string>() + " " + s["format"].get<std::string>());
        return out;
    }

    std::unique_ptr<sdk::AdPlatform> platform;
    std::unique_ptr<sdk::Analytics> analytics;
    iron::Console console;
    // Counts routed rewards of whatever type; SetUp zeroes it and subscribes the handler that
    // raises it.
    int rewards = 0;
};

}  // namespace adstest
