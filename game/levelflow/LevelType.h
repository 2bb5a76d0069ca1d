#pragma once
#include <cstdint>

// How a level spawns its player: on foot, or with the horse-level player, camera and horses.
// Stored as an integer in content; any value other than WarriorWithHorse spawns on foot.
enum class LevelType : int32_t {
    WarriorWithoutHorse = 0,
    WarriorWithHorse = 1,
};
