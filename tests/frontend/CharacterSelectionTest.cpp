#include <gtest/gtest.h>

#include <memory>

#include "engine/Device.h"
#include "game/frontend/CharacterSelection.h"
#include "game/progress/PlayerPrefsManager.h"
#include "tests/frontend/FrontendTestSupport.h"

using P = PlayerPrefsManager;

namespace {

// Two characters, the second without an entry in the price list, and the screen's controls.
class CharacterSelectionTest : public FrontendTest {
  protected:
    void SetUp() override {
        FrontendTest::SetUp();
        screen = Inactive("CharacterSelection");
        cs = screen->AddComponent<CharacterSelection>();
        for (int i = 0; i < 2; ++i) {
            iron::Object* model = Inactive("Character_" + std::to_string(i));
            auto* skins = model->AddComponent<GunSkins>();
            skins->guns = {Active("Skin0", model)};
            cs->guns.push_back(skins);
            cs->gunSkinsButtons.push_back(Inactive("Group" + std::to_string(i), screen));
        }
        cs->gameData.asset = std::make_shared<GameData>();
        cs->gameData->gunPrice = {0};
        cs->lockImageOfChar = Active("Lock", screen);
        cs->selectCharacterButton = Active("Select", screen);
        cs->purchaseCharacterButton = Active("Buy", screen);
        iron::Object* badge = Active("PriceBadge", screen);
        cs->gunPriceText = Active("Price", badge)->AddComponent<iron::Text>();
        cs->needCashDialoge = Inactive("NeedCash");
        cs->damageImg = Active("Damage", screen)->AddComponent<iron::Text>();
        P::SetUnlockPlayer(0, 3);
    }
    iron::Object* screen = nullptr;
    CharacterSelection* cs = nullptr;
};

TEST_F(CharacterSelectionTest, AStoredCharacterThisBuildLacksShowsTheFirstOne) {
    for (int stored : {9, -2}) {
        P::SetCurrentlySelectedPlayer(stored);
        screen->SetActive(true);
        EXPECT_EQ(cs->currentCharacterIndex, 0) << stored;
        EXPECT_TRUE(cs->guns[0]->GetObject()->ActiveSelf()) << stored;
        EXPECT_EQ(cs->damageImg->text, "50 %") << stored;
        EXPECT_EQ(P::GetCurrentlySelectedPlayer(), stored) << "only the select button stores";
        screen->SetActive(false);
    }
}

TEST_F(CharacterSelectionTest, ACharacterWithoutAPriceCannotBeBought) {
    P::SetCash(10000);
    screen->SetActive(true);
    cs->NextCharacter();
    ASSERT_EQ(cs->currentCharacterIndex, 1);
    EXPECT_EQ(cs->gunPriceText->text, "");
    EXPECT_TRUE(cs->purchaseCharacterButton->ActiveSelf());
    cs->BuyCharacter();
    EXPECT_EQ(P::GetCash(), 10000);
    EXPECT_EQ(P::GetUnlockPlayer(1), 0);
    EXPECT_FALSE(cs->needCashDialoge->ActiveSelf());
    EXPECT_EQ(iron::Device::Vibrations(), 0);
}

TEST_F(CharacterSelectionTest, StepsToAnIndexOutsideTheListAreIgnored) {
    screen->SetActive(true);
    for (int bad : {2, -1, 100}) {
        cs->SelectCharacterByIndex(bad);
        EXPECT_EQ(cs->currentCharacterIndex, 0) << bad;
        EXPECT_TRUE(cs->guns[0]->GetObject()->ActiveSelf()) << bad;
    }
    cs->SelectCharacterByIndex(1);
    EXPECT_EQ(cs->currentCharacterIndex, 1);
    EXPECT_FALSE(cs->guns[0]->GetObject()->ActiveSelf());
    EXPECT_TRUE(cs->gunSkinsButtons[1]->ActiveSelf());
}

}  // namespace
