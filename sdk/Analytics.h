#pragma once
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace sdk {

struct AnalyticsSettings {
    // Where analytics.jsonl is appended (the save folder); empty keeps events in memory only.
    std::filesystem::path folder;
    // The services' identifiers. A service without one is not configured: its events are
    // dropped, and the log says so once.
    std::string firebaseAppId = "ironmane-sim-firebase";
    std::string engineProjectId = "ironmane-sim-engine";
};

struct AnalyticsEvent {
    std::string service;  // "firebase" or "engine"
    std::string name;
    std::map<std::string, std::string> parameters;
    std::string time;  // UTC, ISO 8601 with milliseconds
};

enum class AnalyticsResult { Ok, NotConfigured };

// The two simulated analytics services: Firebase (events by name) and the engine vendor's
// (custom events with named values). Every event sent is appended to analytics.jsonl as one
// JSON object a line, {"service", "name", "parameters", "time"}, and kept for the console. A
// file that cannot be written is logged once; the events stay in memory. Main thread only.
class Analytics {
  public:
    explicit Analytics(AnalyticsSettings settings);

    // The services the app has started, for the game's analytics facade; null when none.
    static Analytics* Current();
    static void SetCurrent(Analytics* analytics);

    AnalyticsResult LogFirebaseEvent(const std::string& name);
    AnalyticsResult SendCustomEvent(const std::string& name,
                                    const std::map<std::string, std::string>& parameters);

    // `analytics`: the events sent since the last call, in order, without their time:
    // [{"service": "engine", "name": "level_start", "parameters": {"level_index": "3"}},
    //  {"service": "firebase", "name": "level_start_3"}].
    nlohmann::ordered_json TakeNew();
    std::vector<AnalyticsEvent> All() const;
    std::filesystem::path FilePath() const;

  private:
    AnalyticsResult Record(const std::string& service, const std::string& serviceId,
                           const std::string& name,
                           const std::map<std::string, std::string>& parameters);
    void AppendLocked(const AnalyticsEvent& event);
    void ReportOnce(bool& reported, const std::string& line);

    AnalyticsSettings settings_;
    mutable std::mutex mutex_;
    std::vector<AnalyticsEvent> events_;
    size_t taken_ = 0;
    std::ofstream file_;
    bool fileFailed_ = false;
    bool firebaseReported_ = false;
    bool engineReported_ = false;
};

}  // namespace sdk
