/*
 * Plays one level with a bot, times its frames and turns the times into figures. Each call to
 * Frame advances a small state machine: Begin sets the player's settings aside and asks for the
 * level, Start and Play collect frame times in two separate lists, and Return waits for the menu
 * before Done. Finish is the common way out, whether the run succeeded or stopped short: it sums
 * up both lists, publishes the figures and puts back what Begin replaced. Whatever Begin changes
 * for the run therefore needs its counterpart in Finish.
 */
#include "app/real/Benchmark.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <numeric>

#include "app/real/GameWindow.h"
#include "engine/AppConfig.h"
#include "engine/Device.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/store/Prefs.h"
#include "game/autoplay/Autoplay.h"
#include "game/frontend/BenchmarkButton.h"
#include "game/frontend/Settings.h"
#include "game/progress/PlayerPrefsManager.h"

namespace ironmane::real {

namespace {

// Game time per frame, however long the frame really takes: 20 seconds of play are 600 frames on a
// fast or a slow machine.
constexpr double kStep = 1.0 / 30.0;
constexpr const char* kGameplayScene = "StoryOne_Levels";
// Frames of play that still count as the start: the first ones place the characters, wake the
// cameras and start the sounds.
constexpr long kStartPlayFrames = 10;
// A start that has not reached play by then (loading, the objective screen) is a failed run.
constexpr size_t kMaxStartFrames = 30 * 90;

// A steady clock, since a system clock set back during the run would give a negative frame time.
double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The p-th percentile of ascending values (not empty), nearest rank.
double Percentile(const std::vector<double>& sorted, double p) {
    // For 10 values and p = 95, ceil(9.5) gives rank 10, so index 9, the largest. The clamp keeps
    // p = 0 on the first value instead of wrapping below zero.
    size_t rank = size_t(std::ceil(p / 100.0 * double(sorted.size())));
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

std::string Fixed(double v, int digits) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

}  // namespace

// Defined here so that the header can do with a forward declaration and need not include the
// bot's.
struct BenchmarkRun::Bot {
    AutoplayBot bot;
};

// Fills in only what follows from the times; level, quality, scale, result, wall time and memory
// keep their defaults until Finish sets them.
BenchmarkFigures Summarize(const std::vector<double>& startMs, const std::vector<double>& playMs) {
    BenchmarkFigures f;
    f.startFrames = long(startMs.size());
    f.frames = long(playMs.size());
    if (!startMs.empty()) f.startLongestMs = *std::max_element(startMs.begin(), startMs.end());
    f.startSeconds = std::accumulate(startMs.begin(), startMs.end(), 0.0) / 1000.0;
    // Without play frames the play figures stay 0; the code below divides by the count and reads
    // the last element.
    if (playMs.empty()) return f;
    std::vector<double> sorted = playMs;
    std::sort(sorted.begin(), sorted.end());
    f.meanMs = std::accumulate(sorted.begin(), sorted.end(), 0.0) / double(sorted.size());
    size_t n = sorted.size();
    // An even count has no middle value: 10, 20, 30, 40 give (20 + 30) / 2 = 25.
    f.medianMs = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    f.p95Ms = Percentile(sorted, 95);
    f.p99Ms = Percentile(sorted, 99);
    f.longestMs = sorted.back();
    return f;
}

double PeakMemoryMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The kernel gives this value in kB, so 204800 becomes 200 MiB. The 6 skips the label, and
        // strtod skips the blanks after it.
        if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    }
    return 0;
}

// The result is inserted unescaped, so it must hold no quotes or backslashes. The level stays
// 0-based here, while Summary shows it counted from 1.
std::string BenchmarkFigures::JsonLine() const {
    return "{\"benchmark\": \"level\", \"level\": " + std::to_string(level) +
           ", \"quality\": " + std::to_string(quality) + ", \"scale\": " + std::to_string(scale) +
           ", \"result\": \"" + result + "\", \"frames\": " + std::to_string(frames) +
           ", \"mean_ms\": " + Fixed(meanMs, 2) + ", \"median_ms\": " + Fixed(medianMs, 2) +
           ", \"p95_ms\": " + Fixed(p95Ms, 2) + ", \"p99_ms\": " + Fixed(p99Ms, 2) +
           ", \"longest_ms\": " + Fixed(longestMs, 2) +
           ", \"start_frames\": " + std::to_string(startFrames) +
           ", \"start_longest_ms\": " + Fixed(startLongestMs, 2) +
           ", \"start_seconds\": " + Fixed(startSeconds, 2) +
           ", \"wall_seconds\": " + Fixed(wallSeconds, 2) +
           ", \"peak_memory_mib\": " + Fixed(peakMemoryMiB, 1) + "}";
}

std::string BenchmarkFigures::Summary() const {
    if (frames == 0) return "Level " + std::to_string(level + 1) + ": the run did not reach play.";
    // The rate comes from the median, so a few long frames hardly move it: 20 ms reads as 50 fps.
    double fps = medianMs > 0 ? 1000.0 / medianMs : 0;
    return "Level " + std::to_string(level + 1) + ", quality " + std::to_string(quality) +
           ": median " + Fixed(medianMs, 1) + " ms (" + Fixed(fps, 0) + " fps), 95% " +
           Fixed(p95Ms, 1) + ", 99% " + Fixed(p99Ms, 1) + ", longest " + Fixed(longestMs, 1) +
           " ms; the start's longest " + Fixed(startLongestMs, 1) + " ms; peak memory " +
           Fixed(peakMemoryMiB, 0) + " MiB";
}

BenchmarkRun::BenchmarkRun(GameWindow& window, BenchmarkPlan plan) : window_(window), plan_(plan) {}

// Defined where Bot is complete, as the unique_ptr needs that to delete it.
BenchmarkRun::~BenchmarkRun() = default;

