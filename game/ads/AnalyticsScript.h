#pragma once
#include <map>
#include <string>

#include "engine/Engine.h"
#include "game/services/AnalyticsService.h"

// The one facade over the two analytics services. It lives on a long-lived object from
// start-up on; the level loader and the level outcome report through AnalyticsService.
class AnalyticsScript : public iron::Component, public AnalyticsService {
  public:
    static iron::Ref<AnalyticsScript> instance;

    void Awake() override;
    void Start() override;

    // A bare event name for Firebase.
    void AddFirebaseAnalytics(std::string EventName) override;
    // A custom event with text parameters for the engine's service.
    void AddCustomEvent(std::string EventName,
                        const std::map<std::string, std::string>& dictionary) override;
};
