#include <gtest/gtest.h>

#include <algorithm>

#include "backend/Window.h"

namespace iron::backend {
namespace {

// A clock that only moves when the game "works" or the pacer sleeps.
struct FakeTime {
    double now = 100.0;
    double slept = 0;
    int sleeps = 0;
    FramePacer Pacer(double fps) {
        return FramePacer(
            fps, [this] { return now; },
            [this](double s) {
                now += s;
                slept += s;
                ++sleeps;
            });
    }
};

TEST(FramePacing, HoldsTheRateAndReportsTheRealStep) {
    struct Case {
        const char* what;
        double fps;
        std::vector<double> work;   // seconds of work in each frame
        std::vector<double> steps;  // what Wait() should report
    } cases[] = {
        {"light frames sleep the rest", 30, {0.010, 0.005, 0.020}, {1 / 30.0, 1 / 30.0, 1 / 30.0}},
        // One late frame is made up by the next, so the average stays at the target.
        {"a late frame is caught up",
         30,
         {0.010, 0.040, 0.010, 0.010},
         {1 / 30.0, 0.040, 2 / 30.0 - 0.040, 1 / 30.0}},
        // After a stall of more than a frame the schedule restarts instead of rushing.
        {"a stall restarts the schedule", 30, {0.010, 0.300, 0.010}, {1 / 30.0, 0.300, 1 / 30.0}},
        {"unpaced only measures", 0, {0.010, 0.020}, {0.010, 0.020}},
    };
    for (const Case& c : cases) {
        FakeTime t;
        FramePacer pacer = t.Pacer(c.fps);
        pacer.Wait();  // the first call starts the schedule
        for (size_t i = 0; i < c.work.size(); ++i) {
            t.now += c.work[i];
            double step = pacer.Wait();
            EXPECT_NEAR(step, c.steps[i], 1e-9) << c.what << ", frame " << i;
            EXPECT_NEAR(pacer.LastStep(), step, 1e-12);
        }
    }
}

TEST(FramePacing, ChangingTheTargetTakesEffectAtOnce) {
    FakeTime t;
    FramePacer pacer = t.Pacer(30);
    pacer.Wait();
    t.now += 0.001;
    EXPECT_NEAR(pacer.Wait(), 1 / 30.0, 1e-9);
    pacer.SetTargetFps(60);
    t.now += 0.001;
    EXPECT_NEAR(pacer.Wait(), 1 / 60.0, 1e-9);
    EXPECT_EQ(pacer.TargetFps(), 60);
}

// The default wait sleeps nearly all of it and yields only a sliver, whatever the OS sleep's
// lateness: a yield loop over the last stretch holds a core the rasteriser could use.
TEST(FramePacing, WaitsBySleepingAndYieldsOnlyTheLastSliver) {
    struct Case {
        const char* what;
        double wait;  // seconds to the deadline
        double late;  // how much later than asked each OS sleep wakes
    } cases[] = {
        {"an exact sleep", 0.012, 0},
        {"a sleep late by timer slack", 0.012, 0.00006},
        {"a sleep late on a busy machine", 0.016, 0.0008},
        {"a wait shorter than the margin", 0.0006, 0.00005},
        {"a wait shorter than a yield's sliver", 0.0001, 0.00005},
        {"a deadline already past", -0.001, 0.00005},
    };
    for (const Case& c : cases) {
        double now = 50.0, yielded = 0;
        int sleeps = 0;
        const double end = now + c.wait;
        FramePacer::SleepUntil(
            end, [&] { return now; },
            [&](double s) {
                ASSERT_GT(s, 0) << c.what;
                now += s + c.late;
                ++sleeps;
            },
            [&] {
                now += 0.000002;
                yielded += 0.000002;
            });
        EXPECT_GE(now, end) << c.what << ": woke before the deadline";
        EXPECT_LE(now, std::max(end, 50.0) + c.late + 0.000002) << c.what << ": overslept";
        EXPECT_LE(yielded, FramePacer::kSpinLimit + 0.000002) << c.what << ": spun too long";
        EXPECT_LE(sleeps, 8) << c.what;
    }
}

// The real clock and sleep: the pacer neither busy-returns early nor oversleeps grossly.
TEST(FramePacing, RealSleepKeepsCloseToTheTarget) {
    // Deadlines are absolute, so six frames take at least six periods from the first call,
    // however each single sleep lands.
    FramePacer pacer(100);
    double total = 0;
    for (int i = 0; i < 6; ++i) total += pacer.Wait();
    EXPECT_GE(total, 0.06 - 1e-6);
    EXPECT_LT(total, 1.0) << "slept far past the frames";
}

}  // namespace
}  // namespace iron::backend
