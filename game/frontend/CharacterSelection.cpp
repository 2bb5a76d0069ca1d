/*
 * Runs the screen where the player browses characters, buys them, changes their skins and picks
 * one to play. currentCharacterIndex is only the character on show; the stored choice changes in
 * SelectCharacter alone. OnEnable starts from the stored choice, and browsing goes through
 * ChangeCharacter, which swaps the model, rebuilds the preview camera and refreshes the labels.
 * Ownership and coins live in PlayerPrefsManager, so after a change to them CheckForLocks and
 * RefreshTopBar must run to bring the screen up to date.
 */
#include "game/frontend/CharacterSelection.h"

#include <array>
#include <string>

#include "engine/Device.h"
#include "engine/Log.h"
#include "engine/Registrar.h"
#include "game/frontend/DragMouseOrbit.h"
#include "game/frontend/MenuSupport.h"
#include "game/frontend/TopBarScript.h"
#include "game/progress/CharacterStats.h"
#include "game/progress/PlayerPrefsManager.h"
#include "game/services/AdService.h"

namespace {
constexpr int kOwned = PlayerPrefsManager::kYes;

void SetActive(const iron::Ref<iron::Object>& o, bool on) {
    if (o) o->SetActive(on);
}

void SetLabel(const iron::Ref<iron::Text>& t, const std::string& s) {
    if (t) t->SetText(s);
}
}  // namespace

// -1 stands for no price, which keeps it apart from a price of 0: ShowPrice then leaves the text
// blank and BuyCharacter refuses.
int CharacterSelection::PriceOf(int i) const {
    if (!gameData || i < 0 || i >= static_cast<int>(gameData->gunPrice.size())) return -1;
    return gameData->gunPrice[i];
}

// The two lists are checked separately, as they may differ in length; a character without a skin
// group still shows its model.
void CharacterSelection::ShowCharacter(int index, bool shown) {
    if (index < 0) return;
    if (index < CharacterCount() && guns[index]) guns[index]->GetObject()->SetActive(shown);
    if (index < static_cast<int>(gunSkinsButtons.size())) SetActive(gunSkinsButtons[index], shown);
}

void CharacterSelection::OnEnable() {
    // Everything is hidden first, since ShowCharacter below turns on one entry of each list and
    // hides no other.
    for (auto& g : guns)
        if (g) g->GetObject()->SetActive(false);
    for (auto& b : gunSkinsButtons) SetActive(b, false);

    currentCharacterIndex = PlayerPrefsManager::GetCurrentlySelectedPlayer();
    if (currentCharacterIndex < 0 || currentCharacterIndex >= CharacterCount()) {
        // A stored choice this build has no character for shows the first one; the store
        // keeps its value until the player selects.
        iron::Log::Write("CharacterSelection: no character " +
                         std::to_string(currentCharacterIndex) + ", showing character 0");
        currentCharacterIndex = 0;
    }
    SetCharacterStats(currentCharacterIndex);
    ShowCharacter(currentCharacterIndex, true);
    RebuildCamera();
    RefreshTopBar();
    ShowPrice();
    CheckForLocks();
    MarkSkin();
    if (gesture) {
        gesture->SetActive(true);
        // Given by name as a string, the same one registered for HideGesture below, so a rename
        // has to change both.
        Invoke("HideGesture", 3.0);
    }
}

void CharacterSelection::OnDisable() {
    // Deactivated, not destroyed: this also runs while the scene is being torn down.
    if (cam) cam->SetActive(false);
}

// Replaces the preview camera with a fresh instance aimed at the current character, so
// currentCharacterIndex must be set before the call. With no gunCamera the old one is still
// removed and none takes its place.
void CharacterSelection::RebuildCamera() {
    auto& engine = iron::Engine::Get();
    if (cam) engine.Destroy(cam.get());
    cam = nullptr;
    if (gunCamera.Empty()) return;
    // gunCameraIns only lends its placement; without it the camera starts at the origin, unrotated
    // (glm::quat takes w first).
    glm::vec3 pos = gunCameraIns ? gunCameraIns->Position() : glm::vec3(0.0f);
    glm::quat rot = gunCameraIns ? gunCameraIns->Rotation() : glm::quat(1, 0, 0, 0);
    cam = engine.Instantiate(gunCamera.name, pos, rot);
    if (!cam) return;
    if (auto* orbit = cam->GetComponent<DragMouseOrbit>()) {
        if (currentCharacterIndex < CharacterCount() && guns[currentCharacterIndex])
            orbit->targetToLook = guns[currentCharacterIndex]->GetObject();
    }
}

void CharacterSelection::ShowPrice() {
    if (!gunPriceText) return;
    int price = PriceOf(currentCharacterIndex);
    gunPriceText->SetText(price >= 0 ? std::to_string(price) : std::string());
}

void CharacterSelection::RefreshTopBar() {
    if (topBar) topBar->Initialization();
}

