// Numbers at the edge of what a float holds (NaN, infinities, the largest finite values) reach
// the engine from the console, from a broken device or from an overflowing sum. None may crash
// a frame or leave the world unreadable.
#include <cfloat>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "EngineTestSupport.h"
#include "engine/Device.h"
#include "engine/Log.h"
#include "engine/Physics.h"

using iron::Engine;
using iron::Input;
using iron::Object;

namespace {

// The first three values are not finite and the last three are finite extremes. Tests that loop
// over the list sort them with std::isfinite, because a huge finite value is still a legal
// position or ray origin and only the first three must be refused.
const float kEdge[] = {NAN, INFINITY, -INFINITY, FLT_MAX, -FLT_MAX, 1e30f};

int LoggedWith(const std::string& text) {
    int n = 0;
    // Each comparison adds 0 or 1, so a line that holds the text twice still counts once.
    for (const std::string& l : iron::Log::All()) n += l.find(text) != std::string::npos;
    return n;
}

}  // namespace

TEST_F(EngineTest, InputAxesHoldValuesWithinTheirRangeAndRefuseNonFiniteOnes) {
    struct Case {
        const char* axis;
        float value, held;
    } cases[] = {
        {"Horizontal", 0.5f, 0.5f},
        {"Horizontal", 7, 1},
        {"Vertical", -1e38f, -1},
        {"Vertical", NAN, 0},
        {"Horizontal", INFINITY, 0},
        {"Mouse X", 12.5f, 12.5f},
        {"Mouse X", 1e38f, 1000},
        {"Mouse Y", -FLT_MAX, -1000},
        {"Mouse Y", -INFINITY, 0},
        {"Mouse ScrollWheel", 1e30f, 1000},
        {"Aim", 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.axis) + " " + std::to_string(c.value));
        // A known value goes in first, so the rows that expect 0 show that a non-finite value
        // zeroes the axis: Vertical set to NAN must read 0, not the 0.25 it held before.
        Input::SetAxis(c.axis, 0.25f);
        Input::SetAxis(c.axis, c.value);
        EXPECT_EQ(Input::GetAxis(c.axis), c.held);
    }
    Input::Reset();
}

TEST_F(EngineTest, ANonFiniteTransformIsRefusedWhereItIsWrittenAndReportedOnce) {
    // The counts at the end cover the whole log, so lines from before this test have to go.
    iron::Log::Clear();
    Object* parent = Engine::Get().CreateObject("Parent");
    Object* o = Engine::Get().CreateObject("Mover");
    o->SetParent(parent);
    o->SetPosition({1, 2, 3});
    const glm::quat turned = glm::angleAxis(0.5f, glm::vec3(0, 1, 0));
    o->SetRotation(turned);
    for (float v : kEdge) {
        if (std::isfinite(v)) continue;
        SCOPED_TRACE(v);
        o->SetPosition({v, 0, 0});
        o->SetRotation(glm::quat(v, 0, 0, 1));
        o->SetEulerAngles({0, v, 0});
        o->LookAt({0, v, 0});
        EXPECT_EQ(o->Position(), glm::vec3(1, 2, 3));
        EXPECT_EQ(o->Rotation(), turned);
    }
    // A parent whose matrix cannot be inverted (scaled to nothing) gives no finite local place.
    parent->localScale = glm::vec3(0);
    o->SetPosition({4, 5, 6});
    // A parent scaled to nothing draws its child's world place onto its own, so the scale has to
    // return before the old position can be read.
    parent->localScale = glm::vec3(1);
    EXPECT_EQ(o->Position(), glm::vec3(1, 2, 3));
    // Three non-finite values through four setters, plus the write under the flattened parent,
    // make 13 refusals for one line.
    EXPECT_EQ(LoggedWith("non-finite"), 1) << "told once, not every frame";
    EXPECT_EQ(LoggedWith("Parent/Mover"), 1) << "naming the object";
    o->SetPosition({7, 8, 9});
    EXPECT_EQ(o->Position(), glm::vec3(7, 8, 9)) << "finite values are taken as ever";
}

TEST_F(EngineTest, LineTestsAnswerForAnyFloatWithoutHittingOrHanging) {
    Object* wall = Engine::Get().CreateObject("Wall");
    wall->AddComponent<iron::BoxCollider>()->size = {2, 2, 2};
    wall->AddComponent<iron::SphereCollider>()->radius = 1;
    wall->AddComponent<iron::CapsuleCollider>();
    iron::RaycastHit hit;
    for (float v : kEdge) {
        SCOPED_TRACE(v);
        const glm::vec3 odd(v, 0, 0), from(-5, 0, 0);
        // A finite extreme may hit or miss; what matters is that a reported hit carries usable
        // numbers.
        if (iron::Physics::Raycast(odd, {1, 0, 0}, hit)) {
            EXPECT_TRUE(std::isfinite(hit.distance) && std::isfinite(hit.point.x));
        }
        if (!std::isfinite(v)) {
            EXPECT_FALSE(iron::Physics::Raycast(odd, {1, 0, 0}, hit)) << "from nowhere";
            EXPECT_FALSE(iron::Physics::Raycast(from, {v, 0, 1}, hit)) << "towards nowhere";
            EXPECT_FALSE(iron::Physics::Linecast(from, odd, hit));
        }
        // NAN < 0 is false, so NAN needs its own test beside the negative limits.
        if (std::isnan(v) || v < 0) {
            EXPECT_FALSE(iron::Physics::Raycast(from, {1, 0, 0}, hit, v)) << "within no distance";
        }
    }
    ASSERT_TRUE(iron::Physics::Raycast({-5, 0, 0}, {1, 0, 0}, hit, INFINITY))
        << "an endless line still meets the wall";
    // The box is 2 wide about the origin, so its near face lies at x = -1, 4 units from the start
    // at -5.
    EXPECT_NEAR(hit.distance, 4.0f, 1e-4f);
    Frames(2);  // a physics step over the same colliders
}
