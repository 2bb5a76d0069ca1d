#pragma once
#include <vector>

#include "engine/Engine.h"
#include "engine/Registry.h"

// Which screen a tutorial belongs to; written (plus one when finished) to "SwipeTut".
enum class WhichTutorial : int32_t {
    MainMenu = 0,
    WeaponSelection = 1,
    LevelSelection = 2,
    GamePlay = 3,
};
constexpr std::pair<int, int> ContentRange(WhichTutorial) {
    return {0, 3};
}

// A timed sequence of tutorial panels, started each time it is enabled.
class Tutorial : public iron::Component {
  public:
    std::vector<iron::Ref<iron::Object>> tutorials;
    float waitForNextTut = 2.0f;
    WhichTutorial type = WhichTutorial::MainMenu;

    void OnEnable() override;

  private:
    void ShowTutorial(size_t index);
    iron::Routine Sequence();
};
