#include <gtest/gtest.h>

#include "game/frontend/LevelReseter.h"
#include "game/frontend/LevelSelect.h"
#include "tests/levelflow/LevelFlowTestSupport.h"

using iron::Object;
using lftest::LevelFlowTest;
using P = PlayerPrefsManager;

namespace {

TEST_F(LevelFlowTest, TheLevelPageIsRefreshedOnlyWhenTheStoryChanged) {
    auto& e = iron::Engine::Get();
    // The level selection stays switched off so that only a refresh from the resetter
    // touches its pages.
    Object* selectObj = e.CreateObject("LevelSelection");
    selectObj->SetActive(false);
    auto* select = selectObj->AddComponent<LevelSelect>();
    Object* pageA = e.CreateObject("PageA");
    Object* pageB = e.CreateObject("PageB");
    select->levelsPage = {pageA, pageB};
    select->levelPageCounter = 1;
    Object* resetObj = e.CreateObject("Resetter");
    resetObj->SetActive(false);
    resetObj->AddComponent<LevelReseter>()->levelSel = selectObj;

    auto refreshed = [&] {
        bool r = !pageA->ActiveSelf() && pageB->ActiveSelf();
        pageA->SetActive(true);
        pageB->SetActive(true);
        return r;
    };
    struct Step {
        int storedWhileOff;  // the story stored before the resetter is switched on
        bool refresh;
    };
    P::SetSMap(1);
    const Step steps[] = {
        {1, true},   // the first enable after start always refreshes: the record starts at 0
        {1, false},  // the same story as at the last disable
        {2, true},   // another story stored meanwhile
        {2, false}, {1, true},
    };
    for (const auto& s : steps) {
        P::SetSMap(s.storedWhileOff);
        resetObj->SetActive(true);
        EXPECT_EQ(refreshed(), s.refresh) << "story " << s.storedWhileOff;
        resetObj->SetActive(false);
        EXPECT_EQ(LevelReseter::mapCheckerStatic, s.storedWhileOff);
    }
}

TEST_F(LevelFlowTest, AResetterWithoutLevelSelectionOnlyLogs) {
    Object* o = iron::Engine::Get().CreateObject("Resetter");
    o->SetActive(false);
    o->AddComponent<LevelReseter>();
    P::SetSMap(1);
    o->SetActive(true);
    o->SetActive(false);
    EXPECT_EQ(LevelReseter::mapCheckerStatic, 1);
}

}  // namespace
