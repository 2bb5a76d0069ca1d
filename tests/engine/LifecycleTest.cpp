/*
 * Drives objects through activation, enabling, frames and destruction, and compares the callbacks
 * they receive with an expected order. Several cases build an object inactive, attach a recorder
 * that writes into the fixture's journal, and then activate it, so that even the first Awake is
 * captured. Activation reports at once, while Start, the updates and destruction wait for a frame,
 * so the cases alternate state changes with Frames.
 */
#include "EngineTestSupport.h"

using iron::Engine;
using iron::Object;

namespace {

// The object must still be inactive here: journal and tag are set after AddComponent returns, and
// a callback that ran earlier would find a null journal and be dropped by Note.
Recorder* AddRecorder(Object* o, std::vector<std::string>& j, const std::string& tag) {
    // Added while the object is inactive, so nothing runs until it is activated.
    auto* r = o->AddComponent<Recorder>();
    r->journal = &j;
    r->tag = tag;
    return r;
}

}  // namespace

TEST_F(EngineTest, CallbacksRunInLifecycleOrder) {
    auto& e = Engine::Get();
    Object* o = e.CreateObject("A");
    o->SetActive(false);
    auto* r = AddRecorder(o, j, "A");
    r->recordUpdates = true;
    EXPECT_TRUE(j.empty()) << "nothing runs on an inactive object";

    o->SetActive(true);
    Frames(1);
    // Switching off and on between frames still delivers both callbacks, but neither Awake nor
    // Start appears a second time.
    o->SetActive(false);
    o->SetActive(true);
    e.Destroy(o);
    // The destruction is already queued, yet this frame still runs Update and LateUpdate before
    // OnDisable and OnDestroy.
    Frames(1);
    std::vector<std::string> want = {"A:Awake",      "A:OnEnable",  "A:Start",    "A:Update",
                                     "A:LateUpdate", "A:OnDisable", "A:OnEnable", "A:Update",
                                     "A:LateUpdate", "A:OnDisable", "A:OnDestroy"};
    EXPECT_EQ(j, want);
}

TEST_F(EngineTest, ActivationFollowsEveryParent) {
    auto& e = Engine::Get();
    Object* root = e.CreateObject("Root");
    Object* mid = e.CreateObject("Mid", root);
    Object* leaf = e.CreateObject("Leaf", mid);
    root->SetActive(false);
    AddRecorder(leaf, j, "leaf");
    mid->SetActive(false);

    // Mid is still switched off itself, so activating the root does not reach the leaf, and its
    // Awake stays pending.
    root->SetActive(true);
    EXPECT_FALSE(leaf->ActiveInHierarchy()) << "an inactive parent keeps the leaf inactive";
    EXPECT_TRUE(leaf->ActiveSelf());
    EXPECT_TRUE(j.empty());

    mid->SetActive(true);
    EXPECT_TRUE(leaf->ActiveInHierarchy());
    EXPECT_EQ(j, (std::vector<std::string>{"leaf:Awake", "leaf:OnEnable"}));

    root->SetActive(false);
    EXPECT_FALSE(leaf->ActiveInHierarchy());
    EXPECT_EQ(j.back(), "leaf:OnDisable");
    root->SetActive(true);
    EXPECT_EQ(j.back(), "leaf:OnEnable");
    EXPECT_EQ(std::count(j.begin(), j.end(), "leaf:Awake"), 1) << "Awake runs once";
}

TEST_F(EngineTest, DisabledComponentLosesFrameCallbacksButStartWaitsForIt) {
    auto& e = Engine::Get();
    Object* o = e.CreateObject("A");
    o->SetActive(false);
    auto* r = AddRecorder(o, j, "A");
    r->recordUpdates = true;
    // Disabled before the first activation, so OnEnable and Start are both held back until
    // SetEnabled(true), however many frames pass.
    r->SetEnabled(false);
    o->SetActive(true);
    Frames(2);
    EXPECT_EQ(j, (std::vector<std::string>{"A:Awake"})) << "a disabled component only wakes";
    r->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(j, (std::vector<std::string>{"A:Awake", "A:OnEnable", "A:Start", "A:Update",
                                           "A:LateUpdate"}));
}

