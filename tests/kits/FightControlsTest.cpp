#include <cmath>

#include "KitTestSupport.h"
#include "engine/Physics.h"
#include "kits/ai/EnemyAI.h"
#include "kits/base/Blows.h"
#include "kits/base/Feedback.h"
#include "kits/base/Health.h"
#include "kits/base/Targeting.h"
#include "kits/character/CameraOcclusion.h"
#include "kits/character/ThirdPersonCamera.h"
#include "kits/character/ThirdPersonController.h"
#include "kits/render/Camera.h"
#include "kits/render/MeshRenderer.h"

// The player's side of a fight: turning to the target, the lock, the block, the dodge; and a
// camera that keeps the player in sight.
class FightControlsTest : public KitTest {
  protected:
    void SetUp() override {
        KitTest::SetUp();
        combat::ClearHitStops();
        player = Make("Player");
        player->SetTag("Player");
        playerHealth = player->AddComponent<Health>();
        controller = player->AddComponent<ThirdPersonController>();
        Frames(1);
    }
    void TearDown() override {
        combat::Unlock(player);
        KitTest::TearDown();
    }
    Health* Raider(const char* name, glm::vec3 at, float yaw = 180) {
        iron::Object* o = Make(name, at, yaw);
        auto* h = o->AddComponent<Health>();
        h->team = 1;
        auto* c = o->AddComponent<iron::CapsuleCollider>();
        c->radius = 0.35f;
        c->height = 1.8f;
        c->center = {0, 0.9f, 0};
        return h;
    }
    static float FacingError(const iron::Object* from, const iron::Object* to) {
        glm::vec3 d = to->Position() - from->Position();
        glm::vec3 f = from->Forward();
        return glm::degrees(std::acos(std::clamp(
            glm::dot(glm::normalize(glm::vec2(d.x, d.z)), glm::normalize(glm::vec2(f.x, f.z))),
            -1.0f, 1.0f)));
    }
    iron::Object* player = nullptr;
    Health* playerHealth = nullptr;
    ThirdPersonController* controller = nullptr;
};

