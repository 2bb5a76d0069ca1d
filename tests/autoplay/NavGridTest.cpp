#include <gtest/gtest.h>

#include <cmath>

#include "engine/Engine.h"
#include "engine/Physics.h"
#include "engine/Registrar.h"
#include "game/autoplay/NavGrid.h"
#include "kits/base/Health.h"

namespace {

class NavGridTest : public ::testing::Test {
  protected:
    void SetUp() override {
        iron::Registrar::RunAll();
        iron::Engine::Reset();
    }
    void TearDown() override { iron::Engine::Reset(); }
    iron::BoxCollider* Box(const char* name, glm::vec3 pos, glm::vec3 size, bool trigger = false) {
        iron::Object* o = iron::Engine::Get().CreateObject(name);
        o->SetPosition(pos);
        auto* c = o->AddComponent<iron::BoxCollider>();
        c->size = size;
        c->isTrigger = trigger;
        return c;
    }
    // A wall across x = 0 from z = -10 to 10 with a 2 m gap at z = 6..8.
    void WallWithGap() {
        // Centre -2 and length 16 cover z = -10 to 6; centre 9 and length 2 cover 8 to 10.
        Box("WallS", {0, 1.5f, -2}, {0.6f, 3, 16});
        Box("WallN", {0, 1.5f, 9}, {0.6f, 3, 2});
    }
    // Sums the legs, counting the one from the start point to the first point of the path.
    static float Length(glm::vec2 from, const std::vector<glm::vec2>& path) {
        float len = 0;
        for (glm::vec2 p : path) {
            len += glm::length(p - from);
            from = p;
        }
        return len;
    }
    NavGrid grid;
};

TEST_F(NavGridTest, PathGoesThroughTheGapAndNeverThroughAWall) {
    WallWithGap();
    grid.Build({-12, -12}, {12, 12}, 0);
    auto path = grid.FindPath({-5, 0}, {5, 0});
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.back(), glm::vec2(5, 0));
    glm::vec2 at(-5, 0);
    bool crossedInGap = false;
    for (glm::vec2 p : path) {
        EXPECT_TRUE(grid.Clear(at, p)) << "a leg of the path crosses a wall";
        if ((at.x < 0) != (p.x < 0)) {
            // The leg changes sides of the wall, so this interpolates z where x = 0. A leg from
            // (-1, 6) to (1, 8) gives 6 + 2 * 1 / 2 = 7, inside the gap.
            float z = at.y + (p.y - at.y) * (0 - at.x) / (p.x - at.x);
            crossedInGap = z > 6 && z < 8;
        }
        at = p;
    }
    EXPECT_TRUE(crossedInGap);
    // Around by the gap: longer than the straight 10 m, far shorter than a detour outside.
    float len = Length({-5, 0}, path);
    // Touching the gap's near edge at z = 6 takes about 15.6 m, while rounding an end of the wall
    // at z = 10 or -10 takes about 22.4 m, so the bounds separate the two routes.
    EXPECT_GT(len, 14.0f);
    EXPECT_LT(len, 20.0f);
}

TEST_F(NavGridTest, WhatDoesNotStandInTheWayIsWalkedThroughOrOver) {
    struct Case {
        const char* what;
        glm::vec3 pos, size;
        bool trigger;
        bool character;
        bool blocks;
    } cases[] = {
        {"a wall", {0, 1.5f, 0}, {0.6f, 3, 60}, false, false, true},
        {"a trigger volume", {0, 1.5f, 0}, {0.6f, 3, 60}, true, false, false},
        {"a kerb lower than a step", {0, 0.2f, 0}, {0.6f, 0.4f, 60}, false, false, false},
        {"a beam above the head", {0, 2.5f, 0}, {0.6f, 0.5f, 60}, false, false, false},
        {"a character's body", {0, 1, 0}, {0.6f, 2, 60}, false, true, false},
    };
    for (const Case& c : cases) {
        // Empties the world between cases; otherwise the first case's wall would block all the
        // later ones.
        SetUp();
        auto* box = Box("Thing", c.pos, c.size, c.trigger);
        if (c.character) box->GetObject()->AddComponent<Health>();
        // The boxes are 60 long and the grid only 50, so there is no way round the ends: a path
        // exists only if the box itself does not block.
        grid.Build({-12, -25}, {12, 25}, 0);
        EXPECT_EQ(grid.FindPath({-5, 0}, {5, 0}).empty(), c.blocks) << c.what;
    }
}

