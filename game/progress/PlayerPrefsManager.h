#pragma once
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/store/KeyValueStore.h"

// The game's one typed gateway to its persistent keys: a getter and a setter per key, acting on
// the store at once and keeping no copy. Yes/no keys hold kYes for yes; readers compare with
// kYes; an absent key reads 0 and a switched-off setting writes kNo.
class PlayerPrefsManager {
  public:
    static constexpr int kYes = 3;
    static constexpr int kNo = 0;

    static int GetFirstRun();
    static void SetFirstRun(int value);
    static int GetCash();
    // Adds value to the stored coins (callers pass a reward, never a new balance).
    static void SetCash(int value);
    static void DeductCash(int value);
    static std::string GetPlayerName();
    static void SetPlayerName(const std::string& value);
    static int GetIsPlayerNameSet();
    static void SetIsPlayerNameSet(int value);
    static int GetMap();
    static void SetSMap(int value);
    static int GetLevelsOfStory_One();
    static void SetLevelsOfStory_One(int value);
    static int GetLevelsOfStory_Two();
    static void SetLevelsOfStory_Two(int value);
    static int GetCurrentLevelOfStoryOne();
    static void SetCurrentLevelOfStoryOne(int value);
    static int GetCurrentLevelOfStoryTwo();
    static void SetCurrentLevelOfStoryTwo(int value);
    static int GetCurrentlySelectedPlayer();
    static void SetCurrentlySelectedPlayer(int value);
    static int GetCurrentlySelectedSkinPref();
    static void SetCurrentlySelectedSkinPref(int value);
    static int GetUnlockPlayer(int index);
    static void SetUnlockPlayer(int index, int value);
    // The best stars (1 to 3; 0: never completed) of level INDEX of story one.
    static int GetLevelStars(int index);
    static void SetLevelStars(int index, int value);
    static int GetRateGame();
    static void SetRateGame(int value);
    static int GetAmbientSound();
    static void SetAmbientSound(int value);
    static int GetAmbientMusic();
    static void SetAmbientMusic(int value);
    static int GetAmbientColor();
    static void SetAmbientColor(int value);
    static int GetQuality();
    static void SetQuality(int value);
    static float GetSensitivity();
    static void SetSensitivity(float value);
    // The 3D scene's resolution in percent (100, 75, 50) or 0 for "auto"; unset, the
    // platform's default (iron::QualitySettings::GetRenderScale).
    static int GetRenderScale();
    static void SetRenderScale(int percent);
    // kYes: the menu scene opens on level selection (a level was left for it); kNo: on the
    // main menu.
    static int GetNext();
    static void SetNext(int value);
    static int GetIsGDPRSet();
    static void SetIsGDPRSet(int value);
    static int GetTutorials();
    static void SetTutorials(int value);

    // Declared for completeness; nothing in the game uses them yet.
    static int GetGDPRValue();
    static void SetGDPRValue(int value);
    static int GetResolution();
    static void SetResolution(int value);
    static int GetNightMode();
    static void SetNightMode(int value);
    static int GetHeadshot();
    static void SetHeadshot(int value);  // adds
    static int GetEnemyKilled();
    static void SetEnemyKilled(int value);  // adds

    // Removes every key from the store.
    static void DeleteAllData();
    // What the player is to be told about the store this start (something in the save folder
    // set aside, progress not being saved), once: empty after the first call.
    static std::string TakeStoreNotice();

    // The values of a fresh install, in their fixed order, ending with startingScore added to
    // the cash. They are written as one transaction: a game killed half way through its first
    // start must not come back with "FirstRun" set and no character or coins.
    static void WriteFirstRunValues(int startingScore);
    // Writes that only mean something together (a payout's unlock and cash, a purchase's cash
    // and ownership) as one transaction: after a kill or a failed write, all of them or none.
    static bool RunAtomically(const std::function<void()>& writes);

    // Every key the game knows with the kind of its accessor, in the order of the class.
    // "UnlockPlayer" stands for the per-character keys "UnlockPlayer0", "UnlockPlayer1", ...,
    // "LevelStars" for the per-level keys "LevelStars0", "LevelStars1", ...
    static const std::vector<std::pair<std::string, iron::ValueKind>>& KnownKeys();
    // The kind of the accessor for a stored key, per-character and per-level keys included;
    // nullopt for a
    // key the game does not know.
    static std::optional<iron::ValueKind> KnownKindOf(const std::string& key);

  private:
    static inline const std::string FirstRunPref = "FirstRun";
    static inline const std::string CashPref = "Cash";
    static inline const std::string PlayerNamePref = "PlayerName";
    static inline const std::string IsPlayerNameSetPref = "IsPlayerNameSet";
    static inline const std::string MapPref = "Map";
    static inline const std::string LevelsOfStory_OnePref = "LevelsOfStory_One";
    static inline const std::string LevelsOfStory_TwoPref = "LevelsOfStory_Two";
    static inline const std::string CurrentLevelOfStoryOnePref = "CurrentLevelOfStoryOne";
    static inline const std::string CurrentLevelOfStoryTwoPref = "CurrentLevelOfStoryTwo";
    static inline const std::string CurrentlySelectedPlayerPref = "CurrentlySelectedPlayer";
    static inline const std::string CurrentlySelectedSkinPref = "CurrentlySelectedSkin";
    static inline const std::string UnlockPlayerPref = "UnlockPlayer";
    static inline const std::string LevelStarsPref = "LevelStars";
    static inline const std::string RateGamePref = "RateGame";
    static inline const std::string AmbientSoundPref = "AmbientSound";
    static inline const std::string AmbientMusicPref = "AmbientMusic";
    static inline const std::string AmbientColorPref = "AmbientColor";
    static inline const std::string QualityPref = "Quality";
    static inline const std::string SensitivityPref = "Sensitivity";
    static inline const std::string RenderScalePref = "RenderScale";
    static inline const std::string NextPref = "Next";
    static inline const std::string IsGDPRSetPref = "IsGDPRSet";
    static inline const std::string TutorialPref = "SwipeTut";
    static inline const std::string GDPRValuePref = "GDPRValue";
    static inline const std::string ResolutionPref = "Resolution";
    static inline const std::string NightModePref = "NightMode";
    static inline const std::string HeadshotPref = "Headshot";
    static inline const std::string EnemyKilledPred = "EnemyKilled";

    static std::string UnlockPlayerKey(int index);
    static std::string LevelStarsKey(int index);
};
