#include <algorithm>
#include <glm/gtc/quaternion.hpp>
#include <random>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/Audio.h"
#include "engine/Physics.h"

using iron::Engine;
using iron::Object;

TEST_F(EngineTest, EnteringAVolumeReportsOneTriggerEntryToBothSides) {
    auto& e = Engine::Get();
    Object* volume = e.CreateObject("Volume");
    auto* box = volume->AddComponent<iron::BoxCollider>();
    box->isTrigger = true;
    box->size = {2, 2, 2};
    auto* rv = volume->AddComponent<Recorder>();
    rv->journal = &j;
    rv->tag = "volume";
    Object* player = e.CreateObject("Player");
    player->AddComponent<iron::CapsuleCollider>();
    auto* rp = player->AddComponent<Recorder>();
    rp->journal = &j;
    rp->tag = "player";
    player->localPosition = {10, 0, 0};
    // The player spends the first frames outside, so the move that follows is a real entry and not
    // an overlap present from the start.
    Frames(3);
    j.clear();
    // The box is 2 wide and centred on the origin, so it ends at x = 1: 0.5 lies inside, 10 far
    // outside.
    player->localPosition = {0.5f, 0, 0};
    Frames(3);
    EXPECT_EQ(std::count(j.begin(), j.end(), "volume:OnTriggerEnter"), 1)
        << "one entry while it stays inside";
    EXPECT_EQ(std::count(j.begin(), j.end(), "player:OnTriggerEnter"), 1);
    player->localPosition = {10, 0, 0};
    Frames(3);
    player->localPosition = {0, 0, 0};
    Frames(3);
    // The journal was not cleared in between, so this total is the first entry plus the second.
    EXPECT_EQ(std::count(j.begin(), j.end(), "volume:OnTriggerEnter"), 2)
        << "leaving and coming back enters again";
}

TEST_F(EngineTest, FrozenTimeRunsNoPhysicsStepButForcedEntriesArrive) {
    auto& e = Engine::Get();
    Object* volume = e.CreateObject("Volume");
    auto* box = volume->AddComponent<iron::BoxCollider>();
    box->isTrigger = true;
    auto* rv = volume->AddComponent<Recorder>();
    rv->journal = &j;
    rv->tag = "volume";
    Object* other = e.CreateObject("Other");
    auto* ball = other->AddComponent<iron::SphereCollider>();
    // Inside the volume: a physics step would report a second entry.
    other->localPosition = {0, 0, 0};
    e.time.timeScale = 0;
    e.ForceTrigger(box, ball);
    Frames(3);
    // The single entry is the forced one: 0 would mean it was lost with the clock stopped, 2 that
    // a physics step added its own.
    EXPECT_EQ(std::count(j.begin(), j.end(), "volume:OnTriggerEnter"), 1);
}

TEST_F(EngineTest, LineTestReturnsTheFirstHitAndItsDistance) {
    auto& e = Engine::Get();
    // Each wall is 1 thick along x, so a ray from the origin meets its face half a unit before its
    // centre: 5 - 0.5 = 4.5 and 9 - 0.5 = 8.5.
    auto wall = [&](const char* name, float x) {
        Object* o = e.CreateObject(name);
        o->localPosition = {x, 0, 0};
        o->AddComponent<iron::BoxCollider>()->size = {1, 4, 4};
        return o;
    };
    Object* nearWall = wall("Near", 5);
    wall("Far", 9);
    Object* ghost = e.CreateObject("Ghost");
    ghost->localPosition = {2, 0, 0};
    ghost->AddComponent<iron::SphereCollider>()->isTrigger = true;

    iron::RaycastHit hit;
    ASSERT_TRUE(iron::Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit));
    EXPECT_EQ(hit.collider->GetObject(), nearWall) << "triggers are ignored unless asked for";
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    // The last two arguments are the range and the request to include triggers; the ghost at x = 2
    // then comes before the near wall.
    ASSERT_TRUE(iron::Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit, 100, true));
    EXPECT_EQ(hit.collider->GetObject(), ghost);
    EXPECT_FALSE(iron::Physics::Raycast({0, 0, 0}, {-1, 0, 0}, hit));
    EXPECT_FALSE(iron::Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit, 4.0f)) << "beyond the range";
    // Takes two end points instead of a direction; the segment ends at x = 6, beyond the near face
    // at 4.5.
    EXPECT_TRUE(iron::Physics::Linecast({0, 0, 0}, {6, 0, 0}, hit));
    nearWall->SetActive(false);
    ASSERT_TRUE(iron::Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit));
    EXPECT_NEAR(hit.distance, 8.5f, 1e-4f) << "inactive colliders are not hit";
}

