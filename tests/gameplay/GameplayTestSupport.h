/*
 * Builds the small world that the gameplay tests run in and lets them step its time by hand. SetUp
 * clears the engine and the static state around it and installs a recording audio sink. StartLevel
 * then adds the level flow and the enemy tracking, and must come before anything that uses flow,
 * enemies or levelRoot. The timing helpers run frames of 1/30 s until a screen shows, so outcomes
 * are read from which screen is active and when.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Random.h"
#include "engine/Registrar.h"
#include "engine/store/Prefs.h"
#include "game/gameplay/enemies/EnemyManager.h"
#include "game/gameplay/hud/PlayerUIManager.h"
#include "game/levelflow/GameStateManager.h"
#include "game/progress/PlayerPrefsManager.h"
#include "game/services/AdService.h"
#include "game/services/AnalyticsService.h"

namespace gptest {

// Every clip played, one-shots as "clip", Play as "play:clip".
class SoundLog : public iron::AudioSink {
  public:
    std::vector<std::string> played;
    void Play(const void*, const std::string& clip, float, bool) override {
        played.push_back("play:" + clip);
    }
    void PlayOneShot(const void*, const std::string& clip, float) override {
        played.push_back(clip);
    }
    // Sounds placed in the world are logged as "at:clip", which lets a test tell them from
    // one-shots, logged without a prefix.
    void PlayAt(const std::string& clip, const glm::vec3&, float) override {
        played.push_back("at:" + clip);
    }
    // Stops, volumes and listener moves are dropped, so the log tells what was started but not for
    // how long or how loud.
    void Stop(const void*) override {}
    void SetVolume(const void*, float) override {}
    void SetListener(const glm::vec3&, const glm::vec3&) override {}
};

// A world with a level flow whose outcome screens show when the level completes or fails, and
// a level object with its enemy tracking, for the level index the test names.
class GameplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        iron::Registrar::RunAll();
        iron::Engine::Reset();
        iron::Prefs::Use(iron::KeyValueStore::OpenInMemory());
        // A fixed seed gives each test the same random draws, whichever tests ran before it.
        iron::Random::Seed(7);
        iron::Log::Clear();
        // Static members outlive Engine::Reset, so the instances and events are cleared by hand.
        // Otherwise a test could reach the manager or the subscribers of the one before it.
        GameStateManager::instance = nullptr;
        GameStateManager::onGameStart.Clear();
        GameStateManager::onPlayerSpawned.Clear();
        GameStateManager::onTimeLimitIndicator.Clear();
        GameStateManager::isGameRunning = false;
        EnemyManager::instance = nullptr;
        EnemyManager::onEnemyDead.Clear();
        PlayerUIManager::instance = nullptr;
        AdService::Use(nullptr);
        AnalyticsService::Use(nullptr);
        sounds = std::make_shared<SoundLog>();
        iron::AudioSink::Install(sounds);
    }
    void TearDown() override {
        // The world goes first, while the sound sink and the preference store are still installed
        // for whatever its objects do on the way out.
        iron::Engine::Reset();
        EnemyManager::onEnemyDead.Clear();
        GameStateManager::onGameStart.Clear();
        iron::AudioSink::Install(nullptr);
        iron::Prefs::Use(nullptr);
    }

    iron::Object* Make(const std::string& name, iron::Object* parent = nullptr) {
        return iron::Engine::Get().CreateObject(name, parent);
    }

    // The level flow and the level's enemy tracking for LEVEL.
    void StartLevel(int level) {
        // The level index is stored before the managers are created, so it is already there when
        // they start.
        PlayerPrefsManager::SetCurrentLevelOfStoryOne(level);
        auto* gm = Make("GameManager");
        flow = gm->AddComponent<GameStateManager>();
        flow->gameplayScreen = Make("GameplayScreen");
        flow->levelCompletedScreen = Make("Completed");
        flow->levelFailScreen = Make("Failed");
        // Both outcome screens start hidden, because the waiting helpers take an active screen as
        // the sign of the outcome.
        flow->levelCompletedScreen->SetActive(false);
        flow->levelFailScreen->SetActive(false);
        levelRoot = Make("Level");
        enemies = levelRoot->AddComponent<EnemyManager>();
        Frames(1);
        // Switched on after the first frame, so that a later ActiveSelf of false shows that the
        // flow hid it.
        flow->gameplayScreen->SetActive(true);
    }

    static void Frames(int n) {
        for (int i = 0; i < n; ++i) iron::Engine::Get().RunFrame(1.0 / 30.0);
    }
    static void Seconds(double seconds) {
        auto& e = iron::Engine::Get();
        // Unscaled time keeps slow motion from stretching the wait. The tiny margin stops rounding
        // from adding a frame: 2.0 / 30 runs two frames, not three.
        double end = e.time.unscaledTime + seconds - 1e-9;
        while (e.time.unscaledTime < end) e.RunFrame(1.0 / 30.0);
    }
    // Seconds of play (at most LIMIT) until SCREEN shows; -1 when it never does.
    static double SecondsUntil(iron::Object* screen, double limit = 8.0) {
        auto& e = iron::Engine::Get();
        double start = e.time.unscaledTime;
        while (e.time.unscaledTime - start < limit) {
            // Checked before the frame is run, so a screen that is already showing gives 0.
            if (screen->ActiveSelf()) return e.time.unscaledTime - start;
            e.RunFrame(1.0 / 30.0);
        }
        // No elapsed time can be negative, so -1 cannot be mistaken for a result.
        return -1;
    }
    double SecondsUntilCompleted(double limit = 8.0) {
        return SecondsUntil(flow->levelCompletedScreen.get(), limit);
    }
    double SecondsUntilFailed(double limit = 8.0) {
        return SecondsUntil(flow->levelFailScreen.get(), limit);
    }

    // A volume at the origin and a body with TAG that enters it in the next physics step.
    iron::Object* Volume(const std::string& name, iron::Object* parent = nullptr) {
        auto* o = Make(name, parent);
        auto* box = o->AddComponent<iron::BoxCollider>();
        box->isTrigger = true;
        return o;
    }
    iron::Object* Body(const std::string& name, const std::string& tag) {
        auto* o = Make(name);
        o->SetTag(tag);
        // Far from the volumes at the origin, so the body does not overlap one by itself and
        // contact comes only through Enter.
        o->SetPosition({0, 0, 200});
        o->AddComponent<iron::SphereCollider>();
        return o;
    }
    // Both objects need a collider, which Volume and Body add. The frame run afterwards lets the
    // contact reach the components before the test looks at them.
    static void Enter(iron::Object* volume, iron::Object* body) {
        iron::Engine::Get().ForceTrigger(volume->GetComponent<iron::Collider>(),
                                         body->GetComponent<iron::Collider>());
        Frames(1);
    }
    // Searches for a substring in everything logged since the last clear, so a test that repeats a
    // message has to clear the log in between.
    static bool LogHas(const std::string& part) {
        for (auto& l : iron::Log::All())
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    // These three stay null until StartLevel, and each call replaces them. A test that resets the
    // engine has to call it again before using them.
    GameStateManager* flow = nullptr;
    EnemyManager* enemies = nullptr;
    iron::Object* levelRoot = nullptr;
    std::shared_ptr<SoundLog> sounds;
};

}  // namespace gptest
