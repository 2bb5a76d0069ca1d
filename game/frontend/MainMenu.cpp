/*
 * Handles the main menu's buttons, its Back key and what happens when it shows. Showing it either
 * hands over to level selection after a level or, once per run, asks a player without a name for
 * one; a waiting save notice follows. GetFreeCoins asks the ad service for a video, and
 * YesMainMenuReward pays the coins. The store and social buttons end in OpenPage, which reports a
 * failure in the dialog.
 */
#include "game/frontend/MainMenu.h"

#include "engine/Device.h"
#include "engine/Registrar.h"
#include "engine/Registry.h"
#include "game/frontend/MenuSupport.h"
#include "game/frontend/Settings.h"
#include "game/frontend/TopBarScript.h"
#include "game/progress/PlayerPrefsManager.h"
#include "game/services/AdService.h"
#include "game/widgets/BackKeyHandler.h"

void MainMenu::OnEnable() {
    // A return from a level lands on level selection.
    if (PlayerPrefsManager::GetNext() == PlayerPrefsManager::kYes) {
        // Cleared at once, so the hand-over happens a single time and the next opening shows the
        // menu. The rest of OnEnable still runs after the screen is switched off.
        PlayerPrefsManager::SetNext(PlayerPrefsManager::kNo);
        Screen()->SetActive(false);
        if (levelSelection) levelSelection->SetActive(true);
    }
    RefreshTopBar();
    if (exitButton) exitButton->SetActive(true);
    if (settings) settings->Initialization();
    // After the hand-over above ActiveSelf is false, so the prompt waits for an opening where the
    // menu itself shows, and namePrompted stays unset until then. The flag is static and so
    // outlives this object when the scene is loaded again.
    if (namePanel && !namePrompted && Screen()->ActiveSelf() &&
        PlayerPrefsManager::GetIsPlayerNameSet() != PlayerPrefsManager::kYes) {
        namePrompted = true;
        namePanel->SetActive(true);
    }
    // What the start had to do about the save folder, told once, over whatever opened.
    if (infoDialoge)
        if (std::string notice = PlayerPrefsManager::TakeStoreNotice(); !notice.empty())
            infoDialoge->ShowInformation(notice);
}

void MainMenu::OpenPage(const std::string& url) {
    if (!iron::Device::OpenURL(url) && infoDialoge)
        infoDialoge->ShowInformation("The page could not be opened.");
}

// Dispatch is asked only in a frame where the key goes down, and a false result leads to Exit.
void MainMenu::Update() {
    // A panel or dialog open over the menu takes the key first (it closes); only the menu
    // itself quits.
    if (iron::Input::GetKeyDown(iron::Key::Back) && !BackKeyHandler::Dispatch()) Exit();
}

void MainMenu::RefreshTopBar() {
    if (topBar) topBar->Initialization();
}

void MainMenu::Exit() {
    menu::PlayClick(buttonAudioSource);
    iron::Device::Quit();
}

// Only hides this screen; the character selection is not opened here.
void MainMenu::CharacterSelection() {
    Screen()->SetActive(false);
}

void MainMenu::GetFreeCoins() {
    menu::PlayClick(buttonAudioSource);
    AdService* ads = AdService::Current();
    // A missing ad service and a refused video end alike, in the no-video message.
    if (!ads || !ads->ShowRewarded(RewardedVideoType::ForCashMainMenu)) NoMainMenuReward();
}

void MainMenu::YesMainMenuReward() {
    menu::PayFreeCoins(infoDialoge);
    RefreshTopBar();
}

void MainMenu::NoMainMenuReward() {
    menu::TellNoVideo(infoDialoge);
}

void MainMenu::RateUs() {
    menu::PlayClick(buttonAudioSource);
    OpenPage(menu::StoreDetailsPage(iron::Device::packageIdentifier));
}

// Takes a package id, which is encoded into a store address, whereas OpenURL takes a full address
// and passes it on unchanged.
void MainMenu::Promotion(std::string s) {
    menu::PlayClick(buttonAudioSource);
    OpenPage(menu::StoreDetailsPage(s));
}

void MainMenu::MoreGames() {
    menu::PlayClick(buttonAudioSource);
    OpenPage(moreGamesUrl);
}

void MainMenu::FaceBook() {
    menu::PlayClick(buttonAudioSource);
    OpenPage(facebookUrl);
}

void MainMenu::OpenURL(std::string val) {
    menu::PlayClick(buttonAudioSource);
    OpenPage(val);
}

void MainMenu::ToggleObject(iron::Ref<iron::Object> target) {
    menu::PlayClick(buttonAudioSource);
    if (target) target->SetActive(!target->ActiveSelf());
}

// namePrompted is bound with Static because it belongs to the class and not to one object.
static void RegisterMainMenu() {
    iron::Registry::Get()
        .Class<MainMenu>("MainMenu")
        .Field("buttonAudioSource", &MainMenu::buttonAudioSource)
        .Field("mainMenuScreen", &MainMenu::mainMenuScreen)
        .Field("levelSelection", &MainMenu::levelSelection)
        .Field("topBar", &MainMenu::topBar)
        .Field("settings", &MainMenu::settings)
        .Field("exitButton", &MainMenu::exitButton)
        .Field("infoDialoge", &MainMenu::infoDialoge)
        .Field("namePanel", &MainMenu::namePanel)
        .Static("namePrompted", &MainMenu::namePrompted)
        .Field("moreGamesUrl", &MainMenu::moreGamesUrl)
        .Field("facebookUrl", &MainMenu::facebookUrl)
        .Op("Exit", &MainMenu::Exit)
        .Op("CharacterSelection", &MainMenu::CharacterSelection)
        .Op("GetFreeCoins", &MainMenu::GetFreeCoins)
        .Op("YesMainMenuReward", &MainMenu::YesMainMenuReward)
        .Op("NoMainMenuReward", &MainMenu::NoMainMenuReward)
        .Op("RateUs", &MainMenu::RateUs)
        .Op("Promotion", &MainMenu::Promotion)
        .Op("MoreGames", &MainMenu::MoreGames)
        .Op("FaceBook", &MainMenu::FaceBook)
        .Op("OpenURL", &MainMenu::OpenURL)
        .Op("ToggleObject", &MainMenu::ToggleObject);
}
IRON_REGISTER_CLASSES(RegisterMainMenu);
