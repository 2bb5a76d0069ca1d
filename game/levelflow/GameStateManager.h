#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Event.h"
#include "engine/Registry.h"
#include "engine/UI.h"
#include "game/levelflow/GameData.h"
#include "game/levelflow/LevelType.h"
#include "game/services/AdService.h"
#include "game/widgets/InfoDialoge.h"
#include "game/widgets/SenstivitySettings.h"
#include "kits/minimap/MiniMap.h"

class LevelManager;

// Runs one level of the gameplay scene: takes over the level's settings, the objective screen
// and cut-scene, the start of play, the countdown, pause, the in-play messages, the in-level
// sound switches, the level's outcome and payout, and the ways out of the level.
class GameStateManager : public iron::Component {
  public:
    // Live for the whole run of the app, across scene loads.
    static inline iron::Ref<GameStateManager> instance;
    using OnGameStart = iron::Event<>;
    static inline OnGameStart onGameStart;
    // What the level flow tells the in-play HUD. The HUD listens; the level flow never names
    // it, so the dependency points from the HUD to the level flow.
    //
    // The player (with camera and horses) has just been spawned, once per level, with the
    // level's type: the HUD lays out its weapon buttons (ShowAllWeaponsButtons), then the
    // controls of a horse level (CheckForLevelsUI) or hides the mount controls of a level on
    // foot (HideMoutButton).
    static inline iron::Event<LevelType> onPlayerSpawned;
    // A timed level has started play: whether the HUD's Indicator shows (only in the level
    // with index kIndicatorLevel) or hides. Untimed levels do not raise it, and leave the
    // Indicator as it is.
    static inline iron::Event<bool> onTimeLimitIndicator;
    static constexpr int32_t kIndicatorLevel = 3;
    // The world on a completion or failure screen: practically still, yet not paused, so the
    // screens' own timers (the failure ring) still run, if slowly.
    static constexpr float kFrozenTimeScale = 1e-7f;
    // Counts completed levels for the rate panel; 1 when the app starts.
    static inline int32_t rateScreenCounter = 1;
    // The interstitial rotation's step (0, 1, 2) when the player leaves a level: the ads' own,
    // named here as the console and the saved scenarios know it.
    static inline int32_t& adsCounter = AdService::interstitialStep;
    static inline int32_t adsCounterPause = 0;
    static inline bool isGameRunning = false;

    iron::Ref<iron::AudioSource> buttonAudioSource;
    iron::Ref<iron::AudioSource> bgMusicAudioSource;
    iron::AssetRef<GameData> gameData;
    iron::Ref<iron::Object> player;
    iron::Ref<iron::Object> camera;
    iron::Ref<iron::Object> gameObjectiveScreen;
    iron::Ref<iron::Object> skipButton;
    iron::Ref<iron::Text> objectiveTextTyperwithOutCutScene;
    iron::Ref<iron::Text> hintText;
    bool isSkippedCutScene = false;
    iron::Ref<LevelManager> currentActiveLevel;
    iron::Ref<iron::Object> pauseButton;
    iron::Ref<iron::Object> timeBar;
    iron::Ref<iron::Object> gameplayScreen;
    bool useTimeLimit = false;
    bool haveCutScene = false;
    iron::Ref<iron::Text> timeText;
    float seconds = 59.0f;
    float minutes = 0.0f;
    LevelType levelType = LevelType::WarriorWithoutHorse;
    iron::Ref<iron::Object> playerInsPos;
    iron::Ref<iron::Object> companionInsPos;
    std::vector<iron::Ref<iron::Object>> horseInsPos;
    iron::Ref<iron::AudioSource> source;
    std::string winEffect;
    std::string loseEffect;
    std::string alarm;
    bool alarmCheck = false;
    std::string horseClip;
    iron::Ref<iron::Object> gameplayInfo;
    iron::Ref<iron::Text> gameplayInfoText;
    iron::Ref<iron::Object> gamePauseScreen;
    bool timeCheck = false;
    iron::Ref<SenstivitySettings> sensitivity;
    iron::Ref<iron::Toggle> ambientSound;
    iron::Ref<iron::Toggle> ambientMusic;
    iron::Ref<iron::Object> levelCompletedScreen;
    iron::Ref<iron::Object> gameRateScreen;
    int32_t levelCash = 0;
    int32_t cashForCurrentLevel = 0;
    iron::Ref<iron::Text> currentEarnedCash;
    iron::Ref<iron::Object> nextButton;
    iron::Ref<iron::Object> levelCompleteText;
    iron::Ref<iron::Object> doubleRewardBtn;
    iron::Ref<iron::Object> levelFailScreen;
    iron::Ref<iron::Text> timesUpText;
    iron::Ref<iron::Object> miniMapObject;
    iron::Ref<MiniMap> miniMap;
    bool useMinimap = false;
    iron::Ref<iron::Object> skipLevel;
    iron::Ref<iron::Object> doubleReward;
    iron::Ref<InfoDialoge> infoDialoge;
    std::string canvasSceneName = "Menus";
    iron::Ref<iron::Object> loading;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;
    void Update() override;

