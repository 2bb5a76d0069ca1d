/*
 * Turns each analytics call into a timestamped event that is appended to a file and kept in
 * memory. Both senders go through Record, which under the mutex turns away a service with an empty
 * identifier, cleans the text, writes the line and then stores the event. TakeNew moves an index
 * over the stored list instead of emptying it, so All still returns the whole history. The flags
 * that limit each problem to one log line are touched under the same mutex.
 */
#include "sdk/Analytics.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "engine/Log.h"
#include "sdk/SimDetail.h"

namespace sdk {
namespace {
using Lock = std::lock_guard<std::mutex>;
// A bare pointer that owns nothing: whoever sets it has to reset it before destroying the object.
// The atomic covers the pointer itself, while the object's state relies on its own mutex.
std::atomic<Analytics*> currentAnalytics{nullptr};

std::string UtcNow() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    // The remainder keeps only the part below one second: 1700000000123 ms since the epoch gives
    // 123.
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  static_cast<int>(millis));
    return buffer;
}

// Names and values come from content and players; bytes that are not UTF-8 are replaced
// rather than letting the encoder throw.
std::string Dump(const nlohmann::ordered_json& j) {
    // An indent of -1 puts the whole object on one line, which the one-object-a-line format
    // depends on.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}
}  // namespace

Analytics::Analytics(AnalyticsSettings settings) : settings_(std::move(settings)) {}

Analytics* Analytics::Current() {
    return currentAnalytics.load();
}
void Analytics::SetCurrent(Analytics* analytics) {
    currentAnalytics.store(analytics);
}

std::filesystem::path Analytics::FilePath() const {
    return settings_.folder.empty() ? std::filesystem::path()
                                    : settings_.folder / "analytics.jsonl";
}

AnalyticsResult Analytics::LogFirebaseEvent(const std::string& name) {
    return Record("firebase", settings_.firebaseAppId, name, {});
}

AnalyticsResult Analytics::SendCustomEvent(const std::string& name,
                                           const std::map<std::string, std::string>& parameters) {
    return Record("engine", settings_.engineProjectId, name, parameters);
}

// Call with mutex_ held, because the flag passed in is a member. It is never reset, so a problem
// that goes away and returns is not logged again.
void Analytics::ReportOnce(bool& reported, const std::string& line) {
    if (reported) return;
    reported = true;
    iron::Log::Write(line);
}

AnalyticsResult Analytics::Record(const std::string& service, const std::string& serviceId,
                                  const std::string& name,
                                  const std::map<std::string, std::string>& parameters) {
    Lock lock(mutex_);
    if (serviceId.empty()) {
        ReportOnce(
            service == "firebase" ? firebaseReported_ : engineReported_,
            "analytics: the " + service + " service has no identifier; its events are not sent");
        return AnalyticsResult::NotConfigured;
    }
    // Names and values come from content and players: they are kept as valid UTF-8 so that
    // every line and every console answer can be written.
    std::map<std::string, std::string> safe;
    // If two keys become equal once cleaned, the later one in map order overwrites the earlier.
    for (const auto& [key, value] : parameters)
        safe[detail::SafeText(key)] = detail::SafeText(value);
    AnalyticsEvent event{service, detail::SafeText(name), std::move(safe), UtcNow()};
    // Written before it is stored, because push_back moves the event's strings away.
    AppendLocked(event);
    events_.push_back(std::move(event));
    return AnalyticsResult::Ok;
}

void Analytics::AppendLocked(const AnalyticsEvent& event) {
    if (settings_.folder.empty()) return;
    const auto path = FilePath();
    std::string reason;
    if (!file_.is_open()) {
        std::error_code ec;
        std::filesystem::create_directories(settings_.folder, ec);
        // Drops the error bits left by an earlier failed open or write.
        file_.clear();
        file_.open(path, std::ios::out | std::ios::app | std::ios::binary);
        if (!file_.is_open()) reason = "it cannot be opened";
    }
    if (file_.is_open()) {
        nlohmann::ordered_json line = {{"service", event.service},
                                       {"name", event.name},
                                       {"parameters", event.parameters},
                                       {"time", event.time}};
        // Flushed line by line so that a killed process loses nothing it had reported.
        file_ << Dump(line) << '\n';
        file_.flush();
        // Checked after the flush, since a write error may only show once the buffer is pushed
        // out.
        if (!file_.good()) {
            reason = "writing failed";
            file_.close();  // reopened for the next event
        }
    }
    if (!reason.empty()) {
        ReportOnce(fileFailed_, "analytics: cannot write " + path.string() + " (" + reason +
                                    "); events are kept in memory only");
    }
}

nlohmann::ordered_json Analytics::TakeNew() {
    Lock lock(mutex_);
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    // With five events stored and taken_ at 3, this returns the events at 3 and 4 and then sets
    // taken_ to 5; a second call straight after gives an empty array.
    for (size_t i = taken_; i < events_.size(); ++i) {
        const auto& e = events_[i];
        nlohmann::ordered_json item = {{"service", e.service}, {"name", e.name}};
        // Firebase items leave the key out, although their lines in the file carry an empty
        // object.
        if (e.service != "firebase") item["parameters"] = e.parameters;
        out.push_back(std::move(item));
    }
    taken_ = events_.size();
    return out;
}

std::vector<AnalyticsEvent> Analytics::All() const {
    Lock lock(mutex_);
    return events_;
}

}  // namespace sdk
