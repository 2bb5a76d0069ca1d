// A fight's hit-stops hold only the fighters: the level's countdown runs on exactly as it would
// without a blow landing.
#include "kits/base/Feedback.h"
#include "kits/base/Health.h"
#include "tests/levelflow/LevelFlowTestSupport.h"

namespace {

using lftest::LevelFlowTest;

TEST_F(LevelFlowTest, HitStopsLeaveTheLevelCountdownAndTheClockAlone) {
    // The countdown after three seconds of play, with blows landing every few frames or not.
    auto countdown = [this](bool blows) {
        iron::Engine::Reset();
        combat::ClearHitStops();
        iron::Engine::Get().SetContent(content);
        auto& gsm = StartLevel(3);
        gsm.OkButton();
        Frames(1);
        auto& e = iron::Engine::Get();
        iron::Object* a = e.CreateObject("Striker");
        a->AddComponent<Health>();
        iron::Object* b = e.CreateObject("Struck");
        auto* struck = b->AddComponent<Health>();
        struck->team = 1;
        struck->maxHealth = struck->currentHealth = 1e6f;
        double t0 = e.time.time;
        for (int f = 0; f < 90; ++f) {
            if (blows && f % 3 == 0) {
                combat::Landed(a, *struck, 1, combat::Outcome::Hit);
                EXPECT_TRUE(combat::Stopped(a));
            }
            Frames(1);
            EXPECT_EQ(e.time.timeScale, 1.0f);
        }
        EXPECT_NEAR(e.time.time - t0, 3.0, 1e-6);
        return std::pair{gsm.minutes, gsm.seconds};
    };
    auto calm = countdown(false);
    auto fight = countdown(true);
    EXPECT_EQ(fight.first, calm.first);
    EXPECT_FLOAT_EQ(fight.second, calm.second);
    EXPECT_LT(calm.first * 60 + calm.second, 60.0f) << "the countdown did run";
}

}  // namespace
