#pragma once
#include <string>

class GameStateManager;

// What every in-level rule reads: the level being played and the scene's level flow.
namespace gameplay {

// The 0-based index of story one's current level, as the store holds it.
int CurrentLevel();
// The scene's game state manager, or nullptr with one log line naming WHO needed it.
GameStateManager* LevelFlow(const std::string& who);

}  // namespace gameplay
