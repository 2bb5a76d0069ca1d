#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Ref.h"

class LevelTask;

// Keeps the level's living enemies and turns deaths into the level's outcome: the last enemy's
// death completes the level or opens its next stage (by level index), the player's or a
// companion's death fails it. One per gameplay level; the last one created is the one in use.
class EnemyManager : public iron::Component {
  public:
    static inline iron::Ref<EnemyManager> instance;
    using OnEnemyDead = iron::Event<>;
    // Raised each time a kill leaves no registered enemy.
    static inline OnEnemyDead onEnemyDead;

    // In registration order; an enemy registered twice must die twice.
    std::vector<iron::Ref<iron::Object>> currentEnemies;
    std::vector<iron::Ref<iron::Object>> currentCompanion;
    // The final task trigger of levels that end on a task (inactive until the enemies fall).
    iron::Ref<LevelTask> lastTask;
    // The main enemy's container (inactive until the enemies fall); its first child fights.
    iron::Ref<iron::Object> mainEnemy;

    void Awake() override;

    void AddEnemy(iron::Ref<iron::Object> enemy);
    void AddCompanion(iron::Ref<iron::Object> companion);
    void EnemyKilled(iron::Ref<iron::Object> enemy);
    void CompanionKilled(iron::Ref<iron::Object> companion);
    void PlayerKilled();

  private:
    void FailLevel();
    void ShowLastTask();
    void BringMainEnemy();
};

// On the main enemy: its death (bound in content) completes the level once no registered
// enemy is left.
class MainEnemy : public iron::Component {
  public:
    void MainEnemyKilled();
};
