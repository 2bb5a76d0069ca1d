#include <map>
#include <set>
#include <vector>

#include "KitTestSupport.h"
#include "engine/Physics.h"
#include "kits/ai/EnemyAI.h"
#include "kits/base/Feedback.h"
#include "kits/base/Health.h"
#include "kits/render/MeshRenderer.h"

// A crowd round the player: turns to strike, warnings before blows, and what a landed blow
// shows.
class FairFightTest : public KitTest {
  protected:
    void SetUp() override {
        KitTest::SetUp();
        combat::ClearHitStops();
        player = Make("Player");
        player->SetTag("Player");
        playerHealth = player->AddComponent<Health>();
        playerHealth->maxHealth = 100000;
        playerHealth->currentHealth = 100000;
    }
    EnemyAI* Raider(const char* name, glm::vec3 pos, float interval = 1.5f) {
        iron::Object* o = Make(name, pos, 180);
        auto* h = o->AddComponent<Health>();
        h->team = 1;
        auto* ai = o->AddComponent<EnemyAI>();
        ai->attackInterval = interval;
        ai->windup = -1;
        ai->minDetectDistance = 20;
        return ai;
    }
    iron::Object* player = nullptr;
    Health* playerHealth = nullptr;
};

// Five raiders close in at once. Frame by frame, never more than two are winding up or
// striking; the rest wait further out; and the turns go round, so more than two end up
// landing blows over the fight.
TEST_F(FairFightTest, NoMoreThanTwoMeleeEnemiesStrikeAtOnceAndTheOthersWaitTheirTurn) {
    std::vector<EnemyAI*> crowd;
    for (int i = 0; i < 5; ++i) {
        float a = glm::radians(72.0f * i);
        crowd.push_back(
            Raider(("Raider" + std::to_string(i)).c_str(), {7 * std::sin(a), 0, 7 * std::cos(a)}));
    }
    std::set<iron::Object*> strikers;
    playerHealth->onDamaged.Subscribe(
        [&](Health& h, float) { strikers.insert(h.lastAttacker.get()); });
    int mostAttacking = 0, framesSomeoneWaited = 0;
    std::map<EnemyAI*, int> waitedFor;
    for (int f = 0; f < 30 * 25; ++f) {
        Frames(1);
        int attacking = 0, waiting = 0;
        for (EnemyAI* e : crowd) {
            if (e->isAttacking) ++attacking;
            if (e->actionState != "waiting") {
                waitedFor[e] = 0;
                continue;
            }
            ++waiting;
            // One that has just given up its turn steps back out to the ring.
            if (++waitedFor[e] > 45) {
                float d = glm::length(e->GetObject()->Position() - player->Position());
                EXPECT_GT(d, e->attackRange + 0.3f) << "a waiting raider keeps out of reach";
            }
        }
        mostAttacking = std::max(mostAttacking, attacking);
        EXPECT_LE(EnemyAI::TurnsTaken(player), EnemyAI::kAttackTurns);
        ASSERT_LE(attacking, EnemyAI::kAttackTurns) << "at " << f / 30.0 << " s";
        if (waiting > 0) ++framesSomeoneWaited;
    }
    EXPECT_EQ(mostAttacking, 2) << "two do strike together";
    EXPECT_GT(framesSomeoneWaited, 30 * 10);
    EXPECT_GE(strikers.size(), 3u) << "the turns go round";
}

