/*
 * Runs the choice of a level, from opening the screen to starting the gameplay scene. Enabling it
 * paints locks and stars from the stored progress, then selects a level by the unlocked count and
 * turns to its page. Two values steer the rest: levelCounter, the 0-based selection, and
 * levelPageCounter, the page in view, which may part while the player pages about. LoadLevel moves
 * the selection, ShowPageSelection fits the panel and play button to the page, and PlayLevel
 * stores the level before a coroutine loads the scene behind the progress display.
 */
#include "game/frontend/LevelSelect.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/Registrar.h"
#include "engine/Registry.h"
#include "game/frontend/CharacterSelection.h"
#include "game/frontend/LevelPaging.h"
#include "game/frontend/MenuSupport.h"
#include "game/frontend/TopBarScript.h"
#include "game/levelflow/LevelObjective.h"
#include "game/progress/PlayerPrefsManager.h"
#include "game/services/AdService.h"

void LevelSelect::OnEnable() {
    RefreshTopBar();
    CheckLocks();
    InitializeLevels();
    ShowStory();
}

void LevelSelect::RefreshTopBar() {
    if (topBar) topBar->Initialization();
}

void LevelSelect::InitializeLevelsPage() {
    int pages = PageCount();
    // The upper bound is kept at 0 or more because std::clamp needs its bounds in order. With no
    // pages the counter becomes 0, and the check against pages below keeps the empty list from
    // being read.
    levelPageCounter = std::clamp(levelPageCounter, 0, std::max(pages - 1, 0));
    for (auto& page : levelsPage)
        if (page) page->SetActive(false);
    if (levelPageCounter < pages && levelsPage[levelPageCounter])
        levelsPage[levelPageCounter]->SetActive(true);
}

void LevelSelect::InitializeLevels() {
    int unlocked = PlayerPrefsManager::GetLevelsOfStory_One();
    // Set before LoadLevel, which reads it to decide on the play button and then, in story one,
    // overwrites it with the 0-based id. With 10 buttons a stored 11 hides the button and a stored
    // 10 shows it. In another story the raw count stays here.
    levelCounter = unlocked;
    LoadLevel(unlocked - 1);
    // Needs the selection LoadLevel has left: with 7 levels open in story one and five to a page,
    // the selection is 6 and page 1, the second, opens.
    levelPageCounter = paging::PageOf(levelCounter, levelsPerPage, PageCount());
    InitializeLevelsPage();
}

void LevelSelect::CheckLocks() {
    int unlocked = PlayerPrefsManager::GetLevelsOfStory_One();
    int n = ButtonCount();
    for (int i = 0; i < n; ++i) {
        iron::Object* button = levelsOfStoryOne[i].get();
        if (!button) continue;
        if (iron::Object* label = button->Child(0)) {
            if (auto* text = label->GetComponent<iron::Text>()) {
                text->SetText("");
                text->SetText(std::to_string(i + 1));
            }
        }
        bool open = paging::IsOpen(i, unlocked, n);
        if (iron::Object* lock = button->Child(1)) lock->SetActive(!open);
        if (auto* b = button->GetComponent<iron::Button>()) b->SetInteractable(open);
        if (iron::Object* card = button->Child(2)) {
            // A level that is locked or has no stars hides its card. With a best of 2, children 0
            // and 1 are lit and child 2 is not.
            int best = PlayerPrefsManager::GetLevelStars(i);
            card->SetActive(open && best > 0);
            for (size_t k = 0; k < card->ChildCount(); ++k) {
                auto* star = card->Child(k)->GetComponent<iron::Image>();
                if (!star) continue;
                bool lit = static_cast<int>(k) < best;
                star->sprite = lit ? cardStarEarned : cardStarMissed;
                star->color = lit ? cardStarEarnedColor : cardStarMissedColor;
            }
        }
    }
}

// Marks the button at index id and, in story one, makes id the selection and shows its mission. An
// id outside the list, such as -1 for a stored count of 0 or one past the last for a completed
// story, leaves no button marked.
void LevelSelect::LoadLevel(int id) {
    menu::PlayClick(buttonAudioSource);
    int n = ButtonCount();
    // Tests the selection from before this call. After a completed story of 10 levels it holds 10,
    // which still passes, so the first tap on a level brings the button back.
    if (selectButton) selectButton->SetActive(paging::PlayVisible(levelCounter, n));
    for (int i = 0; i < n; ++i) {
        if (!levelsOfStoryOne[i]) continue;
        if (auto* img = levelsOfStoryOne[i]->GetComponent<iron::Image>())
            img->sprite = i == id ? selectedImg : defaultImg;
    }
    if (PlayerPrefsManager::GetMap() == 1) {
        levelCounter = id;
        ShowObjective(id);
    }
}

