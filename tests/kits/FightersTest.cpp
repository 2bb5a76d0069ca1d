/*
 * Plays out fights in a stepped engine: enemies noticing, chasing and losing the player, a
 * companion fighting beside it, and deaths by blow, command and overkill. The fixture puts a
 * tagged player with Health at the origin, and Enemy adds opponents around it. Each test then lets
 * time pass with Frames or Seconds and reads the outcome from the AI's current target, the
 * objects' positions and the Health on each side.
 */
#include <vector>

#include "KitTestSupport.h"
#include "engine/automation/Console.h"
#include "kits/ai/CompanionAI.h"
#include "kits/ai/EnemyAI.h"
#include "kits/base/Health.h"

class FightersTest : public KitTest {
  protected:
    void SetUp() override {
        KitTest::SetUp();
        player = Make("Player");
        player->SetTag("Player");
        playerHealth = player->AddComponent<Health>();
    }
    // Team 1 sets the enemy apart from the player, whose Health keeps its default team. The AI
    // component is returned because the tests read its target and ranges; the object and its
    // Health are reached through it.
    EnemyAI* Enemy(const char* name, glm::vec3 pos, float yaw) {
        iron::Object* o = Make(name, pos, yaw);
        o->AddComponent<Health>()->team = 1;
        return o->AddComponent<EnemyAI>();
    }
    iron::Object* player = nullptr;
    Health* playerHealth = nullptr;
};