// Archers hold their shots while two raiders are on the player, and shoot once one is down.
TEST_F(FairFightTest, ArchersHoldWhileThePlayerFightsTwo) {
    EnemyAI* a = Raider("A", {1.5f, 0, 0});
    EnemyAI* b = Raider("B", {-1.5f, 0, 0});
    EnemyAI* archer = Raider("Archer", {0, 0, 12});
    archer->attackRange = 14;
    archer->moveSpeed = 0;
    archer->aimSpread = 0;
    auto* body = player->AddComponent<iron::CapsuleCollider>();
    body->radius = 0.35f;
    body->height = 1.8f;
    body->center = {0, 0.9f, 0};
    int arrowsWhileTwo = 0, arrowsAfter = 0;
    bool two = true;
    playerHealth->onDamaged.Subscribe([&](Health& h, float) {
        if (h.lastAttacker.get() == archer->GetObject()) ++(two ? arrowsWhileTwo : arrowsAfter);
    });
    Seconds(8);
    ASSERT_EQ(EnemyAI::TurnsTaken(player), 2);
    b->GetComponent<Health>()->Kill();
    two = false;
    Seconds(8);
    EXPECT_EQ(arrowsWhileTwo, 0);
    EXPECT_GT(arrowsAfter, 0);
    (void)a;
}

// Every blow is announced: the raider shows its wind-up (its state, a glint over the weapon)
// for about half a second before the blow lands, less for the quicker raiders of later tiers.
TEST_F(FairFightTest, EveryBlowIsAnnouncedByAWindUpAPlayerCanSee) {
    struct Case {
        float interval;
        double least, most;
    } cases[] = {{1.8f, 0.55, 0.65}, {1.5f, 0.45, 0.55}, {1.3f, 0.4, 0.48}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval);
        EnemyAI* ai = Raider("Raider", {0, 0, 1.4f}, c.interval);
        double windingSince = -1, landed = -1;
        bool glintSeen = false;
        size_t token = playerHealth->onDamaged.Subscribe([&](Health&, float) {
            if (landed < 0) landed = iron::Time().time;
        });
        for (int f = 0; f < 30 * 4 && landed < 0; ++f) {
            Frames(1);
            if (ai->actionState == "windingUp" && windingSince < 0)
                windingSince = iron::Time().time;
            iron::Object* glint = ai->GetObject()->FindChild("Glint");
            if (glint && glint->ActiveInHierarchy() && glint->GetComponent<MeshRenderer>())
                glintSeen = true;
        }
        playerHealth->onDamaged.Unsubscribe(token);
        ASSERT_GE(landed, 0) << "no blow landed";
        ASSERT_GE(windingSince, 0) << "no wind-up shown";
        EXPECT_GE(landed - windingSince, c.least - 1.0 / 30);
        EXPECT_LE(landed - windingSince, c.most + 1.0 / 30);
        EXPECT_TRUE(glintSeen);
        iron::Engine::Get().Destroy(ai->GetObject());
        Frames(1);
    }
}

// Striking a raider in its wind-up breaks its blow off: the player who strikes first is not
// struck back at once.
TEST_F(FairFightTest, ABlowTakenDuringTheWindUpBreaksItOff) {
    EnemyAI* ai = Raider("Raider", {0, 0, 1.4f}, 1.8f);
    for (int f = 0; f < 60 && ai->actionState != "windingUp"; ++f) Frames(1);
    ASSERT_EQ(ai->actionState, "windingUp");
    float before = playerHealth->currentHealth;
    ai->GetComponent<Health>()->TakeDamageFrom(5, player);
    Seconds(0.7);
    EXPECT_EQ(playerHealth->currentHealth, before) << "the broken blow never landed";
}

