#include <gtest/gtest.h>

#include <cmath>

#include "engine/Engine.h"
#include "engine/Physics.h"
#include "engine/Registrar.h"
#include "game/autoplay/HumanLimits.h"
#include "kits/minimap/MiniMap.h"
#include "kits/render/Camera.h"

namespace {

using autoplay::DelayedSight;
using autoplay::Hand;
using autoplay::Limits;
using autoplay::Sighting;
using autoplay::Skill;

constexpr float kFrame = 1.0f / 30.0f;

class HumanLimitsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        iron::Registrar::RunAll();
        iron::Engine::Reset();
    }
    void TearDown() override { iron::Engine::Reset(); }
};

// A raider steps into view at 1 s. Frame by frame, when does the novice first know of it?
TEST_F(HumanLimitsTest, NoviceLearnsOfSomethingNewOnlyAReactionTimeLater) {
    Limits novice = Limits::For(Skill::Novice);
    ASSERT_GE(novice.reaction, 0.2) << "a person needs about a quarter of a second";
    iron::Object* raider = iron::Engine::Get().CreateObject("Raider");
    DelayedSight sight(novice.reaction);
    double firstKnown = -1;
    for (int frame = 0; frame < 60 && firstKnown < 0; ++frame) {
        double now = frame * kFrame;
        std::vector<Sighting> eyes;
        if (now >= 1.0 - 1e-9) eyes.push_back({raider, {0, 0, 5}, false});
        sight.Observe(now, eyes);
        if (!sight.Known().empty()) firstKnown = now;
    }
    ASSERT_GE(firstKnown, 0) << "never learnt of it";
    EXPECT_GE(firstKnown - 1.0, novice.reaction - 1e-6);
    EXPECT_LT(firstKnown - 1.0, novice.reaction + kFrame);
}

// Where the novice believes a running raider is: where it was a reaction time ago, never where
// it is now; and a fall is known only as late.
TEST_F(HumanLimitsTest, NoviceActsOnWhereThingsWereNotWhereTheyAre) {
    Limits novice = Limits::For(Skill::Novice);
    iron::Object* raider = iron::Engine::Get().CreateObject("Raider");
    DelayedSight sight(novice.reaction);
    const float speed = 4.0f;  // metres a second along x
    for (int frame = 0; frame <= 45; ++frame) {
        double now = frame * kFrame;
        sight.Observe(now, {{raider, {speed * static_cast<float>(now), 0, 0}, false}});
    }
    ASSERT_EQ(sight.Known().size(), 1u);
    double now = 45 * kFrame;
    float lag = (speed * static_cast<float>(now) - sight.Known()[0].at.x) / speed;
    EXPECT_NEAR(lag, novice.reaction, kFrame);
    // It falls at 1.5 s: still standing as far as the novice knows for the reaction time.
    sight.Observe(now + kFrame, {});
    EXPECT_EQ(sight.Known().size(), 1u);
}

TEST_F(HumanLimitsTest, ExpertSeesAtOnce) {
    Limits expert = Limits::For(Skill::Expert);
    iron::Object* raider = iron::Engine::Get().CreateObject("Raider");
    DelayedSight sight(expert.reaction);
    sight.Observe(0.0, {});
    sight.Observe(kFrame, {{raider, {1, 0, 0}, false}});
    ASSERT_EQ(sight.Known().size(), 1u);
    EXPECT_FLOAT_EQ(sight.Known()[0].at.x, 1.0f);
}

// The stick held forward, then wanted straight back: a thumb sweeps round, it does not jump.
TEST_F(HumanLimitsTest, NoviceThumbSweepsTheStickAtAPersonsPace) {
    Limits novice = Limits::For(Skill::Novice);
    ASSERT_GT(novice.stickTurnRate, 0.0f);
    Hand hand(novice);
    hand.Stick({0, 0, 1}, kFrame);
    glm::vec3 before(0, 0, 1);
    int frames = 0;
    for (; frames < 60; ++frames) {
        glm::vec3 now = hand.Stick({0.01f, 0, -1}, kFrame);
        float turned = glm::degrees(std::acos(std::clamp(glm::dot(before, now), -1.0f, 1.0f)));
        EXPECT_LE(turned, novice.stickTurnRate * kFrame + 0.01f) << "frame " << frames;
        before = now;
        if (glm::dot(now, glm::normalize(glm::vec3(0.01f, 0, -1))) > 0.9999f) break;
    }
    // Half a turn takes what the rate says, not one frame.
    EXPECT_GE(frames + 1, static_cast<int>(180.0f / (novice.stickTurnRate * kFrame)) - 1);
    // An expert's stick goes where it is pushed at once.
    Hand expert(Limits::For(Skill::Expert));
    expert.Stick({0, 0, 1}, kFrame);
    glm::vec3 back = expert.Stick({0, 0, -1}, kFrame);
    EXPECT_FLOAT_EQ(back.z, -1.0f);
}

