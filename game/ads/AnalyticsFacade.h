#pragma once
#include <functional>
#include <map>
#include <string>

// The level flow's door to the analytics facade (AnalyticsScript). The analytics component
// plugs itself in by filling AnalyticsFacade::hooks:
//
//     AnalyticsFacade::hooks.exists = [] { return AnalyticsScript::instance != nullptr; };
//     AnalyticsFacade::hooks.addCustomEvent = [](const std::string& n, const auto& p) {
//         AnalyticsScript::instance->AddCustomEvent(n, p);
//     };
//     AnalyticsFacade::hooks.addFirebaseAnalytics = [](const std::string& n) {
//         AnalyticsScript::instance->AddFirebaseAnalytics(n);
//     };
//
// With no facade (hooks empty, or `exists` answering false) nothing is reported.
namespace AnalyticsFacade {

using Parameters = std::map<std::string, std::string>;

struct Hooks {
    std::function<bool()> exists;
    std::function<void(const std::string& name, const Parameters& parameters)> addCustomEvent;
    std::function<void(const std::string& name)> addFirebaseAnalytics;
};

inline Hooks hooks;

inline bool Exists() {
    return hooks.exists && hooks.exists();
}

inline void AddCustomEvent(const std::string& name, const Parameters& parameters) {
    if (Exists() && hooks.addCustomEvent) hooks.addCustomEvent(name, parameters);
}
inline void AddFirebaseAnalytics(const std::string& name) {
    if (Exists() && hooks.addFirebaseAnalytics) hooks.addFirebaseAnalytics(name);
}

// A level milestone: the custom event NAME with "level_index" = levelNumber, then the
// Firebase event NAME_levelNumber ("level_start" -> "level_start_3"). levelNumber counts from 1.
inline void ReportLevelEvent(const std::string& name, int levelNumber) {
    if (!Exists()) return;
    std::string n = std::to_string(levelNumber);
    AddCustomEvent(name, {{"level_index", n}});
    AddFirebaseAnalytics(name + "_" + n);
}

inline void Reset() {
    hooks = Hooks{};
}

}  // namespace AnalyticsFacade