// A landed blow holds attacker and victim for a moment, and only them: the game's clock and
// time scale run on, a delayed call keeps its time, and the held raider's own timers wait.
TEST_F(FairFightTest, AHitStopHoldsOnlyTheTwoFightersNotTheClock) {
    EnemyAI* ai = Raider("Raider", {0, 0, 6});
    ai->minDetectDistance = 0;
    ai->maxDetectDistance = 0;
    Health* victim = ai->GetComponent<Health>();
    Frames(1);
    double t0 = iron::Time().time;
    double calledAt = -1;
    player->GetComponent<Health>()->Invoke("Later", 1.0, [&] { calledAt = iron::Time().time; });
    glm::vec3 held = ai->GetObject()->Position();
    combat::Landed(player, *victim, 10, combat::Outcome::Hit);
    EXPECT_TRUE(combat::Stopped(player));
    EXPECT_TRUE(combat::Stopped(ai->GetObject()));
    Frames(1);
    EXPECT_TRUE(combat::Stopped(ai->GetObject()));
    EXPECT_EQ(ai->GetObject()->Position(), held) << "held still: the knock-back waits too";
    EXPECT_EQ(iron::Time().timeScale, 1.0f);
    // A blow every few frames for two seconds: the clock never notices.
    for (int f = 0; f < 59; ++f) {
        if (f % 3 == 0) combat::Landed(player, *victim, 1, combat::Outcome::Hit);
        Frames(1);
        EXPECT_EQ(iron::Time().timeScale, 1.0f);
    }
    EXPECT_NEAR(iron::Time().time - t0, 2.0, 1e-6);
    EXPECT_NEAR(calledAt - t0, 1.0, 1.0 / 30 + 1e-6) << "the delayed call kept its time";
    Seconds(0.2);
    EXPECT_FALSE(combat::Stopped(player));
    EXPECT_FALSE(combat::Stopped(ai->GetObject()));
    EXPECT_LT(combat::kHitStop, 0.1f) << "tens of milliseconds, not a pause";
}

// What the player sees of a landed blow: the body flashes and is knocked back; a blocked one
// throws sparks and does not move it; every blow is reported once, with its outcome.
TEST_F(FairFightTest, ALandedBlowFlashesAndKnocksBackABlockedOneDoesNot) {
    struct Case {
        combat::Outcome outcome;
        bool moves;
        const char* burst;
    } cases[] = {{combat::Outcome::Hit, true, "Dust"}, {combat::Outcome::Blocked, false, "Spark"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.burst);
        iron::Object* o = Make("Struck", {0, 0, 2});
        auto* h = o->AddComponent<Health>();
        h->team = 1;
        iron::Object* part = iron::Engine::Get().CreateObject("Body", o);
        auto* mesh = part->AddComponent<MeshRenderer>();
        mesh->color = glm::vec4(0.5f, 0.1f, 0.1f, 1);
        std::vector<combat::Outcome> reported;
        size_t token = combat::OnBlow().Subscribe(
            [&](const combat::Blow& b) { reported.push_back(b.outcome); });
        combat::Landed(player, *h, 5, c.outcome);
        combat::OnBlow().Unsubscribe(token);
        EXPECT_EQ(reported, std::vector<combat::Outcome>{c.outcome});
        EXPECT_TRUE(iron::Engine::Get().FindPath(c.burst) != nullptr);
        Frames(1);
        EXPECT_GT(mesh->color.g, 0.3f) << "flashed towards white";
        Seconds(0.5);
        EXPECT_FLOAT_EQ(mesh->color.g, 0.1f) << "and back";
        float moved = glm::length(o->Position() - glm::vec3(0, 0, 2));
        if (c.moves)
            EXPECT_GT(moved, 0.2f);
        else
            EXPECT_LT(moved, 1e-4f);
        iron::Engine::Get().Destroy(o);
        Seconds(0.5);
    }
}

// A death reads: the body falls, then fades away before it is removed.
TEST_F(FairFightTest, TheDeadFallThenFade) {
    iron::Object* o = Make("Dying", {0, 0, 2});
    auto* h = o->AddComponent<Health>();
    h->team = 1;
    h->removeAfter = 4;
    auto* mesh = iron::Engine::Get().CreateObject("Body", o)->AddComponent<MeshRenderer>();
    h->Kill();
    Seconds(0.8);
    EXPECT_FLOAT_EQ(mesh->color.a, 1.0f) << "still there while it falls";
    Seconds(1.0);
    EXPECT_LT(mesh->color.a, 1.0f);
    EXPECT_GT(mesh->color.a, 0.0f);
    Seconds(1.0);
    EXPECT_FLOAT_EQ(mesh->color.a, 0.0f);
}
