#include <gtest/gtest.h>

#include "engine/Device.h"
#include "game/frontend/MainMenu.h"
#include "tests/frontend/FrontendTestSupport.h"

namespace {

// The main menu and the level selection screen side by side, as the menu scene has them.
class MainMenuTest : public FrontendTest {
  protected:
    void SetUp() override {
        FrontendTest::SetUp();
        menu = Inactive("MainMenu");
        mm = menu->AddComponent<MainMenu>();
        mm->levelSelection = Inactive("LevelSelection");
        mm->buttonAudioSource = ClickSource("Click");
    }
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
    EXPECT_EQ(mm->buttonAudioSource->plays, 1);
}

TEST_F(MainMenuTest, OnlyWebAddressesAreOpened) {
    menu->SetActive(true);
    iron::Device::TakeOpened();
    mm->OpenURL("https://example.com/ironmane");
    mm->OpenURL("file:///etc/passwd");
    mm->OpenURL("javascript:alert(1)");
    mm->OpenURL("sh -c reboot");
    mm->moreGamesUrl = "intent://store";
    mm->MoreGames();
    mm->Promotion("com.other.game&evil=1");
    EXPECT_EQ(iron::Device::TakeOpened(),
              (std::vector<std::string>{
                  "https://example.com/ironmane",
                  "https://play.google.com/store/apps/details?id=com.other.game%26evil%3D1"}));
}

}  // namespace
