/*
 * Drives the preview camera with simulated mouse axes and checks where it ends up around its
 * model. A test sets an axis, steps frames, and then reads both the component's fields and the
 * camera's real transform, since the two have to agree. An axis keeps its value until it is set
 * again, so a drag lasts as many frames as are stepped and has to be ended by setting zero. The
 * cases cover the starting pose, the pitch limits, momentum, zoom limits, obstacles and a missing
 * target.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/Physics.h"
#include "game/frontend/DragMouseOrbit.h"
#include "tests/frontend/FrontendTestSupport.h"

namespace {

// A model at the origin and the preview camera 5 units in front of it, pitched down 10 degrees.
class OrbitTest : public FrontendTest {
  protected:
    void SetUp() override {
        FrontendTest::SetUp();
        model = Active("Model");
        cam = Inactive("PreviewCamera");
        cam->SetEulerAngles({10, 0, 0});
        // Stepping back 5 units along the camera's own forward axis puts the model in the middle
        // of its view, whatever the pitch.
        cam->SetPosition(model->Position() + cam->Rotation() * glm::vec3(0, 0, -5));
        orbit = cam->AddComponent<DragMouseOrbit>();
        orbit->targetToLook = model;
        // Activated last, because the orbit takes its starting angles and distance from the
        // placement and the target, which must both be set by then.
        cam->SetActive(true);
    }
    float Distance() const { return glm::length(cam->Position() - model->Position()); }

    iron::Object* model = nullptr;
    iron::Object* cam = nullptr;
    DragMouseOrbit* orbit = nullptr;
};

TEST_F(OrbitTest, StartsFromTheCameraPlacementAndLooksAtTheModel) {
    // Time is slowed first, so that the return to 1 can be seen as the component's doing.
    iron::Time().timeScale = 0.25f;
    Frames(3);
    EXPECT_FLOAT_EQ(iron::Time().timeScale, 1.0f) << "the preview runs at full speed";
    EXPECT_NEAR(orbit->rotationXAxis, 10.0f, 1e-3);
    EXPECT_NEAR(orbit->rotationYAxis, 0.0f, 1e-3);
    EXPECT_NEAR(Distance(), 5.0f, 1e-4);
    glm::vec3 toModel = glm::normalize(model->Position() - cam->Position());
    // A dot product of 0.9999 between unit vectors allows less than one degree of error.
    EXPECT_GT(glm::dot(cam->Forward(), toModel), 0.9999f);
}

TEST_F(OrbitTest, PitchStopsAtItsLimitsWhileYawTurnsFreely) {
    struct Case {
        const char* axis;
        float value;
        float pitch;  // after a long drag
    };
    // Dragging up lowers the pitch; down raises it.
    const Case cases[] = {{"Mouse Y", 1.0f, -20.0f}, {"Mouse Y", -1.0f, 80.0f}};
    for (const auto& c : cases) {
        // Pitch and speed are reset for each case; otherwise the second drag would start from the
        // first one's limit with its momentum still running.
        orbit->rotationXAxis = 10.0f;
        orbit->velocityY = 0.0f;
        iron::Input::SetAxis(c.axis, c.value);
        Frames(60);
        EXPECT_FLOAT_EQ(orbit->rotationXAxis, c.pitch) << c.value;
        EXPECT_NEAR(cam->EulerAngles().x, c.pitch, 1e-2) << c.value;
        EXPECT_NEAR(Distance(), 5.0f, 1e-3) << "the pitch never changes the distance";
    }
    iron::Input::SetAxis("Mouse Y", 0.0f);
    iron::Input::SetAxis("Mouse X", 1.0f);
    float before = orbit->rotationYAxis;
    Frames(10);
    // More than 100 degrees in ten frames, with no stop such as the pitch has.
    EXPECT_GT(orbit->rotationYAxis - before, 100.0f) << "a sideways drag turns around the model";
}

TEST_F(OrbitTest, ADragKeepsTurningAfterTheFingerStopsAndSlowsDown) {
    iron::Input::SetAxis("Mouse X", 1.0f);
    Frames(1);
    // The axis is released after a single frame, so every later step comes from the stored
    // velocity alone.
    iron::Input::SetAxis("Mouse X", 0.0f);
    float last = orbit->rotationYAxis;
    // A huge first value lets the first measured step pass the comparison; from then on each step
    // must be smaller than the one before.
    float lastStep = 1e9f;
    for (int i = 0; i < 20; ++i) {
        Frames(1);
        float step = orbit->rotationYAxis - last;
        EXPECT_GT(step, 0.0f) << "frame " << i;
        EXPECT_LT(step, lastStep) << "frame " << i;
        lastStep = step;
        last = orbit->rotationYAxis;
    }
    Frames(200);
    EXPECT_NEAR(orbit->velocityX, 0.0f, 1e-3);
}

TEST_F(OrbitTest, ScrollingIsKeptBetweenTheNearAndFarLimits) {
    struct Case {
        float scroll;
        float distance;
    };
    // Five units of distance per unit of scroll: 0.1 takes 5 to 4.5. A scroll of 10 would give -45
    // and stops at 0.5, and -10 would give 55 and stops at 15.
    const Case cases[] = {{0.1f, 4.5f}, {10.0f, 0.5f}, {-10.0f, 15.0f}};
    for (const auto& c : cases) {
        orbit->distance = 5.0f;
        iron::Input::SetAxis("Mouse ScrollWheel", c.scroll);
        Frames(1);
        iron::Input::SetAxis("Mouse ScrollWheel", 0.0f);
        EXPECT_NEAR(orbit->distance, c.distance, 1e-4) << c.scroll;
        EXPECT_NEAR(Distance(), c.distance, 1e-3) << c.scroll;
    }
}

TEST_F(OrbitTest, AColliderBetweenModelAndCameraPullsTheCameraIn) {
    Frames(1);
    glm::vec3 camBefore = cam->Position();
    // A wall across the line of sight, about 3 units from the model.
    iron::Object* wall = Inactive("Wall");
    // The wall's centre is 0.6 * 5 = 3 units from the model and it is 0.1 thick, so the line from
    // the model meets its near face at about 2.95.
    wall->SetPosition(model->Position() + 0.6f * (camBefore - model->Position()));
    wall->AddComponent<iron::BoxCollider>()->size = {4, 4, 0.1f};
    wall->SetActive(true);
    Frames(1);
    float pulled = orbit->distance;
    // The hit distance is taken off the orbit distance, which gives about 2.05 and not 2.95.
    EXPECT_NEAR(pulled, 5.0f - 2.95f, 0.05f);
    EXPECT_LT(Distance(), 2.95f) << "the camera is now between the model and the wall";
    // From its new place the camera's line to the model no longer reaches the wall, so the
    // distance neither shrinks again nor grows back.
    Frames(1);
    EXPECT_FLOAT_EQ(orbit->distance, pulled) << "the field keeps the shortened distance";
}

TEST_F(OrbitTest, ScrollingInPastAnObstacleNeverPutsTheCameraBehindTheModel) {
    Frames(1);
    iron::Object* wall = Inactive("Wall");
    // The wall is about 4 units out. Scrolling leaves 0.5, and taking nearly 4 off that would make
    // the distance negative, so the minimum has to be applied after the obstacle as well.
    wall->SetPosition(model->Position() + 0.8f * (cam->Position() - model->Position()));
    wall->AddComponent<iron::BoxCollider>()->size = {4, 4, 0.1f};
    wall->SetActive(true);
    // The same frame scrolls all the way in while the line from the model still reaches
    // the wall.
    iron::Input::SetAxis("Mouse ScrollWheel", 10.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(orbit->distance, orbit->distanceMin);
    glm::vec3 toModel = model->Position() - cam->Position();
    // Only the sign matters here: a negative distance would put the model behind the camera.
    EXPECT_GT(glm::dot(cam->Forward(), toModel), 0.0f) << "the camera still faces the model";
}

TEST_F(OrbitTest, WithoutATargetTheCameraStaysWhereItIs) {
    orbit->targetToLook = nullptr;
    glm::vec3 pos = cam->Position();
    iron::Input::SetAxis("Mouse X", 1.0f);
    iron::Input::SetAxis("Mouse ScrollWheel", 1.0f);
    Frames(5);
    // Exact equality is intended: without a target the position must not be written at all,
    // despite the input on both axes.
    EXPECT_EQ(cam->Position(), pos);
}

}  // namespace
