// Feeds arbitrary AppLovin event messages to the ads manager, both straight to its receiver
// and through the simulated SDK's delivery. Whatever arrives, the game must not crash, must
// grant nothing, and must write only clean log lines.
//
// With clang this is a libFuzzer target; otherwise it is a program that replays the files it is
// given (or the files of the folders it is given), which is how CTest runs the seed corpus.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Registrar.h"
#include "engine/store/KeyValueStore.h"
#include "engine/store/Prefs.h"
#include "game/ads/AdsManager.h"
#include "sdk/AdPlatform.h"

namespace {

// A well-formed AppLovin key made up for this program, so the SDK delivers messages.
std::string FuzzSdkKey() {
    std::string key;
    const std::string pattern = "Fz9_aL3-qW5e";
    while (key.size() < 86) key += pattern[key.size() % pattern.size()];
    return key;
}

[[noreturn]] void Fail(const std::string& what, const std::string& input) {
    std::fprintf(stderr, "fuzz_applovin_events: %s\ninput: %s\n", what.c_str(),
                 nlohmann::json(input)
                     .dump(-1, ' ', true, nlohmann::json::error_handler_t::replace)
                     .c_str());
    std::abort();
}

struct World {
    std::unique_ptr<sdk::AdPlatform> platform;
    int routed = 0;

    World() {
        setenv(AdsManager::kSdkKeyVariable, FuzzSdkKey().c_str(), 1);
        iron::Registrar::RunAll();
        iron::Prefs::Use(iron::KeyValueStore::OpenInMemory());
        sdk::AdSimSettings settings;
        settings.mode = sdk::SimMode::Scripted;
        platform = std::make_unique<sdk::AdPlatform>(settings);
        sdk::AdPlatform::SetCurrent(platform.get());
        AdsManager::onRewardRouted.Subscribe([this](RewardedVideoType) { ++routed; });
        iron::Object* o = iron::Engine::Get().CreateObject("AdsManagerObject");
        o->AddComponent<AdsManager>();
        // Past the start-up: AppLovin is initialised a tenth of a second in.
        for (int i = 0; i < 6; ++i) Frame();
        if (!platform->AppLovin().IsInitialized()) Fail("AppLovin did not initialise", "");
        // Something to pay, were anything paid.
        AdsManager::instance->rewardedVideoType(RewardedVideoType::ForCashMainMenu);
    }
    void Frame() {
        platform->Pump(1.0 / 30.0);
        iron::Engine::Get().RunFrame(1.0 / 30.0);
    }
};

void CheckLogLines(const std::string& input) {
    const std::string echo = iron::LogSafeText(input);
    for (const std::string& line : iron::Log::TakeNew()) {
        try {
            (void)nlohmann::json(line).dump();  // throws on bytes that are not UTF-8
        } catch (const nlohmann::json::exception&) {
            Fail("a log line is not valid UTF-8", input);
        }
        for (unsigned char c : line)
            if (c < 0x20 || c == 0x7F) Fail("a log line holds a control character", input);
        if (line != echo && line.rfind("Rewarded ", 0) == 0 &&
            input.rfind("REWARDAPPROVEDINFO|", 0) != 0)
            Fail("a reward was logged for a message that is not a reward", input);
    }
}

void RunOne(World& w, const std::string& input) {
    AdsManager* m = AdsManager::instance.get();
    if (!m) Fail("the ads manager has gone", input);
    const int cash = iron::Prefs::GetInt("Cash");
    m->IsPreloadingRewardedVideo = !input.empty() && (input[0] & 1);
    m->onAppLovinEventReceived(input);
    CheckLogLines(input);
    // The SDK refuses an empty message; anything else is delivered by the next frame.
    if (!input.empty()) {
        if (w.platform->ConsoleEvent("applovin", "sdk", "event", input) != "ok")
            Fail("the SDK refused a message", input);
        w.Frame();
        CheckLogLines(input);
    }
    if (w.routed != 0) Fail("an AppLovin message reached the reward routing", input);
    if (iron::Prefs::GetInt("Cash") != cash) Fail("an AppLovin message changed the cash", input);
    iron::Log::Clear();
}

World& TheWorld() {
    static World w;
    return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RunOne(TheWorld(), std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}

#ifndef IRONMANE_LIBFUZZER
int main(int argc, char** argv) {
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path p = argv[i];
        if (std::filesystem::is_directory(p)) {
            for (const auto& e : std::filesystem::directory_iterator(p))
                if (e.is_regular_file()) files.push_back(e.path());
        } else {
            files.push_back(p);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: fuzz_applovin_events FILE|FOLDER...\n");
        return 2;
    }
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "fuzz_applovin_events: cannot read %s\n", f.string().c_str());
            return 2;
        }
        std::string input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    }
    std::printf("%zu passed, 0 failed\n", files.size());
    return 0;
}
#endif
