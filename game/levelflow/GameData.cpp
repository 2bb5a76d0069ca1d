/*
 * Gives bounds-checked access to the per-level arrays and registers the asset's fields by name.
 * The five readers share one template helper, which differs per call just in the array and in the
 * name it logs.
 */
#include "game/levelflow/GameData.h"

#include "engine/Log.h"
#include "engine/Registrar.h"

namespace {

// Returns a copy, so callers hold no reference into the asset. The name is passed in because the
// vector itself cannot tell which array came up short.
template <class T>
T At(const std::vector<T>& values, int index, const char* array) {
    // The sign is tested before the cast: -1 as size_t would become a huge number.
    if (index >= 0 && static_cast<size_t>(index) < values.size())
        return values[static_cast<size_t>(index)];
    iron::Log::Write(std::string("GameData.") + array + " has no entry for level index " +
                     std::to_string(index));
    // Value-initialized: an empty string for texts, 0 for numbers.
    return T{};
}

}  // namespace

std::string GameData::LevelObjective(int index) const {
    return At(levelObjectives, index, "levelObjectives");
}
std::string GameData::LevelHint(int index) const {
    return At(levelHints, index, "levelHints");
}
std::string GameData::LevelName(int index) const {
    return At(levelName, index, "levelName");
}
int32_t GameData::LevelCash(int index) const {
    return At(levelCash, index, "levelCash");
}
int32_t GameData::LevelExperience(int index) const {
    return At(levelExperience, index, "levelExperience");
}

static void RegisterGameData() {
    iron::Registry::Get()
        .Asset<GameData>("GameData")
        .Field("levelObjectives", &GameData::levelObjectives)
        .Field("levelHints", &GameData::levelHints)
        .Field("levelName", &GameData::levelName)
        .Field("levelCash", &GameData::levelCash)
        .Field("levelExperience", &GameData::levelExperience)
        .Field("gunPrice", &GameData::gunPrice)
        .Field("warriorWithHorse", &GameData::warriorWithHorse)
        .Field("warriorWithoutHorse", &GameData::warriorWithoutHorse)
        .Field("cameraWarriorWithHorse", &GameData::cameraWarriorWithHorse)
        .Field("cameraWarriorWithoutHorse", &GameData::cameraWarriorWithoutHorse)
        .Field("horsePrefabs", &GameData::horsePrefabs);
}
IRON_REGISTER_CLASSES(RegisterGameData);
