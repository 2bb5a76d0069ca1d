#pragma once
#include <cstdint>
#include <vector>

#include "engine/Engine.h"
#include "engine/Registry.h"
#include "game/levelflow/LevelType.h"

// The settings of one level, on the root of its level object. When the level is activated it
// hands itself to the game state manager.
class LevelManager : public iron::Component {
  public:
    bool useTime = true;
    float seconds = 59.0f;
    float minutes = 0.0f;
    bool haveCutScene = false;
    bool mustWatchCutScene = false;
    std::vector<iron::Ref<iron::Object>> cutSceneObjects;
    int32_t skipTime = 4;
    bool useMinimap = false;
    LevelType levelType = LevelType::WarriorWithoutHorse;
    iron::Ref<iron::Object> playerInsPosition;
    iron::Ref<iron::Object> companionInsPosition;
    std::vector<iron::Ref<iron::Object>> horseInsPositions;
    // What a run must reach for more than one star on the results screen: finish within
    // starSeconds of play, defeat at least starEnemies raiders, keep at least starHealth of the
    // health (a share, 0 to 1). All three earn three stars, two of them two, fewer one.
    float starSeconds = 60.0f;
    int32_t starEnemies = 0;
    float starHealth = 0.5f;

    void Start() override;
    // The cut-scene is over: its objects go.
    void CutSceneCompleted();
};
