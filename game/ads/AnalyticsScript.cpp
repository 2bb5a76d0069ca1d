#include "game/ads/AnalyticsScript.h"

#include "engine/Registrar.h"
#include "engine/Registry.h"
#include "sdk/Analytics.h"

iron::Ref<AnalyticsScript> AnalyticsScript::instance;

void AnalyticsScript::Awake() {
    auto& engine = iron::Engine::Get();
    const bool first = !instance;
    if (first)
        instance = this;
    else
        engine.Destroy(GetObject());
    engine.DontDestroyOnLoad(GetObject());
    if (!first) return;
    AnalyticsService::Use(this, this);
}

void AnalyticsScript::Start() {
    // Once per run: a duplicate is on its way out and reports nothing.
    if (instance != this) return;
    AddFirebaseAnalytics("Game Start");
}

void AnalyticsScript::AddFirebaseAnalytics(std::string EventName) {
    // The services' answers are not looked at: reporting never gets in the player's way.
    if (auto* services = sdk::Analytics::Current()) services->LogFirebaseEvent(EventName);
}

void AnalyticsScript::AddCustomEvent(std::string EventName,
                                     const std::map<std::string, std::string>& dictionary) {
    if (auto* services = sdk::Analytics::Current())
        services->SendCustomEvent(EventName, dictionary);
}

static void RegisterAnalyticsScript() {
    iron::Registry::Get()
        .Class<AnalyticsScript>("AnalyticsScript")
        .Static("instance", &AnalyticsScript::instance)
        .Op("AddFirebaseAnalytics", &AnalyticsScript::AddFirebaseAnalytics);
}
IRON_REGISTER_CLASSES(RegisterAnalyticsScript);
