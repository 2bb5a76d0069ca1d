/*
 * Fills one shared panel in three ways: for a single mission, for a finished story and for a page
 * of levels. Each way sets the heading, the two reward texts and the icon, so nothing from the
 * previous one stays behind, and hands the long text to the typer. Every widget may be unset and
 * is then skipped. The mission and story views read their text from the game data, while the page
 * view is given its line by the caller.
 */
#include "game/levelflow/LevelObjective.h"

#include "engine/Log.h"
#include "engine/Registrar.h"

void LevelObjective::SetObjectiveIndex(int index) {
    // Checked before anything is written, so without data the panel keeps what it showed before.
    if (!gameData) {
        iron::Log::Write("LevelObjective has no GameData");
        return;
    }
    if (missionCounterText)
        missionCounterText->SetText("Mission No. " + gameData->LevelName(index));
    if (objectiveText) objectiveText->StartTexting(gameData->LevelObjective(index), 0.1f);
    if (expText) expText->SetText("Exp +" + std::to_string(gameData->LevelExperience(index)));
    if (levelCashText)
        levelCashText->SetText("Reward " + std::to_string(gameData->LevelCash(index)));
    // The other two views switch the icon off, so it has to be switched on again here.
    if (rewardIcon) rewardIcon->SetActive(true);
}

void LevelObjective::ShowStoryComplete(int index) {
    if (missionCounterText) missionCounterText->SetText("Story complete");
    if (expText) expText->SetText("");
    if (levelCashText) levelCashText->SetText("");
    if (rewardIcon) rewardIcon->SetActive(false);
    // Only the typed text needs the data; without it the heading still changes and the typer is
    // left as it was.
    if (objectiveText && gameData)
        objectiveText->StartTexting(gameData->LevelObjective(index), 0.1f);
}

void LevelObjective::ShowPage(int first, int last, std::string line) {
    // The indices count from 0 and the heading from 1: first 0 and last 4 read "Levels 1–5". The
    // escape is an en dash.
    if (missionCounterText)
        missionCounterText->SetText("Levels " + std::to_string(first + 1) + "\u2013" +
                                    std::to_string(last + 1));
    if (expText) expText->SetText("");
    if (levelCashText) levelCashText->SetText("");
    if (rewardIcon) rewardIcon->SetActive(false);
    if (objectiveText) objectiveText->StartTexting(line, 0.1f);
}

void LevelObjective::StopTexting() {
    // Only the typer is stopped; the heading, the rewards and the icon stay as they are.
    if (objectiveText) objectiveText->Stop();
}

static void RegisterLevelObjective() {
    iron::Registry::Get()
        .Class<LevelObjective>("LevelObjective")
        .Field("missionCounterText", &LevelObjective::missionCounterText)
        .Field("objectiveText", &LevelObjective::objectiveText)
        .Field("expText", &LevelObjective::expText)
        .Field("levelCashText", &LevelObjective::levelCashText)
        .Field("gameData", &LevelObjective::gameData)
        .Field("rewardIcon", &LevelObjective::rewardIcon)
        .Op("SetObjectiveIndex", &LevelObjective::SetObjectiveIndex)
        .Op("ShowStoryComplete", &LevelObjective::ShowStoryComplete)
        .Op("ShowPage", &LevelObjective::ShowPage)
        .Op("StopTexting", &LevelObjective::StopTexting);
}
IRON_REGISTER_CLASSES(RegisterLevelObjective);
