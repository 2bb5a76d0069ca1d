#pragma once
#include <cstdint>
#include <vector>

#include "engine/Engine.h"
#include "engine/Registry.h"

// Activates the level object of the stored level (or, for designers, a chosen one) and reports
// the level start.
class LevelLoader : public iron::Component {
  public:
    std::vector<iron::Ref<iron::Object>> levels;
    // Designer switch: play levelNumber (counted from 1) instead of the stored level.
    bool testingGame = false;
    int32_t levelNumber = 1;

    void Awake() override { HideAllLevels(); }
    void Start() override;
    void HideAllLevels();

  private:
    void ActivateLevel(int index, const char* from);
};
