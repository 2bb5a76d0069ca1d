// Rules of the frame that other code's comments lean on; each case fails when the rule is
// broken, not only when the code is rewritten.
#include <gtest/gtest.h>

#include "ContentFixture.h"
#include "EngineTestSupport.h"
#include "engine/Physics.h"

using iron::Engine;
using iron::Object;

namespace {

std::vector<std::string> Only(const std::vector<std::string>& journal,
                              const std::vector<std::string>& kinds) {
    std::vector<std::string> out;
    for (const auto& line : journal)
        for (const auto& k : kinds)
            if (line.size() > k.size() && line.compare(line.size() - k.size(), k.size(), k) == 0)
                out.push_back(line);
    return out;
}

// Reschedules itself at no delay, a bounded number of times.
class Repeater : public iron::Component {
  public:
    int runs = 0;
    void Again() {
        Invoke("Again", 0.0, [this] {
            ++runs;
            if (runs < 1000) Again();
        });
    }
};

// Records into a journal shared by every instance, so content can make them.
class SceneProbe : public iron::Component {
  public:
    std::string tag;
    static inline std::vector<std::string> journal;
    void Awake() override { journal.push_back(tag + ":Awake"); }
    void OnDestroy() override { journal.push_back(tag + ":OnDestroy"); }
};

// On its destruction, destroys an object and a component that live under another root, the
// way a minimap marker takes its icon off the canvas.
class RemoteDestroyer : public iron::Component {
  public:
    std::string path;
    iron::Ref<Object> target;
    static inline int reached = 0;
    void Start() override { target = iron::Engine::Get().FindPath(path); }
    void OnDestroy() override {
        if (!target) return;
        ++reached;
        auto& e = iron::Engine::Get();
        if (!target->Components().empty()) e.Destroy(target->Components().front().get());
        e.Destroy(target.get());
    }
};

void RegisterProbes() {
    static bool registered = false;
    if (registered) return;
    iron::Registry::Get().Class<SceneProbe>("SceneProbe").Field("tag", &SceneProbe::tag);
    iron::Registry::Get()
        .Class<RemoteDestroyer>("RemoteDestroyer")
        .Field("path", &RemoteDestroyer::path);
    registered = true;
}

}  // namespace

TEST_F(EngineTest, ACallScheduledAtNoDelayByARunningCallWaitsForTheNextFrame) {
    // Run in the same frame, a call that keeps rescheduling itself would never let it end.
    auto* r = Engine::Get().CreateObject("R")->AddComponent<Repeater>();
    r->Again();
    Frames(1);
    EXPECT_EQ(r->runs, 1);
    Frames(3);
    EXPECT_EQ(r->runs, 4);
}

TEST_F(EngineTest, DestroyingATreeDisablesEveryObjectBeforeDestroyingAny) {
    auto& e = Engine::Get();
    Object* parent = e.CreateObject("P");
    Object* child = e.CreateObject("C", parent);
    for (auto [o, tag] : {std::pair{parent, "p"}, std::pair{child, "c"}}) {
        auto* rec = o->AddComponent<Recorder>();
        rec->journal = &j;
        rec->tag = tag;
    }
    Frames(1);
    j.clear();
    e.Destroy(parent);
    Frames(1);
    EXPECT_EQ(
        Only(j, {"OnDisable", "OnDestroy"}),
        (std::vector<std::string>{"p:OnDisable", "c:OnDisable", "p:OnDestroy", "c:OnDestroy"}));
}

TEST_F(EngineTest, ASceneLoadTearsTheOldSceneDownBeforeTheNewOneWakes) {
    // Otherwise the new scene's singletons would be overwritten by the old ones' teardown.
    RegisterProbes();
    TempContent c({{"build.json", R"({"scenes": ["Old", "New"]})"},
                   {"scenes/Old.json", R"({"name": "Old", "objects": [{"name": "A",
                       "components": [{"class": "SceneProbe", "tag": "old"}]}]})"},
                   {"scenes/New.json", R"({"name": "New", "objects": [{"name": "B",
                       "components": [{"class": "SceneProbe", "tag": "new"}]}]})"}});
    ASSERT_EQ(c.Install(), "");
    ASSERT_EQ(Engine::Get().LoadSceneNow("Old"), "");
    SceneProbe::journal.clear();
    ASSERT_TRUE(Engine::Get().LoadScene("New"));
    Frames(2);
    EXPECT_EQ(SceneProbe::journal, (std::vector<std::string>{"old:OnDestroy", "new:Awake"}));
}

