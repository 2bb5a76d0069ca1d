/*
 * Checks which video each free-coins button asks for and what the player is told when there is
 * none. The tests are tables: a row sets the ads that are ready, the button's method is called on
 * a freshly made screen, and the fake's call list and the dialog's message are compared with the
 * row. The three screens follow different rules, so rows often mark ads as ready that the screen
 * must leave alone.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/frontend/CharacterSelection.h"
#include "game/frontend/LevelSelect.h"
#include "game/frontend/MainMenu.h"
#include "game/widgets/InfoDialoge.h"
#include "tests/fakes/FakeAdService.h"
#include "tests/frontend/FrontendTestSupport.h"

namespace {

// The three free-coins buttons against an ads manager that only records what it is asked,
// in order; which videos are ready is set per case.
class FreeCoinsTest : public FrontendTest {
  protected:
    void SetUp() override {
        FrontendTest::SetUp();
        iron::Object* dialog = Active("InfoDialog");
        info = dialog->AddComponent<InfoDialoge>();
        // The panel starts closed, so a message can be seen only if the code under test opened it.
        info->infoDialogeMenu = Inactive("Panel", dialog);
        info->infoText = Active("Message", info->infoDialogeMenu.get())->AddComponent<iron::Text>();
    }
    // A closed panel reads as an empty string, so an empty message in a row means that no dialog
    // was opened, whatever text is left in it.
    std::string Message() const {
        return info->infoDialogeMenu->ActiveSelf() ? info->infoText->text : std::string();
    }

    fakes::FakeAds ads;
    InfoDialoge* info = nullptr;
};

const std::string kNoVideo = "No video found! Try again later.";

struct Case {
    const char* what;
    // In order: whether an ads manager exists at all, then the readiness of four videos. The last
    // one feeds the fake's video network interstitial flag.
    bool manager, videoNet, admob, facebook, videoNetDefault;
    std::vector<std::string> calls;
    std::string message;
};

// The case's ads: a manager with these videos ready, or none at all.
void Arrange(fakes::FakeAds& ads, const Case& c) {
    ads.videoNetworkRewarded = c.videoNet, ads.admobRewarded = c.admob;
    ads.facebookRewarded = c.facebook, ads.videoNetworkInterstitial = c.videoNetDefault;
    // One fake serves all rows of a test, so the calls of the previous row have to go first. A row
    // without a manager must also empty the slot, which an earlier row has filled.
    ads.calls.clear();
    if (c.manager)
        ads.Install();
    else
        AdService::Use(nullptr);
}

TEST_F(FreeCoinsTest, LevelSelectionTriesTheVideoNetworkThenAdMob) {
    // In the "nothing ready" row Facebook and the default placement are ready and still go unused,
    // which shows that this screen does not fall back to them.
    const std::vector<Case> cases = {
        // The purpose goes before the video network's show and after AdMob's.
        {"video network", true, true, true, false, false, {"purpose 1", "videonet rewarded"}, ""},
        {"AdMob", true, false, true, false, false, {"admob rewarded", "purpose 1"}, ""},
        {"nothing ready", true, false, false, true, true, {}, kNoVideo},
        {"no ads manager", false, true, true, true, true, {}, kNoVideo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Arrange(ads, c);
        info->infoDialogeMenu->SetActive(false);
        iron::Object* screen = Inactive("LevelSelection");
        auto* ls = screen->AddComponent<LevelSelect>();
        ls->infoDialoge = info;
        // The screen is never activated; the method behind the button is called directly.
        ls->GetFreeCoins();
        EXPECT_EQ(ads.calls, c.calls);
        EXPECT_EQ(Message(), c.message);
    }
}

TEST_F(FreeCoinsTest, TheMainMenuOffersOnlyTheVideoNetwork) {
    // The purpose is 2 here and 1 in level selection, so the two requests can be told apart. AdMob
    // and Facebook being ready does not help: the player still gets the message.
    const std::vector<Case> cases = {
        {"video network", true, true, true, false, false, {"purpose 2", "videonet rewarded"}, ""},
        {"AdMob alone is no offer", true, false, true, true, false, {}, kNoVideo},
        {"no ads manager", false, true, false, false, false, {}, kNoVideo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Arrange(ads, c);
        info->infoDialogeMenu->SetActive(false);
        auto* mm = Inactive("MainMenu")->AddComponent<MainMenu>();
        mm->infoDialoge = info;
        mm->GetFreeCoins();
        EXPECT_EQ(ads.calls, c.calls);
        EXPECT_EQ(Message(), c.message);
    }
}

TEST_F(FreeCoinsTest, CharacterSelectionShowsFacebookWithoutAPurposeOfItsOwn) {
    // The first row has every video ready and expects Facebook alone. In "nothing ready" the
    // rewarded videos of the video network and AdMob are available, yet the message appears, so
    // this screen offers neither.
    const std::vector<Case> cases = {
        {"Facebook", true, true, true, true, true, {"facebook rewarded"}, ""},
        // The video network's default placement is no rewarded video: nothing to offer, and
        // nothing said either.
        {"only the default placement", true, true, true, false, true, {}, ""},
        {"nothing ready", true, true, true, false, false, {}, kNoVideo},
        {"no ads manager", false, true, true, true, true, {}, kNoVideo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Arrange(ads, c);
        info->infoDialogeMenu->SetActive(false);
        auto* cs = Inactive("CharacterSelection")->AddComponent<CharacterSelection>();
        cs->infoDialoge = info;
        // The need-cash dialog starts open, since the check below is whether the button closes it.
        cs->needCashDialoge = Active("NeedCash");
        cs->GetFreeCoins();
        EXPECT_EQ(ads.calls, c.calls);
        EXPECT_EQ(Message(), c.message);
        // It closes exactly when the message appears. With only the default placement ready there
        // is no message, so it stays open.
        EXPECT_EQ(cs->needCashDialoge->ActiveSelf(), c.message.empty())
            << "no video closes the dialog";
    }
}

}  // namespace
