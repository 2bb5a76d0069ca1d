// Stars for a completed run from its time, the raiders defeated and the health left, against a
// level's marks.
#include <gtest/gtest.h>

#include "game/levelflow/LevelStars.h"

namespace {

// Stars equal the number of marks met, but never fewer than one: meeting one mark and meeting none
// both give 1.
TEST(LevelStars, OneToThreeFromTheMarksAReachedRunMeets) {
    // Each mark is inclusive: exactly 90 s, 4 raiders and 0.5 health still give 3 stars, while
    // 90.5 s or 0.49 health loses one.
    const stars::Marks marks{90.0f, 4, 0.5f};
    struct Case {
        const char* name;
        stars::Run run;
        int stars;
    };
    const Case cases[] = {
        {"every mark", {61.0f, 5, 0.8f}, 3},
        {"every mark, each just", {90.0f, 4, 0.5f}, 3},
        {"too slow", {90.5f, 4, 0.9f}, 2},
        {"too few raiders", {40.0f, 3, 0.9f}, 2},
        {"too hurt", {40.0f, 6, 0.49f}, 2},
        {"only quick", {30.0f, 1, 0.1f}, 1},
        {"only unhurt", {300.0f, 0, 1.0f}, 1},
        {"no mark at all: completed is still a star", {500.0f, 0, 0.0f}, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(stars::For(c.run, marks), c.stars) << c.name;
}

// With a mark of 0 raiders, 0 defeated meets it, so 45 s against 40 costs one star and leaves 2.
TEST(LevelStars, ALevelWithoutRaidersAsksNoneDefeated) {
    const stars::Marks ride{40.0f, 0, 0.5f};
    EXPECT_EQ(stars::For({35.0f, 0, 1.0f}, ride), 3);
    EXPECT_EQ(stars::For({45.0f, 0, 1.0f}, ride), 2);
    stars::Reached r = stars::Check({45.0f, 0, 0.2f}, ride);
    EXPECT_FALSE(r.time);
    EXPECT_TRUE(r.enemies);
    EXPECT_FALSE(r.health);
}

// Rounding up comes before the split into minutes: 64.2 becomes 65, which reads 1:05. Negative
// time reads as zero.
TEST(LevelStars, ClockReadsWholeSecondsRoundedUp) {
    EXPECT_EQ(stars::Clock(0.0f), "0:00");
    EXPECT_EQ(stars::Clock(4.2f), "0:05");
    EXPECT_EQ(stars::Clock(60.0f), "1:00");
    EXPECT_EQ(stars::Clock(64.2f), "1:05");
    EXPECT_EQ(stars::Clock(-3.0f), "0:00");
}

}  // namespace