TEST_F(NavGridTest, TheObjectThatMustNotBeTouchedIsAnObstacleEvenAsATrigger) {
    // A registered class of that name is the game's; a plain component stands in for it here
    // only when the class is in the program.
    auto* box = Box("Shrine", {0, 1.5f, 0}, {3, 3, 3}, true);
    ASSERT_NE(iron::Registry::Get().Find("DontTouchThisObject"), nullptr);
    box->GetObject()->AddComponentRaw(
        iron::Registry::Get().Find("DontTouchThisObject")->createComponent());
    grid.Build({-12, -12}, {12, 12}, 0);
    EXPECT_TRUE(grid.Blocked({0, 0}));
    auto path = grid.FindPath({-5, 0}, {5, 0});
    ASSERT_FALSE(path.empty());
    glm::vec2 at(-5, 0);
    for (glm::vec2 p : path) {
        EXPECT_TRUE(grid.Clear(at, p));
        at = p;
    }
}

TEST_F(NavGridTest, AnEnclosedGoalIsUnreachableAndAGoalInsideAWallIsApproachedBeside) {
    // The walls are 8.6 long so that they overlap at the corners: N reaches x = 4.3, the outer
    // face of E. A gap there would let the path in.
    Box("N", {0, 1.5f, 4}, {8.6f, 3, 0.6f});
    Box("S", {0, 1.5f, -4}, {8.6f, 3, 0.6f});
    Box("E", {4, 1.5f, 0}, {0.6f, 3, 8.6f});
    Box("W", {-4, 1.5f, 0}, {0.6f, 3, 8.6f});
    Box("Pillar", {8, 1.5f, 8}, {1, 3, 1});
    grid.Build({-12, -12}, {12, 12}, 0);
    EXPECT_TRUE(grid.FindPath({-9, -9}, {0, 0}).empty());
    auto path = grid.FindPath({-9, -9}, {8, 8});
    ASSERT_FALSE(path.empty());
    EXPECT_FALSE(grid.Blocked(path.back()));
    // The goal is the pillar's centre, so the path may end beside it but must stay close.
    EXPECT_LT(glm::length(path.back() - glm::vec2(8, 8)), 1.6f);
}

}  // namespace

namespace {

// A position gone wrong (NaN, an infinity, a float's largest values) asks the grid about a
// place nowhere on it: the answer is "outside", never a cell read out of bounds; and a grid
// asked to span such bounds is built empty instead of taking all memory.
TEST_F(NavGridTest, TheGridAnswersForAnyFloat) {
    WallWithGap();
    grid.Build({-10, -10}, {10, 10}, 0);
    const float odd[] = {NAN, INFINITY, -INFINITY, 3.4e38f, -3.4e38f, 1e30f};
    for (float v : odd) {
        SCOPED_TRACE(v);
        const glm::vec2 p(v, 0), q(0, v);
        EXPECT_FALSE(grid.Contains(p));
        EXPECT_TRUE(grid.Blocked(q)) << "outside counts as blocked";
        EXPECT_FALSE(grid.Clear({-5, 0}, p));
        EXPECT_TRUE(grid.FindPath({-5, 0}, p).empty());
        glm::vec2 free = grid.NearestFree({0, 0}, v);  // (0, 0) is inside the wall
        EXPECT_TRUE(std::isfinite(free.x) && std::isfinite(free.y));
        NavGrid other;
        other.Build({v, -1}, {1, v}, v);
        EXPECT_FALSE(other.Contains({0, 0}));
        EXPECT_TRUE(other.FindPath({0, 0}, {0.5f, 0.5f}).empty());
    }
}

}  // namespace
