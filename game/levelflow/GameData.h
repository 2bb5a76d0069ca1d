#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Registry.h"

// The game's one data asset (content/data/GameData.json): per-level texts and numbers indexed
// by the 0-based level of story one, the character prices, and the templates a level spawns.
// Shared read-only by the gameplay scene and the menus.

// Story one has 20 levels, 0 to kLastLevelIndex; completing the last one opens no further level.
constexpr int32_t kLevelCount = 20;
constexpr int32_t kLastLevelIndex = kLevelCount - 1;

class GameData : public iron::DataAsset {
  public:
    std::vector<std::string> levelObjectives;
    std::vector<std::string> levelHints;
    std::vector<std::string> levelName;
    std::vector<int32_t> levelCash;
    std::vector<int32_t> levelExperience;
    std::vector<int32_t> gunPrice;
    iron::TemplateRef warriorWithHorse;
    iron::TemplateRef warriorWithoutHorse;
    iron::TemplateRef cameraWarriorWithHorse;
    iron::TemplateRef cameraWarriorWithoutHorse;
    std::vector<iron::TemplateRef> horsePrefabs;

    // Bounds-checked reads for the per-level arrays. Content that is one entry short must not
    // crash a level: the reader gets the empty text or 0 and a line in the log naming the array.
    std::string LevelObjective(int index) const;
    std::string LevelHint(int index) const;
    std::string LevelName(int index) const;
    int32_t LevelCash(int index) const;
    int32_t LevelExperience(int index) const;
};
