/*
 * Starts a level and clears away what it no longer needs on screen. On start the component hides
 * the level's spawn markers, then passes itself to the game state manager, which is reached
 * through a shared instance. Its fields are bound to names here, so content can fill them in, and
 * the clean-up after a cut-scene can be called by name.
 */
#include "game/levelflow/LevelManager.h"

#include "engine/Log.h"
#include "engine/Registrar.h"
#include "game/levelflow/GameStateManager.h"

void LevelManager::Start() {
    // Spawn markers are read for their placement only, so they can go now.
    if (playerInsPosition) playerInsPosition->SetActive(false);
    // An inactive object keeps its placement, so the manager can still read the markers after they
    // are hidden.
    for (auto& marker : horseInsPositions)
        if (marker) marker->SetActive(false);
    if (GameStateManager::instance)
        GameStateManager::instance->SetCurrentLevelObjective(this);
    else
        iron::Log::Write("Level " + GetObject()->Name() + " found no GameStateManager to start it");
}

void LevelManager::CutSceneCompleted() {
    // Empty entries are skipped, and a second call only hides objects that are already hidden.
    for (auto& o : cutSceneObjects)
        if (o) o->SetActive(false);
}

static void RegisterLevelManager() {
    // The strings are the names content uses, so a member can be renamed in C++ as long as its
    // string stays the same.
    iron::Registry::Get()
        .Class<LevelManager>("LevelManager")
        .Field("useTime", &LevelManager::useTime)
        .Field("seconds", &LevelManager::seconds)
        .Field("minutes", &LevelManager::minutes)
        .Field("haveCutScene", &LevelManager::haveCutScene)
        .Field("mustWatchCutScene", &LevelManager::mustWatchCutScene)
        .Field("cutSceneObjects", &LevelManager::cutSceneObjects)
        .Field("skipTime", &LevelManager::skipTime)
        .Field("useMinimap", &LevelManager::useMinimap)
        .Field("levelType", &LevelManager::levelType)
        .Field("playerInsPosition", &LevelManager::playerInsPosition)
        .Field("companionInsPosition", &LevelManager::companionInsPosition)
        .Field("horseInsPositions", &LevelManager::horseInsPositions)
        .Field("starSeconds", &LevelManager::starSeconds)
        .Field("starEnemies", &LevelManager::starEnemies)
        .Field("starHealth", &LevelManager::starHealth)
        .Op("CutSceneCompleted", &LevelManager::CutSceneCompleted);
}
IRON_REGISTER_CLASSES(RegisterLevelManager);
