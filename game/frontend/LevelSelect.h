#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/UI.h"
#include "game/widgets/InfoDialoge.h"

class CharacterSelection;
class LevelObjective;
class TopBarScript;

// The level selection screen of story one: pages of level buttons, locked beyond the unlocked
// count, the objective panel of the selected level, and the play button that stores the level
// and loads the gameplay scene behind a loading screen.
//
// Each level button carries a Button and an Image; its first child holds its number's label
// and its second child is its lock icon.
class LevelSelect : public iron::Component {
  public:
    // A rotation step of its own that no operation reads or writes; kept for parity.
    static inline int32_t adsCounter = 0;
    iron::Ref<iron::Object> levelSelectionScreen;
    iron::Ref<iron::Object> selectButton;
    iron::Ref<::CharacterSelection> gearSelection;
    iron::Ref<LevelObjective> lvlObjective;
    std::vector<iron::Ref<iron::Object>> levelsPage;
    std::vector<iron::Ref<iron::Object>> levelsOfStoryOne;
    int levelPageCounter = 0;
    int levelCounter = 0;
    std::string selectedImg;
    std::string defaultImg;
    iron::Ref<iron::Text> mapText;
    iron::Ref<TopBarScript> topBar;
    iron::Ref<iron::AudioSource> buttonAudioSource;
    std::string storySceneName_One = "StoryOne_Levels";
    std::string storySceneName_Two = "StoryTwo_Levels";
    std::string storySceneName_Three = "StoryThree_Levels";
    std::shared_ptr<iron::AsyncOperation> ao;
    iron::Ref<iron::Object> Loading;
    iron::Ref<iron::Image> loadingRadial;
    iron::Ref<iron::Text> loadingText;
    iron::Ref<InfoDialoge> infoDialoge;
    // Level buttons to a page; the page of a level follows from it.
    int levelsPerPage = 5;
    // The short line that says how to open a locked level; may be unset.
    iron::Ref<iron::Text> lockedHint;
    // Shown over the level list while another story than the first is chosen: that story has
    // no levels open yet, and its line says so. May be unset.
    iron::Ref<iron::Object> storyLocked;
    iron::Ref<iron::Text> storyLockedText;
    // A level button's third child shows the level's best stars (its children the three
    // stars), once it has been completed.
    std::string cardStarEarned = "star";
    std::string cardStarMissed = "star_outline";
    glm::vec4 cardStarEarnedColor{1.0f, 0.96f, 0.85f, 1.0f};
    glm::vec4 cardStarMissedColor{0.35f, 0.23f, 0.06f, 0.63f};

    void OnEnable() override;
    void Start() override { levelSelectionScreen = GetObject(); }
    void Update() override;
    void OnDisable() override;

    void InitializeLevelsPage();
    void InitializeLevels();
    void CheckLocks();
    void LoadLevel(int id);
    // A tap on a locked level (its lock takes the tap): the lock shakes and the hint line
    // names the level that opens it, for two seconds.
    void LockedLevel(int id);
    void HideLockedHint();
    void NextButton();
    void PreviousButton();
    void SetMap(int value);
    void PlayLevel();
    void CharacterSelection();
    void GetFreeCoins();
    void YesLevelSelectReward();
    void NoLevelSelectReward();
    void ShowAdsOnBackButton();
    void AdsOnBackButton();
    iron::Routine LoadTheLevel(std::string name);

    int ButtonCount() const { return static_cast<int>(levelsOfStoryOne.size()); }
    int PageCount() const { return static_cast<int>(levelsPage.size()); }

    // The objective panel and the play button for the page shown: the selected level's
    // mission while it is on that page, else what the page holds (no mission of a level that
    // is not in sight).
    void ShowPageSelection();
    // The lock over the list while a story other than the first is chosen.
    void ShowStory();

  private:
    void ShowObjective(int id);
    iron::Object* Screen() const {
        return levelSelectionScreen ? levelSelectionScreen.get() : GetObject();
    }
    void RefreshTopBar();
    void ShowProgress(float progress);
    void StopWiggle();

    iron::Ref<iron::Object> wiggling_;
    glm::vec2 wiggleBase_{0.0f};
    double wiggleStart_ = 0.0;
};
