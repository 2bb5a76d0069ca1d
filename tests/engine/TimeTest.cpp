/*
 * Checks delayed calls and coroutines against the engine's scaled clock. A small component writes
 * to one event list from both a named call and a routine, so a test can start the two side by
 * side, step time with Frames or Seconds, and read from the list what ran and in which order. The
 * tests also cover the ways to end pending work: cancelling by name, stopping routines,
 * deactivating the object and destroying it.
 */
#include "EngineTestSupport.h"
#include "engine/Routine.h"

using iron::Engine;
using iron::Object;

namespace {

class Clock : public iron::Component {
  public:
    std::vector<std::string> events;
    double firedAt = -1;
    // The closure keeps its own copy of the name but a bare pointer to the component, so a pending
    // call must be dropped before the component is freed.
    void Schedule(const std::string& name, double delay) {
        Invoke(name, delay, [this, name] {
            events.push_back(name);
            firedAt = Engine::Get().time.unscaledTime;
        });
    }
    // The body runs up to the first co_await as soon as it is started, then gives up one frame
    // before the timed wait begins. "waited" therefore comes a frame later than a call scheduled
    // with the same delay.
    iron::Routine Steps(double wait) {
        events.push_back("begin");
        co_await iron::NextFrame{};
        events.push_back("frame");
        co_await iron::WaitForSeconds{wait};
        events.push_back("waited");
        firedAt = Engine::Get().time.unscaledTime;
    }
};

struct TimeCase {
    const char* name;
    float scale;
    double delay;
    double runFor;  // unscaled seconds
    bool fires;
};

class DelayedCallScale : public EngineTest, public ::testing::WithParamInterface<TimeCase> {};

}  // namespace

TEST_P(DelayedCallScale, RunsOnScaledTime) {
    const TimeCase& c = GetParam();
    Object* o = Engine::Get().CreateObject("Clock");
    auto* clock = o->AddComponent<Clock>();
    Engine::Get().time.timeScale = c.scale;
    clock->Schedule("Ring", c.delay);
    clock->StartCoroutine(clock->Steps(c.delay));
    // The run is given in unscaled seconds, while the delay counts scaled ones. At scale 0.5, 1.9
    // seconds give 0.95 and miss a delay of 1.0, while 2.2 seconds give 1.1 and reach it.
    Seconds(c.runFor);
    // Comparing with exactly one also fails a firing case whose call ran twice.
    bool rang = std::count(clock->events.begin(), clock->events.end(), "Ring") == 1;
    bool waited = std::count(clock->events.begin(), clock->events.end(), "waited") == 1;
    EXPECT_EQ(rang, c.fires) << c.name;
    EXPECT_EQ(waited, c.fires) << c.name << ": the routine's wait follows the same clock";
}

INSTANTIATE_TEST_SUITE_P(
    Scales, DelayedCallScale,
    ::testing::Values(TimeCase{"before its time", 1.0f, 2.0, 1.9, false},
                      TimeCase{"at its time", 1.0f, 2.0, 2.1, true},
                      TimeCase{"half speed needs twice as long", 0.5f, 1.0, 1.9, false},
                      TimeCase{"half speed, long enough", 0.5f, 1.0, 2.2, true},
                      TimeCase{"paused", 0.0f, 0.1, 30.0, false},
                      TimeCase{"frozen world", 1e-7f, 0.1, 60.0, false}),
    [](const auto& info) {
        // GoogleTest does not accept spaces or punctuation in a parameter name, so "at its time"
        // becomes "at_its_time". Case names must remain distinct after this replacement.
        std::string n = info.param.name;
        for (auto& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST_F(EngineTest, NamedCallsAreCancelledByName) {
    Object* o = Engine::Get().CreateObject("Clock");
    auto* clock = o->AddComponent<Clock>();
    clock->Schedule("A", 0.5);
    clock->Schedule("B", 0.5);
    clock->Schedule("A", 0.7);
    EXPECT_TRUE(clock->IsInvoking("A"));
    // One cancel drops both pending calls named A, at 0.5 and at 0.7. The second that follows is
    // long enough for either to have shown up in the list.
    clock->CancelInvoke("A");
    EXPECT_FALSE(clock->IsInvoking("A"));
    Seconds(1.0);
    EXPECT_EQ(clock->events, std::vector<std::string>{"B"});
    EXPECT_FALSE(clock->IsInvoking("B")) << "a call that ran is no longer pending";
}

TEST_F(EngineTest, DeactivationEndsCallsAndRoutinesButDisablingDoesNot) {
    Object* o = Engine::Get().CreateObject("Clock");
    auto* clock = o->AddComponent<Clock>();
    clock->Schedule("Kept", 0.5);
    clock->StartCoroutine(clock->Steps(0.5));
    clock->SetEnabled(false);
    Seconds(1.0);
    EXPECT_EQ(std::count(clock->events.begin(), clock->events.end(), "Kept"), 1);
    EXPECT_EQ(std::count(clock->events.begin(), clock->events.end(), "waited"), 1);

    clock->events.clear();
    clock->SetEnabled(true);
    clock->Schedule("Lost", 0.5);
    clock->StartCoroutine(clock->Steps(0.5));
    // Deactivating the object, unlike disabling the component above, drops pending work at once:
    // the count is zero before another frame runs.
    o->SetActive(false);
    EXPECT_EQ(Engine::Get().PendingInvokeCount(), 0u);
    o->SetActive(true);
    Seconds(1.0);
    // "begin" was written by StartCoroutine itself, before the deactivation. A surviving routine
    // would have added "frame" after the object came back.
    EXPECT_EQ(clock->events, std::vector<std::string>{"begin"})
        << "neither the call nor the routine survives";
}

TEST_F(EngineTest, RoutineStartsAtOnceAndResumesOncePerFrame) {
    Object* o = Engine::Get().CreateObject("Clock");
    auto* clock = o->AddComponent<Clock>();
    clock->StartCoroutine(clock->Steps(10));
    EXPECT_EQ(clock->events, std::vector<std::string>{"begin"});
    Frames(1);
    EXPECT_EQ(clock->events, (std::vector<std::string>{"begin", "frame"}));
    clock->StopAllCoroutines();
    // Eleven seconds outlast the routine's wait of ten, so a routine that had not really stopped
    // would add a third event.
    Seconds(11);
    EXPECT_EQ(clock->events.size(), 2u);
    EXPECT_EQ(Engine::Get().RoutineCount(), 0u);
}

TEST_F(EngineTest, DestroyingTheOwnerEndsItsCalls) {
    Object* o = Engine::Get().CreateObject("Clock");
    auto* clock = o->AddComponent<Clock>();
    clock->Schedule("Gone", 0.2);
    clock->StartCoroutine(clock->Steps(0.2));
    Engine::Get().Destroy(o);
    // The destruction is given one frame to take effect before the pending calls are counted.
    Frames(1);
    EXPECT_EQ(Engine::Get().PendingInvokeCount(), 0u);
    Seconds(1);  // nothing may touch the freed component
    EXPECT_EQ(Engine::Get().RoutineCount(), 0u);
}
