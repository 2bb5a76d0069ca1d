// Index of this file:
//   helpers                32-bit wrapping, labels, sounds, time text, level reports
//   lifecycle              Awake, OnEnable, OnDestroy, Start, Update, the back key
//   taking over a level    SetCurrentLevelObjective, cut-scene, skip, OkButton (start of play)
//   spawning               SpawnPlayer (player, camera, horses, companion; onPlayerSpawned)
//   countdown              FormatTime, TimeDown
//   pause, in-play screen  PauseGame, ResumeGame, gameplay messages
//   sound and music        the in-level switches
//   outcomes               LevelCompleted, LevelFailed, TimeFailed, payout and unlocks
//   rewarded videos        double reward, skip level
//   leaving the level      NextButton, RetryButton, LevelsButton, MainMenuButton, DisplayAds
//   registration           fields and operations for content and the console

#include "game/levelflow/GameStateManager.h"

#include <cmath>

#include "engine/Device.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Registrar.h"
#include "game/levelflow/ChosenCharacter.h"
#include "game/levelflow/CompanionIns.h"
#include "game/levelflow/LevelManager.h"
#include "game/progress/PlayerPrefsManager.h"
#include "game/services/AdService.h"
#include "game/services/AnalyticsService.h"
#include "game/widgets/BackKeyHandler.h"
#include "kits/character/ThirdPersonCamera.h"

using P = PlayerPrefsManager;

