// The goal's pointer on screen: a pin where the goal is in view, else an arrow at the screen's
// edge turned towards it, for goals on every side of the camera and behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "game/levels/GoalPointer.h"

namespace {

constexpr float kMargin = 64.0f;

// How far apart two turns are, the short way round (180 and -180 are the same turn).
float TurnGap(float a, float b) {
    float d = std::fmod(std::abs(a - b), 360.0f);
    return std::min(d, 360.0f - d);
}

struct EdgeCase {
    const char* name;
    glm::vec3 goal;
    // Which edge the arrow sits on (-1 left/top, +1 right/bottom, 0 neither) and the arrow's
    // turn, within a tolerance.
    int edgeX, edgeY;
    float angle, tolerance;
};

TEST(GoalPointer, PointsFromTheEdgeTowardsAGoalOutOfView) {
    // The camera at the origin looks along +z with a 60 degree view in a 1280x720 window.
    const EdgeCase cases[] = {
        {"far to the left", {-60, 0, 10}, -1, 0, 180.0f, 1.0f},
        {"far to the right", {60, 0, 10}, 1, 0, 0.0f, 1.0f},
        {"high above", {0, 60, 10}, 0, -1, 90.0f, 1.0f},
        {"deep below", {0, -60, 10}, 0, 1, -90.0f, 1.0f},
        {"straight behind", {0, 0, -10}, 0, 1, -90.0f, 1.0f},
        {"behind on the left", {-10, 0, -10}, -1, 0, -166.0f, 1.0f},
        {"behind on the right", {10, 0, -10}, 1, 0, -14.0f, 1.0f},
        {"level with the camera on the right", {10, 0, 0}, 1, 0, 0.0f, 1.0f},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = GoalPointer::Place(c.goal, glm::vec3(0), glm::quat(1, 0, 0, 0), 60.0f, {1280, 720},
                                    kMargin);
        EXPECT_FALSE(p.onScreen);
        EXPECT_LE(TurnGap(p.angle, c.angle), c.tolerance) << p.angle;
        if (c.edgeX < 0) {
            EXPECT_NEAR(p.at.x, kMargin, 0.01f);
        }
        if (c.edgeX > 0) {
            EXPECT_NEAR(p.at.x, 1280 - kMargin, 0.01f);
        }
        if (c.edgeY < 0) {
            EXPECT_NEAR(p.at.y, kMargin, 0.01f);
        }
        if (c.edgeY > 0) {
            EXPECT_NEAR(p.at.y, 720 - kMargin, 0.01f);
        }
        // Always inside the frame the margin leaves.
        EXPECT_GE(p.at.x, kMargin - 0.01f);
        EXPECT_LE(p.at.x, 1280 - kMargin + 0.01f);
        EXPECT_GE(p.at.y, kMargin - 0.01f);
        EXPECT_LE(p.at.y, 720 - kMargin + 0.01f);
    }
}

TEST(GoalPointer, PinsAGoalInViewWhereTheCameraSeesIt) {
    struct Case {
        const char* name;
        glm::vec3 goal;
        glm::quat camera;
        glm::vec2 screen;
        glm::vec2 at;  // reference pixels
    };
    // tan(30 degrees) = 0.57735: at 10 m a point 2.8868 m up is a quarter screen up.
    const glm::quat turnedRight = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    const Case cases[] = {
        {"dead ahead", {0, 0, 10}, glm::quat(1, 0, 0, 0), {1280, 720}, {640, 360}},
        {"a quarter up", {0, 2.88675f, 10}, glm::quat(1, 0, 0, 0), {1280, 720}, {640, 180}},
        {"a quarter right", {5.13200f, 0, 10}, glm::quat(1, 0, 0, 0), {1280, 720}, {960, 360}},
        // Turned to look along +x, the goal out there is in the middle.
        {"after the camera turned", {10, 0, 0}, turnedRight, {1280, 720}, {640, 360}},
        // A window twice the size shows the same reference screen.
        {"a bigger window", {0, 2.88675f, 10}, glm::quat(1, 0, 0, 0), {2560, 1440}, {640, 180}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = GoalPointer::Place(c.goal, glm::vec3(0), c.camera, 60.0f, c.screen, kMargin);
        ASSERT_TRUE(p.onScreen);
        EXPECT_NEAR(p.at.x, c.at.x, 0.5f);
        EXPECT_NEAR(p.at.y, c.at.y, 0.5f);
    }
}

TEST(GoalPointer, AGoalInTheLetterboxBarsIsOffTheInterfaceScreen) {
    // A 1920x720 window shows the 3D view across its whole width but the interface only in its
    // middle 1280 pixels: a goal seen at the far left of the view is left of the interface.
    // tan(30) * aspect 2.6667 = 1.5396 at 10 m reaches the window's edge; 14 m is 91% of it.
    auto p = GoalPointer::Place({-14.0f, 0, 10}, glm::vec3(0), glm::quat(1, 0, 0, 0), 60.0f,
                                {1920, 720}, kMargin);
    EXPECT_FALSE(p.onScreen);
    EXPECT_LE(TurnGap(p.angle, 180.0f), 0.5f) << p.angle;
    EXPECT_NEAR(p.at.x, kMargin, 0.01f);
}

TEST(GoalPointer, SaysTheDistanceInWholeMetres) {
    EXPECT_EQ(GoalPointer::DistanceText(0.2f), "0 m");
    EXPECT_EQ(GoalPointer::DistanceText(41.6f), "42 m");
    EXPECT_EQ(GoalPointer::DistanceText(-3.0f), "0 m");
}

}  // namespace
