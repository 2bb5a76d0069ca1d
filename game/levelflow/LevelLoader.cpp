/*
 * Brings up exactly one level object at most when the scene starts. Awake first deactivates the
 * whole list, then Start picks an index, from the designer's number or from the stored progress of
 * the selected map, and activates that entry. The level start is reported last, whether or not a
 * level was activated.
 */
#include "game/levelflow/LevelLoader.h"

#include "engine/Log.h"
#include "engine/Registrar.h"
#include "game/progress/PlayerPrefsManager.h"
#include "game/services/AnalyticsService.h"

using P = PlayerPrefsManager;

void LevelLoader::HideAllLevels() {
    for (auto& level : levels)
        if (level) level->SetActive(false);
}

void LevelLoader::ActivateLevel(int index, const char* from) {
    // The negative test comes first because the cast to size_t would turn -1 into a huge number.
    // An unset entry is treated like a missing one: a log line and no level.
    if (index < 0 || static_cast<size_t>(index) >= levels.size() ||
        !levels[static_cast<size_t>(index)]) {
        iron::Log::Write(std::string("No level object at index ") + std::to_string(index) + " (" +
                         from + "); the scene has " + std::to_string(levels.size()));
        return;
    }
    iron::Log::Write("Level Index: " + std::to_string(index));
    levels[static_cast<size_t>(index)]->SetActive(true);
}

void LevelLoader::Start() {
    if (testingGame) {
        // levelNumber 1 gives index 0, and 0 gives -1, which ActivateLevel refuses. The unsigned
        // subtraction wraps at the lowest value, where a signed one would be undefined.
        ActivateLevel(static_cast<int>(static_cast<uint32_t>(levelNumber) - 1u), "levelNumber");
    } else {
        switch (P::GetMap()) {
            case 1:
                ActivateLevel(P::GetCurrentLevelOfStoryOne(), "CurrentLevelOfStoryOne");
                break;
            case 2:
                // Story two shares this scene's level objects, by its own stored level.
                ActivateLevel(P::GetCurrentLevelOfStoryTwo(), "CurrentLevelOfStoryTwo");
                break;
            default:
                iron::Log::Write("Map is " + std::to_string(P::GetMap()) + ": no story, no level");
                break;
        }
    }
    // The stored level is an index from 0 and the event counts from 1, so a stored 4 is reported
    // as 5.
    int shown = static_cast<int>(static_cast<uint32_t>(P::GetCurrentLevelOfStoryOne()) + 1u);
    ReportLevelEvent("level_start", shown);
}

static void RegisterLevelLoader() {
    iron::Registry::Get()
        .Class<LevelLoader>("LevelLoader")
        .Field("levels", &LevelLoader::levels)
        .Field("testingGame", &LevelLoader::testingGame)
        .Field("levelNumber", &LevelLoader::levelNumber)
        .Op("HideAllLevels", &LevelLoader::HideAllLevels);
}
IRON_REGISTER_CLASSES(RegisterLevelLoader);
