#pragma once
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/UI.h"

// The figures of a run on the completion screen: how long play took (pauses left out), how many
// raiders fell, how much health is left, and one to three stars for them against the level's
// marks (LevelManager's starSeconds, starEnemies, starHealth). The best stars of each level are
// kept (PlayerPrefsManager::SetLevelStars) for the level selection's cards. Cash and rewards
// are the game state manager's and stay as they are.
//
// Lives on an object that stays on through play (it counts while the screen is hidden) and
// writes the screen when the completion screen opens.
class LevelResults : public iron::Component {
  public:
    iron::Ref<iron::Object> screen;
    iron::Ref<iron::Text> timeText;
    iron::Ref<iron::Text> enemiesText;
    iron::Ref<iron::Text> healthText;
    // The marks under the figures ("within 1:30"); each may be unset.
    iron::Ref<iron::Text> timeMark;
    iron::Ref<iron::Text> enemiesMark;
    iron::Ref<iron::Text> healthMark;
    // The stars, first to third; lit ones take the earned look.
    std::vector<iron::Ref<iron::Image>> stars;
    std::string earnedSprite = "star";
    std::string missedSprite = "star_outline";
    glm::vec4 earnedColor{0.94f, 0.71f, 0.16f, 1.0f};
    glm::vec4 missedColor{0.66f, 0.71f, 0.76f, 0.55f};
    glm::vec4 markReachedColor{0.66f, 0.82f, 0.56f, 1.0f};
    glm::vec4 markMissedColor{0.66f, 0.71f, 0.76f, 1.0f};

    // The run so far (also for the console and tests).
    float runSeconds = 0;
    int enemiesDefeated = 0;
    float healthLeft = 0;
    int runStars = 0;

    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    // Writes the screen and keeps the stars; runs when the completion screen opens.
    void ShowResults();

  private:
    double startedAt_ = -1;
    bool shown_ = false;
    size_t startToken_ = 0, deathToken_ = 0;
};
