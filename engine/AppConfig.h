#pragma once
#include <functional>
#include <string>
#include <vector>

namespace iron {

// What the command line decided, for the layers that need it (ads mode, save folder).
struct AppConfig {
    std::string contentDir;
    std::string saveDir;
    std::string adsMode = "scripted";  // "auto" or "scripted"
    bool headless = true;
    unsigned long long seed = 12345;
    static AppConfig& Get();
};

// Work that runs once per frame before the engine's frame (simulated SDKs advance here), and
// work that runs once when the game has started (its store and content are ready).
class AppHooks {
  public:
    static void AddFrameHook(std::function<void(double unscaledDt)> hook);
    static void AddStartHook(std::function<void()> hook);
    static void RunFrameHooks(double unscaledDt);
    static void RunStartHooks();
    // Work that runs as soon as a scene load is asked for, before the scene is built (the window
    // prepares what the scene will draw while the loading screen runs).
    static void AddSceneRequestHook(std::function<void(const std::string& scene)> hook);
    static void RunSceneRequestHooks(const std::string& scene);
    // Whether what a requested scene will draw is ready (the window answers; without one it
    // always is). A scene loading in the background waits for it, a bounded number of frames.
    static void SetSceneReadyCheck(std::function<bool()> check);
    static bool SceneReady();
};

}  // namespace iron