// Expects an index already checked by the caller. The old character is hidden before the index
// changes, because afterwards nothing here would know which one to hide. The same index is allowed
// and simply shows the character again.
void CharacterSelection::ChangeCharacter(int index) {
    menu::PlayClick(buttonAudioSource);
    ShowCharacter(currentCharacterIndex, false);
    currentCharacterIndex = index;
    ShowCharacter(currentCharacterIndex, true);
    RebuildCamera();
    SetCharacterStats(currentCharacterIndex);
    CheckForLocks();
    ShowPrice();
    MarkSkin();
}

// Stops at the last character instead of wrapping: with 4 of them, Next on 3 stays on 3. The click
// still sounds and the view is rebuilt.
void CharacterSelection::NextCharacter() {
    int next = currentCharacterIndex < CharacterCount() - 1 ? currentCharacterIndex + 1
                                                            : currentCharacterIndex;
    ChangeCharacter(next);
}

void CharacterSelection::PreviousCharacter() {
    ChangeCharacter(currentCharacterIndex > 0 ? currentCharacterIndex - 1 : currentCharacterIndex);
}

void CharacterSelection::SelectCharacterByIndex(int i) {
    if (i < 0 || i >= CharacterCount()) {
        iron::Log::Write("CharacterSelection: no character " + std::to_string(i));
        return;
    }
    ChangeCharacter(i);
}

// CheckForLocks shows the select button only for an owned character. It runs again after the store
// changes so that the badge turns from Owned to Selected.
void CharacterSelection::SelectCharacter() {
    menu::PlayClick(buttonAudioSource);
    PlayerPrefsManager::SetCurrentlySelectedPlayer(currentCharacterIndex);
    CheckForLocks();
}

void CharacterSelection::SelectSkin(int j) {
    if (currentCharacterIndex < CharacterCount() && guns[currentCharacterIndex])
        guns[currentCharacterIndex]->ActiveGun(j);
    // Comes last because it reads which skin object is active.
    MarkSkin();
}

// Gives the button of the active skin the selected sprite and the others the default one. Nothing
// is marked when no selected sprite is set or the character has no button group.
void CharacterSelection::MarkSkin() {
    if (selectedSkinImg.empty() || currentCharacterIndex < 0 ||
        currentCharacterIndex >= CharacterCount() ||
        currentCharacterIndex >= static_cast<int>(gunSkinsButtons.size()))
        return;
    GunSkins* skins = guns[currentCharacterIndex].get();
    iron::Object* group = gunSkinsButtons[currentCharacterIndex].get();
    if (!skins || !group) return;
    // The group's buttons are its skins in order; other children (its title) are skipped.
    int k = 0;
    for (const auto& child : group->Children()) {
        if (!child->GetComponent<iron::Button>()) continue;
        // k counts buttons, not children: in a group of title, button, button, the first button is
        // skin 0. A button beyond the end of the skin list gets the default sprite.
        bool worn = k < static_cast<int>(skins->guns.size()) && skins->guns[k] &&
                    skins->guns[k]->ActiveSelf();
        if (auto* img = child->GetComponent<iron::Image>())
            img->sprite = worn ? selectedSkinImg : defaultSkinImg;
        ++k;
    }
}

// Shows either the lock, price and purchase button or the select button and badge, never both, as
// they are all set from the same flag.
void CharacterSelection::CheckForLocks() {
    bool owned = PlayerPrefsManager::GetUnlockPlayer(currentCharacterIndex) == kOwned;
    SetActive(lockImageOfChar, !owned);
    SetActive(purchaseCharacterButton, !owned);
    // The parent is switched, not the text alone, so whatever else it holds goes with the price.
    if (gunPriceText && gunPriceText->GetObject()->Parent())
        gunPriceText->GetObject()->Parent()->SetActive(!owned);
    SetActive(selectCharacterButton, owned);
    SetActive(statusBadge, owned);
    // Compares with the stored choice: if that is 9 and only 4 characters exist, character 0 is on
    // show but reads Owned, not Selected.
    if (statusText)
        statusText->SetText(
            PlayerPrefsManager::GetCurrentlySelectedPlayer() == currentCharacterIndex ? "Selected"
                                                                                      : "Owned");
}

void CharacterSelection::SetCharacterStats(int gunID) {
    const CharacterStats* s = StatsOfCharacter(gunID);
    if (!s) return;
    SetLabel(damageImg, PercentText(s->damage));
    SetLabel(accuracyImg, PercentText(s->accuracy));
    SetLabel(rangeImg, PercentText(s->range));
    SetLabel(ammoImg, PercentText(s->arrows));
}

void CharacterSelection::BuyCharacter() {
    menu::PlayClick(buttonAudioSource);
    int price = PriceOf(currentCharacterIndex);
    if (price < 0) {
        iron::Log::Write("CharacterSelection: the price list has no entry for character " +
                         std::to_string(currentCharacterIndex));
        return;
    }
    // Having exactly the price is enough: 500 coins buy a character at 500.
    if (PlayerPrefsManager::GetCash() < price) {
        SetActive(needCashDialoge, true);
        iron::Device::Vibrate();
        return;
    }
    // Ownership and its price together: a kill between them must not give the character away
    // or take the coins for nothing.
    const int index = currentCharacterIndex;
    bool saved = PlayerPrefsManager::RunAtomically([index, price] {
        PlayerPrefsManager::SetUnlockPlayer(index, kOwned);
        PlayerPrefsManager::DeductCash(price);
    });
    if (!saved && infoDialoge)
        infoDialoge->ShowInformation(
            "The purchase could not be saved: nothing was bought and no coins were taken. Free "
            "some space on the device, then try again.");
    // Ownership is read back from the store, so the same two calls suit a saved and a failed
    // purchase.
    CheckForLocks();
    RefreshTopBar();
}