namespace {

// Cash and level counters are 32-bit and wrap like the store's own arithmetic: never UB.
int32_t WrapAdd(int32_t a, int32_t b) {
    // Unsigned addition is defined modulo 2^32 where signed overflow is undefined, so 2147483647 +
    // 1 comes back from the cast as -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Scene references may be left unset in content, so an empty one is skipped. The callers below
// rely on this and switch whole groups of screens without checking each one.
void Activate(const iron::Ref<iron::Object>& o, bool on) {
    if (o) o->SetActive(on);
}

void SetLabel(const iron::Ref<iron::Text>& t, const std::string& s) {
    if (t) t->SetText(s);
}

// Needs both a source and a clip name; with either one missing the call is silent, so a level
// without, say, an alarm clip still runs.
void PlayOnce(const iron::Ref<iron::AudioSource>& src, const std::string& clip) {
    if (src && !clip.empty()) src->PlayOneShot(clip);
}

// Rounds down and pads to two digits: 9.7 gives "09", 42.0 gives "42" and -0.3 gives "00". Larger
// values keep all their digits, so 123.0 gives "123".
std::string TwoDigits(float value) {
    float whole = std::floor(value);
    if (!(whole > 0.0f)) whole = 0.0f;  // never below 0, NaN included
    // The cap keeps the value inside the integer's range before the cast, since converting an
    // infinite or oversized float to an integer is undefined.
    long long n = static_cast<long long>(std::fmin(whole, 1e9f));
    std::string digits = std::to_string(n);
    if (n < 10) digits.insert(digits.begin(), '0');
    return digits;
}

// Reports a level milestone with the level counted from 1, as the players see it.
void ReportLevel(const std::string& name) {
    // The stored index is 0-based, so the level with index 4 is reported as 5.
    ReportLevelEvent(name, WrapAdd(P::GetCurrentLevelOfStoryOne(), 1));
}

}  // namespace

// --- lifecycle --------------------------------------------------------------------------------

void GameStateManager::Awake() {
    // The static reference moves to the component that woke last, so after a scene load it names
    // the new scene's manager rather than the one before it.
    instance = this;
}

// Brings the sound switches into line with the stored settings and re-arms CutSceneCompleted,
// which acts on the first report after this reset.
void GameStateManager::OnEnable() {
    InitializeSettings();
    isSkippedCutScene = false;
}

void GameStateManager::OnDestroy() {
    // The gameplay scene asks for 30 frames a second; the other scenes run at the usual 60.
    iron::Time().targetFrameRate = 60;
    // The dialog event is static and outlives this component, so a pending retry has to be taken
    // off it here. A token of 0 means that no retry is waiting.
    if (retryToken_) InfoDialoge::onDialogesHidden.Unsubscribe(retryToken_);
}

// Puts away what OkButton later opens: the time bar, the pause control and the in-play screen. The
// objective screen is left alone, because SetCurrentLevelObjective may already have opened it.
void GameStateManager::Start() {
    iron::Time().targetFrameRate = 30;
    timeCheck = false;
    // Replaces whatever content set in this field with the source on the component's own object;
    // the alarm, win, lose and horse sounds all play through it.
    source = GetComponent<iron::AudioSource>();
    Activate(timeBar, false);
    Activate(pauseButton, false);
    Activate(gameplayScreen, false);
}

void GameStateManager::Update() {
    if (useTimeLimit) TimeDown();
    // A controller's B is the back key everywhere but in play, where it is the action button
    // (pausing with the button that pulls a lever would stop every fight); Start pauses there.
    bool paused = gamePauseScreen && gamePauseScreen->ActiveInHierarchy();
    // The checks below treat B as a press that also raises the back key. In play, B is therefore
    // neither dispatched nor passed on; on the pause screen it may close a dialog or resume; on an
    // outcome screen it can close a dialog but does not reach BackKey.
    bool backKey = iron::Input::GetKeyDown(iron::Key::Back);
    bool padB = iron::Input::GetKeyDown("GamepadB");
    // A dialog or panel up (a message, the rate panel) closes first, with B too once play is
    // over or paused.
    bool inPlay = isGameRunning && !paused;
    // When a handler takes the press, the frame ends here. Otherwise one press would close a
    // dialog and also resume the game behind it.
    if (backKey && (!inPlay || !padB) && ::BackKeyHandler::Dispatch()) return;
    bool back = backKey && (paused || !padB);
    if (back || iron::Input::GetKeyDown("GamepadStart")) BackKey();
}

void GameStateManager::BackKey() {
    // A desktop player reaches for Escape to pause, a phone player for the back key (the same
    // key): it does what the pause control and the pause screen's resume do, and only where
    // they are on screen, so an objective or an outcome screen is left alone.
    if (gamePauseScreen && gamePauseScreen->ActiveInHierarchy()) {
        // The pause screen is tested first, and just one branch runs per press; two independent
        // tests could resume and pause again within the same call.
        ResumeGame();
    } else if (isGameRunning && pauseButton && pauseButton->ActiveInHierarchy()) {
        PauseGame();
    }
}

// --- taking over a level ----------------------------------------------------------------------

void GameStateManager::SetObjectiveTexts() {
    // Both texts are looked up by the 0-based story-one index. GameData answers an index past the
    // end of its arrays with an empty text, so a short array blanks the label.
    int i = P::GetCurrentLevelOfStoryOne();
    if (!gameData) return;
    SetLabel(objectiveTextTyperwithOutCutScene, gameData->LevelObjective(i));
    SetLabel(hintText, gameData->LevelHint(i));
}

// Copies the level's settings into this component, opens the objective screen and then takes one
// of three paths. Without a cut-scene the level is told at once that it is over and the player is
// spawned behind the objective screen. With a skippable one the skip control appears after
// skipTime. With one that must be watched, it appears when CutSceneCompleted is called. In both
// cut-scene cases the player is spawned later, by OkButton.
void GameStateManager::SetCurrentLevelObjective(LevelManager* currentLevel) {
    // The time scale is global and the pause and outcome screens change it, so a level being taken
    // over starts from normal speed, even when no level was passed in.
    iron::Time().timeScale = 1.0f;
    if (!currentLevel) return;
    currentActiveLevel = currentLevel;
    levelType = currentLevel->levelType;
    haveCutScene = currentLevel->haveCutScene;
    useTimeLimit = currentLevel->useTime;
    // The countdown works on these copies, so TimeDown does not use up the values held by the
    // LevelManager.
    seconds = currentLevel->seconds;
    minutes = currentLevel->minutes;
    useMinimap = currentLevel->useMinimap;
    playerInsPos = currentLevel->playerInsPosition;
    companionInsPos = currentLevel->companionInsPosition;
    horseInsPos = currentLevel->horseInsPositions;

    // The reward is looked up once, here, and Payout uses it later. A level index missing from the
    // array gives 0, the same as having no GameData.
    if (gameData)
        levelCash = gameData->LevelCash(P::GetCurrentLevelOfStoryOne());
    else
        iron::Log::Write("GameStateManager has no GameData: the level pays nothing");

    Activate(gameObjectiveScreen, true);
    Activate(skipButton, false);
    SetObjectiveTexts();

    if (!haveCutScene) {
        currentLevel->CutSceneCompleted();
        ShowSkipButton();
        SpawnPlayer();
    } else if (!currentLevel->mustWatchCutScene) {
        // The delayed call finds its method by this string, which has to match the name registered
        // at the end of the file; renaming the method alone would break it.
        Invoke("ShowSkipButton", static_cast<double>(currentLevel->skipTime));
    }
    // An unskippable cut-scene shows the skip control when it reports its end.
}

// The flag lets the first report through and drops repeats, so the skip control is not brought
// back by a second one. OnEnable clears it.
void GameStateManager::CutSceneCompleted() {
    if (isSkippedCutScene) return;
    isSkippedCutScene = true;
    Activate(skipButton, true);
}

// Restores normal speed and sets the objective and hint again, but spawns nothing: play still
// waits for OkButton.
void GameStateManager::SkipCutScene() {
    Activate(skipButton, false);
    SetObjectiveTexts();
    iron::Time().timeScale = 1.0f;
}

void GameStateManager::ShowSkipButton() {
    Activate(skipButton, true);
}

// Starts play. The flags come first because TimeDown does nothing without timeCheck and BackKey
// will not pause without isGameRunning; then the screens change over, the player is spawned if a
// cut-scene held that back, and onGameStart is raised.
void GameStateManager::OkButton() {
    timeCheck = true;
    isGameRunning = true;

    if (useTimeLimit) {
        Activate(timeBar, true);
        // The comparison is true for index 3, the fourth level as players count, and false for
        // other timed levels, which tells the listener to hide the indicator.
        onTimeLimitIndicator.Raise(P::GetCurrentLevelOfStoryOne() == kIndicatorLevel);
    } else {
        Activate(timeBar, false);
    }
    Activate(miniMapObject, useMinimap);

    Activate(pauseButton, true);
    Activate(gameObjectiveScreen, false);
    Activate(gameplayScreen, true);

    // Levels without a cut-scene already did both steps in SetCurrentLevelObjective. The level
    // hears that its cut-scene is over before the player is created.
    if (haveCutScene) {
        if (currentActiveLevel) currentActiveLevel->CutSceneCompleted();
        SpawnPlayer();
    }
    // Raised after the spawn, so listeners can look for the player and camera, and find the
    // objective screen already closed.
    onGameStart.Raise();
    if (AdService* ads = AdService::Current()) ads->ShowAdmobBannerAd();
}

// --- spawning ---------------------------------------------------------------------------------

void GameStateManager::SpawnPlayer() {
    // Once per level: a second press of the start control must not make a second player.
    if (spawned_) return;
    // Set before the GameData check, so a level without data logs its message once and later calls
    // return quietly.
    spawned_ = true;
    if (!gameData) {
        iron::Log::Write("GameStateManager has no GameData: nothing to spawn");
        return;
    }
    auto& engine = iron::Engine::Get();
    // Places a template at a level's point. An empty template yields nullptr, while a missing
    // point still yields an object, standing where the template puts it; callers therefore have to
    // allow for null.
    auto spawnAt = [&](const iron::TemplateRef& t,
                       const iron::Ref<iron::Object>& point) -> iron::Object* {
        if (t.Empty()) return nullptr;
        if (!point) {
            iron::Log::Write("The level has no spawn point for " + t.name +
                             "; it stands where its template says");
            return engine.Instantiate(t.name);
        }
        return engine.Instantiate(t.name, point->Position(), point->Rotation());
    };
    bool horseLevel = levelType == LevelType::WarriorWithHorse;
    if (horseLevel) {
        // The camera is created on its own, ahead of the player, and the two are joined further
        // down, once both are known to exist.
        camera = gameData->cameraWarriorWithHorse.Empty()
                     ? nullptr
                     : engine.Instantiate(gameData->cameraWarriorWithHorse.name);
        player = spawnAt(gameData->warriorWithHorse, playerInsPos);
        for (auto& point : horseInsPos) {
            if (!point) continue;
            if (gameData->horsePrefabs.empty()) {
                iron::Log::Write(
                    "A horse level has horse spawn points but GameData has no horsePrefabs");
                break;
            }
            // The result is used directly as an index, so this relies on the range leaving out its
            // upper bound: with three prefabs it must give 0, 1 or 2. The empty list was ruled out
            // just above, and each point draws again, so two points can get the same horse.
            int index = iron::Random::Range(0, static_cast<int>(gameData->horsePrefabs.size()));
            spawnAt(gameData->horsePrefabs[static_cast<size_t>(index)], point);
        }
    } else {
        camera = gameData->cameraWarriorWithoutHorse.Empty()
                     ? nullptr
                     : engine.Instantiate(gameData->cameraWarriorWithoutHorse.name);
        player = spawnAt(gameData->warriorWithoutHorse, playerInsPos);
    }
    // The character bought and chosen on the character screen is the one that plays.
    ApplyChosenCharacter(player.get(), PlayerPrefsManager::GetCurrentlySelectedPlayer(),
                         PlayerPrefsManager::GetCurrentlySelectedSkinPref());
    // Raised after the chosen character has been applied, so the HUD sees the player in its final
    // form, but before the camera follows it and before the companion exists. It is raised even
    // when no player could be made, so a listener has to check for one.
    onPlayerSpawned.Raise(levelType);
    if (camera && player) {
        // The search goes through the camera's children because the template's root need not carry
        // the follow component itself.
        if (auto* follow = camera->GetComponentInChildren<ThirdPersonCamera>(true))
            follow->SetTarget(player);
        else
            iron::Log::Write("The camera " + camera->Path() +
                             " has no ThirdPersonCamera to follow the player");
    }
    // The companion comes last, when the player already stands in the level. A point without the
    // component gives no companion and no message.
    if (companionInsPos)
        if (auto* companion = companionInsPos->GetComponent<CompanionIns>())
            companion->InstantiateCompanion();
    if (useMinimap && miniMap) miniMap->SetTarget(player);
}

// --- countdown --------------------------------------------------------------------------------

std::string GameStateManager::FormatTime(float mins, float secs) {
    return TwoDigits(mins) + ":" + TwoDigits(secs);
}

// One frame of the countdown, with minutes and seconds kept apart. From 1:00.02 a frame of 0.03 s
// leaves seconds at -0.01, shown as "01:00"; the next frame takes the other branch and sets 0
// minutes and 59 seconds. In the last minute the same crossing leaves both at or below zero, and
// the level fails in that very frame.
void GameStateManager::TimeDown() {
    if (!timeCheck) return;
    if (seconds > 0.0f) {
        seconds -= iron::Time().deltaTime;
        SetLabel(timeText, FormatTime(minutes, seconds));
    } else {
        seconds = 59.0f;
        if (minutes >= 1.0f) {
            minutes -= 1.0f;
        } else {
            // Reached when the seconds have run out and less than one whole minute is left, for
            // instance a level set to 0:00. Clearing both lets the test at the end see that time
            // is up; a fraction such as 0.5 minutes is dropped, not converted to seconds.
            seconds = 0.0f;
            minutes = 0.0f;
        }
    }
    // The latch makes the alarm sound on the first frame at ten seconds or less and keeps it from
    // restarting on each frame after that. A level that begins with less than ten seconds sounds
    // it at once.
    if (minutes <= 0.0f && seconds <= 10.0f && !alarmCheck) {
        alarmCheck = true;
        PlayOnce(source, alarm);
    }
    if (minutes <= 0.0f && seconds <= 0.0f) {
        PlayOnce(source, loseEffect);
        // TimeFailed clears timeCheck, so this branch does not run again on the following frames
        // and the lose sound is not repeated.
        TimeFailed();
    }
}

// --- pause ------------------------------------------------------------------------------------

void GameStateManager::PauseGame() {
    // Clearing the flag tells Update that play is over for now, so B may close dialogs again. The
    // countdown's own flag is left as it is; stopping the world rests on the time scale.
    isGameRunning = false;
    if (AdService* ads = AdService::Current()) ads->HideAdmobBannerAd();
    Activate(gamePauseScreen, true);
    iron::Time().timeScale = 0.0f;
}

void GameStateManager::ResumeGame() {
    iron::Time().timeScale = 1.0f;
    timeCheck = true;
    Activate(gamePauseScreen, false);
    isGameRunning = true;
}

// --- in-play screen and messages ---------------------------------------------------------------

void GameStateManager::HideGameplay() {
    Activate(gameplayScreen, false);
}
void GameStateManager::ShowGameplay() {
    Activate(gameplayScreen, true);
}

void GameStateManager::ShowGameplayInfo(std::string msg, int hideTime) {
    Activate(gameplayInfo, false);
    SetLabel(gameplayInfoText, "");
    // Drops the timer of an earlier message. Without this, a message shown for 5 seconds and
    // replaced after 3 would take its successor down 2 seconds later, whatever time the new one
    // asked for.
    CancelInvoke("HideGameplayInfo");
    Activate(gameplayInfo, true);
    SetLabel(gameplayInfoText, msg);
    Invoke("HideGameplayInfo", static_cast<double>(hideTime));
}

void GameStateManager::HideGameplayInfo() {
    Activate(gameplayInfo, false);
}

void GameStateManager::HorsePointPickSound() {
    PlayOnce(source, horseClip);
}

// --- sound and music switches -----------------------------------------------------------------

void GameStateManager::InitializeSettings() {
    // Showing the stored settings must not count as the player flipping them.
    if (ambientSound) ambientSound->SetIsOnWithoutNotify(P::GetAmbientSound() == P::kYes);
    if (ambientMusic) ambientMusic->SetIsOnWithoutNotify(P::GetAmbientMusic() == P::kYes);
    if (sensitivity) sensitivity->Init();
    // The switches were set without notifying anyone, so their handlers did not run; the audio
    // objects have to be brought into line with them here.
    TurnSound();
    TurnMusic();
}

// Switches the whole object that carries the source, not its volume, so this stays independent of
// BackgroundMusicVolume and of the outcomes, which change the volume.
void GameStateManager::TurnSound() {
    if (buttonAudioSource && ambientSound)
        buttonAudioSource->GetObject()->SetActive(ambientSound->isOn);
}

void GameStateManager::TurnMusic() {
    if (bgMusicAudioSource && ambientMusic)
        bgMusicAudioSource->GetObject()->SetActive(ambientMusic->isOn);
}

namespace {
// A switched-off source stays silent, as the player asked: its object is inactive.
void Click(const iron::Ref<iron::AudioSource>& src) {
    if (src && src->IsActiveAndEnabled()) src->Play();
}
}  // namespace

// Stores the switch's new position, applies it and then clicks. The order matters: switching sound
// on wakes the source in time for the click, and switching it off has already silenced it. An
// unset switch counts as off.
void GameStateManager::Set_AmbientSound() {
    P::SetAmbientSound(ambientSound && ambientSound->isOn ? 3 : 0);
    TurnSound();
    Click(buttonAudioSource);
}

void GameStateManager::Set_AmbientMusic() {
    P::SetAmbientMusic(ambientMusic && ambientMusic->isOn ? 3 : 0);
    TurnMusic();
    // The click comes from the button source, not from the music, so it depends on the sound
    // switch: music can be turned off with an audible click.
    Click(buttonAudioSource);
}

void GameStateManager::BackgroundMusicVolume(float volume) {
    if (bgMusicAudioSource) bgMusicAudioSource->SetVolume(volume);
}

void GameStateManager::SetTrue(iron::Ref<iron::Object> target) {
    Activate(target, true);
}
void GameStateManager::SetFalse(iron::Ref<iron::Object> target) {
    Activate(target, false);
}
void GameStateManager::ToggleObject(iron::Ref<iron::Object> target) {
    // Flips the object's own flag, not its visibility in the scene, so toggling also works while a
    // parent is hidden.
    if (target) target->SetActive(!target->ActiveSelf());
}

// --- outcomes ---------------------------------------------------------------------------------

int32_t GameStateManager::Payout() const {
    // A level worth 200 with pickups of 30 and 20 pays 250. The value is worked out on each call,
    // so callers that save it take a copy first.
    return WrapAdd(levelCash, cashForCurrentLevel);
}

// Adds to the running total for this level; nothing is stored until the level is completed.
void GameStateManager::CalculateCashForLevel(int32_t c) {
    cashForCurrentLevel = WrapAdd(cashForCurrentLevel, c);
}

void GameStateManager::LevelCompleted(float time) {
    // Stopping the countdown now keeps the time limit from failing a level that is already won
    // while the delay runs. isGameRunning stays as it is until the delayed call ends the level.
    timeCheck = false;
    if (bgMusicAudioSource) bgMusicAudioSource->SetVolume(0.0f);
    // The delayed call passes no argument, so the overload without parameters is the one wanted
    // here; both are registered under this one name.
    Invoke("LevelCompleted", static_cast<double>(time));
}

void GameStateManager::LevelFailed(float time) {
    timeCheck = false;
    if (bgMusicAudioSource) bgMusicAudioSource->SetVolume(0.0f);
    Invoke("LevelFailed", static_cast<double>(time));
}

bool GameStateManager::ProgressStory(int current, int unlocked, void (*storeUnlocked)(int)) {
    // The current level is a 0-based index and the unlocked value counts from 1. Completing index
    // 4 with 5 unlocked stores 6, while replaying index 2 with 5 unlocked stores nothing. Index 19
    // makes the result true, whether it was played for the first time or again.
    if (WrapAdd(current, 1) == unlocked) storeUnlocked(WrapAdd(unlocked, 1));
    return current >= kLastLevelIndex;
}

// Ends a won level, straight away or after the delay. It stops play, prepares one combined save,
// holds back the next and double controls, hands the save to SaveOrOfferRetry and opens the
// completion screen. What the player sees as earned is filled in by the callback that runs after a
// successful save.
void GameStateManager::LevelCompleted() {
    timeCheck = false;
    if (bgMusicAudioSource) bgMusicAudioSource->SetVolume(0.0f);
    isGameRunning = false;
    if (AdService* ads = AdService::Current()) ads->HideAdmobBannerAd();

    // The counter starts at 1 and is static, so the panel stays away on the first completion,
    // comes up on the second and then on every other one, across scene loads, until the stored
    // rating answer is yes.
    if (P::GetRateGame() != P::kYes && rateScreenCounter % 2 == 0) Activate(gameRateScreen, true);
    rateScreenCounter = WrapAdd(rateScreenCounter, 1);

    ReportLevel("level_complete");

    // The unlock and the cash are one payout: a kill between two commits would open the next
    // level without paying for this one.
    const int32_t payout = Payout();
    // Shared between the two callbacks: the save writes it and the saved step reads it. It lives
    // on the heap because a retry can run long after this method has returned.
    auto nextHidden = std::make_shared<bool>(false);
    // Captures the payout by value, so each retry writes the same amount, while the level and
    // unlock values are read afresh inside the transaction.
    auto save = [payout, nextHidden] {
        return P::RunAtomically([&] {
            switch (P::GetMap()) {
                case 1:
                    *nextHidden =
                        ProgressStory(P::GetCurrentLevelOfStoryOne(), P::GetLevelsOfStory_One(),
                                      &P::SetLevelsOfStory_One);
                    break;
                case 2:
                    *nextHidden =
                        ProgressStory(P::GetCurrentLevelOfStoryTwo(), P::GetLevelsOfStory_Two(),
                                      &P::SetLevelsOfStory_Two);
                    break;
                // A map other than 1 or 2 has no unlock to store, but the cash below is still
                // written.
                default:
                    break;
            }
            P::SetCash(payout);
        });
    };
    // Until the store has kept it, the payout is not shown as earned, and neither the next
    // level nor the doubling is offered: neither is open yet.
    SetLabel(currentEarnedCash, "Cash not saved : " + std::to_string(payout));
    // These read the buttons' own flags before the lines below clear them, so a control that was
    // already off is not switched on by the saved step. Whether their screen is showing does not
    // matter, and it opens further down.
    bool doubleOffered = doubleRewardBtn && doubleRewardBtn->ActiveSelf();
    bool nextOffered = nextButton && nextButton->ActiveSelf();
    Activate(nextButton, false);
    Activate(doubleRewardBtn, false);
    // The callback can run from a later dialog, so it holds a reference it can test rather than a
    // bare this pointer.
    iron::Ref<GameStateManager> self(this);
    // When the save succeeds at once, the callback runs inside this call. The buttons must
    // therefore be hidden before it, or the hiding would undo what the callback has just shown.
    SaveOrOfferRetry(
        save,
        [self, payout, nextHidden, nextOffered, doubleOffered] {
            if (!self) return;
            // Next is offered if it was on before and this was not the story's last level; on the
            // last one the closing text appears instead.
            self->ShowPayout(payout, nextOffered && !*nextHidden, *nextHidden);
            if (doubleOffered) Activate(self->doubleRewardBtn, true);
        },
        levelCompletedScreen);

    Activate(miniMapObject, false);
    // Opened whether or not the save worked. A waiting retry depends on it, since it gives up when
    // this screen is not showing at the moment the dialog closes.
    Activate(levelCompletedScreen, true);
    PlayOnce(source, winEffect);
    iron::Time().timeScale = kFrozenTimeScale;
}

void GameStateManager::ShowPayout(int32_t payout, bool offerNext, bool storyDone) {
    Activate(nextButton, offerNext);
    if (storyDone) Activate(levelCompleteText, true);
    SetLabel(currentEarnedCash, "Cash earned : " + std::to_string(payout));
}

// Tries the save and, on failure, leaves a handler on the dialog event that calls this method
// again with the same arguments, so the loop goes round once per closed dialog. The callbacks are
// taken by value, which keeps them alive even if unsubscribing destroys the handler they were
// copied from.
void GameStateManager::SaveOrOfferRetry(std::function<bool()> save, std::function<void()> saved,
                                        iron::Ref<iron::Object> screen) {
    // Keeps at most one retry waiting: a second subscription would run the save twice for one
    // closed dialog. On a retry, this drops the very handler that is running.
    if (retryToken_) InfoDialoge::onDialogesHidden.Unsubscribe(retryToken_);
    retryToken_ = 0;
    if (save()) {
        saved();
        return;
    }
    iron::Log::Write("Progress could not be saved; the player is offered to try again");
    if (infoDialoge)
        infoDialoge->ShowInformation(
            "Your progress could not be saved. Free some space on the device, then press OK to "
            "try again.");
    iron::Ref<GameStateManager> self(this);
    // The event is shared by the dialogs and does not say which one closed, so the handler checks
    // for itself that the manager and its screen are still there. Without a screen argument, only
    // the manager is checked.
    retryToken_ = InfoDialoge::onDialogesHidden.Subscribe([self, save, saved, screen] {
        if (!self) return;
        // Gone from the screen that offered it (the player left the level): nothing to retry.
        if (screen && !screen->ActiveInHierarchy()) return;
        self->SaveOrOfferRetry(save, saved, screen);
    });
}

void GameStateManager::LevelFailed() {
    timeCheck = false;
    if (bgMusicAudioSource) bgMusicAudioSource->SetVolume(0.0f);
    isGameRunning = false;
    if (AdService* ads = AdService::Current()) ads->HideAdmobBannerAd();
    ReportLevel("level_fail");
    Activate(levelFailScreen, true);
    Activate(miniMapObject, false);
    iron::Time().timeScale = kFrozenTimeScale;
    // The failure screen is shared with TimeFailed, which shows this text; a level lost in another
    // way has to hide it.
    if (timesUpText) timesUpText->GetObject()->SetActive(false);
}

void GameStateManager::TimeFailed() {
    iron::Time().timeScale = 1.0f;
    timeCheck = false;
    if (AdService* ads = AdService::Current()) ads->HideAdmobBannerAd();
    Activate(levelFailScreen, true);
    Activate(miniMapObject, false);
    if (timesUpText) {
        timesUpText->GetObject()->SetActive(true);
        timesUpText->SetText("Time Over.");
    }
    // This method can also be run by name with time still on the clock, so the label is set
    // outright instead of relying on the last countdown step.
    SetLabel(timeText, "00:00");
}

// --- rewarded videos --------------------------------------------------------------------------

void GameStateManager::DoubleRewardVideo() {
    // A missing ad service and a video that will not show end the same way, with a message. When
    // the video does show, nothing is granted here; that is the work of DoubleTheReward.
    AdService* ads = AdService::Current();
    if (ads && ads->ShowRewarded(RewardedVideoType::ForCashDoubleReward)) return;
    if (infoDialoge) infoDialoge->ShowInformation("Video Failed to load", doubleReward);
}

// Guards both rewards, the doubled cash and the level skip. An unset screen counts as still shown,
// so a missing reference in content does not cost the player the reward.
bool GameStateManager::OutcomeStillShown(const iron::Ref<iron::Object>& screen,
                                         const char* reward) {
    // A video can end after the player has left its outcome screen (on to the next level while
    // it played): the reward belongs to no level then, least of all the one playing now.
    if (!screen || screen->ActiveInHierarchy()) return true;
    iron::Log::Write(std::string("Rewarded video: ") + reward +
                     " arrived after its outcome screen was left; nothing is granted");
    return false;
}

void GameStateManager::DoubleTheReward() {
    if (!OutcomeStillShown(levelCompletedScreen, "the doubled reward")) return;
    // Taken away before the save, so the control cannot be pressed again while a failed save waits
    // for its retry.
    Activate(doubleRewardBtn, false);
    const int32_t payout = Payout();
    iron::Ref<GameStateManager> self(this);
    SaveOrOfferRetry([payout] { return P::RunAtomically([payout] { P::SetCash(payout); }); },
                     [self, payout] {
                         // Runs once the store has kept the payout. A payout of 250 is then shown
                         // as 500; until that moment the label keeps the single amount.
                         if (!self) return;
                         SetLabel(self->currentEarnedCash,
                                  "Cash earned : " + std::to_string(WrapAdd(payout, payout)));
                         if (self->infoDialoge)
                             self->infoDialoge->ShowInformation("Doubled the reward",
                                                                self->doubleReward);
                     },
                     levelCompletedScreen);
}

void GameStateManager::SkipLevelWatchVideo() {
    AdService* ads = AdService::Current();
    if (ads && ads->ShowRewarded(RewardedVideoType::FOrSkipLevel)) return;
    if (infoDialoge) infoDialoge->ShowInformation("Rewarded video can not loaded", skipLevel);
}

void GameStateManager::SkipTheLevel() {
    if (!OutcomeStillShown(levelFailScreen, "the level skip")) return;
    // The list of screens is handed to the dialog through a shared pointer, so it stays valid
    // after this method returns.
    auto screens =
        std::make_shared<std::vector<iron::Ref<iron::Object>>>(std::vector<iron::Ref<iron::Object>>{
            gameObjectiveScreen, skipLevel, levelFailScreen, gamePauseScreen});
    if (infoDialoge) infoDialoge->ShowInformation("Level Completed !", screens);
    // The failed screen gives way now, not when the message is dismissed: the completion
    // screen below the message must not sit under "LEVEL FAILED".
    Activate(levelFailScreen, false);
    Activate(skipLevel, false);
    // The overload without a delay, so a skipped level takes the same path as a won one: the same
    // unlock, payout, save with retry, and completion screen.
    LevelCompleted();
}

void GameStateManager::RewardedVideoFailed() {
    if (infoDialoge) infoDialoge->ShowInformation("No video found! Try again later.");
}

// --- leaving the level ------------------------------------------------------------------------

void GameStateManager::LoadSceneOrStay(bool ok, const std::string& what) {
    if (ok) return;
    // A scene name the build does not know must not leave the player behind a loading screen.
    iron::Log::Write("Cannot load " + what + ": no such scene in the build");
    // The callers raise the loading screen before asking for the scene, so a refused load has to
    // lower it again.
    Activate(loading, false);
}

// Moves the current story's level on by one and leaves through the menus scene. The step has no
// upper limit of its own: ShowPayout keeps this control off after a story's last level. On other
// maps the index stays as it is.
void GameStateManager::NextButton() {
    int map = P::GetMap();
    if (map == 1)
        P::SetCurrentLevelOfStoryOne(WrapAdd(P::GetCurrentLevelOfStoryOne(), 1));
    else if (map == 2)
        P::SetCurrentLevelOfStoryTwo(WrapAdd(P::GetCurrentLevelOfStoryTwo(), 1));
    LevelsButton();
}

void GameStateManager::LevelsButton() {
    Activate(loading, true);
    // The pause screen leaves the global time scale at 0 and an outcome screen may leave it near
    // 0; without this reset the next scene would inherit that.
    iron::Time().timeScale = 1.0f;
    P::SetNext(P::kYes);
    LoadSceneOrStay(iron::Engine::Get().LoadScene(canvasSceneName), "\"" + canvasSceneName + "\"");
    DisplayAds();
}

void GameStateManager::MainMenuButton() {
    LevelsButton();
}

void GameStateManager::RetryButton() {
    Activate(loading, true);
    iron::Time().timeScale = 1.0f;
    auto& engine = iron::Engine::Get();
    // Loads the scene that is already running. The stored level index is not touched, so the same
    // level is set up again; -1 stands for having no active scene.
    int index = engine.ActiveScene() ? engine.ActiveScene()->BuildIndex() : -1;
    LoadSceneOrStay(engine.LoadScene(index), "build index " + std::to_string(index));
    DisplayAds();
}

void GameStateManager::DisplayAds() {
    if (AdService* ads = AdService::Current()) ads->ShowInterstitial();
}

// --- registration -----------------------------------------------------------------------------

static void RegisterGameStateManager() {
    using G = GameStateManager;
    // The strings are the names content and the console use, so renaming a member leaves them
    // valid, while changing a string breaks its users. The overloaded outcome methods need the
    // casts to pick one form each, and adsCounter, being a reference, registers the ad service's
    // own counter.
    iron::Registry::Get()
        .Class<G>("GameStateManager")
        .Field("buttonAudioSource", &G::buttonAudioSource)
        .Field("bgMusicAudioSource", &G::bgMusicAudioSource)
        .Field("gameData", &G::gameData)
        .Field("player", &G::player)
        .Field("camera", &G::camera)
        .Field("gameObjectiveScreen", &G::gameObjectiveScreen)
        .Field("skipButton", &G::skipButton)
        .Field("objectiveTextTyperwithOutCutScene", &G::objectiveTextTyperwithOutCutScene)
        .Field("hintText", &G::hintText)
        .Field("isSkippedCutScene", &G::isSkippedCutScene)
        .Field("currentActiveLevel", &G::currentActiveLevel)
        .Field("pauseButton", &G::pauseButton)
        .Field("timeBar", &G::timeBar)
        .Field("gameplayScreen", &G::gameplayScreen)
        .Field("useTimeLimit", &G::useTimeLimit)
        .Field("haveCutScene", &G::haveCutScene)
        .Field("timeText", &G::timeText)
        .Field("seconds", &G::seconds)
        .Field("minutes", &G::minutes)
        .Field("levelType", &G::levelType)
        .Field("playerInsPos", &G::playerInsPos)
        .Field("companionInsPos", &G::companionInsPos)
        .Field("horseInsPos", &G::horseInsPos)
        .Field("source", &G::source)
        .Field("winEffect", &G::winEffect)
        .Field("loseEffect", &G::loseEffect)
        .Field("alarm", &G::alarm)
        .Field("alarmCheck", &G::alarmCheck)
        .Field("horseClip", &G::horseClip)
        .Field("gameplayInfo", &G::gameplayInfo)
        .Field("gameplayInfoText", &G::gameplayInfoText)
        .Field("gamePauseScreen", &G::gamePauseScreen)
        .Field("timeCheck", &G::timeCheck)
        .Field("sensitivity", &G::sensitivity)
        .Field("ambientSound", &G::ambientSound)
        .Field("ambientMusic", &G::ambientMusic)
        .Field("levelCompletedScreen", &G::levelCompletedScreen)
        .Field("gameRateScreen", &G::gameRateScreen)
        .Field("levelCash", &G::levelCash)
        .Field("cashForCurrentLevel", &G::cashForCurrentLevel)
        .Field("currentEarnedCash", &G::currentEarnedCash)
        .Field("nextButton", &G::nextButton)
        .Field("levelCompleteText", &G::levelCompleteText)
        .Field("doubleRewardBtn", &G::doubleRewardBtn)
        .Field("levelFailScreen", &G::levelFailScreen)
        .Field("timesUpText", &G::timesUpText)
        .Field("miniMapObject", &G::miniMapObject)
        .Field("miniMap", &G::miniMap)
        .Field("useMinimap", &G::useMinimap)
        .Field("skipLevel", &G::skipLevel)
        .Field("doubleReward", &G::doubleReward)
        .Field("infoDialoge", &G::infoDialoge)
        .Field("canvasSceneName", &G::canvasSceneName)
        .Field("loading", &G::loading)
        .Static("instance", &G::instance)
        .Static("rateScreenCounter", &G::rateScreenCounter)
        .Static("adsCounter", &G::adsCounter)
        .Static("adsCounterPause", &G::adsCounterPause)
        .Static("isGameRunning", &G::isGameRunning)
        .Op("CutSceneCompleted", &G::CutSceneCompleted)
        .Op("SkipCutScene", &G::SkipCutScene)
        .Op("OkButton", &G::OkButton)
        .Op("TimeDown", &G::TimeDown)
        .Op("PauseGame", &G::PauseGame)
        .Op("ResumeGame", &G::ResumeGame)
        .Op("BackKey", &G::BackKey)
        .Op("HideGameplay", &G::HideGameplay)
        .Op("ShowGameplay", &G::ShowGameplay)
        .Op("ShowGameplayInfo", &G::ShowGameplayInfo)
        .Op("HorsePointPickSound", &G::HorsePointPickSound)
        .Op("InitializeSettings", &G::InitializeSettings)
        .Op("Set_AmbientSound", &G::Set_AmbientSound)
        .Op("Set_AmbientMusic", &G::Set_AmbientMusic)
        .Op("BackgroundMusicVolume", &G::BackgroundMusicVolume)
        .Op("SetTrue", &G::SetTrue)
        .Op("SetFalse", &G::SetFalse)
        .Op("ToggleObject", &G::ToggleObject)
        .Op("LevelCompleted", static_cast<void (G::*)(float)>(&G::LevelCompleted))
        .Op("LevelCompleted", static_cast<void (G::*)()>(&G::LevelCompleted))
        .Op("LevelFailed", static_cast<void (G::*)(float)>(&G::LevelFailed))
        .Op("LevelFailed", static_cast<void (G::*)()>(&G::LevelFailed))
        .Op("TimeFailed", &G::TimeFailed)
        .Op("CalculateCashForLevel", &G::CalculateCashForLevel)
        .Op("DoubleRewardVideo", &G::DoubleRewardVideo)
        .Op("DoubleTheReward", &G::DoubleTheReward)
        .Op("SkipLevelWatchVideo", &G::SkipLevelWatchVideo)
        .Op("SkipTheLevel", &G::SkipTheLevel)
        .Op("RewardedVideoFailed", &G::RewardedVideoFailed)
        .Op("NextButton", &G::NextButton)
        .Op("RetryButton", &G::RetryButton)
        .Op("LevelsButton", &G::LevelsButton)
        .Op("MainMenuButton", &G::MainMenuButton)
        .Op("DisplayAds", &G::DisplayAds)
        .Op("ShowSkipButton", &G::ShowSkipButton)
        .Op("HideGameplayInfo", &G::HideGameplayInfo);
}
// RegisterGameStateManager is local to this file and nothing else here calls it, so without this
// line none of the names above would be registered.
IRON_REGISTER_CLASSES(RegisterGameStateManager);
