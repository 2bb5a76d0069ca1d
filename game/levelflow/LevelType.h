#pragma once
#include <cstdint>
#include <utility>

// How a level spawns its player: on foot, or with the horse-level player, camera and horses.
// Stored as an integer in content.
enum class LevelType : int32_t {
    WarriorWithoutHorse = 0,
    WarriorWithHorse = 1,
};
// Content gives the level type as an integer; anything else is a content error.
constexpr std::pair<int, int> ContentRange(LevelType) {
    return {0, 1};
}
