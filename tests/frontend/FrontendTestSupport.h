#pragma once
#include <gtest/gtest.h>

#include <string>

#include "engine/Audio.h"
#include "engine/Device.h"
#include "engine/Engine.h"
#include "engine/Registrar.h"
#include "engine/store/Prefs.h"
#include "game/services/AdService.h"

// A fresh world and an empty in-memory store for each test. Objects are built switched off,
// filled in, then switched on, as a scene load would do it.
class FrontendTest : public ::testing::Test {
  protected:
    void SetUp() override {
        iron::Registrar::RunAll();
        iron::Engine::Reset();
        iron::Prefs::Use(iron::KeyValueStore::OpenInMemory());
        iron::Device::Reset();
        iron::Input::Reset();
        AdService::Use(nullptr);
        iron::Time().timeScale = 1.0f;
    }
    void TearDown() override {
        iron::Engine::Reset();
        iron::Prefs::Use(nullptr);
        AdService::Use(nullptr);
    }

    static iron::Object* Inactive(const std::string& name, iron::Object* parent = nullptr) {
        iron::Object* o = iron::Engine::Get().CreateObject(name, parent);
        o->SetActive(false);
        return o;
    }
    static iron::Object* Active(const std::string& name, iron::Object* parent = nullptr) {
        return iron::Engine::Get().CreateObject(name, parent);
    }
    // A click source that records what it played.
    static iron::AudioSource* ClickSource(const std::string& name, iron::Object* parent = nullptr) {
        auto* s = Active(name, parent)->AddComponent<iron::AudioSource>();
        s->clip = "click";
        return s;
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) iron::Engine::Get().RunFrame(1.0 / 30.0);
    }
    static void Seconds(double seconds) {
        auto& e = iron::Engine::Get();
        double end = e.time.unscaledTime + seconds - 1e-9;
        while (e.time.unscaledTime < end) e.RunFrame(1.0 / 30.0);
    }
};