// A shooter's ray starts inside its own body (and the bow it holds): the bodies it names are
// passed through, everything below them included, and nothing else is.
TEST_F(EngineTest, ARayPassesThroughTheBodiesItIgnores) {
    auto& e = Engine::Get();
    auto box = [&](const char* name, float x, Object* parent = nullptr) {
        Object* o = e.CreateObject(name, parent);
        o->SetPosition({x, 0, 0});
        o->AddComponent<iron::BoxCollider>()->size = {0.5f, 2, 2};
        return o;
    };
    Object* shooter = box("Shooter", 0);
    Object* bow = box("Bow", 0.6f, shooter);
    Object* friendly = box("Friend", 3);
    Object* wall = box("Wall", 6);
    struct Case {
        const char* what;
        std::vector<const Object*> ignore;
        Object* first;
    } cases[] = {
        {"nothing ignored: its own body at once", {}, shooter},
        {"its own body and what it holds", {shooter}, friendly},
        {"several bodies", {shooter, friendly}, wall},
        {"a child alone leaves its parent in the way", {bow}, shooter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        iron::RaycastHit hit;
        ASSERT_TRUE(iron::Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit, 100, false,
                                           std::span<const Object* const>(c.ignore)));
        EXPECT_EQ(hit.collider->GetObject(), c.first);
    }
    iron::RaycastHit hit;
    EXPECT_FALSE(iron::Physics::Linecast({0, 0, 0}, {2, 0, 0}, hit, false, shooter))
        << "one body: the line to the friend is clear";
    EXPECT_TRUE(iron::Physics::Linecast({0, 0, 0}, {4, 0, 0}, hit, false, shooter));
    EXPECT_EQ(hit.collider->GetObject(), friendly);
}

TEST_F(EngineTest, ASoundSourceThatIsSwitchedOffPlaysNothing) {
    Object* o = Engine::Get().CreateObject("Speaker");
    auto* s = o->AddComponent<iron::AudioSource>();
    s->PlayOneShot("click");
    // Both ways of being off are tried, first the component disabled, then its object inactive.
    // Neither call may raise plays or replace lastClip.
    s->SetEnabled(false);
    s->PlayOneShot("alarm");
    s->SetEnabled(true);
    o->SetActive(false);
    s->Play();
    EXPECT_EQ(s->plays, 1);
    EXPECT_EQ(s->lastClip, "click");
}

// A character's capsule (radius 0.35, 1.8 high, standing at the origin) struck by level rays
// at waist height from every side: a shot through its middle hits wherever it comes from, and
// one that passes beside it misses.
TEST_F(EngineTest, ALineTestMeetsACapsuleFromEverySide) {
    auto& e = Engine::Get();
    Object* body = e.CreateObject("Body");
    auto* capsule = body->AddComponent<iron::CapsuleCollider>();
    capsule->radius = 0.35f;
    capsule->height = 1.8f;
    // Half the height, which puts the feet at y = 0 and the top of the head at y = 1.8.
    capsule->center = {0, 0.9f, 0};
    struct Case {
        float degrees;  // the ray's heading about the vertical axis
        float offset;   // sideways from the capsule's axis
        float height;
        bool hits;
    };
    const Case cases[] = {
        {0, 0, 0.9f, true},     {30, 0, 0.9f, true},     {45, 0, 0.9f, true},
        {50, 0, 1.1f, true},    {135, 0, 0.6f, true},    {-72, 0, 1.3f, true},
        {45, 0.3f, 0.9f, true}, {45, 0.4f, 0.9f, false}, {10, -0.5f, 0.9f, false},
        {45, 0, 2.0f, false},  // over the head
        {45, 0, 1.7f, true},   // through the top of the head
    };
    for (const Case& c : cases) {
        float rad = glm::radians(c.degrees);
        // The side vector is level and at right angles to the heading. For heading 0, dir is (0,
        // 0, 1) and side is (1, 0, 0), so the ray starts at (offset, height, -10).
        glm::vec3 dir(std::sin(rad), 0, std::cos(rad)), side(dir.z, 0, -dir.x);
        glm::vec3 from = glm::vec3(0, c.height, 0) - dir * 10.0f + side * c.offset;
        iron::RaycastHit hit;
        bool got = iron::Physics::Raycast(from, dir, hit, 20.0f);
        EXPECT_EQ(got, c.hits) << "heading " << c.degrees << ", offset " << c.offset << ", height "
                               << c.height;
        // The straight part of the capsule ends at 1.8 - 0.35 = 1.45; above that the surface
        // curves inwards and the distance below no longer holds.
        if (got && c.hits && c.height <= 1.45f) {
            // The ray meets the round wall half a chord before the axis: 10 - 0.35 = 9.65 through
            // the middle, about 9.82 at offset 0.3.
            float expect = 10.0f - std::sqrt(0.35f * 0.35f - c.offset * c.offset);
            EXPECT_NEAR(hit.distance, expect, 1e-3f) << "heading " << c.degrees;
        }
    }
    iron::RaycastHit hit;
    ASSERT_TRUE(iron::Physics::Raycast({0.1f, 1.0f, 0}, {1, 0, 0}, hit));
    EXPECT_EQ(hit.distance, 0.0f) << "from inside the body";
    ASSERT_TRUE(iron::Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.distance, 5.0f - 1.8f, 1e-3f) << "straight down onto the head";
}

