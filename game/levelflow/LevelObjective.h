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

    void SetObjectiveIndex(int index);
    // Stops the typing; the objective keeps what has been typed so far.
    void StopTexting();
};
