#pragma once
// The game's own benchmark, as players of PC games know it: a level played by the bot in the
// window, unpaced, at a fixed step of 1/30 s (the same frames on every run and machine, so two
// runs compare), each frame drawn to the end before the next. Its figures are the frames of the
// start (from asking for the level through the objective screen, PLAY and the first ten frames
// of play) and of the play after them.
//
// It runs on a save of its own in memory, so that the bot's play never reaches the player's
// progress, and gives the player's save, pacing and quality back when it ends.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ironmane::real {

class GameWindow;

struct BenchmarkPlan {
    int level = 19;           // 0-based; the default is the busiest
    int quality = -1;         // -1: the player's own
    int scale = 100;          // the 3D scene's render scale in percent (see BenchmarkFigures)
    double seconds = 20;      // of play after the start, in game time
    uint64_t seed = 1;        // the bot's
    bool backToMenu = false;  // at the end, the menu with the settings panel open
};

struct BenchmarkFigures {
    int level = 0;
    int quality = 0;
    int scale = 100;     // the scale the scene was drawn at
    std::string result;  // "played", or why the run stopped short ("completed", "failed")
    long startFrames = 0, frames = 0;  // frames of the start; of play
    double meanMs = 0, medianMs = 0, p95Ms = 0, p99Ms = 0, longestMs = 0;  // of play
    double startLongestMs = 0;
    double startSeconds = 0;  // the start's frames added up
    double wallSeconds = 0;   // from asking for the level to the last frame
    double peakMemoryMiB = 0;
    std::string JsonLine() const;
    // The lines the settings panel shows.
    std::string Summary() const;
};

// The figures of frames in milliseconds, start's and play's.
BenchmarkFigures Summarize(const std::vector<double>& startMs, const std::vector<double>& playMs);

// The process's peak resident memory so far, in MiB (0 where the system does not say).
double PeakMemoryMiB();

class BenchmarkRun {
  public:
    BenchmarkRun(GameWindow& window, BenchmarkPlan plan);
    ~BenchmarkRun();
    // One frame of the run, in place of the window's own Frame().
    void Frame();
    bool Done() const { return stage_ == Stage::Done; }
    // Meaningful once Done(); the settings panel's benchmark button shows their summary.
    const BenchmarkFigures& Figures() const { return figures_; }

  private:
    enum class Stage { Begin, Start, Play, Return, Done };
    void Begin();
    void Finish(const std::string& result);

    GameWindow& window_;
    BenchmarkPlan plan_;
    Stage stage_ = Stage::Begin;
    struct Bot;
    std::unique_ptr<Bot> bot_;
    std::vector<double> start_, play_;
    double began_ = 0, last_ = 0;
    long playFramesSeen_ = 0;
    long returnFrames_ = 0;
    bool wasPaced_ = true;
    double wasFixedStep_ = 0;
    int playerQuality_ = 0;
    int playerScale_ = 100;
    BenchmarkFigures figures_;
};

}  // namespace ironmane::real