namespace {

// Notes every contact its object is told of as "self>other" by the colliders' places in the
// engine's list, so a step's deliveries can be compared with what they should have been.
class ContactLog : public iron::Component {
  public:
    std::vector<std::string>* log = nullptr;
    void OnTriggerEnter(iron::Collider& other) override { Note(other); }
    void OnCollisionEnter(iron::Collider& other) override { Note(other); }

  private:
    void Note(iron::Collider& other) {
        log->push_back(std::to_string(IndexOf(GetComponent<iron::Collider>())) + ">" +
                       std::to_string(IndexOf(&other)));
    }
    static long IndexOf(const iron::Collider* c) {
        const auto& all = Engine::Get().Colliders();
        return std::find(all.begin(), all.end(), c) - all.begin();
    }
};

struct BoxSpec {
    glm::vec3 at, size;
    glm::vec3 degrees{0.0f};
    glm::vec3 scale{1.0f};
    bool trigger = false;
};

// What one physics step over these boxes must report: every pair that overlaps (by the
// colliders' own shape test, each pair on its own) and is not two triggers, in the order of the
// pairs' places in the engine's list, each to both sides, the first of the pair first.
std::vector<std::string> AllPairs() {
    std::vector<std::string> want;
    const auto& all = Engine::Get().Colliders();
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j) {
            if (all[i]->isTrigger && all[j]->isTrigger) continue;
            if (!all[i]->Overlaps(*all[j])) continue;
            want.push_back(std::to_string(i) + ">" + std::to_string(j));
            want.push_back(std::to_string(j) + ">" + std::to_string(i));
        }
    return want;
}

std::vector<BoxSpec> RandomBoxes(unsigned seed, bool turned) {
    std::mt19937 rng(seed);
    auto u = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    std::vector<BoxSpec> boxes;
    for (int i = 0; i < 40; ++i) {
        BoxSpec b{{u(-12, 12), u(-3, 3), u(-12, 12)}, {u(0.3f, 4), u(0.3f, 4), u(0.3f, 4)}};
        if (turned) {
            b.degrees = {u(-40, 40), u(0, 360), u(-40, 40)};
            b.scale = glm::vec3(u(0.5f, 2.5f), u(0.5f, 2.5f), u(0.5f, 2.5f));
        }
        b.trigger = i % 4 == 0;
        boxes.push_back(b);
    }
    return boxes;
}

}  // namespace

TEST_F(EngineTest, TheBroadPhaseReportsWhatTestingEveryPairReportsInPairOrder) {
    struct Scene {
        const char* what;
        std::vector<BoxSpec> boxes;
    };
    const glm::vec3 unit{1.0f};
    const Scene scenes[] = {
        {"random upright boxes", RandomBoxes(7, false)},
        {"random turned and scaled boxes", RandomBoxes(11, true)},
        // Listed against the sweep's order (right to left), so that the order of the pairs and
        // the order the sweep meets them in differ.
        {"a row touching face to face",
         {{{3, 0, 0}, unit},
          {{2, 0, 0}, unit},
          {{1, 0, 0}, unit},
          {{0, 0, 0}, unit, {}, {1, 1, 1}, true}}},
        // A volume high above a box, with the same footprint: apart, whatever x and z say.
        {"stacked with gaps",
         {{{0, 5, 0}, {2, 1, 2}, {}, {1, 1, 1}, true},
          {{0, 0, 0}, {2, 1, 2}},
          {{0, 1, 0}, {2, 1, 2}},
          {{0, 2.5f, 0}, {2, 1, 2}}}},
        // A long beam turned a quarter round reaches along z, not x; a small box scaled up.
        {"turned and scaled",
         {{{0, 0, 0}, {6, 1, 1}, {0, 90, 0}},
          {{0, 0, 2.6f}, unit},
          {{2.6f, 0, 0}, unit},
          {{5, 0, 0}, {0.5f, 0.5f, 0.5f}, {}, {5, 5, 5}},
          {{6.5f, 0, 0}, unit, {}, {1, 1, 1}, true}}},
    };
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.what);
        Engine::Reset();
        std::vector<std::string> got;
        for (size_t i = 0; i < scene.boxes.size(); ++i) {
            const BoxSpec& b = scene.boxes[i];
            Object* o = Engine::Get().CreateObject("Box" + std::to_string(i));
            o->localPosition = b.at;
            o->localRotation = glm::quat(glm::radians(b.degrees));
            o->localScale = b.scale;
            auto* box = o->AddComponent<iron::BoxCollider>();
            box->size = b.size;
            box->isTrigger = b.trigger;
            o->AddComponent<ContactLog>()->log = &got;
        }
        std::vector<std::string> want = AllPairs();
        ASSERT_FALSE(want.empty()) << "a scene without contacts tests nothing";
        Frames(1);
        EXPECT_EQ(got, want);
    }
}