    // Taking over a level (called by the level's LevelManager before its first frame).
    void SetCurrentLevelObjective(LevelManager* currentLevel);
    void CutSceneCompleted();
    void SkipCutScene();
    void OkButton();

    // One step of the countdown (every frame of a timed level).
    void TimeDown();
    // "MM:SS" for the countdown label: whole minutes and whole seconds, rounded down, never
    // below 0, each with a leading zero below 10.
    static std::string FormatTime(float minutes, float seconds);

    void PauseGame();
    void ResumeGame();
    // The back key (Escape): pauses play, and on the pause screen resumes.
    void BackKey();

    void HideGameplay();
    void ShowGameplay();
    void ShowGameplayInfo(std::string msg, int hideTime);
    void HorsePointPickSound();

    void InitializeSettings();
    void Set_AmbientSound();
    void Set_AmbientMusic();
    void BackgroundMusicVolume(float volume);

    void SetTrue(iron::Ref<iron::Object> target);
    void SetFalse(iron::Ref<iron::Object> target);
    void ToggleObject(iron::Ref<iron::Object> target);

    // Outcomes. The forms with a delay stop the countdown and the music now and end the level
    // after TIME seconds of game time.
    void LevelCompleted(float time);
    void LevelCompleted();
    void LevelFailed(float time);
    void LevelFailed();
    void TimeFailed();
    void CalculateCashForLevel(int32_t c);
    // The level's payout: its reward plus the cash gathered in it (32-bit, wrapping).
    int32_t Payout() const;

    // Rewarded videos from the outcome screens.
    void DoubleRewardVideo();
    void DoubleTheReward();
    void SkipLevelWatchVideo();
    void SkipTheLevel();
    void RewardedVideoFailed();

    // Ways out of the level.
    void NextButton();
    void RetryButton();
    void LevelsButton();
    void MainMenuButton();
    // One step of the interstitial rotation.
    void DisplayAds();

    // Run by name as delayed calls too.
    void ShowSkipButton();
    void HideGameplayInfo();

  private:
    void TurnSound();
    void TurnMusic();
    void SpawnPlayer();
    // Stores the unlock when the newest level was completed; true when it was the story's last.
    static bool ProgressStory(int current, int unlocked, void (*storeUnlocked)(int));
    void LoadSceneOrStay(bool ok, const std::string& what);
    static bool OutcomeStillShown(const iron::Ref<iron::Object>& screen, const char* reward);
    void SetObjectiveTexts();
    // Writes SAVE (true: the store kept it) and then runs SAVED. When the store keeps nothing
    // (its disk full), the player is told so and the dialog's OK tries again, for as long as
    // SCREEN shows; nothing is shown as saved until it is.
    void SaveOrOfferRetry(std::function<bool()> save, std::function<void()> saved,
                          iron::Ref<iron::Object> screen);
    void ShowPayout(int32_t payout, bool offerNext, bool storyDone);
    bool spawned_ = false;
    size_t retryToken_ = 0;
};