void LevelSelect::ShowObjective(int id) {
    if (!lvlObjective) return;
    int n = ButtonCount();
    const GameData* data = lvlObjective->gameData.get();
    int entries = data ? static_cast<int>(data->levelObjectives.size()) : n;
    int entry = paging::ObjectiveLevel(id, entries);
    // The completed story is told by the button count and not by the entries, since the data may
    // hold an extra entry at that index.
    if (n > 0 && id >= n)
        lvlObjective->ShowStoryComplete(entry);
    else
        lvlObjective->SetObjectiveIndex(entry);
}

void LevelSelect::ShowPageSelection() {
    // Another story's list is covered by its lock; the panel keeps what it showed.
    if (PlayerPrefsManager::GetMap() != 1) return;
    int n = ButtonCount();
    int page = paging::PageOf(levelCounter, levelsPerPage, PageCount());
    if (page == levelPageCounter) {
        ShowObjective(levelCounter);
        // The completed story's selection is past the last level: nothing to play until a
        // level is chosen.
        if (selectButton) selectButton->SetActive(levelCounter < n);
        return;
    }
    if (selectButton) selectButton->SetActive(false);
    int first = levelPageCounter * levelsPerPage;
    // With 12 buttons and five to a page, page 2 runs from 10 to 11. A page beyond the buttons
    // gives last below first, and the panel stays as it is.
    int last = std::min(first + levelsPerPage, n) - 1;
    if (!lvlObjective || last < first) return;
    // Levels open in order, so a locked first level means the whole page is locked. The 0-based
    // index first equals the player's number of the level before it: on page 1 it is 5, and
    // finishing level 5 opens the sixth.
    bool anyOpen = paging::IsOpen(first, PlayerPrefsManager::GetLevelsOfStory_One(), n);
    lvlObjective->ShowPage(
        first, last,
        anyOpen ? "Choose a level to see its mission."
                : "Finish level " + std::to_string(first) + " to open these levels.");
}

void LevelSelect::ShowStory() {
    int story = PlayerPrefsManager::GetMap();
    bool other = story != 1;
    if (storyLocked && storyLocked->ActiveSelf() != other) storyLocked->SetActive(other);
    if (other && storyLockedText)
        storyLockedText->SetText("Story " + std::to_string(story) + " is not open yet.");
}

void LevelSelect::LockedLevel(int id) {
    menu::PlayClick(buttonAudioSource);
    if (id < 0 || id >= ButtonCount() || !levelsOfStoryOne[id]) return;
    if (lockedHint) {
        // The level before it opens it; the player counts levels from 1.
        lockedHint->SetText("Finish level " + std::to_string(std::max(id, 1)) + " to unlock");
        lockedHint->GetObject()->SetActive(true);
        // Drops the hide still pending from an earlier tap, which would cut this hint short. The
        // method is named by a string, so a rename must reach both calls and the Op entry below.
        CancelInvoke("HideLockedHint");
        Invoke("HideLockedHint", 2.0);
    }
    iron::Object* lock = levelsOfStoryOne[id]->Child(1);
    iron::Object* icon = lock && lock->Child(0) ? lock->Child(0) : lock;
    if (!icon || !icon->rect) return;
    // Must come before the position is read: a second tap in mid-shake would otherwise save the
    // shifted place as the resting one, and the icon would never return to where it began.
    StopWiggle();
    wiggling_ = icon;
    wiggleBase_ = icon->rect->pos;
    wiggleStart_ = iron::Time().unscaledTime;
}

void LevelSelect::HideLockedHint() {
    if (lockedHint) lockedHint->GetObject()->SetActive(false);
}

