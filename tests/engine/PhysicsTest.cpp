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
    Frames(3);
    j.clear();
    player->localPosition = {0.5f, 0, 0};
    Frames(3);
    EXPECT_EQ(std::count(j.begin(), j.end(), "volume:OnTriggerEnter"), 1)
        << "one entry while it stays inside";
    EXPECT_EQ(std::count(j.begin(), j.end(), "player:OnTriggerEnter"), 1);
    player->localPosition = {10, 0, 0};
    Frames(3);
    player->localPosition = {0, 0, 0};
    Frames(3);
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
    EXPECT_EQ(std::count(j.begin(), j.end(), "volume:OnTriggerEnter"), 1);
}

TEST_F(EngineTest, LineTestReturnsTheFirstHitAndItsDistance) {
    auto& e = Engine::Get();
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
    ASSERT_TRUE(iron::Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit, 100, true));
    EXPECT_EQ(hit.collider->GetObject(), ghost);
    EXPECT_FALSE(iron::Physics::Raycast({0, 0, 0}, {-1, 0, 0}, hit));
    EXPECT_FALSE(iron::Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit, 4.0f)) << "beyond the range";
    EXPECT_TRUE(iron::Physics::Linecast({0, 0, 0}, {6, 0, 0}, hit));
    nearWall->SetActive(false);
    ASSERT_TRUE(iron::Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit));
    EXPECT_NEAR(hit.distance, 8.5f, 1e-4f) << "inactive colliders are not hit";
}

TEST_F(EngineTest, ASoundSourceThatIsSwitchedOffPlaysNothing) {
    Object* o = Engine::Get().CreateObject("Speaker");
    auto* s = o->AddComponent<iron::AudioSource>();
    s->PlayOneShot("click");
    s->SetEnabled(false);
    s->PlayOneShot("alarm");
    s->SetEnabled(true);
    o->SetActive(false);
    s->Play();
    EXPECT_EQ(s->plays, 1);
    EXPECT_EQ(s->lastClip, "click");
}
