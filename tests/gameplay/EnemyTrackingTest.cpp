// Enemy tracking: the last registered enemy's death by level index, duplicates, player and
// companion deaths, the main enemy, stealth volumes, the minimap markers' registration and
// the death hooks bound to the kit's death notification.
#include "game/gameplay/enemies/vActiveEnemyFromStealth.h"
#include "game/gameplay/minimap/MiniMapActivator.h"
#include "game/gameplay/triggers/LevelTask.h"
#include "kits/ai/CompanionAI.h"
#include "kits/ai/EnemyAI.h"
#include "kits/base/Health.h"
#include "kits/character/ThirdPersonController.h"
#include "kits/minimap/MiniMap.h"
#include "tests/gameplay/GameplayTestSupport.h"

namespace {

using gptest::GameplayTest;

// AddStages and Enemy work on the EnemyManager and the level root of the current level, so
// StartLevel has to run before either of them.
class EnemyTrackingTest : public GameplayTest {
  protected:
    // A final task (inactive) and a main enemy container (inactive, one child) for the level.
    void AddStages() {
        auto* task = Make("FinalTask", levelRoot);
        enemies->lastTask = task->AddComponent<LevelTask>();
        task->SetActive(false);
        // The child keeps its own active state and is hidden only through its container, so
        // switching the container on is enough to bring it out.
        auto* boss = Make("MainEnemy", levelRoot);
        Make("Warlord", boss);
        boss->SetActive(false);
        enemies->mainEnemy = boss;
    }
    // Creates and registers in one step, so EnemyKilled(Enemy("A")) registers a sole enemy and
    // then reports its death.
    iron::Object* Enemy(const std::string& name) {
        auto* e = Make(name, levelRoot);
        enemies->AddEnemy(e);
        return e;
    }
};

// What the last death leads to besides the event and the log line, which come in every case,
// Nothing included.
enum class After { Completes, ShowsTask, Nothing, BringsMainEnemy };

struct LastEnemyCase {
    int level;
    After after;
};

TEST_F(EnemyTrackingTest, TheLastEnemysDeathActsByLevel) {
    const LastEnemyCase cases[] = {
        {0, After::Completes},        {2, After::Completes},  {5, After::Completes},
        {6, After::ShowsTask},        {7, After::ShowsTask},  {8, After::ShowsTask},
        {14, After::Completes},       {15, After::Nothing},   {16, After::Completes},
        {17, After::BringsMainEnemy}, {18, After::ShowsTask}, {19, After::Completes},
        {20, After::Completes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        // Each level gets a new world and an empty log, so no stage, enemy or message from the
        // previous pass can satisfy a check.
        iron::Engine::Reset();
        iron::Log::Clear();
        // The event is static and outlives the world. The previous pass's subscriber holds a
        // reference to that pass's counter, which no longer exists.
        EnemyManager::onEnemyDead.Clear();
        StartLevel(c.level);
        AddStages();
        int raised = 0;
        EnemyManager::onEnemyDead.Subscribe([&] { ++raised; });
        auto* a = Enemy("A");
        auto* b = Enemy("B");

        // The first of two deaths: B is still registered, so the level's rule must not run yet.
        enemies->EnemyKilled(a);
        EXPECT_EQ(raised, 0);
        EXPECT_FALSE(LogHas("Level Index: "));
        enemies->EnemyKilled(b);
        EXPECT_EQ(raised, 1);
        EXPECT_TRUE(LogHas("Level Index: " + std::to_string(c.level)));

        // Read before any frame runs, because the task or the main enemy has to appear within the
        // EnemyKilled call itself.
        bool taskShown = enemies->lastTask->GetObject()->ActiveSelf();
        bool bossOut = enemies->mainEnemy->ActiveSelf();
        EXPECT_EQ(taskShown, c.after == After::ShowsTask);
        EXPECT_EQ(bossOut, c.after == After::BringsMainEnemy);
        if (c.after == After::BringsMainEnemy) {
            // The container's child takes the place of the dead enemies in the list, so the level
            // goes on until it dies too.
            ASSERT_EQ(enemies->currentEnemies.size(), 1u);
            EXPECT_EQ(enemies->currentEnemies[0]->Name(), "Warlord");
        } else {
            EXPECT_TRUE(enemies->currentEnemies.empty());
        }
        // Waits at most 6 s, enough for the 4 s delay; -1 means the level did not complete in that
        // time.
        double completed = SecondsUntilCompleted(6.0);
        if (c.after == After::Completes)
            EXPECT_NEAR(completed, 4.0, 0.1);
        else
            EXPECT_EQ(completed, -1);
    }
}

TEST_F(EnemyTrackingTest, AnEnemyRegisteredTwiceMustDieTwice) {
    StartLevel(2);
    auto* a = Enemy("A");
    // The list keeps both entries and each death removes one: 2, then 1, then 0, and only the last
    // completes the level.
    enemies->AddEnemy(a);
    enemies->EnemyKilled(a);
    EXPECT_EQ(enemies->currentEnemies.size(), 1u);
    // 5 s is longer than the 4 s delay, so a completion already under way would show here.
    EXPECT_EQ(SecondsUntilCompleted(5.0), -1);
    enemies->EnemyKilled(a);
    EXPECT_NEAR(SecondsUntilCompleted(), 4.0, 0.1);
}

TEST_F(EnemyTrackingTest, DeathsOfUnregisteredEnemies) {
    StartLevel(2);
    auto* a = Enemy("A");
    auto* stranger = Make("Stranger");
    // Others remain: nothing changes.
    enemies->EnemyKilled(stranger);
    EXPECT_EQ(enemies->currentEnemies.size(), 1u);
    EXPECT_EQ(SecondsUntilCompleted(5.0), -1);
    // The last registered enemy dies and starts the completion; the log is then cleared so that
    // the next line can only come from the stranger.
    enemies->EnemyKilled(a);
    // With the list empty, every further death repeats the level's rule.
    iron::Log::Clear();
    enemies->EnemyKilled(stranger);
    EXPECT_TRUE(LogHas("Level Index: 2"));
    // The repeated rule must not keep the level from completing.
    EXPECT_NE(SecondsUntilCompleted(), -1);
}

TEST_F(EnemyTrackingTest, ALevelWhoseEnemiesNeverRegisteredCompletesOnTheFirstDeath) {
    StartLevel(4);
    // There is no entry to remove, but the list is empty after the call, and that is what the rule
    // looks at.
    enemies->EnemyKilled(Make("Unknown"));
    EXPECT_NEAR(SecondsUntilCompleted(), 4.0, 0.1);
}

TEST_F(EnemyTrackingTest, PlayerAndCompanionDeathsFailTheLevelAlike) {
    for (bool companion : {false, true}) {
        SCOPED_TRACE(companion ? "companion" : "player");
        iron::Engine::Reset();
        StartLevel(1);
        // A living enemy keeps the list filled, so the failure cannot come from the rule for an
        // empty list.
        Enemy("A");
        if (companion)
            enemies->CompanionKilled(Make("Companion"));
        else
            enemies->PlayerKilled();
        // The gameplay screen goes at once, while the failure follows 3 s later.
        EXPECT_FALSE(flow->gameplayScreen->ActiveSelf());
        EXPECT_NEAR(SecondsUntilFailed(), 3.0, 0.1);
        EXPECT_FALSE(flow->levelCompletedScreen->ActiveSelf());
    }
}

TEST_F(EnemyTrackingTest, MissingStageReferencesLogAndDoNothing) {
    for (int level : {7, 17}) {
        SCOPED_TRACE(level);
        iron::Engine::Reset();
        iron::Log::Clear();
        StartLevel(level);
        // Level 7 lacks its task altogether; level 17 has a container without a child, which must
        // be treated like a missing main enemy.
        if (level == 17) enemies->mainEnemy = Make("EmptyContainer");
        enemies->EnemyKilled(Enemy("A"));
        EXPECT_TRUE(LogHas(level == 7 ? "no lastTask" : "no mainEnemy"));
        EXPECT_TRUE(enemies->currentEnemies.empty());
        EXPECT_EQ(SecondsUntilCompleted(5.0), -1);
    }
}

TEST_F(EnemyTrackingTest, TheMainEnemyCompletesOnlyWhenNoEnemyIsLeft) {
    StartLevel(17);
    AddStages();
    // The guard's death puts the warlord on the list, so the first MainEnemyKilled below finds an
    // enemy left.
    enemies->EnemyKilled(Enemy("Guard"));
    iron::Object* warlord = enemies->mainEnemy->Child(0);
    auto* main = warlord->AddComponent<MainEnemy>();
    main->MainEnemyKilled();
    EXPECT_EQ(SecondsUntilCompleted(3.0), -1);
    // The warlord's death leaves the list empty first when its death reaches both rules.
    enemies->currentEnemies.clear();
    main->MainEnemyKilled();
    // This path completes after 1 s, not after the 4 s that follow an ordinary last death.
    EXPECT_NEAR(SecondsUntilCompleted(), 1.0, 0.1);
}

TEST_F(EnemyTrackingTest, AStealthVolumeWakesItsEnemyOnceAndOnlyForThePlayer) {
    StartLevel(13);
    auto* scout = Make("Scout", levelRoot);
    scout->AddComponent<Health>();
    auto* ai = scout->AddComponent<EnemyAI>();
    // With every range at zero the scout notices nobody, and any other value later must come from
    // the stealth volume.
    ai->fieldOfView = ai->maxDetectDistance = ai->minDetectDistance = ai->distanceToLostTarget = 0;
    auto* mark = Make("StealthMark", scout);
    auto* volume = Volume("Stealth", levelRoot);
    auto* stealth = volume->AddComponent<vActiveEnemyFromStealth>();
    stealth->characterAI = ai;
    stealth->stealthTrigger = mark;
    stealth->fieldOfView = 80;
    Frames(1);

    // Any body can enter the volume; without the player's tag it changes nothing and the volume
    // stays ready.
    Enter(volume, Body("Horse", "Untagged"));
    EXPECT_TRUE(volume->ActiveSelf());
    EXPECT_EQ(ai->maxDetectDistance, 0.0f);

    Enter(volume, Body("Player", "Player"));
    // The volume switches itself off, which is what keeps it from firing a second time.
    EXPECT_FALSE(volume->ActiveSelf());
    EXPECT_FALSE(mark->ActiveSelf());
    // 80 is the value given to the volume above; the test sets none of the other three, so they
    // come from the component.
    EXPECT_EQ(ai->fieldOfView, 80.0f);
    EXPECT_EQ(ai->maxDetectDistance, 5.0f);
    EXPECT_EQ(ai->minDetectDistance, 3.5f);
    EXPECT_EQ(ai->distanceToLostTarget, 5.0f);
}

TEST_F(EnemyTrackingTest, MarkersRegisterEnemiesAndCompanionsAtTheirFirstFrame) {
    StartLevel(2);
    using T = MiniMapActivator::NPCType;
    // Five enemies, one companion, and two kinds that belong in neither list.
    const T kinds[] = {T::Enemy, T::Enemy,     T::Enemy, T::Enemy,
                       T::Enemy, T::Companion, T::Horse, T::Waypoint};
    int i = 0;
    for (T kind : kinds) {
        auto* o = Make("Npc" + std::to_string(i++), levelRoot);
        o->AddComponent<MiniMapItem>();
        o->AddComponent<MiniMapActivator>()->npcType = kind;
    }
    // Inactive at first: registers when first switched on, once.
    auto* late = Make("Late", levelRoot);
    late->SetActive(false);
    // This one has no MiniMapItem, so registration must not depend on having an icon.
    late->AddComponent<MiniMapActivator>()->npcType = T::Enemy;
    Frames(1);
    EXPECT_EQ(enemies->currentEnemies.size(), 5u);
    EXPECT_EQ(enemies->currentCompanion.size(), 1u);
    // The first frame after switching on makes it the sixth enemy; the second round of switching
    // must not add a seventh.
    late->SetActive(true);
    Frames(1);
    late->SetActive(false);
    late->SetActive(true);
    Frames(1);
    EXPECT_EQ(enemies->currentEnemies.size(), 6u);
}

TEST_F(EnemyTrackingTest, OnlyMarkersActiveAtTheStartOfPlayShowTheirIcons) {
    StartLevel(2);
    auto* mapObject = Make("Map");
    mapObject->AddComponent<MiniMap>();
    auto* shown = Make("Shown", levelRoot);
    auto* shownItem = shown->AddComponent<MiniMapItem>();
    shown->AddComponent<MiniMapActivator>()->npcType = MiniMapActivator::NPCType::Horse;
    auto* later = Make("Later", levelRoot);
    auto* laterItem = later->AddComponent<MiniMapItem>();
    later->AddComponent<MiniMapActivator>()->npcType = MiniMapActivator::NPCType::Waypoint;
    // Switched off before any frame has run, so this marker is not listening when play starts.
    later->SetActive(false);
    Frames(1);
    // Hidden by hand, so being visible afterwards can only come from the start of play.
    shownItem->HideItem();
    GameStateManager::onGameStart.Raise();
    EXPECT_TRUE(shownItem->visible);
    EXPECT_FALSE(laterItem->visible);
    // Once disabled, the marker no longer hears the start of play.
    shownItem->HideItem();
    shown->SetActive(false);
    shown->SetActive(true);
    // Hidden again after the object was switched off and on, so that the last check depends on the
    // disabled marker alone.
    shownItem->HideItem();
    shown->GetComponent<MiniMapActivator>()->SetEnabled(false);
    GameStateManager::onGameStart.Raise();
    EXPECT_FALSE(shownItem->visible);
}

TEST_F(EnemyTrackingTest, TheMainEnemysMarkerRegistersItASecondTime) {
    StartLevel(17);
    AddStages();
    iron::Object* warlord = enemies->mainEnemy->Child(0);
    // The container is still inactive, so the marker waits until the guard's death brings the
    // warlord out.
    warlord->AddComponent<MiniMapActivator>()->npcType = MiniMapActivator::NPCType::Enemy;
    enemies->EnemyKilled(Enemy("Guard"));
    Frames(1);
    // One entry comes from the guard's death and one from the marker's first frame. As each death
    // removes a single entry, it takes two to empty the list.
    ASSERT_EQ(enemies->currentEnemies.size(), 2u);
    EXPECT_EQ(enemies->currentEnemies[0].get(), warlord);
    EXPECT_EQ(enemies->currentEnemies[1].get(), warlord);
}

// The hooks as content binds them: Health.onDeath -> the character class's hook.
TEST_F(EnemyTrackingTest, DeathHooksForwardTheKitsDeathNotification) {
    StartLevel(2);
    // A binding names its class and operation as text, so the strings must match the registered
    // names. The object needs its Health before this is called.
    auto bind = [](iron::Object* o, const char* cls, const char* hook) {
        auto* h = o->GetComponent<Health>();
        iron::ActionBinding b;
        b.target = o;
        b.component = cls;
        b.operation = hook;
        h->onDeath.push_back(b);
    };
    auto* raider = Make("Raider", levelRoot);
    raider->AddComponent<Health>();
    raider->AddComponent<EnemyAI>();
    bind(raider, "EnemyAI", "OnDeathEnemy");
    enemies->AddEnemy(raider);
    // A second enemy keeps the list from running empty, and its name shows that the right entry
    // was removed.
    enemies->AddEnemy(Make("Other", levelRoot));
    Frames(1);
    // Kill runs the bindings in onDeath, which call OnDeathEnemy, which reports the raider to the
    // EnemyManager.
    raider->GetComponent<Health>()->Kill();
    ASSERT_EQ(enemies->currentEnemies.size(), 1u);
    EXPECT_EQ(enemies->currentEnemies[0]->Name(), "Other");

    auto* friendObject = Make("Friend", levelRoot);
    friendObject->AddComponent<Health>();
    // The test never registers this companion by hand; its death fails the level all the same.
    friendObject->AddComponent<CompanionAI>();
    bind(friendObject, "CompanionAI", "OnDeathCompanion");
    Frames(1);
    friendObject->GetComponent<Health>()->Kill();
    EXPECT_FALSE(flow->gameplayScreen->ActiveSelf());
    EXPECT_NEAR(SecondsUntilFailed(), 3.0, 0.1);
}

TEST_F(EnemyTrackingTest, ThePlayersDeathHookFailsTheLevel) {
    StartLevel(5);
    auto* player = Make("Player");
    player->SetTag("Player");
    player->AddComponent<Health>();
    player->AddComponent<ThirdPersonController>();
    iron::ActionBinding b;
    b.target = player;
    b.component = "ThirdPersonController";
    // The hook is bound as for enemies and companions, but on the controller class, and it leads
    // to the same failure 3 s later.
    b.operation = "OnDeathPlayer";
    player->GetComponent<Health>()->onDeath.push_back(b);
    Frames(1);
    player->GetComponent<Health>()->Kill();
    EXPECT_FALSE(flow->gameplayScreen->ActiveSelf());
    EXPECT_NEAR(SecondsUntilFailed(), 3.0, 0.1);
}

TEST_F(EnemyTrackingTest, HooksWithoutEnemyTrackingLogAndDoNothing) {
    // StartLevel is left out on purpose: without a level there is no EnemyManager, and the hook
    // has to log that and return.
    auto* raider = Make("Raider");
    raider->AddComponent<Health>();
    raider->AddComponent<EnemyAI>();
    iron::ActionBinding b;
    b.target = raider;
    b.component = "EnemyAI";
    b.operation = "OnDeathEnemy";
    raider->GetComponent<Health>()->onDeath.push_back(b);
    Frames(1);
    raider->GetComponent<Health>()->Kill();
    EXPECT_TRUE(LogHas("OnDeathEnemy: there is no EnemyManager"));
}

}  // namespace