void LevelSelect::Update() {
    if (!wiggling_) return;
    constexpr double kWiggleSeconds = 0.45;
    double t = iron::Time().unscaledTime - wiggleStart_;
    if (t >= kWiggleSeconds) {
        StopWiggle();
        return;
    }
    // Five shakes that die away.
    float fade = float(1.0 - t / kWiggleSeconds);
    // 11 cycles a second for 0.45 s make 4.95 swings. The reach starts at 7 units and shrinks
    // evenly, to 3.5 at 0.225 s.
    float dx = 7.0f * fade * std::sin(float(t) * 2.0f * 3.14159265f * 11.0f);
    wiggling_->rect->pos = wiggleBase_ + glm::vec2(dx, 0.0f);
}

void LevelSelect::StopWiggle() {
    if (wiggling_ && wiggling_->rect) wiggling_->rect->pos = wiggleBase_;
    wiggling_ = nullptr;
}

// A screen closed in mid-shake puts the icon back and hides the hint at once, so neither is left
// over for the next opening.
void LevelSelect::OnDisable() {
    StopWiggle();
    HideLockedHint();
}

void LevelSelect::NextButton() {
    menu::PlayClick(buttonAudioSource);
    int before = levelPageCounter;
    levelPageCounter = paging::NextPage(levelPageCounter, PageCount());
    InitializeLevelsPage();
    // On the last page NextPage stays put, and the comparison then leaves the panel and the play
    // button untouched.
    if (levelPageCounter != before) ShowPageSelection();
}

void LevelSelect::PreviousButton() {
    menu::PlayClick(buttonAudioSource);
    int before = levelPageCounter;
    levelPageCounter = paging::PreviousPage(levelPageCounter);
    InitializeLevelsPage();
    if (levelPageCounter != before) ShowPageSelection();
}

void LevelSelect::SetMap(int value) {
    PlayerPrefsManager::SetSMap(value);
    if (mapText) mapText->SetText("Story " + std::to_string(PlayerPrefsManager::GetMap()));
    ShowStory();
}

void LevelSelect::PlayLevel() {
    if (lvlObjective) lvlObjective->StopTexting();
    // The selection is an open level except with another story chosen, where it still holds
    // the unlocked count: that would start a locked level, or one past the last.
    int level = paging::PlayableLevel(levelCounter, PlayerPrefsManager::GetLevelsOfStory_One(),
                                      ButtonCount());
    if (level != levelCounter)
        iron::Log::Write("LevelSelect: level " + std::to_string(levelCounter) +
                         " is not open, starting level " + std::to_string(level));
    PlayerPrefsManager::SetCurrentLevelOfStoryOne(level);
    StartCoroutine(LoadTheLevel(storySceneName_One));
}

void LevelSelect::ShowProgress(float progress) {
    if (loadingRadial) loadingRadial->SetFillAmount(progress);
    if (loadingText) loadingText->SetText(paging::PercentText(progress));
}

// Polls the load once a frame until it is done. The name is taken by value, so the coroutine keeps
// its own copy across the waits; a reference could outlive its string.
iron::Routine LevelSelect::LoadTheLevel(std::string name) {
    ao = iron::Engine::Get().LoadSceneAsync(name);
    if (!ao) {
        // The engine has logged which scene is missing; the player stays on this screen.
        if (infoDialoge) infoDialoge->ShowInformation("The level could not be loaded.");
        co_return;
    }
    if (Loading) Loading->SetActive(true);
    if (loadingRadial) loadingRadial->SetFillAmount(0.0f);
    if (loadingText) loadingText->SetText("");
    while (!ao->isDone) {
        ShowProgress(ao->progress);
        // Progress 0.9 counts as fully loaded, so 90% is replaced by 100% just before the scene
        // may take over. This has to follow ShowProgress, which writes the raw value each frame.
        if (paging::ReadyToActivate(ao->progress)) {
            if (loadingRadial) loadingRadial->SetFillAmount(1.0f);
            if (loadingText) loadingText->SetText("100%");
            ao->allowSceneActivation = true;
        }
        co_await iron::NextFrame{};
    }
}

void LevelSelect::CharacterSelection() {
    // The other screen keeps this one as its previousScreen, so it is handed over before that
    // screen opens.
    if (gearSelection) gearSelection->TakeMyReference(Screen());
    Screen()->SetActive(false);
    if (gearSelection) gearSelection->GetObject()->SetActive(true);
}

void LevelSelect::GetFreeCoins() {
    menu::PlayClick(buttonAudioSource);
    AdService* ads = AdService::Current();
    if (!ads || !ads->ShowRewarded(RewardedVideoType::ForCashLevelSelect)) NoLevelSelectReward();
}