TEST_F(FightersTest, EnemyNoticesOnlyWhatItsDetectionAllows) {
    // The player stands at the origin; the enemy is placed around it facing some way.
    struct Case {
        // Yaw 0 faces +z, so an enemy at negative z looks towards the player. The two cone cases
        // differ by angle, not by reach: from (-9, -5) the player is about 61 degrees off the
        // facing at 10.3 metres, from (-3, -7) about 23 degrees at 7.6. Both distances lie between
        // minDetect 4 and maxDetect 12, so only the angle can decide.
        const char* what;
        glm::vec3 enemyPos;
        float enemyYaw;
        float maxDetect, minDetect;
        bool notices;
    } cases[] = {
        {"in front within sight", {0, 0, -8}, 0, 12, 4, true},
        {"in front beyond sight", {0, 0, -15}, 0, 12, 4, false},
        {"behind it but far", {0, 0, 8}, 0, 12, 4, false},
        {"behind it but close enough to hear", {0, 0, 3}, 0, 12, 4, true},
        {"just outside the cone", {-9, 0, -5}, 0, 12, 4, false},
        {"inside the cone", {-3, 0, -7}, 0, 12, 4, true},
        {"dormant: detection switched off", {0, 0, -2}, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EnemyAI* ai = Enemy("Raider", c.enemyPos, c.enemyYaw);
        ai->maxDetectDistance = c.maxDetect;
        ai->minDetectDistance = c.minDetect;
        Frames(2);
        EXPECT_EQ(ai->currentTarget.get() == player, c.notices);
        // Each case needs a world without the last case's raider, so it is destroyed and a frame
        // run before the next one is made.
        iron::Engine::Get().Destroy(ai->GetObject());
        Frames(1);
    }
}

TEST_F(FightersTest, EnemyWalksUpStrikesAndKillsThenGivesUp) {
    EnemyAI* ai = Enemy("Raider", {0, 0, -10}, 0);
    // Names are collected instead of setting a flag, so a second report of the same death would
    // show up as a second entry.
    std::vector<std::string> deaths;
    playerHealth->onDead.Subscribe([&](Health& h) { deaths.push_back(h.GetObject()->Name()); });
    Frames(2);
    ASSERT_EQ(ai->currentTarget.get(), player);
    Seconds(3);
    float gap = glm::length(ai->GetObject()->Position() - player->Position());
    EXPECT_LE(gap, ai->attackRange) << "walked up to striking distance";
    EXPECT_GT(gap, 0.5f) << "but not into the player";
    EXPECT_LT(playerHealth->currentHealth, playerHealth->maxHealth);
    Seconds(30);
    EXPECT_TRUE(playerHealth->isDead);
    EXPECT_EQ(deaths, std::vector<std::string>{"Player"}) << "one death report";
    EXPECT_FALSE(ai->currentTarget) << "nothing left to fight";
}

TEST_F(FightersTest, EnemyLosesATargetThatGetsAwayAndWalksHome) {
    EnemyAI* ai = Enemy("Raider", {0, 0, -10}, 0);
    Frames(2);
    ASSERT_TRUE(ai->currentTarget);
    // This puts the player about 50 metres from the enemy, and a single frame must be enough for
    // the target to be dropped.
    player->SetPosition({0, 0, 40});
    Frames(1);
    EXPECT_FALSE(ai->currentTarget);
    Seconds(10);
    EXPECT_LT(glm::length(ai->GetObject()->Position() - glm::vec3(0, 0, -10)), 0.5f);
}

TEST_F(FightersTest, CompanionFollowsThePlayerAndFightsWhatComesNear) {
    iron::Object* mate = Make("Companion", {0, 0, -2});
    mate->AddComponent<Health>();
    auto* ai = mate->AddComponent<CompanionAI>();
    // The companion starts 22 metres behind and has to close that gap; the two bounds below then
    // hold it to within 0.1 of followDistance, so it neither lags nor crowds the player.
    player->SetPosition({0, 0, 20});
    Seconds(5);
    float d = glm::length(mate->Position() - player->Position());
    EXPECT_LE(d, ai->followDistance + 0.1f) << "caught up";
    EXPECT_GE(d, ai->followDistance - 0.1f) << "and keeps its distance";

    EnemyAI* raider = Enemy("Raider", player->Position() + glm::vec3(6, 0, 0), -90);
    raider->maxDetectDistance = 0;  // a dummy that does not fight back
    raider->minDetectDistance = 0;
    auto* raiderHealth = raider->GetComponent<Health>();
    Seconds(15);
    EXPECT_TRUE(raiderHealth->isDead);
    EXPECT_FALSE(ai->currentEnemy);
}

TEST_F(FightersTest, KillCommandReportsADeathOnce) {
    EnemyAI* ai = Enemy("Raider", {0, 0, -30}, 0);
    int any = 0;
    // onAnyDeath is shared by every Health, and the handler writes to a local, so it is
    // unsubscribed before the test ends.
    auto token = Health::onAnyDeath.Subscribe([&](Health&) { ++any; });
    iron::Console console;
    struct Case {
        std::string line, answer;
    } cases[] = {
        {"kill Raider", "ok"},
        {"kill Raider", "error: Raider is already dead"},
        {"kill Nowhere", ""},  // an address that does not resolve: any error will do
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::string got = console.Execute(c.line);
        // An empty answer accepts any error. Searching backwards from position 0 can match only at
        // the very start, which makes this a prefix test.
        if (c.answer.empty())
            EXPECT_EQ(got.rfind("error:", 0), 0u) << got;
        else
            EXPECT_EQ(got, c.answer);
    }
    Health::onAnyDeath.Unsubscribe(token);
    EXPECT_EQ(any, 1);
    EXPECT_TRUE(ai->GetComponent<Health>()->isDead);
}

TEST_F(FightersTest, DeadBodyIsClearedAwayWhenAsked) {
    EnemyAI* ai = Enemy("Raider", {0, 0, -30}, 0);
    auto* h = ai->GetComponent<Health>();
    h->removeAfter = 2;
    // The blow is 50 more than the enemy has, yet health must end at exactly 0, not at -50.
    h->TakeDamage(h->maxHealth + 50);
    EXPECT_TRUE(h->isDead);
    EXPECT_EQ(h->currentHealth, 0.0f);
    // With removeAfter at 2, the body is still there after 1 second and switched off by 2.5.
    Seconds(1);
    EXPECT_TRUE(ai->GetObject()->ActiveSelf());
    Seconds(1.5);
    EXPECT_FALSE(ai->GetObject()->ActiveSelf());
    h->Heal(50);
    EXPECT_EQ(h->currentHealth, 0.0f) << "the dead do not heal";
}
