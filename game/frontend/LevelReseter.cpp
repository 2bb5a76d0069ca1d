/*
 * Compares the stored story with the one noted at the last disable and, if they differ, has
 * LevelSelect show its current page again. The noted value is static, so it is shared by all
 * instances and outlives each of them. Enabling doesn't update it; only OnDisable does.
 */
#include "game/frontend/LevelReseter.h"

#include "engine/Log.h"
#include "engine/Registrar.h"
#include "game/frontend/LevelSelect.h"
#include "game/progress/PlayerPrefsManager.h"

void LevelReseter::OnEnable() {
    if (PlayerPrefsManager::GetMap() == mapCheckerStatic) return;
    LevelSelect* select = levelSel ? levelSel->GetComponent<LevelSelect>() : nullptr;
    if (!select) {
        iron::Log::Write("LevelReseter has no LevelSelect to refresh");
        return;
    }
    select->InitializeLevelsPage();
}

void LevelReseter::OnDisable() {
    mapCheckerStatic = PlayerPrefsManager::GetMap();
}

static void RegisterLevelReseter() {
    iron::Registry::Get()
        .Class<LevelReseter>("LevelReseter")
        .Field("levelSel", &LevelReseter::levelSel)
        .Static("mapCheckerStatic", &LevelReseter::mapCheckerStatic);
}
IRON_REGISTER_CLASSES(RegisterLevelReseter);
