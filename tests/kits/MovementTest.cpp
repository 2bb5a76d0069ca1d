/*
 * Drives ThirdPersonController through the input axes and checks walking, facing, climbing terrain
 * and striking. The fixture ties a camera rig to the player, because the stick is read relative to
 * where the camera looks. Hold pushes the stick for a stretch of time and lets go again, after
 * which the tests compare the distance covered with moveSpeed or look at the Health of those
 * nearby.
 */
#include "KitTestSupport.h"
#include "kits/base/Health.h"
#include "kits/character/ThirdPersonCamera.h"
#include "kits/character/ThirdPersonController.h"
#include "kits/render/Terrain.h"

using iron::Input;

class MovementTest : public KitTest {
  protected:
    void SetUp() override {
        KitTest::SetUp();
        player = Make("Player");
        player->SetTag("Player");
        health = player->AddComponent<Health>();
        controller = player->AddComponent<ThirdPersonController>();
        rig = Make("CameraRig");
        cam = rig->AddComponent<ThirdPersonCamera>();
        cam->followSpeed = 0;
        cam->SetTarget(player);
    }
    // The axes belong to the shared Input, so a stick left pushed would carry over into the next
    // test.
    void TearDown() override {
        Input::SetAxis("Horizontal", 0);
        Input::SetAxis("Vertical", 0);
        KitTest::TearDown();
    }
    void Hold(float h, float v, double seconds) {
        Input::SetAxis("Horizontal", h);
        Input::SetAxis("Vertical", v);
        Seconds(seconds);
        Input::SetAxis("Horizontal", 0);
        Input::SetAxis("Vertical", 0);
    }
    iron::Object* player = nullptr;
    iron::Object* rig = nullptr;
    Health* health = nullptr;
    ThirdPersonController* controller = nullptr;
    ThirdPersonCamera* cam = nullptr;
};

TEST_F(MovementTest, StickMovesThePlayerRelativeToTheCameraAndTurnsItThatWay) {
    struct Case {
        const char* what;
        float cameraYaw, h, v;
        // The stick's sides turn with the camera: at yaw 90 the camera looks along +x and its
        // right is -z, so pushing left leads to +z.
        glm::vec3 direction;  // expected way of travel, unit length
    } cases[] = {
        {"forward with the camera looking along +z", 0, 0, 1, {0, 0, 1}},
        {"right with the camera looking along +z", 0, 1, 0, {1, 0, 0}},
        {"forward with the camera looking along +x", 90, 0, 1, {1, 0, 0}},
        {"left with the camera looking along +x", 90, -1, 0, {0, 0, 1}},
        {"back with the camera looking along -z", 180, 0, -1, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one player, and starting from the origin lets its position afterwards
        // serve as the distance moved.
        player->SetPosition({0, 0, 0});
        cam->yaw = c.cameraYaw;
        Frames(1);  // the camera takes up its new angle
        Hold(c.h, c.v, 1.0);
        glm::vec3 moved = player->Position();
        EXPECT_NEAR(glm::length(moved), controller->moveSpeed, 0.2f) << "one second at full stick";
        EXPECT_VEC3_NEAR(glm::normalize(moved), c.direction, 0.02f);
        glm::vec3 facing = player->Forward();
        EXPECT_VEC3_NEAR(facing, c.direction, 0.02f) << "faces the way it walks";
    }
}

TEST_F(MovementTest, DiagonalStickIsNoFasterThanStraight) {
    // The stick's vector (1, 1) is about 1.41 long; used as it is, it would walk some 41 percent
    // too fast.
    Hold(1, 1, 1.0);
    EXPECT_NEAR(glm::length(player->Position()), controller->moveSpeed, 0.2f);
}

TEST_F(MovementTest, StandsStillWithoutInputWhenPausedOrDead) {
    Seconds(0.5);
    EXPECT_VEC3_NEAR(player->Position(), glm::vec3(0), 1e-5f);
    EXPECT_FALSE(controller->isMoving);
    iron::Time().timeScale = 0;
    Hold(0, 1, 0.5);
    // Time has to run again before the next check, or the dead player would stand still merely
    // because the game was paused.
    iron::Time().timeScale = 1;
    EXPECT_VEC3_NEAR(player->Position(), glm::vec3(0), 1e-5f) << "paused";
    health->Kill();
    Hold(0, 1, 0.5);
    EXPECT_LT(glm::length(player->Position()), 1e-4f) << "dead";
}

TEST_F(MovementTest, WalksOverTheTerrainNotThroughIt) {
    iron::Object* ground = Make("Ground", {-50, 0, -50});
    auto* terrain = ground->AddComponent<Terrain>();
    // The ground object sits at (-50, -50), so 100 metres each way puts the player's start in its
    // middle.
    terrain->size = {100, 100};
    terrain->flatCenter = {0, 0};
    terrain->flatRadius = 5;
    terrain->flatBlend = 10;
    terrain->hillHeight = 8;
    // Comes after the fields above, so that the heights are built from them.
    terrain->Rebuild();
    Hold(0, 1, 6.0);  // out of the flat middle into the hills
    glm::vec3 p = player->Position();
    EXPECT_GT(p.z, 20.0f);
    EXPECT_GT(p.y, 1.0f) << "climbed";
    EXPECT_NEAR(p.y, terrain->HeightAt(p.x, p.z), 1e-3f) << "feet on the ground";
}

TEST_F(MovementTest, AttackStrikesTheNearestOpponentInFrontOnly) {
    auto foe = [&](const char* name, glm::vec3 pos, int team) {
        iron::Object* o = Make(name, pos);
        auto* h = o->AddComponent<Health>();
        h->team = team;
        return h;
    };
    // Ahead is deliberately not the closest: Friend is at 0.8 metres and Behind at 1.0, against
    // its 1.5. Choosing by distance alone would strike one of those two, so team and direction
    // must both count.
    Health* ahead = foe("Ahead", {0, 0, 1.5f}, 1);
    Health* behind = foe("Behind", {0, 0, -1.0f}, 1);
    Health* friendNear = foe("Friend", {0, 0, 0.8f}, 0);
    Health* far = foe("Far", {0, 0, 8}, 1);
    Frames(1);
    EXPECT_TRUE(controller->Attack());
    EXPECT_EQ(ahead->currentHealth, ahead->maxHealth) << "the blow falls at the swing's moment";
    EXPECT_FALSE(controller->Attack()) << "the swing is not over";
    Seconds(1);
    EXPECT_LT(ahead->currentHealth, ahead->maxHealth);
    EXPECT_EQ(behind->currentHealth, behind->maxHealth);
    EXPECT_EQ(friendNear->currentHealth, friendNear->maxHealth) << "no blows on its own side";
    EXPECT_EQ(far->currentHealth, far->maxHealth);
    // A second between swings lets each one finish, since Attack refuses while one is under way; a
    // refusal here ends the test instead of looping on.
    while (!ahead->isDead) {
        ASSERT_TRUE(controller->Attack());
        Seconds(1);
    }
    EXPECT_TRUE(controller->Attack()) << "a swing at the air is still a swing";
    Seconds(1);
    // With Ahead dead, the swing must not fall back on someone behind or out of reach.
    EXPECT_EQ(behind->currentHealth, behind->maxHealth);
    EXPECT_EQ(far->currentHealth, far->maxHealth);
}