TEST_F(EngineTest, ATornDownSceneLeavesNothingQueuedForTheNextFrame) {
    // The first root's teardown queues the destruction of things under a later root, which the
    // same teardown then frees; the next frame must not reach them.
    RegisterProbes();
    for (const char* order : {"destroyer first", "destroyer last"}) {
        SCOPED_TRACE(order);
        std::string destroyer =
            R"({"name": "Marker", "components": [{"class": "RemoteDestroyer", "path": "Canvas/Icon"}]})";
        std::string canvas =
            R"({"name": "Canvas", "children": [{"name": "Icon", "components": [{"class": "SceneProbe", "tag": "icon"}]}]})";
        std::string objects = std::string(order) == "destroyer first" ? destroyer + "," + canvas
                                                                      : canvas + "," + destroyer;
        TempContent c({{"build.json", R"({"scenes": ["Old", "New"]})"},
                       {"scenes/Old.json", R"({"name": "Old", "objects": [)" + objects + "]}"},
                       {"scenes/New.json", R"({"name": "New", "objects": [{"name": "B"}]})"}});
        ASSERT_EQ(c.Install(), "");
        ASSERT_EQ(Engine::Get().LoadSceneNow("Old"), "");
        Frames(1);
        RemoteDestroyer::reached = 0;
        ASSERT_TRUE(Engine::Get().LoadScene("New"));
        Frames(3);  // under the address sanitizer, a dangling queue entry aborts here
        EXPECT_EQ(RemoteDestroyer::reached, std::string(order) == "destroyer first" ? 1 : 0)
            << "the icon is already gone when a later marker is torn down";
        EXPECT_NE(Engine::Get().FindPath("B"), nullptr);
        EXPECT_EQ(Engine::Get().FindPath("Canvas/Icon"), nullptr);
    }
}

TEST_F(EngineTest, TwoOverlappingTriggerVolumesDoNotEnterEachOther) {
    auto& e = Engine::Get();
    std::vector<Object*> volumes;
    for (const char* tag : {"a", "b", "solid"}) {
        Object* o = e.CreateObject(tag);
        auto* box = o->AddComponent<iron::BoxCollider>();
        box->size = {2, 2, 2};
        box->isTrigger = std::string(tag) != "solid";
        auto* rec = o->AddComponent<Recorder>();
        rec->journal = &j;
        rec->tag = tag;
        o->localPosition = std::string(tag) == "solid" ? glm::vec3(20, 0, 0) : glm::vec3(0.5f);
        volumes.push_back(o);
    }
    Frames(3);
    EXPECT_TRUE(Only(j, {"OnTriggerEnter"}).empty()) << "volumes are not bodies";
    // A body entering both is reported by each.
    volumes[2]->localPosition = {0, 0, 0};
    Frames(3);
    auto entries = Only(j, {"OnTriggerEnter"});
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "a:OnTriggerEnter"), 1);
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "b:OnTriggerEnter"), 1);
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "solid:OnTriggerEnter"), 2);
}

TEST_F(EngineTest, PhysicsStandsStillUnderTheFrozenClockOfThePauseAndOutcomeScreens) {
    for (float scale : {0.0f, 1e-7f}) {
        SCOPED_TRACE(scale);
        iron::Engine::Reset();
        j.clear();
        auto& e = Engine::Get();
        Object* volume = e.CreateObject("Volume");
        auto* box = volume->AddComponent<iron::BoxCollider>();
        box->isTrigger = true;
        box->size = {2, 2, 2};
        auto* rec = volume->AddComponent<Recorder>();
        rec->journal = &j;
        rec->tag = "volume";
        Object* body = e.CreateObject("Body");
        body->AddComponent<iron::SphereCollider>();
        body->localPosition = {50, 0, 0};
        Frames(2);
        e.time.timeScale = scale;
        body->localPosition = {0, 0, 0};  // walks in while the world is frozen
        Frames(30);
        EXPECT_TRUE(Only(j, {"OnTriggerEnter"}).empty()) << "a physics step ran on frozen time";
        e.time.timeScale = 1.0f;
        Frames(3);
        EXPECT_EQ(Only(j, {"OnTriggerEnter"}).size(), 1u) << "the step runs again once it thaws";
    }
}
