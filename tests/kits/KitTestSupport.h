/*
 * Gives kit tests a fixture that resets the shared engine around each test, steps it at a fixed 30
 * frames a second and places objects by position and yaw, plus a vector check that prints both
 * points on failure.
 */
#pragma once
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/Device.h"
#include "engine/Engine.h"
#include "engine/Registrar.h"

// Each test starts from an empty world with every class registered and no input held.
class KitTest : public ::testing::Test {
  protected:
    // Derived fixtures call this before making objects, since the reset would discard them.
    void SetUp() override {
        iron::Registrar::RunAll();
        iron::Engine::Reset();
    }
    void TearDown() override { iron::Engine::Reset(); }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) iron::Engine::Get().RunFrame(1.0 / 30.0);
    }
    // Adding half before the cast rounds to the nearest frame: 1.6 s gives 48.5, so 48 frames.
    static void Seconds(double s) { Frames(static_cast<int>(s * 30.0 + 0.5)); }
    static iron::Object* Make(const char* name, glm::vec3 pos = glm::vec3(0),
                              float yawDegrees = 0) {
        iron::Object* o = iron::Engine::Get().CreateObject(name);
        o->SetPosition(pos);
        o->SetRotation(glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0, 1, 0)));
        return o;
    }
};

// The tolerance holds per axis, not for the distance between the points.
inline ::testing::AssertionResult Vec3Near(const glm::vec3& a, const glm::vec3& b, float tol) {
    if (glm::all(glm::lessThanEqual(glm::abs(a - b), glm::vec3(tol))))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.x << ", " << a.y << ", " << a.z << ") is not within " << tol << " of ("
           << b.x << ", " << b.y << ", " << b.z << ")";
}
#define EXPECT_VEC3_NEAR(a, b, tol) EXPECT_TRUE(Vec3Near((a), (b), (tol)))
