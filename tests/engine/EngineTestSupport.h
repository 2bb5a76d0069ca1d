#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Registrar.h"

// Each test starts from an empty world with the engine's classes registered.
class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        iron::Registrar::RunAll();
        iron::Engine::Reset();
    }
    void TearDown() override { iron::Engine::Reset(); }
    // The journal recorders write to; it outlives the world, which is torn down first.
    std::vector<std::string> j;
    static void Frames(int n, double dt = 1.0 / 30.0) {
        for (int i = 0; i < n; ++i) iron::Engine::Get().RunFrame(dt);
    }
    // Runs frames until SECONDS of unscaled time have gone by.
    static void Seconds(double seconds, double dt = 1.0 / 30.0) {
        auto& e = iron::Engine::Get();
        double end = e.time.unscaledTime + seconds - 1e-9;
        while (e.time.unscaledTime < end) e.RunFrame(dt);
    }
};

// Writes its callbacks into a shared journal, tagged with its name.
class Recorder : public iron::Component {
  public:
    std::vector<std::string>* journal = nullptr;
    std::string tag;
    void Note(const std::string& what) {
        if (journal) journal->push_back(tag + ":" + what);
    }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        if (recordUpdates) Note("Update");
    }
    void LateUpdate() override {
        if (recordUpdates) Note("LateUpdate");
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnTriggerEnter(iron::Collider&) override { Note("OnTriggerEnter"); }
    void OnCollisionEnter(iron::Collider&) override { Note("OnCollisionEnter"); }
    bool recordUpdates = false;
};