// The top bar is refreshed after the payment so that it can pick up the new total.
void CharacterSelection::YesCharacterSelectionReward() {
    SetActive(needCashDialoge, false);
    menu::PayFreeCoins(infoDialoge);
    RefreshTopBar();
}

void CharacterSelection::NoCharacterSelectionReward() {
    SetActive(needCashDialoge, false);
    menu::TellNoVideo(infoDialoge);
}

void CharacterSelection::GoToPreviousScreen() {
    // When no screen object is set, the object holding this component is the one hidden.
    iron::Object* own = characterSelectionScreen ? characterSelectionScreen.get() : GetObject();
    own->SetActive(false);
    SetActive(previousScreen, true);
}

void CharacterSelection::HideGesture() {
    SetActive(gesture, false);
}

void CharacterSelection::GetFreeCoins() {
    menu::PlayClick(buttonAudioSource);
    // No purpose of its own: the video pays as the purpose last set says.
    AdService* ads = AdService::Current();
    // A missing ad service and a video that will not show end the same way as a refusal: the
    // dialog closes and TellNoVideo runs.
    if (!ads || !ads->ShowRewarded(RewardedVideoType::None)) NoCharacterSelectionReward();
}

static void RegisterCharacterSelection() {
    // OnEnable overwrites currentCharacterIndex, so a value given through that field lasts only
    // until the screen is next enabled.
    iron::Registry::Get()
        .Class<CharacterSelection>("CharacterSelection")
        .Field("currentCharacterIndex", &CharacterSelection::currentCharacterIndex)
        .Field("gunCamera", &CharacterSelection::gunCamera)
        .Field("gunCameraIns", &CharacterSelection::gunCameraIns)
        .Field("cam", &CharacterSelection::cam)
        .Field("guns", &CharacterSelection::guns)
        .Field("gunSkinsButtons", &CharacterSelection::gunSkinsButtons)
        .Field("gesture", &CharacterSelection::gesture)
        .Field("gameData", &CharacterSelection::gameData)
        .Field("lockImageOfChar", &CharacterSelection::lockImageOfChar)
        .Field("selectCharacterButton", &CharacterSelection::selectCharacterButton)
        .Field("purchaseCharacterButton", &CharacterSelection::purchaseCharacterButton)
        .Field("damageImg", &CharacterSelection::damageImg)
        .Field("accuracyImg", &CharacterSelection::accuracyImg)
        .Field("rangeImg", &CharacterSelection::rangeImg)
        .Field("ammoImg", &CharacterSelection::ammoImg)
        .Field("topBar", &CharacterSelection::topBar)
        .Field("gunPriceText", &CharacterSelection::gunPriceText)
        .Field("buttonAudioSource", &CharacterSelection::buttonAudioSource)
        .Field("previousScreen", &CharacterSelection::previousScreen)
        .Field("characterSelectionScreen", &CharacterSelection::characterSelectionScreen)
        .Field("needCashDialoge", &CharacterSelection::needCashDialoge)
        .Field("infoDialoge", &CharacterSelection::infoDialoge)
        .Field("statusBadge", &CharacterSelection::statusBadge)
        .Field("statusText", &CharacterSelection::statusText)
        .Field("selectedSkinImg", &CharacterSelection::selectedSkinImg)
        .Field("defaultSkinImg", &CharacterSelection::defaultSkinImg)
        .Op("NextCharacter", &CharacterSelection::NextCharacter)
        .Op("PreviousCharacter", &CharacterSelection::PreviousCharacter)
        .Op("SelectCharacterByIndex", &CharacterSelection::SelectCharacterByIndex)
        .Op("SelectCharacter", &CharacterSelection::SelectCharacter)
        .Op("SelectSkin", &CharacterSelection::SelectSkin)
        .Op("BuyCharacter", &CharacterSelection::BuyCharacter)
        .Op("GetFreeCoins", &CharacterSelection::GetFreeCoins)
        .Op("YesCharacterSelectionReward", &CharacterSelection::YesCharacterSelectionReward)
        .Op("NoCharacterSelectionReward", &CharacterSelection::NoCharacterSelectionReward)
        .Op("TakeMyReference", &CharacterSelection::TakeMyReference)
        .Op("GoToPreviousScreen", &CharacterSelection::GoToPreviousScreen)
        .Op("CheckForLocks", &CharacterSelection::CheckForLocks)
        .Op("SetCharacterStats", &CharacterSelection::SetCharacterStats)
        .Op("HideGesture", &CharacterSelection::HideGesture);
}
IRON_REGISTER_CLASSES(RegisterCharacterSelection);
