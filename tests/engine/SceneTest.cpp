/*
 * Checks when a scene load becomes visible and what outlives it. Every test writes a small content
 * set to a temporary place, installs it, and enters a first scene with LoadSceneNow, which
 * switches at once. The load under test then goes through LoadScene or LoadSceneAsync, whose
 * effect shows only after Frames has stepped the engine. The last test turns from loading to
 * templates, and checks the references inside their instances.
 */
#include "ContentFixture.h"
#include "EngineTestSupport.h"
#include "engine/AppConfig.h"
#include "engine/UI.h"

using iron::Engine;

namespace {
// The order in build.json gives the build indexes: Start is 0 and Next is 1. The tests load by
// either name or index, so reordering the list would break the calls that pass 1.
const std::map<std::string, std::string> kTwoScenes = {
    {"build.json", R"({"scenes": ["Start", "Next"]})"},
    {"scenes/Start.json", R"({"name": "Start", "objects": [{"name": "Local"}]})"},
    {"scenes/Next.json", R"({"name": "Next", "objects": [{"name": "Arrived", "tag": "Finish"}]})"},
};
}  // namespace

TEST_F(EngineTest, SceneLoadTakesEffectAtTheEndOfTheFrame) {
    TempContent c(kTwoScenes);
    ASSERT_EQ(c.Install(), "");
    auto& e = Engine::Get();
    ASSERT_EQ(e.LoadSceneNow("Start"), "");
    // The Ref turns false once its object is destroyed. A raw pointer could not be tested after
    // the switch, because it would dangle.
    iron::Ref<iron::Object> local(e.FindPath("Local"));
    ASSERT_TRUE(local);
    ASSERT_TRUE(e.LoadScene(1));
    EXPECT_EQ(e.ActiveScene()->Name(), "Start") << "nothing changes before the frame ends";
    Frames(1);
    EXPECT_EQ(e.ActiveScene()->Name(), "Next");
    EXPECT_EQ(e.ActiveScene()->BuildIndex(), 1);
    EXPECT_FALSE(local) << "the old scene's objects are gone";
    EXPECT_NE(e.FindPath("Arrived"), nullptr);
    // A name or index outside the build list is refused by the return value. With two scenes the
    // last valid index is 1, so 7 is out of range.
    EXPECT_FALSE(e.LoadScene("Nowhere"));
    EXPECT_FALSE(e.LoadScene(7));
}

TEST_F(EngineTest, ObjectsMarkedToSurviveStayAcrossLoads) {
    TempContent c(kTwoScenes);
    ASSERT_EQ(c.Install(), "");
    auto& e = Engine::Get();
    ASSERT_EQ(e.LoadSceneNow("Start"), "");
    iron::Object* keeper = e.CreateObject("Keeper");
    iron::Object* child = e.CreateObject("Child", keeper);

    auto* r = child->AddComponent<Recorder>();
    r->journal = &j;
    r->tag = "child";
    e.DontDestroyOnLoad(child);  // marks its root
    iron::Ref<iron::Object> rk(keeper);
    e.LoadScene("Next");
    // The first frame ends with the switch and the second runs inside the new scene, so a disable
    // that came late would be caught too.
    Frames(2);
    EXPECT_TRUE(rk);
    EXPECT_TRUE(keeper->ActiveInHierarchy());
    EXPECT_EQ(std::count(j.begin(), j.end(), "child:OnDisable"), 0)
        << "a survivor is not disturbed by the load";
    // The path still starts at Keeper, so the parent link was kept, and comparing with the old
    // pointer shows that this is the same child and not a rebuilt one.
    EXPECT_EQ(e.FindPath("Keeper/Child"), child);
}

TEST_F(EngineTest, AsyncLoadReportsProgressAndWaitsForActivation) {
    TempContent c(kTwoScenes);
    ASSERT_EQ(c.Install(), "");
    auto& e = Engine::Get();
    ASSERT_EQ(e.LoadSceneNow("Start"), "");
    auto op = e.LoadSceneAsync(1);
    ASSERT_TRUE(op);
    // Activation is held back before the first frame runs; otherwise the load could finish inside
    // the loop and the wait at 0.9 would never be seen.
    op->allowSceneActivation = false;
    std::vector<float> seen;
    for (int i = 0; i < 10; ++i) {
        Frames(1);
        seen.push_back(op->progress);
    }
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GT(seen.front(), 0.0f);
    EXPECT_LT(seen.front(), 0.9f) << "progress is seen climbing, not jumping";
    EXPECT_EQ(seen.back(), 0.9f) << "prepared scenes wait at exactly 0.9";
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(e.ActiveScene()->Name(), "Start");
    op->allowSceneActivation = true;
    Frames(1);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(op->progress, 1.0f);
    EXPECT_EQ(e.ActiveScene()->Name(), "Next");
}

