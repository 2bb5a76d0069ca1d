/*
 * Looks up the stored level index and the scene's GameStateManager afresh on each call; callers
 * must test the returned manager for null before using it.
 */
#include "game/gameplay/GameplayContext.h"

#include "engine/Log.h"
#include "game/levelflow/GameStateManager.h"
#include "game/progress/PlayerPrefsManager.h"

namespace gameplay {

int CurrentLevel() {
    return PlayerPrefsManager::GetCurrentLevelOfStoryOne();
}

GameStateManager* LevelFlow(const std::string& who) {
    if (GameStateManager::instance) return GameStateManager::instance.get();
    iron::Log::Write(who + ": there is no GameStateManager in the scene; nothing happens");
    return nullptr;
}

}  // namespace gameplay
