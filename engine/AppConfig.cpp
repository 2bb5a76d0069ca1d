/*
 * Holds the process-wide settings and the lists of callbacks through which other layers join the
 * frame, the start and scene loading. Hooks are added first and then called in the order of their
 * adding; the ready check is a single slot where the last one set wins.
 */
#include "engine/AppConfig.h"

namespace iron {

AppConfig& AppConfig::Get() {
    static AppConfig c;
    return c;
}

namespace {
// Made on first use, so a hook added during static initialisation finds its list already built.
std::vector<std::function<void(double)>>& FrameHooks() {
    static std::vector<std::function<void(double)>> v;
    return v;
}
std::vector<std::function<void()>>& StartHooks() {
    static std::vector<std::function<void()>> v;
    return v;
}
std::vector<std::function<void(const std::string&)>>& SceneRequestHooks() {
    static std::vector<std::function<void(const std::string&)>> v;
    return v;
}
std::function<bool()>& SceneReadyCheck() {
    static std::function<bool()> check;
    return check;
}
}  // namespace

void AppHooks::AddFrameHook(std::function<void(double)> hook) {
    FrameHooks().push_back(std::move(hook));
}
void AppHooks::AddStartHook(std::function<void()> hook) {
    StartHooks().push_back(std::move(hook));
}
void AppHooks::RunFrameHooks(double dt) {
    // A hook must not add another frame hook from here: push_back may move the list under this
    // loop.
    for (auto& h : FrameHooks()) h(dt);
}
void AppHooks::RunStartHooks() {
    for (auto& h : StartHooks()) h();
}
void AppHooks::AddSceneRequestHook(std::function<void(const std::string&)> hook) {
    SceneRequestHooks().push_back(std::move(hook));
}
void AppHooks::RunSceneRequestHooks(const std::string& scene) {
    for (auto& h : SceneRequestHooks()) h(scene);
}
void AppHooks::SetSceneReadyCheck(std::function<bool()> check) {
    SceneReadyCheck() = std::move(check);
}
bool AppHooks::SceneReady() {
    // With no check set the empty function counts as ready.
    return !SceneReadyCheck() || SceneReadyCheck()();
}

}  // namespace iron