// A raider off to the side: the attack turns the player to it within a tenth of a second and
// the blow lands, where before it swung at the air in front.
TEST_F(FightControlsTest, AnAttackTurnsToTheTargetWithinATenthOfASecond) {
    struct Case {
        const char* what;
        glm::vec3 at;
    } cases[] = {{"to the right", {1.6f, 0, 1.0f}}, {"to the left", {-1.5f, 0, 1.0f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player->SetRotation(glm::quat(1, 0, 0, 0));
        Health* r = Raider("Raider", c.at);
        Frames(1);
        ASSERT_GT(FacingError(player, r->GetObject()), 30.0f);
        ASSERT_TRUE(controller->Attack());
        EXPECT_EQ(controller->attackTarget.get(), r->GetObject());
        Frames(3);  // 0.1 s
        EXPECT_LT(FacingError(player, r->GetObject()), 3.0f);
        Seconds(1);
        EXPECT_LT(r->currentHealth, r->maxHealth) << "the blow landed";
        iron::Engine::Get().Destroy(r->GetObject());
        Frames(1);
    }
}

// Locked on, the player keeps facing the target while walking, and the camera turns to frame
// both.
TEST_F(FightControlsTest, TheLockKeepsPlayerAndCameraOnTheTarget) {
    iron::Object* rig = Make("CameraRig");
    auto* cam = rig->AddComponent<ThirdPersonCamera>();
    rig->AddComponent<Camera>();
    cam->SetTarget(player);
    Health* r = Raider("Raider", {6, 0, 2});
    Frames(1);
    ASSERT_TRUE(combat::ToggleLock(player, 0));
    iron::Input::SetAxis("Vertical", 1);
    Seconds(1.5);
    iron::Input::SetAxis("Vertical", 0);
    EXPECT_LT(FacingError(player, r->GetObject()), 5.0f);
    // Both in the picture: the view looks past the player towards the raider.
    glm::vec3 view = rig->Forward();
    glm::vec3 toRaider = glm::normalize(r->GetObject()->Position() - rig->Position());
    glm::vec3 toPlayer = glm::normalize(player->Position() - rig->Position());
    EXPECT_GT(glm::dot(view, toRaider), std::cos(glm::radians(30.0f)));
    EXPECT_GT(glm::dot(view, toPlayer), std::cos(glm::radians(30.0f)));
}

// Holding the block control turns a blow from the front mostly aside; one from behind lands.
TEST_F(FightControlsTest, HoldingBlockTurnsAsideBlowsFromTheFront) {
    struct Case {
        const char* what;
        bool block;
        glm::vec3 from;
        float share;  // of the blow's damage taken
    } cases[] = {
        {"no block", false, {0, 0, 1.4f}, 1.0f},
        {"blocked from the front", true, {0, 0, 1.4f}, 1.0f - combat::kParryFraction},
        {"blocked, but struck from behind", true, {0, 0, -1.4f}, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player->SetRotation(glm::quat(1, 0, 0, 0));
        playerHealth->currentHealth = playerHealth->maxHealth;
        controller->Block(c.block);
        Frames(1);
        EXPECT_EQ(controller->isBlocking, c.block);
        iron::Object* attacker = Make("Attacker", c.from, c.from.z > 0 ? 180.0f : 0.0f);
        combat::StrikeArc(attacker, 1, 2.0f, 120.0f, 10.0f);
        EXPECT_NEAR(playerHealth->maxHealth - playerHealth->currentHealth, 10.0f * c.share, 1e-3f);
        iron::Engine::Get().Destroy(attacker);
        Seconds(0.3);
    }
    controller->Block(false);
}

// A dodge carries the player away and blows in its first moment pass by; after it, they land.
TEST_F(FightControlsTest, ADodgeSlipsTheBlowsOfItsFirstMoment) {
    iron::Object* attacker = Make("Attacker", {0, 0, 1.4f}, 180);
    glm::vec3 before = player->Position();
    ASSERT_TRUE(controller->Dodge());
    EXPECT_FALSE(controller->Dodge()) << "not again at once";
    Frames(2);
    EXPECT_TRUE(controller->isDodging);
    // A blow that would have reached where the player stood still misses.
    iron::Object* close = Make("Close", player->Position() + glm::vec3(0, 0, 1.0f), 180);
    combat::StrikeArc(close, 1, 3.0f, 120.0f, 10.0f);
    EXPECT_EQ(playerHealth->currentHealth, playerHealth->maxHealth);
    Seconds(0.5);
    EXPECT_FALSE(controller->isDodging);
    EXPECT_GT(glm::length(player->Position() - before), 1.5f) << "stepped away";
    combat::StrikeArc(close, 1, 5.0f, 120.0f, 10.0f);
    EXPECT_LT(playerHealth->currentHealth, playerHealth->maxHealth) << "a blow after it lands";
    (void)attacker;
}

// The camera behind the player: something between them is faded while it is in the way, and
// the camera never stands inside a character's body.
TEST_F(FightControlsTest, TheCameraNeverHidesThePlayer) {
    iron::Object* rig = Make("CameraRig");
    auto* cam = rig->AddComponent<ThirdPersonCamera>();
    rig->AddComponent<Camera>();
    cam->followSpeed = 0;
    cam->pitch = 10;
    cam->SetTarget(player);
    Frames(2);
    glm::vec3 eye = rig->Position();
    glm::vec3 pivot = player->Position() + glm::vec3(0, cam->height, 0);
    // A tree's crown on the line between them, and a pot off to the side.
    iron::Object* crown = Make("Crown", glm::mix(eye, pivot, 0.5f));
    crown->localScale = glm::vec3(1.2f);
    crown->AddComponent<MeshRenderer>()->mesh = "sphere";
    iron::Object* pot = Make("Pot", glm::mix(eye, pivot, 0.5f) + glm::vec3(4, 0, 0));
    pot->AddComponent<MeshRenderer>()->mesh = "sphere";
    Seconds(0.5);
    auto* fade = crown->GetComponent<OcclusionFade>();
    ASSERT_TRUE(fade) << "the crown in the way is faded";
    EXPECT_TRUE(fade->faded);
    EXPECT_LT(crown->GetComponent<MeshRenderer>()->color.a, 0.5f);
    EXPECT_FALSE(pot->GetComponent<OcclusionFade>()) << "what is not in the way stays";
    crown->SetPosition(crown->Position() + glm::vec3(6, 0, 0));
    Seconds(0.8);
    EXPECT_FALSE(fade->faded);
    EXPECT_FLOAT_EQ(crown->GetComponent<MeshRenderer>()->color.a, 1.0f) << "and comes back";

    // A horse standing where the camera would: the camera comes in front of it.
    iron::Object* horse = Make("Horse", eye);
    horse->AddComponent<Health>()->team = 0;
    auto* body = horse->AddComponent<iron::CapsuleCollider>();
    body->radius = 1.0f;
    body->height = 4.0f;
    body->center = {0, 1.0f, 0};
    Frames(2);
    glm::vec3 now = rig->Position();
    float fromHorse = glm::length(glm::vec2(now.x - eye.x, now.z - eye.z));
    EXPECT_GT(fromHorse, 1.0f) << "not inside the horse";
    EXPECT_LT(glm::length(now - pivot), glm::length(eye - pivot)) << "pulled in towards the player";
}
