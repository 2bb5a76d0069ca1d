#pragma once
#include <string>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "game/widgets/InfoDialoge.h"

class TopBarScript;
class Settings;

// The main menu screen: the way to level selection, character selection and settings, free
// coins for a rewarded video, the store and social pages, and quitting.
class MainMenu : public iron::Component {
  public:
    iron::Ref<iron::AudioSource> buttonAudioSource;
    iron::Ref<iron::Object> mainMenuScreen;
    iron::Ref<iron::Object> levelSelection;
    iron::Ref<TopBarScript> topBar;
    iron::Ref<Settings> settings;
    iron::Ref<iron::Object> exitButton;
    iron::Ref<InfoDialoge> infoDialoge;
    // The name entry panel; may be unset. A player who has never given a name meets it once
    // per run of the app, the first time the main menu shows.
    iron::Ref<iron::Object> namePanel;
    static inline bool namePrompted = false;
    // Pages of the game's maker; settings of the scene.
    std::string moreGamesUrl = "https://play.google.com/store/apps/developer?id=Ironmane+Games";
    std::string facebookUrl = "https://www.facebook.com/IronmaneGames";

    void OnEnable() override;
    void Start() override { mainMenuScreen = GetObject(); }
    void Update() override;

    void Exit();
    void CharacterSelection();
    void GetFreeCoins();
    void YesMainMenuReward();
    void NoMainMenuReward();
    void RateUs();
    void Promotion(std::string s);
    void MoreGames();
    void FaceBook();
    void OpenURL(std::string val);
    void ToggleObject(iron::Ref<iron::Object> target);

  private:
    iron::Object* Screen() const { return mainMenuScreen ? mainMenuScreen.get() : GetObject(); }
    void RefreshTopBar();
    // Opens a page outside the game; the player hears why when nothing opens.
    void OpenPage(const std::string& url);
};