TEST_F(EngineTest, DestroyWaitsForTheEndOfTheFrameAndCanBeDelayed) {
    auto& e = Engine::Get();
    Object* a = e.CreateObject("A");
    Object* b = e.CreateObject("B");
    // The references turn false once their objects are destroyed, so they can be tested when the
    // raw pointers a and b no longer may.
    iron::Ref<Object> ra(a), rb(b);
    e.Destroy(a);
    EXPECT_TRUE(ra) << "still there until the frame ends";
    e.Destroy(b, 1.0);
    Frames(1);
    EXPECT_FALSE(ra);
    EXPECT_TRUE(rb);
    // One frame has already used 1/30 s of the delay, so it runs out within this second; the
    // further frame keeps the check off the exact boundary.
    Seconds(1.0);
    Frames(1);
    EXPECT_FALSE(rb);
}

TEST_F(EngineTest, ObjectsCreatedDuringUpdateStartNextFrame) {
    // Makes a single child from inside Update. Without the done flag the second frame would make
    // another, whose Awake and OnEnable would spoil the expected journal.
    struct Spawner : iron::Component {
        std::vector<std::string>* journal;
        bool done = false;
        void Update() override {
            if (done) return;
            done = true;
            Object* child = Engine::Get().CreateObject("Child");
            child->SetActive(false);
            auto* r = child->AddComponent<Recorder>();
            r->journal = journal;
            r->tag = "child";
            r->recordUpdates = true;
            child->SetActive(true);
        }
    };

    Object* o = Engine::Get().CreateObject("S");
    o->AddComponent<Spawner>()->journal = &j;
    // The child wakes on the spot inside the spawner's Update, but gets no Start, Update or
    // LateUpdate in that same frame.
    Frames(1);
    EXPECT_EQ(j, (std::vector<std::string>{"child:Awake", "child:OnEnable"}));
    Frames(1);
    EXPECT_EQ(j, (std::vector<std::string>{"child:Awake", "child:OnEnable", "child:Start",
                                           "child:Update", "child:LateUpdate"}));
}

TEST_F(EngineTest, FindsByTagAndType) {
    auto& e = Engine::Get();
    Object* a = e.CreateObject("A");
    a->SetTag("Player");
    Object* b = e.CreateObject("B");
    b->SetTag("Player");
    // Shares the tag but is inactive, so the tag search must leave it out.
    b->SetActive(false);
    a->AddComponent<Recorder>();
    EXPECT_EQ(e.FindObjectsWithTag("Player"), std::vector<Object*>{a});
    EXPECT_EQ(e.FindWithTag("Flag"), nullptr);
    EXPECT_NE(e.FindObjectOfType<Recorder>(), nullptr);
    a->SetActive(false);
    EXPECT_EQ(e.FindObjectOfType<Recorder>(), nullptr);
    EXPECT_NE(e.FindObjectOfType<Recorder>(true), nullptr);
}

TEST_F(EngineTest, AParentsEnableSeesItsChildrenActive) {
    // A parent that starts a delayed call on its child from OnEnable, as screens do with their
    // typewriters: the call must survive and run.
    struct Child : iron::Component {
        int rang = 0;
    };
    struct Parent : iron::Component {
        Child* child = nullptr;
        bool childActiveAtEnable = false;
        void OnEnable() override {
            childActiveAtEnable = child->GetObject()->ActiveInHierarchy();
            child->Invoke("Ring", 0.1, [c = child] { c->rang++; });
        }
    };
    auto& e = Engine::Get();
    Object* p = e.CreateObject("P");
    Object* c = e.CreateObject("C", p);
    p->SetActive(false);
    auto* child = c->AddComponent<Child>();
    auto* parent = p->AddComponent<Parent>();
    // Must be set before the activation below, because OnEnable dereferences it.
    parent->child = child;
    p->SetActive(true);
    EXPECT_TRUE(parent->childActiveAtEnable);
    // Half a second is well past the 0.1 s delay, and a count of exactly one also shows that the
    // call does not repeat.
    Seconds(0.5);
    EXPECT_EQ(child->rang, 1);
}
