/*
 * Tracks registered enemies and turns deaths into level results. A kill removes one entry; when
 * the list is empty, the event is raised and the rule for the current level decides whether to
 * complete the level, show a task, bring the main enemy or do nothing. Companion and player deaths
 * go straight to failure. Completion and failure both go through the GameStateManager, and without
 * one they only log.
 */
#include "game/gameplay/enemies/EnemyManager.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Registrar.h"
#include "engine/Registry.h"
#include "game/gameplay/GameplayContext.h"
#include "game/gameplay/enemies/EnemyLevelRules.h"
#include "game/gameplay/triggers/LevelTask.h"
#include "game/levelflow/GameStateManager.h"

void EnemyManager::Awake() {
    // A later manager replaces an earlier one here, and the death hooks then report to the newer
    // one.
    instance = this;
}

void EnemyManager::AddEnemy(iron::Ref<iron::Object> enemy) {
    currentEnemies.push_back(enemy);
}

void EnemyManager::AddCompanion(iron::Ref<iron::Object> companion) {
    currentCompanion.push_back(companion);
}

void EnemyManager::EnemyKilled(iron::Ref<iron::Object> enemy) {
    auto it =
        std::find_if(currentEnemies.begin(), currentEnemies.end(),
                     [&](const iron::Ref<iron::Object>& e) { return e.get() == enemy.get(); });
    // Removes a single entry, so a duplicate registration keeps the level open. An enemy that was
    // never registered removes nothing, yet still reaches the rule below if the list is already
    // empty.
    if (it != currentEnemies.end()) currentEnemies.erase(it);
    if (!currentEnemies.empty()) return;

    int level = gameplay::CurrentLevel();
    iron::Log::Write("Level Index: " + std::to_string(level));
    // Raised before the level rule runs, so listeners are called before a main enemy is registered
    // or the level is completed.
    onEnemyDead.Raise();

    // For example, level 5 has no row and completes after 4 s, level 6 shows its last task, and
    // level 17 brings the main enemy.
    switch (gameplay::LastEnemyRuleFor(level)) {
        case gameplay::LastEnemyRule::ShowLastTask:
            ShowLastTask();
            break;
        case gameplay::LastEnemyRule::NothingFurther:
            break;
        case gameplay::LastEnemyRule::BringMainEnemy:
            BringMainEnemy();
            break;
        case gameplay::LastEnemyRule::CompleteLevel:
            if (auto* flow = gameplay::LevelFlow("EnemyManager"))
                flow->LevelCompleted(gameplay::kCompleteAfterLastEnemy);
            break;
    }
}

void EnemyManager::ShowLastTask() {
    if (!lastTask) {
        iron::Log::Write("EnemyManager has no lastTask to show in level " +
                         std::to_string(gameplay::CurrentLevel()));
        return;
    }
    lastTask->GetObject()->SetActive(true);
}

void EnemyManager::BringMainEnemy() {
    if (!mainEnemy || mainEnemy->ChildCount() == 0) {
        iron::Log::Write("EnemyManager has no mainEnemy with a child to bring in level " +
                         std::to_string(gameplay::CurrentLevel()));
        return;
    }
    // Brought once: the main enemy's own death empties the list again, and registering him anew
    // would leave a dead enemy that the level waits for forever.
    if (mainEnemy->ActiveSelf()) return;
    // The active flag doubles as the record that he has been brought, so the container must start
    // inactive or he is never registered.
    mainEnemy->SetActive(true);
    // The list now holds the child that fights, not the container, so his death must be reported
    // with that child object to clear the entry.
    AddEnemy(mainEnemy->Child(0));
}

void EnemyManager::CompanionKilled(iron::Ref<iron::Object>) {
    FailLevel();
}

void EnemyManager::PlayerKilled() {
    FailLevel();
}

void EnemyManager::FailLevel() {
    auto* flow = gameplay::LevelFlow("EnemyManager");
    // Without a level flow the gameplay is left showing, since no failure would follow.
    if (!flow) return;
    flow->HideGameplay();
    flow->LevelFailed(gameplay::kFailAfterDeath);
}

void MainEnemy::MainEnemyKilled() {
    if (!EnemyManager::instance) {
        iron::Log::Write("MainEnemy: there is no EnemyManager in the scene; nothing happens");
        return;
    }
    // His own entry counts too: EnemyKilled must have removed him before this runs, or the level
    // does not complete here. On level 17 that earlier call finds the container active and adds
    // nothing, leaving completion to this method.
    if (!EnemyManager::instance->currentEnemies.empty()) return;
    if (auto* flow = gameplay::LevelFlow("MainEnemy"))
        flow->LevelCompleted(gameplay::kCompleteAfterMainEnemy);
}

namespace {
void RegisterEnemyTracking() {
    auto& r = iron::Registry::Get();
    r.Class<EnemyManager>("EnemyManager")
        .Field("currentEnemies", &EnemyManager::currentEnemies)
        .Field("currentCompanion", &EnemyManager::currentCompanion)
        .Field("lastTask", &EnemyManager::lastTask)
        .Field("mainEnemy", &EnemyManager::mainEnemy)
        .Op("AddEnemy", &EnemyManager::AddEnemy)
        .Op("AddCompanion", &EnemyManager::AddCompanion)
        .Op("EnemyKilled", &EnemyManager::EnemyKilled)
        .Op("CompanionKilled", &EnemyManager::CompanionKilled)
        .Op("PlayerKilled", &EnemyManager::PlayerKilled)
        .Static("instance", &EnemyManager::instance);
    r.Class<MainEnemy>("MainEnemy").Op("MainEnemyKilled", &MainEnemy::MainEnemyKilled);
}
}  // namespace
IRON_REGISTER_CLASSES(RegisterEnemyTracking);
