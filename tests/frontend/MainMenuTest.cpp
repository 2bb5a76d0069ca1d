/*
 * Puts the main menu through its activation, the back key and its link methods, and watches the
 * effects from outside: the quit request, the addresses handed to the device, the text in the info
 * dialog and the name panel. Key presses take effect when frames run, while links and activation
 * are checked straight after the call. The flag that remembers the name prompt is static, so it
 * outlives the world and has to be cleared by hand.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/Device.h"
#include "game/frontend/MainMenu.h"
#include "game/progress/PlayerPrefsManager.h"
#include "game/widgets/InfoDialoge.h"
#include "tests/frontend/FrontendTestSupport.h"

namespace {

// The main menu and the level selection screen side by side, as the menu scene has them.
class MainMenuTest : public FrontendTest {
  protected:
    void SetUp() override {
        // The base set-up resets the engine, so it has to come before any object is created.
        FrontendTest::SetUp();
        menu = Inactive("MainMenu");
        mm = menu->AddComponent<MainMenu>();
        mm->levelSelection = Inactive("LevelSelection");
        mm->buttonAudioSource = ClickSource("Click");
        // Without this, a prompt shown in an earlier test would keep the name panel away in a
        // later one.
        MainMenu::namePrompted = false;
        iron::Object* dialog = Active("InfoDialog");
        info = dialog->AddComponent<InfoDialoge>();
        info->infoDialogeMenu = Inactive("Panel", dialog);
        info->infoText = Active("Message", info->infoDialogeMenu.get())->AddComponent<iron::Text>();
        mm->infoDialoge = info;
    }
    void TearDown() override {
        // A test may install an opener that refers to one of its local variables, so the opener
        // must not outlive that test.
        iron::Device::urlOpener = nullptr;
        FrontendTest::TearDown();
    }
    // Reads as empty while the dialog is closed, even if the label still holds an older message.
    std::string Message() const {
        return info->infoDialogeMenu->ActiveSelf() ? info->infoText->text : std::string();
    }
    InfoDialoge* info = nullptr;
    iron::Object* menu = nullptr;
    MainMenu* mm = nullptr;
};

TEST_F(MainMenuTest, TheBackKeyQuitsOnlyFromTheMainMenu) {
    menu->SetActive(true);
    Frames(1);

    // Over on level selection the main menu's object is off and the key does nothing.
    menu->SetActive(false);
    mm->levelSelection->SetActive(true);
    iron::Input::PressKey(iron::Key::Back);
    Frames(2);
    EXPECT_FALSE(iron::Engine::Get().QuitRequested());

    mm->levelSelection->SetActive(false);
    menu->SetActive(true);
    iron::Input::PressKey(iron::Key::Space);
    Frames(2);
    EXPECT_FALSE(iron::Engine::Get().QuitRequested()) << "only the back key quits";
    iron::Input::PressKey(iron::Key::Back);
    Frames(1);
    EXPECT_TRUE(iron::Engine::Get().QuitRequested());
    // The one click belongs to the press that quit. The earlier back press and the space key
    // played nothing.
    EXPECT_EQ(mm->buttonAudioSource->plays, 1);
}

TEST_F(MainMenuTest, OnlyWebAddressesAreOpened) {
    menu->SetActive(true);
    // Empties the record first, so the comparison below covers just the requests made here.
    iron::Device::TakeOpened();
    mm->OpenURL("https://example.com/ironmane");
    mm->OpenURL("file:///etc/passwd");
    mm->OpenURL("javascript:alert(1)");
    mm->OpenURL("sh -c reboot");
    mm->moreGamesUrl = "intent://store";
    mm->MoreGames();
    // The "&" and "=" are encoded as %26 and %3D, which keeps the whole text inside the id value.
    // Of the six requests in this test, two reach the device.
    mm->Promotion("com.other.game&evil=1");
    EXPECT_EQ(iron::Device::TakeOpened(),
              (std::vector<std::string>{
                  "https://example.com/ironmane",
                  "https://play.google.com/store/apps/details?id=com.other.game%26evil%3D1"}));
}

TEST_F(MainMenuTest, APageThatDoesNotOpenIsExplained) {
    menu->SetActive(true);
    bool browser = true;
    // The opener reads the variable by reference, so changing it later changes the outcome without
    // installing a new opener.
    iron::Device::urlOpener = [&browser](const std::string&) { return browser; };
    mm->MoreGames();
    EXPECT_EQ(Message(), "") << "an opened page needs no word";
    browser = false;
    const std::vector<std::function<void()>> pages = {
        [this] { mm->MoreGames(); }, [this] { mm->FaceBook(); }, [this] { mm->RateUs(); }};
    for (const auto& open : pages) {
        // Closing the dialog before each call makes the message come from that call and not from
        // the one before.
        info->infoDialogeMenu->SetActive(false);
        open();
        EXPECT_EQ(Message(), "The page could not be opened.");
    }
    info->infoDialogeMenu->SetActive(false);
    // The opener would succeed again here, so the message can come only from the address being
    // refused.
    browser = true;
    mm->OpenURL("file:///etc/passwd");
    EXPECT_EQ(Message(), "The page could not be opened.") << "a refused address says so too";
}

TEST_F(MainMenuTest, AFirstStartAsksForTheNameOnceARun) {
    iron::Object* panel = Inactive("NamePanel");
    mm->namePanel = panel;
    struct Case {
        int nameSet;
        bool throughLevelSelection;
        bool asked;
    };
    // The prompt needs both no stored name and a start that is not on its way back to level
    // selection. The second and third cases each break one of these conditions.
    for (Case c : {Case{0, false, true}, Case{3, false, false}, Case{0, true, false}}) {
        SCOPED_TRACE("IsPlayerNameSet " + std::to_string(c.nameSet) +
                     (c.throughLevelSelection ? ", back from a level" : ""));
        MainMenu::namePrompted = false;
        panel->SetActive(false);
        // The menu must be off before the stored values change, so that switching it on below is a
        // real activation that reads them.
        menu->SetActive(false);
        PlayerPrefsManager::SetIsPlayerNameSet(c.nameSet);
        PlayerPrefsManager::SetNext(c.throughLevelSelection ? 3 : 0);
        menu->SetActive(true);
        EXPECT_EQ(panel->ActiveSelf(), c.asked);
    }
    // Cancelled, the panel stays away for the rest of the run.
    MainMenu::namePrompted = false;
    PlayerPrefsManager::SetIsPlayerNameSet(0);
    PlayerPrefsManager::SetNext(0);
    menu->SetActive(false);
    mm->levelSelection->SetActive(false);
    menu->SetActive(true);
    // Stops the test if the panel did not open, since the last check would then pass without
    // proving anything.
    ASSERT_TRUE(panel->ActiveSelf());
    // Closing the panel stores no name, so the set flag alone has to hold back the second prompt.
    panel->SetActive(false);
    menu->SetActive(false);
    menu->SetActive(true);
    EXPECT_FALSE(panel->ActiveSelf());
}

}  // namespace