void LevelSelect::YesLevelSelectReward() {
    menu::PayFreeCoins(infoDialoge);
    RefreshTopBar();
}

void LevelSelect::NoLevelSelectReward() {
    menu::TellNoVideo(infoDialoge);
}

void LevelSelect::ShowAdsOnBackButton() {
    AdsOnBackButton();
}

void LevelSelect::AdsOnBackButton() {
    if (AdService* ads = AdService::Current()) ads->ShowBackButtonInterstitial();
}

// Binds string names to the members. The names stand apart from the C++ identifiers, so renaming a
// member does not rename its entry. The load handle and the shake's state are left out, being set
// only while the screen runs.
static void RegisterLevelSelect() {
    iron::Registry::Get()
        .Class<LevelSelect>("LevelSelect")
        .Field("levelSelectionScreen", &LevelSelect::levelSelectionScreen)
        .Field("selectButton", &LevelSelect::selectButton)
        .Field("gearSelection", &LevelSelect::gearSelection)
        .Field("lvlObjective", &LevelSelect::lvlObjective)
        .Field("levelsPage", &LevelSelect::levelsPage)
        .Field("levelsOfStoryOne", &LevelSelect::levelsOfStoryOne)
        .Field("levelPageCounter", &LevelSelect::levelPageCounter)
        .Field("levelCounter", &LevelSelect::levelCounter)
        .Field("selectedImg", &LevelSelect::selectedImg)
        .Field("defaultImg", &LevelSelect::defaultImg)
        .Field("mapText", &LevelSelect::mapText)
        .Field("topBar", &LevelSelect::topBar)
        .Field("buttonAudioSource", &LevelSelect::buttonAudioSource)
        .Field("storySceneName_One", &LevelSelect::storySceneName_One)
        .Field("storySceneName_Two", &LevelSelect::storySceneName_Two)
        .Field("storySceneName_Three", &LevelSelect::storySceneName_Three)
        .Field("Loading", &LevelSelect::Loading)
        .Field("loadingRadial", &LevelSelect::loadingRadial)
        .Field("loadingText", &LevelSelect::loadingText)
        .Field("infoDialoge", &LevelSelect::infoDialoge)
        .Field("levelsPerPage", &LevelSelect::levelsPerPage)
        .Field("lockedHint", &LevelSelect::lockedHint)
        .Field("storyLocked", &LevelSelect::storyLocked)
        .Field("storyLockedText", &LevelSelect::storyLockedText)
        .Field("cardStarEarned", &LevelSelect::cardStarEarned)
        .Field("cardStarMissed", &LevelSelect::cardStarMissed)
        .Field("cardStarEarnedColor", &LevelSelect::cardStarEarnedColor)
        .Field("cardStarMissedColor", &LevelSelect::cardStarMissedColor)
        .Op("InitializeLevelsPage", &LevelSelect::InitializeLevelsPage)
        .Op("InitializeLevels", &LevelSelect::InitializeLevels)
        .Op("CheckLocks", &LevelSelect::CheckLocks)
        .Op("LoadLevel", &LevelSelect::LoadLevel)
        .Op("LockedLevel", &LevelSelect::LockedLevel)
        .Op("HideLockedHint", &LevelSelect::HideLockedHint)
        .Op("ShowPageSelection", &LevelSelect::ShowPageSelection)
        .Op("ShowStory", &LevelSelect::ShowStory)
        .Op("NextButton", &LevelSelect::NextButton)
        .Op("PreviousButton", &LevelSelect::PreviousButton)
        .Op("SetMap", &LevelSelect::SetMap)
        .Op("PlayLevel", &LevelSelect::PlayLevel)
        .Op("CharacterSelection", &LevelSelect::CharacterSelection)
        .Op("GetFreeCoins", &LevelSelect::GetFreeCoins)
        .Op("YesLevelSelectReward", &LevelSelect::YesLevelSelectReward)
        .Op("NoLevelSelectReward", &LevelSelect::NoLevelSelectReward)
        .Op("ShowAdsOnBackButton", &LevelSelect::ShowAdsOnBackButton)
        .Op("AdsOnBackButton", &LevelSelect::AdsOnBackButton);
}
IRON_REGISTER_CLASSES(RegisterLevelSelect);