// Aiming: no more than a mouse hand turns in a frame, wandering a little but never far.
TEST_F(HumanLimitsTest, NoviceAimTurnsAtAHandsPaceAndWanders) {
    Limits novice = Limits::For(Skill::Novice);
    Hand hand(novice, 7);
    for (float wanted : {90.0f, -90.0f, 20.0f, -3.0f}) {
        float step = hand.AimStep(wanted, kFrame);
        EXPECT_LE(std::abs(step), novice.aimTurnRate * kFrame + 1e-4f) << wanted;
        EXPECT_GT(step * wanted, 0.0f) << "turns towards the mark";
    }
    float most = 0, sum = 0;
    for (int i = 0; i < 900; ++i) {
        glm::vec2 w = hand.Wander(kFrame);
        most = std::max(most, std::max(std::abs(w.x), std::abs(w.y)));
        sum += std::abs(w.x);
    }
    EXPECT_GT(sum / 900, 0.05f) << "a person's aim never sits still";
    EXPECT_LE(most, 2 * novice.aimNoise + 1e-4f);
    EXPECT_FLOAT_EQ(Hand(Limits::For(Skill::Expert)).AimStep(90.0f, kFrame), 90.0f);
}

TEST_F(HumanLimitsTest, NovicePressesAttackOnlyAFewTimesASecond) {
    Hand novice(Limits::For(Skill::Novice));
    int presses = 0;
    double last = -1e9;
    for (int frame = 0; frame < 90; ++frame) {
        double now = frame * kFrame;
        if (novice.MayPress(last, now, 0.0)) {
            ++presses;
            last = now;
        }
    }
    EXPECT_LE(presses, 3 * 4) << "more than four presses a second";
    EXPECT_GE(presses, 3 * 2);
}

// What a person sees: in the view and not behind a wall, or on the minimap.
TEST_F(HumanLimitsTest, OnlyWhatTheViewOrTheMinimapShowsIsSeen) {
    auto& e = iron::Engine::Get();
    iron::Object* eye = e.CreateObject("Camera");
    eye->AddComponent<Camera>();
    eye->SetPosition({0, 1.5f, 0});  // looking along +z
    iron::Object* player = e.CreateObject("Player");
    player->SetPosition({0, 0, 3});
    struct Case {
        const char* what;
        glm::vec3 at;
        bool wall;
        bool seen;
    };
    const Case cases[] = {
        {"ahead in the open", {0, 0, 12}, false, true},
        {"ahead to the side, inside the picture", {8, 0, 12}, false, true},
        {"behind the camera", {0, 0, -8}, false, false},
        {"far to the side, off the picture", {30, 0, 4}, false, false},
        {"ahead behind a wall", {0, 0, 12}, true, false},
    };
    for (const Case& c : cases) {
        iron::Object* raider = e.CreateObject("Raider");
        raider->SetPosition(c.at);
        iron::Object* wall = nullptr;
        if (c.wall) {
            wall = e.CreateObject("Wall");
            wall->SetPosition({0, 1.5f, 8});
            wall->AddComponent<iron::BoxCollider>()->size = {6, 3, 0.5f};
        }
        EXPECT_EQ(autoplay::OnScreenOrMap(player, raider), c.seen) << c.what;
        e.Destroy(raider);
        if (wall) e.Destroy(wall);
        e.RunFrame(kFrame);
    }
    // Behind the camera but on the minimap: known.
    iron::Object* mapObj = e.CreateObject("Map");
    auto* map = mapObj->AddComponent<MiniMap>();
    map->target = player;
    mapObj->rect = iron::RectLayout{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {200, 200}};
    iron::Object* behind = e.CreateObject("Behind");
    behind->SetPosition({0, 0, -8});
    behind->AddComponent<MiniMapItem>();
    e.RunFrame(kFrame);
    EXPECT_TRUE(autoplay::OnScreenOrMap(player, behind));
}

}  // namespace
