/*
 * The screen is driven as a player would drive it: a test fills the store, switches the screen
 * object on, calls the button handlers and reads back both the controls and the store. Switching
 * on is the step that loads the stored selection, so whatever a test stores beforehand decides
 * what the screen opens with. Purchases are also run against a store that is cut off or full,
 * because coins and ownership must change together.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

#include "engine/Device.h"
#include "game/frontend/CharacterSelection.h"
#include "game/progress/PlayerPrefsManager.h"
#include "game/widgets/InfoDialoge.h"
#include "tests/frontend/FrontendTestSupport.h"
#include "tests/store/KillAtEveryWrite.h"
#include "tests/store/TempDir.h"

using P = PlayerPrefsManager;

namespace {

// Two characters, the second without an entry in the price list, and the screen's controls.
class CharacterSelectionTest : public FrontendTest {
  protected:
    // The base SetUp runs first because it resets the world and puts the in-memory store in place
    // that SetUnlockPlayer writes to below.
    void SetUp() override {
        FrontendTest::SetUp();
        screen = Inactive("CharacterSelection");
        cs = screen->AddComponent<CharacterSelection>();
        for (int i = 0; i < 2; ++i) {
            // The models start switched off and outside the screen object, so an active one later
            // can only have been shown by CharacterSelection.
            iron::Object* model = Inactive("Character_" + std::to_string(i));
            auto* skins = model->AddComponent<GunSkins>();
            skins->guns = {Active("Skin0", model)};
            cs->guns.push_back(skins);
            cs->gunSkinsButtons.push_back(Inactive("Group" + std::to_string(i), screen));
        }
        cs->gameData.asset = std::make_shared<GameData>();
        // One price for two characters: index 1 lies past the end of the list until a test
        // replaces it.
        cs->gameData->gunPrice = {0};
        cs->lockImageOfChar = Active("Lock", screen);
        cs->selectCharacterButton = Active("Select", screen);
        cs->purchaseCharacterButton = Active("Buy", screen);
        iron::Object* badge = Active("PriceBadge", screen);
        cs->gunPriceText = Active("Price", badge)->AddComponent<iron::Text>();
        cs->needCashDialoge = Inactive("NeedCash");
        cs->damageImg = Active("Damage", screen)->AddComponent<iron::Text>();
        // 3 is the stored value for an owned character; character 1 has no entry and reads as 0.
        P::SetUnlockPlayer(0, 3);
    }
    iron::Object* screen = nullptr;
    CharacterSelection* cs = nullptr;
};

TEST_F(CharacterSelectionTest, AStoredCharacterThisBuildLacksShowsTheFirstOne) {
    // With two characters the valid indexes are 0 and 1, so 9 is too high and -2 too low.
    for (int stored : {9, -2}) {
        P::SetCurrentlySelectedPlayer(stored);
        screen->SetActive(true);
        EXPECT_EQ(cs->currentCharacterIndex, 0) << stored;
        EXPECT_TRUE(cs->guns[0]->GetObject()->ActiveSelf()) << stored;
        EXPECT_EQ(cs->damageImg->text, "50 %") << stored;
        EXPECT_EQ(P::GetCurrentlySelectedPlayer(), stored) << "only the select button stores";
        // Switched off so that the next pass opens the screen again and reads the new stored
        // value.
        screen->SetActive(false);
    }
}

TEST_F(CharacterSelectionTest, ACharacterWithoutAPriceCannotBeBought) {
    P::SetCash(10000);
    screen->SetActive(true);
    cs->NextCharacter();
    ASSERT_EQ(cs->currentCharacterIndex, 1);
    EXPECT_EQ(cs->gunPriceText->text, "");
    // The buy button stays up without a price, so BuyCharacter itself has to refuse.
    EXPECT_TRUE(cs->purchaseCharacterButton->ActiveSelf());
    cs->BuyCharacter();
    EXPECT_EQ(P::GetCash(), 10000);
    EXPECT_EQ(P::GetUnlockPlayer(1), 0);
    // A missing price is not a shortage of cash: 10000 coins are there, so the dialog must stay
    // closed.
    EXPECT_FALSE(cs->needCashDialoge->ActiveSelf());
    EXPECT_EQ(iron::Device::Vibrations(), 0);
}

TEST_F(CharacterSelectionTest, AKillAtAnyWriteOfAPurchaseLeavesItWholeOrUndone) {
    cs->gameData->gunPrice = {0, 300};
    screen->SetActive(true);
    cs->NextCharacter();
    ASSERT_EQ(cs->currentCharacterIndex, 1);
    TempDir dir;
    int kills = KillAtEveryWrite(
        dir / "save",
        [](iron::KeyValueStore& s) {
            // Seeded and checked by raw key, so these names must match the ones PlayerPrefsManager
            // writes.
            s.SetInt("Cash", 500);
            s.SetInt("UnlockPlayer0", 3);
        },
        [&] { cs->BuyCharacter(); },
        [](iron::KeyValueStore& s, int kill) {
            // Only two states pass: owned with 500 - 300 = 200 coins, or not owned with all 500.
            // Coins gone without the character, or the character for free, fails.
            bool owned = s.GetInt("UnlockPlayer1") == 3;
            EXPECT_EQ(s.GetInt("Cash"), owned ? 200 : 500) << "killed at write " << kill;
            if (kill == 0) {
                EXPECT_TRUE(owned);
            }
        });
    // Without a lower bound the test would pass even if no write had been interrupted.
    EXPECT_GE(kills, 2);
}

// A purchase the store cannot keep is no purchase: the player is told so, keeps the coins and
// not the character, and buys it once space is back.
TEST_F(CharacterSelectionTest, APurchaseTheDiskCannotHoldIsToldAndCanBeMadeAgain) {
    iron::Object* dialog = Active("InfoDialog");
    auto* info = dialog->AddComponent<InfoDialoge>();
    // The panel is switched apart from the dialog object, so its state tells whether a message is
    // up.
    info->infoDialogeMenu = Inactive("Panel", dialog);
    info->infoText = Active("Message", info->infoDialogeMenu.get())->AddComponent<iron::Text>();
    cs->infoDialoge = info;
    cs->gameData->gunPrice = {0, 300};
    P::SetCash(500);
    screen->SetActive(true);
    cs->NextCharacter();
    // Set after the cash is stored and the character chosen, so that only the purchase meets the
    // full disk.
    iron::KeyValueStore::SetWriteFault([] { return SQLITE_FULL; });
    cs->BuyCharacter();
    iron::KeyValueStore::SetWriteFault(nullptr);
    EXPECT_EQ(P::GetCash(), 500);
    EXPECT_EQ(P::GetUnlockPlayer(1), 0);
    EXPECT_TRUE(cs->lockImageOfChar->ActiveSelf()) << "still locked";
    EXPECT_TRUE(info->infoDialogeMenu->ActiveSelf());
    EXPECT_NE(info->infoText->text.find("could not be saved"), std::string::npos);
    // Closed by hand, so an open panel after the second purchase would mean a new message.
    info->HideDialoges();
    cs->BuyCharacter();
    EXPECT_EQ(P::GetCash(), 200);
    EXPECT_EQ(P::GetUnlockPlayer(1), 3);
    EXPECT_FALSE(info->infoDialogeMenu->ActiveSelf()) << "nothing more to tell";
}

TEST_F(CharacterSelectionTest, StepsToAnIndexOutsideTheListAreIgnored) {
    screen->SetActive(true);
    for (int bad : {2, -1, 100}) {
        cs->SelectCharacterByIndex(bad);
        EXPECT_EQ(cs->currentCharacterIndex, 0) << bad;
        EXPECT_TRUE(cs->guns[0]->GetObject()->ActiveSelf()) << bad;
    }
    // A valid step afterwards shows that the bad ones were refused by range and did not leave the
    // screen stuck.
    cs->SelectCharacterByIndex(1);
    EXPECT_EQ(cs->currentCharacterIndex, 1);
    EXPECT_FALSE(cs->guns[0]->GetObject()->ActiveSelf());
    EXPECT_TRUE(cs->gunSkinsButtons[1]->ActiveSelf());
}

}  // namespace
