#pragma once
#include <vector>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/UI.h"
#include "game/frontend/GunSkins.h"
#include "game/levelflow/GameData.h"
#include "game/widgets/InfoDialoge.h"

class TopBarScript;

// The character selection screen: one character at a time as an orbiting 3D preview, with its
// stats, price and lock; buying with coins, selecting an owned character and choosing a skin.
class CharacterSelection : public iron::Component {
  public:
    // A rotation step of its own that no operation reads or writes; kept for parity.
    static inline int32_t adsCounter = 0;
    int currentCharacterIndex = 0;
    iron::TemplateRef gunCamera;
    iron::Ref<iron::Object> gunCameraIns;
    iron::Ref<iron::Object> cam;
    std::vector<iron::Ref<GunSkins>> guns;
    std::vector<iron::Ref<iron::Object>> gunSkinsButtons;
    iron::Ref<iron::Object> gesture;
    iron::AssetRef<GameData> gameData;
    iron::Ref<iron::Object> lockImageOfChar;
    iron::Ref<iron::Object> selectCharacterButton;
    iron::Ref<iron::Object> purchaseCharacterButton;
    iron::Ref<iron::Text> damageImg;
    iron::Ref<iron::Text> accuracyImg;
    iron::Ref<iron::Text> rangeImg;
    iron::Ref<iron::Text> ammoImg;
    iron::Ref<TopBarScript> topBar;
    iron::Ref<iron::Text> gunPriceText;
    iron::Ref<iron::AudioSource> buttonAudioSource;
    iron::Ref<iron::Object> previousScreen;
    iron::Ref<iron::Object> characterSelectionScreen;
    iron::Ref<iron::Object> needCashDialoge;
    iron::Ref<InfoDialoge> infoDialoge;
    // Shown in the price badge's place for an owned character: "Selected" for the stored
    // choice, "Owned" otherwise, so Buy and Select visibly change something. May be unset.
    iron::Ref<iron::Object> statusBadge;
    iron::Ref<iron::Text> statusText;
    // Sprites of the shown character's skin buttons: the skin it wears, and the others.
    std::string selectedSkinImg;
    std::string defaultSkinImg;

    void OnEnable() override;
    void Start() override { characterSelectionScreen = GetObject(); }
    // The preview camera is only wanted while the screen shows; the next opening builds a
    // fresh one.
    void OnDisable() override;

    void NextCharacter();
    void PreviousCharacter();
    void SelectCharacterByIndex(int i);
    void SelectCharacter();
    void SelectSkin(int j);
    void BuyCharacter();
    void GetFreeCoins();
    void YesCharacterSelectionReward();
    void NoCharacterSelectionReward();
    void TakeMyReference(iron::Ref<iron::Object> reference) { previousScreen = reference; }
    void GoToPreviousScreen();
    void CheckForLocks();
    void SetCharacterStats(int gunID);
    void HideGesture();

    int CharacterCount() const { return static_cast<int>(guns.size()); }
    // The price of character i, or -1 when the price list has no entry for it.
    int PriceOf(int i) const;

  private:
    void ShowCharacter(int index, bool shown);
    void MarkSkin();
    void ChangeCharacter(int index);
    void RebuildCamera();
    void ShowPrice();
    void RefreshTopBar();
};
