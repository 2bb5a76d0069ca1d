#pragma once
#include <map>
#include <string>

#include "engine/Engine.h"

// What the level flow reports to the analytics facade: the seam between them. The analytics
// component implements it, and so do the tests' stand-ins.
class AnalyticsService {
  public:
    using Parameters = std::map<std::string, std::string>;

    virtual ~AnalyticsService() = default;

    // A custom event with text parameters for the engine's service.
    virtual void AddCustomEvent(std::string name, const Parameters& parameters) = 0;
    // A bare event name for Firebase.
    virtual void AddFirebaseAnalytics(std::string name) = 0;

    // The service of this run, or nullptr: with none, nothing is reported. A service that is a
    // component stops being current once it is gone.
    static AnalyticsService* Current();
    static void Use(AnalyticsService* service, iron::Component* owner = nullptr);
};

// A level milestone, when there is a service: the custom event NAME with "level_index" =
// levelNumber, then the Firebase event NAME_levelNumber ("level_start" -> "level_start_3").
// levelNumber counts from 1.
void ReportLevelEvent(const std::string& name, int levelNumber);
