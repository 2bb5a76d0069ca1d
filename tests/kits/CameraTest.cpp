/*
 * Checks a third-person camera that follows a target's pivot, a point raised above its position by
 * the camera's height. Each test gives the camera a target, moves the target or the mouse axes,
 * runs frames and compares yaw, pitch, pivot and distance. The sensitivity scale is static and so
 * shared between tests, which is why the fixture sets it before and after each one. Creation order
 * matters too, since the rig is made first in order to run ahead of its target.
 */
#include "KitTestSupport.h"
#include "kits/character/ThirdPersonCamera.h"

using iron::Input;

namespace {
// Walks its object along +x in Update, the way a character moves before the camera looks.
class Walker : public iron::Component {
  public:
    float speed = 6.0f;
    // The step is scaled by the frame time: at 30 frames a second, speed 6 moves the object 0.2
    // units a frame.
    void Update() override {
        GetObject()->SetPosition(GetObject()->Position() +
                                 glm::vec3(speed * iron::Time().deltaTime, 0, 0));
    }
};
}  // namespace

class CameraFollowTest : public KitTest {
  protected:
    void SetUp() override {
        KitTest::SetUp();
        ThirdPersonCamera::sensitivityScale = 1.0f;
        // Made before the target, so it runs first in every phase: only following in the
        // late phase keeps it up with a target that moves in the same frame.
        rig = Make("CameraRig");
        cam = rig->AddComponent<ThirdPersonCamera>();
        target = Make("Player", {10, 0, 5}, 90);
    }
    void TearDown() override {
        ThirdPersonCamera::sensitivityScale = 1.0f;
        KitTest::TearDown();
    }
    iron::Object* rig = nullptr;
    iron::Object* target = nullptr;
    ThirdPersonCamera* cam = nullptr;
};

// No frame runs in this test, so SetTarget itself has to put the camera in place. The target is
// turned to yaw 90 and faces +x, hence behind it means a smaller x.
TEST_F(CameraFollowTest, NewTargetPutsTheCameraBehindItLookingAtThePivot) {
    cam->SetTarget(target);
    glm::vec3 pivot = target->Position() + glm::vec3(0, cam->height, 0);
    EXPECT_NEAR(cam->yaw, 90.0f, 1e-3f) << "looks the way the target faces";
    EXPECT_NEAR(glm::length(rig->Position() - pivot), cam->distance, 1e-3f);
    EXPECT_LT(rig->Position().x, target->Position().x) << "behind a target that faces +x";
    EXPECT_GT(rig->Position().y, pivot.y) << "above it, looking down";
    EXPECT_VEC3_NEAR(glm::normalize(pivot - rig->Position()), rig->Forward(), 1e-4f);
}

TEST_F(CameraFollowTest, EasesTowardsAJumpAndSettingsOnIt) {
    cam->SetTarget(target);
    Frames(1);
    target->SetPosition(target->Position() + glm::vec3(0, 0, 10));
    Frames(1);
    // The target jumped 10 units, so after one frame a gap near 0 would mean a snap and one near
    // 10 a camera that stands still. Two seconds later hardly anything of it may be left.
    float gap = glm::length(cam->Pivot() - (target->Position() + glm::vec3(0, cam->height, 0)));
    EXPECT_GT(gap, 1.0f) << "no jump cut";
    EXPECT_LT(gap, 9.9f) << "but it does move";
    Seconds(2);
    EXPECT_VEC3_NEAR(cam->Pivot(), target->Position() + glm::vec3(0, cam->height, 0), 0.01f);
}

TEST_F(CameraFollowTest, KeepsUpWithATargetMovingInTheSameFrame) {
    cam->followSpeed = 0;  // snap, so any lag is the order of the phases
    cam->SetTarget(target);
    target->AddComponent<Walker>();
    for (int i = 0; i < 5; ++i) {
        Frames(1);
        // The target moves 0.2 units a frame, so following even one frame late would miss this
        // tolerance by far.
        EXPECT_VEC3_NEAR(cam->Pivot(), target->Position() + glm::vec3(0, cam->height, 0), 1e-4f);
    }
}

TEST_F(CameraFollowTest, OrbitsWithTheMouseAxesWithinItsPitchLimits) {
    // At scale 1 a full axis turns 120 degrees a second, hence 60 in half a second and 120 at
    // double scale. The pitch starts at 15 and is held between -20 and 60.
    struct Case {
        const char* what;
        float mouseX, mouseY, scale, timeScale, seconds;
        float yawChange, pitchAfter;
    } cases[] = {
        {"drag right turns the view", 1, 0, 1, 1, 0.5f, 60, 15},
        {"drag left turns it back", -1, 0, 1, 1, 0.5f, -60, 15},
        {"sensitivity doubles the speed", 1, 0, 2, 1, 0.5f, 120, 15},
        {"drag down far stops at the lowest view", 0, -1, 1, 1, 2, 0, 60},
        {"drag up far stops at the highest view", 0, 1, 1, 1, 2, 0, -20},
        {"paused game does not orbit", 1, 1, 1, 0, 1, 0, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cam->yaw = 0;
        cam->pitch = 15;
        cam->SetTarget(target);
        // SetTarget turns the camera to the target's own 90 degrees, so the yaw is zeroed again
        // for the expected change to be read off directly.
        cam->yaw = 0;
        ThirdPersonCamera::sensitivityScale = c.scale;
        iron::Time().timeScale = c.timeScale;
        Input::SetAxis("Mouse X", c.mouseX);
        Input::SetAxis("Mouse Y", c.mouseY);
        Seconds(c.seconds);
        Input::SetAxis("Mouse X", 0);
        Input::SetAxis("Mouse Y", 0);
        // The time scale is global; left at 0 by the paused case it would stop every later frame.
        iron::Time().timeScale = 1;
        EXPECT_NEAR(cam->yaw, c.yawChange, 1.0f);
        EXPECT_NEAR(cam->pitch, c.pitchAfter, 1.0f);
        EXPECT_NEAR(glm::length(rig->Position() - cam->Pivot()), cam->distance, 1e-3f);
    }
}

// A setting of 10 doubles the plain speed. At the lowest setting the scale must stay above zero,
// because it multiplies the mouse movement.
TEST_F(CameraFollowTest, SensitivitySliderScalesFromItsReferenceValue) {
    auto* slider = Make("Slider")->AddComponent<CameraSensitivity>();
    slider->SetSensitivity(10);
    EXPECT_FLOAT_EQ(ThirdPersonCamera::sensitivityScale, 2.0f);
    slider->SetSensitivity(0);
    EXPECT_GT(ThirdPersonCamera::sensitivityScale, 0.0f)
        << "a zero setting must not freeze the view";
}
