/*
 * Pins down how a fighter picks whom to strike and how a lock on one enemy is taken and ends. The
 * first test feeds ChooseTarget bare positions and compares indices, so it needs no scene. The
 * lock tests build characters with a Health and a team, and ask LockedTarget again after each
 * change, because a lock can end without ToggleLock being called.
 */
#include <vector>

#include "KitTestSupport.h"
#include "kits/base/Health.h"
#include "kits/base/Targeting.h"

// The attacker stands at the origin facing +z with a reach of 2 m (plus a step of 1.2 m).
TEST(Targeting, TheBestTargetInFrontByAngleAndDistance) {
    // With reach 2 plus step 1.2 the limit is 3.2, so an enemy at 3.0 counts and one at 4.0 does
    // not. About 51 degrees off the facing is inside the cone and about 81 is outside.
    struct Case {
        const char* what;
        std::vector<glm::vec3> enemies;
        // Index into enemies of the target held before the call, or -1 for none; chosen uses the
        // same scheme.
        int current;
        int chosen;
    } cases[] = {
        {"nobody", {}, -1, -1},
        {"one straight ahead", {{0, 0, 2}}, -1, 0},
        {"one behind", {{0, 0, -2}}, -1, -1},
        {"one at the side, inside the cone", {{1.5f, 0, 1.2f}}, -1, 0},
        {"one at the side, outside the cone", {{2, 0, 0.3f}}, -1, -1},
        {"one a step beyond the reach", {{0, 0, 3.0f}}, -1, 0},
        {"one too far", {{0, 0, 4.0f}}, -1, -1},
        {"the nearer of two ahead", {{0, 0, 3.0f}, {0.2f, 0, 1.5f}}, -1, 1},
        {"ahead beats closer at the cone's edge", {{1.6f, 0, 1.0f}, {0, 0, 2.0f}}, -1, 1},
        {"up on a ledge does not count", {{0, 3, 1.5f}}, -1, -1},
        {"the current target is kept though another is better",
         {{0, 0, 1.2f}, {1.4f, 0, 1.4f}},
         1,
         1},
        {"even a little behind the shoulder, as it is being fought",
         {{0, 0, 1.5f}, {1.8f, 0, -0.2f}},
         1,
         1},
        {"but not once it has got away", {{0, 0, 1.5f}, {0, 0, -5.0f}}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(combat::ChooseTarget({0, 0, 0}, {0, 0, 1}, 2.0f, c.enemies, c.current), c.chosen);
    }
}

class LockTest : public KitTest {
  protected:
    iron::Object* Character(const char* name, glm::vec3 at, int team) {
        iron::Object* o = Make(name, at);
        o->AddComponent<Health>()->team = team;
        return o;
    }
};

// The lock holds one raider until the control lets go, the raider falls or gets away.
TEST_F(LockTest, TheLockHoldsUntilLetGoOrTheTargetIsGone) {
    iron::Object* player = Character("Player", {0, 0, 0}, 0);
    iron::Object* near = Character("Near", {0, 0, 5}, 1);
    iron::Object* behind = Character("Behind", {0, 0, -3}, 1);
    Frames(1);
    ASSERT_TRUE(combat::ToggleLock(player, 0));
    EXPECT_EQ(combat::LockedTarget(player), near) << "the one in front, not the nearer behind";
    // ToggleLock returns whether a lock is held afterwards, so letting go gives false.
    EXPECT_FALSE(combat::ToggleLock(player, 0)) << "pressed again: let go";
    EXPECT_EQ(combat::LockedTarget(player), nullptr);
    ASSERT_TRUE(combat::ToggleLock(player, 0));
    near->GetComponent<Health>()->Kill();
    EXPECT_EQ(combat::LockedTarget(player), nullptr) << "a fallen target ends the lock";
    // The fall already ended the lock, so this press takes a new one instead of letting go.
    ASSERT_TRUE(combat::ToggleLock(player, 0));
    EXPECT_EQ(combat::LockedTarget(player), behind) << "none in front: the nearest anywhere";
    behind->SetPosition({0, 0, -30});
    EXPECT_EQ(combat::LockedTarget(player), nullptr) << "one that got away ends it";
    combat::Unlock(player);
}
