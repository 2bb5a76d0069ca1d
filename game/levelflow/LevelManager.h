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

    void Start() override;
    // The cut-scene is over: its objects go.
    void CutSceneCompleted();
};
