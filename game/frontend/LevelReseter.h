#pragma once
#include <cstdint>

#include "engine/Engine.h"
#include "engine/Registry.h"

// Refreshes the level selection's page when the stored story has changed since a
// LevelReseter was last switched off.
class LevelReseter : public iron::Component {
  public:
    // The story stored when a LevelReseter was last disabled; 0 when the app starts.
    static inline int32_t mapCheckerStatic = 0;
    // The level selection screen (the object carrying LevelSelect).
    iron::Ref<iron::Object> levelSel;

    void OnEnable() override;
    void OnDisable() override;
};