void BenchmarkRun::Begin() {
    // Read before anything below changes them; Finish restores from these copies.
    wasPaced_ = window_.Paced();
    wasFixedStep_ = window_.FixedStep();
    playerQuality_ = iron::QualitySettings::GetQualityLevel();
    playerScale_ = iron::QualitySettings::GetRenderScale();
    int quality = plan_.quality >= 0 ? plan_.quality : playerQuality_;
    // The player's save is all committed: it is closed here and opened again at the end.
    iron::Prefs::Use(iron::KeyValueStore::OpenInMemory());
    // These writes must come after the switch to the store in memory, or they would land in the
    // player's save.
    PlayerPrefsManager::WriteFirstRunValues(0);
    PlayerPrefsManager::SetQuality(quality);
    PlayerPrefsManager::SetSMap(1);
    PlayerPrefsManager::SetCurrentLevelOfStoryOne(plan_.level);
    PlayerPrefsManager::SetLevelsOfStory_One(plan_.level + 1);
    iron::QualitySettings::SetQualityLevel(quality);
    figures_ = {};
    figures_.level = plan_.level;
    figures_.quality = quality;
    iron::QualitySettings::SetRenderScale(plan_.scale);
    // Read back rather than copied from the plan, so the figures report the setting in force.
    figures_.scale = iron::QualitySettings::GetRenderScale();
    window_.SetPacing(false, kStep);
    bot_ = std::make_unique<Bot>(Bot{AutoplayBot(plan_.level, plan_.seed, false)});
    iron::Log::Write("benchmark: level " + std::to_string(plan_.level) + ", quality " +
                     std::to_string(quality));
    if (!iron::Engine::Get().LoadSceneAsync(kGameplayScene)) {
        // Finish has already chosen the next stage, so this must return without setting Start.
        // With began_ still 0, the wall time comes out as 0.
        Finish("no gameplay scene");
        return;
    }
    began_ = last_ = Now();
    stage_ = Stage::Start;
}

void BenchmarkRun::Frame() {
    if (stage_ == Stage::Done) {
        window_.Frame();
        return;
    }
    // Falls through on success, so the first frame of the start runs in this same call.
    if (stage_ == Stage::Begin) Begin();
    if (stage_ == Stage::Return) {
        window_.Frame();
        auto& e = iron::Engine::Get();
        iron::Scene* s = e.ActiveScene();
        if (s && s->Name() == "Menus" && !e.SceneLoadPending()) {
            if (auto* settings = e.FindObjectOfType<Settings>(true))
                settings->GetObject()->SetActive(true);
            stage_ = Stage::Done;
        } else if (++returnFrames_ > 600) {
            // Gives up on the menu after 600 frames, so that the run still ends.
            stage_ = Stage::Done;
        }
        return;
    }
    // Reached with Done when Begin failed and no menu was asked for.
    if (stage_ != Stage::Start && stage_ != Stage::Play) return;
    bot_->bot.Tick();
    window_.Frame();
    // Each frame drawn to the end, so that its time is its own and not the next one's.
    glFinish();
    double now = Now();
    // Measured from the end of the previous frame, so the bot's tick and the caller's work in
    // between count too, and the times of all frames add up to the wall time.
    double ms = (now - last_) * 1000.0;
    last_ = now;
    if (bot_->bot.Frames() > 0) ++playFramesSeen_;
    if (stage_ == Stage::Start) {
        start_.push_back(ms);
        // The tenth frame of play is still stored with the start; play_ begins with the eleventh.
        if (playFramesSeen_ >= kStartPlayFrames) stage_ = Stage::Play;
        if (start_.size() > kMaxStartFrames) Finish("play did not start");
        if (bot_->bot.Done()) Finish(AutoplayBot::Name(bot_->bot.Result()));
        return;
    }
    play_.push_back(ms);
    // The tolerance absorbs rounding in the product, which could otherwise fall just short of the
    // target and cost one more frame.
    if (double(play_.size()) * kStep >= plan_.seconds - 1e-9)
        Finish("played");
    else if (bot_->bot.Done())
        Finish(AutoplayBot::Name(bot_->bot.Result()));
}

void BenchmarkRun::Finish(const std::string& result) {
    BenchmarkFigures f = Summarize(start_, play_);
    // Summarize returned a fresh object, so what Begin recorded is carried over before figures_ is
    // replaced.
    f.level = figures_.level;
    f.quality = figures_.quality;
    f.scale = figures_.scale;
    f.result = result;
    f.wallSeconds = began_ > 0 ? last_ - began_ : 0;
    f.peakMemoryMiB = PeakMemoryMiB();
    figures_ = f;
    BenchmarkButton::lastFigures = f.Summary();
    iron::Log::Write("benchmark: " + f.JsonLine());
    bot_.reset();
    // The player's own again: the save, the quality, the pacing.
    const std::string& folder = iron::AppConfig::Get().saveDir;
    std::string error;
    std::unique_ptr<iron::KeyValueStore> store;
    if (!folder.empty()) store = iron::KeyValueStore::Open(folder, &error);
    if (!store && !folder.empty())
        iron::Log::Write("benchmark: the save folder " + folder + " did not open again: " + error);
    iron::Prefs::Use(std::move(store));
    iron::QualitySettings::SetQualityLevel(playerQuality_);
    iron::QualitySettings::SetRenderScale(playerScale_);
    window_.SetPacing(wasPaced_, wasFixedStep_);
    // If the menu's load is refused, there is nothing to wait for and the run is done at once.
    if (plan_.backToMenu && iron::Engine::Get().LoadSceneAsync("Menus")) {
        stage_ = Stage::Return;
        return;
    }
    stage_ = Stage::Done;
}

}  // namespace ironmane::real
