/*
 * Gives the level flow tests a fixture that rebuilds the engine, the preference store and the
 * flow's static state before each test, then installs recorders for sound and analytics. Tests
 * start a level through StartLevel, move time on with Frames or Seconds, and read the scene back
 * by object path. Anything static that a test may change has to be put back in SetUp, because it
 * outlives the engine's objects.
 */
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Content.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Registrar.h"
#include "engine/store/Prefs.h"
#include "game/frontend/LevelReseter.h"
#include "game/levelflow/GameStateManager.h"
#include "game/progress/PlayerPrefsManager.h"
#include "game/widgets/LeveFailWaitRadial.h"
#include "tests/fakes/FakeAdService.h"

namespace lftest {

inline iron::Engine& E() {
    return iron::Engine::Get();
}

// Every clip played, as "clip" for one-shots and "play:clip" for Play, in order.
class SoundLog : public iron::AudioSink {
  public:
    std::vector<std::string> played;
    void Play(const void*, const std::string& clip, float, bool) override {
        played.push_back("play:" + clip);
    }
    void PlayOneShot(const void*, const std::string& clip, float) override {
        played.push_back(clip);
    }
    // Positioned sounds are logged like one-shots, without their position.
    void PlayAt(const std::string& clip, const glm::vec3&, float) override {
        played.push_back(clip);
    }
    void Stop(const void*) override {}
    void SetVolume(const void*, float) override {}
    void SetListener(const glm::vec3&, const glm::vec3&) override {}
    // Matches the whole entry, so Count("win") does not include "play:win".
    int Count(const std::string& clip) const {
        int n = 0;
        for (auto& p : played) n += p == clip;
        return n;
    }
};

using FakeAds = fakes::FakeAds;

// A fresh world, store, clock and set of statics for every test, with the level flow's test
// content (fixtures/content) loaded and the analytics facade recording.
class LevelFlowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        iron::Registrar::RunAll();
        iron::Engine::Reset();
        iron::Prefs::Use(iron::KeyValueStore::OpenInMemory());
        // A fixed seed makes random template choices the same on every run.
        iron::Random::Seed(7);
        iron::Log::Clear();
        GameStateManager::instance = nullptr;
        GameStateManager::onGameStart.Clear();
        GameStateManager::onPlayerSpawned.Clear();
        GameStateManager::onTimeLimitIndicator.Clear();
        // Starts at 1, not 0: the rate panel test relies on this to see the panel on the second
        // completion.
        GameStateManager::rateScreenCounter = 1;
        GameStateManager::adsCounter = 0;
        GameStateManager::isGameRunning = false;
        LevelReseter::mapCheckerStatic = 0;
        LeveFailWaitRadial::Radial.Clear();
        AdService::Use(nullptr);
        analytics.Install();
        sounds = std::make_shared<SoundLog>();
        iron::AudioSink::Install(sounds);

        // Built from this header's own path, so the tests do not depend on the working directory.
        auto root = std::filesystem::path(__FILE__).parent_path() / "fixtures" / "content";
        content = std::make_shared<iron::ContentLibrary>(root.string());
        // A fatal failure in SetUp keeps the test body from running without its content.
        ASSERT_EQ(content->Load(), "");
        ASSERT_EQ(content->ValidateAll(), "");
        iron::Engine::Get().SetContent(content);
    }
    void TearDown() override {
        iron::Engine::Reset();
        AdService::Use(nullptr);
        // The recorder is a member of the fixture and dies after TearDown, so it is unhooked here
        // first.
        AnalyticsService::Use(nullptr);
        iron::AudioSink::Install(nullptr);
        iron::Prefs::Use(nullptr);
    }

    static void Frames(int n) {
        for (int i = 0; i < n; ++i) iron::Engine::Get().RunFrame(1.0 / 30.0);
    }
    // Runs frames until SECONDS of unscaled time have gone by.
    static void Seconds(double seconds) {
        auto& e = iron::Engine::Get();
        // The tiny margin absorbs rounding in the summed frame times. Without it, Seconds(1.0)
        // could run a 31st frame when 30 steps add up to just under one second.
        double end = e.time.unscaledTime + seconds - 1e-9;
        while (e.time.unscaledTime < end) e.RunFrame(1.0 / 30.0);
    }

    // Loads the test level scene on story one at level INDEX and runs the frames in which the
    // loader picks the level and the level hands itself over.
    GameStateManager& StartLevel(int index) {
        // Both keys are written before the scene loads, and they overwrite what a test stored
        // earlier. A test that needs another story or level must set it after this call.
        PlayerPrefsManager::SetSMap(1);
        PlayerPrefsManager::SetCurrentLevelOfStoryOne(index);
        EXPECT_EQ(iron::Engine::Get().LoadSceneNow("Level"), "");
        Frames(2);
        EXPECT_TRUE(GameStateManager::instance);
        return *GameStateManager::instance;
    }

    static iron::Object* At(const std::string& path) { return iron::Engine::Get().FindPath(path); }
    // A missing object also reads as inactive.
    static bool Active(const std::string& path) {
        iron::Object* o = At(path);
        return o && o->ActiveInHierarchy();
    }
    // A missing object or text gives a marker string, so a comparison fails with the path in its
    // message instead of crashing.
    static std::string TextAt(const std::string& path) {
        iron::Object* o = At(path);
        auto* t = o ? o->GetComponent<iron::Text>() : nullptr;
        return t ? t->text : "<no text at " + path + ">";
    }
    static int CountNamed(const std::string& name) {
        int n = 0;
        iron::Engine::Get().ForEachObject([&](iron::Object* o) { n += o->Name() == name; });
        return n;
    }

    std::shared_ptr<iron::ContentLibrary> content;
    std::shared_ptr<SoundLog> sounds;
    // What the level reported, in order.
    fakes::FakeAnalytics analytics;
    // An alias, so events.clear() empties the recorder itself. It must stay declared after
    // analytics, which it binds to.
    std::vector<std::string>& events = analytics.events;
};

}  // namespace lftest
