#pragma once
#include "engine/Engine.h"
#include "engine/Registry.h"
#include "engine/UI.h"
#include "game/levelflow/GameData.h"
#include "game/widgets/TextTyper.h"

// The objective panel of the level selection: mission name, experience, reward and the
// objective typed out.
class LevelObjective : public iron::Component {
  public:
    iron::Ref<iron::Text> missionCounterText;
    iron::Ref<TextTyper> objectiveText;
    iron::Ref<iron::Text> expText;
    iron::Ref<iron::Text> levelCashText;
    iron::AssetRef<GameData> gameData;
    // The coin beside the reward; may be unset.
    iron::Ref<iron::Object> rewardIcon;

    void SetObjectiveIndex(int index);
    // Every level is done: the panel says so and types the data's entry at INDEX (the one
    // after the last level) instead of a mission number and a reward, which would read as
    // one more mission to play.
    void ShowStoryComplete(int index);
    // A page of levels FIRST to LAST (0-based) is shown without the selected one: the panel
    // names the page's levels and types LINE (what to do there) instead of a mission out of
    // sight.
    void ShowPage(int first, int last, std::string line);
    // Stops the typing; the objective keeps what has been typed so far.
    void StopTexting();
};