// The window prepares what a requested scene draws; a background load waits for it, but a
// preparation that never ends cannot keep the player on the loading screen.
TEST_F(EngineTest, BackgroundLoadWaitsForThePreparationOfWhatItDrawsButNotForever) {
    TempContent c(kTwoScenes);
    ASSERT_EQ(c.Install(), "");
    auto& e = Engine::Get();
    ASSERT_EQ(e.LoadSceneNow("Start"), "");
    // Hooks stay for the rest of the run: this one holds what it writes to.
    auto heard = std::make_shared<std::vector<std::string>>();
    iron::AppHooks::AddSceneRequestHook([heard](const std::string& s) { heard->push_back(s); });
    std::vector<std::string>& requested = *heard;
    bool ready = false;
    iron::AppHooks::SetSceneReadyCheck([&] { return ready; });
    // The ready check captures the local flag by reference. The destructor removes it on every way
    // out, including the early return of a failed ASSERT, so no later test calls into a dead stack
    // frame.
    struct Unset {
        ~Unset() { iron::AppHooks::SetSceneReadyCheck(nullptr); }
    } unset;
    struct Case {
        const char* what;
        int readyAfter;  // frames; -1 never
        int expectedFrames;
    } cases[] = {{"ready after eight frames", 8, 9}, {"never ready", -1, 60}};
    for (const Case& k : cases) {
        ASSERT_EQ(e.LoadSceneNow("Start"), "");
        ready = false;
        // Cleared after the return to Start, so that the Next announced by the previous case does
        // not count for this one.
        requested.clear();
        auto op = e.LoadSceneAsync("Next");
        ASSERT_TRUE(op);
        EXPECT_EQ(requested, std::vector<std::string>{"Next"}) << k.what;
        int frames = 0;
        // The bound of 200 lets the test end even if the load never finishes; the count then
        // differs from the expected one and the case fails.
        while (!op->isDone && frames < 200) {
            Frames(1);
            ++frames;
            if (frames == k.readyAfter) ready = true;
            if (!op->isDone) {
                EXPECT_LT(op->progress, 0.9f) << k.what;
            }
        }
        EXPECT_EQ(frames, k.expectedFrames) << k.what;
        EXPECT_EQ(e.ActiveScene()->Name(), "Next") << k.what;
    }
    e.LoadScene("Start");
    // No frame has run since the call, so the hook fires at the request and not at the switch.
    EXPECT_EQ(requested.back(), "Start") << "a load at the end of the frame is announced too";
}

TEST_F(EngineTest, TemplatesKeepTheirReferencesInsideEachInstance) {
    TempContent c({
        {"build.json", R"({"scenes": ["S"]})"},
        {"templates/Lamp.json",
         R"({"name": "Lamp", "components": [{"class": "Toggle", "graphic": "Bulb"}],
                                    "children": [{"name": "Bulb"}]})"},
        {"scenes/S.json", R"({"name": "S", "objects": [{"template": "Lamp", "name": "L1"},
                                                        {"template": "Lamp", "name": "L2", "position": [1, 0, 0]}]})"},
    });
    ASSERT_EQ(c.Install(), "");
    auto& e = Engine::Get();
    ASSERT_EQ(e.LoadSceneNow("S"), "");
    auto* t1 = e.FindPath("L1")->GetComponent<iron::Toggle>();
    auto* t2 = e.FindPath("L2")->GetComponent<iron::Toggle>();
    // Both instances hold a child named Bulb. A search by name through the whole scene could hand
    // L2 the bulb of L1; the reference has to resolve within its own instance.
    EXPECT_EQ(t1->graphic.get(), e.FindPath("L1/Bulb"));
    EXPECT_EQ(t2->graphic.get(), e.FindPath("L2/Bulb"));
    // The same rule must hold for an instance made at run time. The quaternion takes w first, so
    // this is the identity rotation.
    iron::Object* made = e.Instantiate("Lamp", glm::vec3(5, 0, 0), glm::quat(1, 0, 0, 0));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetComponent<iron::Toggle>()->graphic.get(), made->FindChild("Bulb"));
    EXPECT_FLOAT_EQ(made->Position().x, 5.0f);
}
