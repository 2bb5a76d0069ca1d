/*
 * Builds the level selection screen from bare objects, switches it on and reads back what a player
 * would see: the open buttons, the highlighted one, the visible page, the play button and the
 * objective panel. Progress is written to the store before the screen goes on, because the results
 * of that activation are what the tests check. The later tests then call the screen directly, to
 * move it to a page outside the list or to tap a locked level, and run frames where the effect
 * takes time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/frontend/LevelSelect.h"
#include "game/levelflow/LevelObjective.h"
#include "game/progress/PlayerPrefsManager.h"
#include "tests/frontend/FrontendTestSupport.h"

using P = PlayerPrefsManager;

namespace {

// The level selection screen with four pages of five buttons and its objective panel, over
// data whose level names are "L0", "L1", ... so the panel shows which entry it was given.
class LevelSelectTest : public FrontendTest {
  protected:
    // The screen is off while its references are filled in, so its start-up work meets a complete
    // object. The number of entries is separate from the twenty buttons: 21 gives the data a
    // closing entry after the last level, 20 leaves it without one.
    void Build(int entries) {
        screen = Inactive("LevelSelection");
        ls = screen->AddComponent<LevelSelect>();
        ls->selectedImg = "selected";
        ls->defaultImg = "default";
        ls->selectButton = Active("Play", screen);
        for (int p = 0; p < 4; ++p) {
            iron::Object* page = Active("Page" + std::to_string(p + 1), screen);
            ls->levelsPage.push_back(page);
            for (int k = 0; k < 5; ++k) {
                // Names count from 1 across the pages while the list counts from 0: page index 2
                // with k = 3 makes "Level14", stored at index 13.
                iron::Object* b = Active("Level" + std::to_string(p * 5 + k + 1), page);
                b->AddComponent<iron::Button>();
                b->AddComponent<iron::Image>();
                // The label has to be added before the lock, since the tests reach them as child 0
                // and child 1 of the button.
                Active("Label", b)->AddComponent<iron::Text>();
                Active("Lock", b);
                ls->levelsOfStoryOne.push_back(b);
            }
        }
        iron::Object* panel = Active("ObjectivePanel", screen);
        auto* obj = panel->AddComponent<LevelObjective>();
        obj->missionCounterText = Active("Mission", panel)->AddComponent<iron::Text>();
        obj->expText = Active("Exp", panel)->AddComponent<iron::Text>();
        obj->levelCashText = Active("Reward", panel)->AddComponent<iron::Text>();
        obj->rewardIcon = Active("RewardIcon", panel);
        obj->objectiveText = Active("Objective", panel)->AddComponent<TextTyper>();
        obj->gameData.asset = std::make_shared<GameData>();
        // The four lists grow together, so one index finds the name, objective, cash and
        // experience of the same level.
        for (int i = 0; i < entries; ++i) {
            obj->gameData->levelName.push_back("L" + std::to_string(i));
            obj->gameData->levelObjectives.push_back("objective " + std::to_string(i));
            obj->gameData->levelCash.push_back(10 * i);
            obj->gameData->levelExperience.push_back(i);
        }
        ls->lvlObjective = obj;
    }
    // Gives the index of the highlighted button, or -1 when there is none. A second highlight is
    // reported as a failure but does not stop the search, so the last one found is returned.
    int Highlighted() const {
        int found = -1;
        for (int i = 0; i < ls->ButtonCount(); ++i)
            if (ls->levelsOfStoryOne[i]->GetComponent<iron::Image>()->sprite == "selected") {
                EXPECT_EQ(found, -1) << "one highlight at most";
                found = i;
            }
        return found;
    }
    // Works like the highlight search: -1 when all pages are off, and a recorded failure when two
    // are on.
    int ShownPage() const {
        int found = -1;
        for (int p = 0; p < ls->PageCount(); ++p)
            if (ls->levelsPage[p]->ActiveSelf()) {
                EXPECT_EQ(found, -1) << "one page at a time";
                found = p;
            }
        return found;
    }
    std::string Mission() const { return ls->lvlObjective->missionCounterText->text; }

    iron::Object* screen = nullptr;
    LevelSelect* ls = nullptr;
};

TEST_F(LevelSelectTest, OpeningSelectsTheNewestOpenLevel) {
    struct Case {
        int unlocked, map, entries;
        int selection, page, highlighted;
        bool play;
        std::string mission;
    };
    // In story one the selection is the unlocked count less one: 7 selects index 6, which lies on
    // page 6 / 5 = 1. A count of 21 selects index 20, one past the last button, so nothing is
    // highlighted and the page stays at 3.
    const std::vector<Case> cases = {
        {1, 1, 21, 0, 0, 0, true, "Mission No. L0"},
        {5, 1, 21, 4, 0, 4, true, "Mission No. L4"},
        {6, 1, 21, 5, 1, 5, true, "Mission No. L5"},
        {7, 1, 21, 6, 1, 6, true, "Mission No. L6"},
        {20, 1, 21, 19, 3, 19, true, "Mission No. L19"},
        // The completed story: no mission number; the text is the data's closing entry, or
        // the last level's without one.
        {21, 1, 21, 20, 3, -1, false, "Story complete"},
        {21, 1, 20, 20, 3, -1, false, "Story complete"},
        // Another story: the selection keeps the unlocked count, the panel stays empty.
        {7, 2, 21, 7, 1, 6, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("unlocked " + std::to_string(c.unlocked) + ", story " + std::to_string(c.map) +
                     ", entries " + std::to_string(c.entries));
        // Clears the world between cases but not the store, so both progress values are written
        // again below. The pointers from the previous case must not be used until Build has
        // replaced them.
        iron::Engine::Reset();
        P::SetLevelsOfStory_One(c.unlocked);
        P::SetSMap(c.map);
        Build(c.entries);
        screen->SetActive(true);
        EXPECT_EQ(ls->levelCounter, c.selection);
        EXPECT_EQ(ShownPage(), c.page);
        EXPECT_EQ(Highlighted(), c.highlighted);
        EXPECT_EQ(ls->selectButton->ActiveSelf(), c.play);
        EXPECT_EQ(Mission(), c.mission);
        bool done = c.mission == "Story complete";
        const LevelObjective& obj = *ls->lvlObjective;
        // The other story leaves the panel empty, so its details are checked for story one alone.
        // At selection 20 the expected objective is min(20, 20) = 20 with 21 entries and min(20,
        // 19) = 19 with 20 entries.
        if (c.map == 1) {
            EXPECT_EQ(obj.objectiveText->myText,
                      "objective " + std::to_string(std::min(c.selection, c.entries - 1)));
            EXPECT_EQ(obj.levelCashText->text.empty(), done) << obj.levelCashText->text;
            EXPECT_EQ(obj.expText->text.empty(), done) << obj.expText->text;
            EXPECT_EQ(obj.rewardIcon->ActiveSelf(), !done);
        }
        for (int i = 0; i < ls->ButtonCount(); ++i) {
            iron::Object* b = ls->levelsOfStoryOne[i].get();
            // The locks follow the unlocked count in both stories. At 21 all twenty buttons are
            // open, as i ends at 19.
            bool open = i < c.unlocked;
            EXPECT_EQ(b->GetComponent<iron::Button>()->interactable, open) << i;
            EXPECT_EQ(b->Child(1)->ActiveSelf(), !open) << i;
            EXPECT_EQ(b->Child(0)->GetComponent<iron::Text>()->text, std::to_string(i + 1));
        }
    }
}

TEST_F(LevelSelectTest, APageChangedBeyondTheListShowsTheLastPage) {
    P::SetLevelsOfStory_One(3);
    P::SetSMap(1);
    Build(21);
    screen->SetActive(true);
    // Both values lie outside pages 0 to 3, one past the end and one before the start, and must
    // land on the nearest real page.
    ls->levelPageCounter = 9;
    ls->InitializeLevelsPage();
    EXPECT_EQ(ShownPage(), 3);
    ls->levelPageCounter = -2;
    ls->InitializeLevelsPage();
    EXPECT_EQ(ShownPage(), 0);
}

}  // namespace

namespace {

TEST_F(LevelSelectTest, ATapOnALockedLevelShakesItsLockAndSaysWhatOpensIt) {
    P::SetLevelsOfStory_One(3);
    P::SetSMap(1);
    Build(21);
    iron::Object* hint = Inactive("LockedHint", screen);
    ls->lockedHint = hint->AddComponent<iron::Text>();
    iron::Object* icon = Active("Icon", ls->levelsOfStoryOne[4]->Child(1));
    icon->rect = iron::RectLayout{};
    // The resting place is deliberately not the origin, so putting the icon back at zero would
    // fail. Adding 4 to x below gives its distance from rest.
    icon->rect->pos = {-4, 4};
    screen->SetActive(true);

    // The argument is a button index: index 4 is the fifth level, so the hint names level 4 as the
    // one to finish.
    ls->LockedLevel(4);
    EXPECT_TRUE(hint->ActiveSelf());
    EXPECT_EQ(ls->lockedHint->text, "Finish level 4 to unlock");
    float furthest = 0;
    // Six frames last 0.2 seconds. The largest offset is kept because a single frame could catch
    // the icon close to its resting place.
    for (int i = 0; i < 6; ++i) {
        Frames(1);
        furthest = std::max(furthest, std::abs(icon->rect->pos.x + 4));
    }
    EXPECT_GT(furthest, 1.0f) << "the lock shakes";
    EXPECT_EQ(icon->rect->pos.y, 4.0f);
    Seconds(0.5);
    EXPECT_EQ(icon->rect->pos, glm::vec2(-4, 4)) << "and comes to rest where it was";
    EXPECT_TRUE(hint->ActiveSelf());
    // The hint outlasts the shake: it is still up about 0.7 seconds after the tap and gone by
    // about 2.3 seconds.
    Seconds(1.6);
    EXPECT_FALSE(hint->ActiveSelf());
    EXPECT_EQ(ls->levelCounter, 2) << "the selection stays";

    // Leaving the screen mid-shake puts the lock back and the line away.
    ls->LockedLevel(4);
    Frames(2);
    // No frame runs between this and the checks, so the icon and hint must be restored by the
    // deactivation itself, not by a later update.
    screen->SetActive(false);
    EXPECT_EQ(icon->rect->pos, glm::vec2(-4, 4));
    EXPECT_FALSE(hint->ActiveSelf());
}

}  // namespace
