/*
 * Loads the game's real content and its "Menus" scene into a fresh engine for each test, then
 * compares measured text and computed rectangles without drawing a frame. Misfit is the shared
 * yardstick: it returns an empty string for a fit and a readable reason otherwise, so the tests
 * compare it with "" and a failure prints the sizes. One pair of tests walks the scene as loaded,
 * the other pair feeds in strings that the screens or the level data supply later. Preferences
 * live in memory, so a run leaves no saved state behind.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/Text.h"
#include "engine/Content.h"
#include "engine/Engine.h"
#include "engine/Registrar.h"
#include "engine/UI.h"
#include "engine/store/Prefs.h"
#include "game/levelflow/GameData.h"

// The menu scene as shipped, laid out on the 1280x720 reference screen: every label must fit
// its rect with the real font, and so must the texts the screens put there at run time.
namespace {

class MenuLayoutTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp and the test body is not run, but TearDown still is, so
        // TearDown has to work with no content loaded.
        if (!iron::backend::FontsAvailable()) GTEST_SKIP() << "the DejaVu fonts are not installed";
        iron::Registrar::RunAll();
        iron::Engine::Reset();
        iron::Prefs::Use(iron::KeyValueStore::OpenInMemory());
        content = std::make_shared<iron::ContentLibrary>(IRONMANE_CONTENT_DIR);
        // Load and LoadSceneNow report failure as a message and success as "". A fatal assertion
        // here also keeps the test body from running on a half-built world.
        ASSERT_EQ(content->Load(), "");
        iron::Engine::Get().SetContent(content);
        ASSERT_EQ(iron::Engine::Get().LoadSceneNow("Menus"), "");
    }
    void TearDown() override {
        iron::Engine::Reset();
        iron::Prefs::Use(nullptr);
    }

    // Null stands for both a path that leads nowhere and an object without a Text component.
    static iron::Text* Label(const std::string& path) {
        iron::Object* o = iron::Engine::Get().FindPath(path);
        return o ? o->GetComponent<iron::Text>() : nullptr;
    }

    // Why the text does not fit the label, or "" when it does. A label that may shrink is
    // allowed down to its smallest size.
    static std::string Misfit(const iron::Text& label, const std::string& text) {
        iron::ScreenRect r = label.GetObject()->ScreenRectangle();
        float size = static_cast<float>(label.fontSize);
        // A minimum size of 0 means the label does not shrink, so its text is measured at the full
        // fontSize.
        if (label.minFontSize > 0)
            size = iron::backend::FitFontSize(text, size, static_cast<float>(label.minFontSize),
                                              r.w, r.h, label.wrap, label.bold);
        // A label that does not wrap passes 0 instead of its width. Text that runs too long is
        // then caught by the width comparison below.
        auto m = iron::backend::MeasureText(text, size, label.wrap ? r.w : 0.0f, label.bold);
        // Half a pixel of slack absorbs rounding: a rect 200 wide accepts text measured at 200.5
        // but not at 200.6.
        if (m.width <= r.w + 0.5f && m.height <= r.h + 0.5f) return "";
        return "\"" + text + "\" at " + std::to_string(size) + " px needs " +
               std::to_string(m.width) + " x " + std::to_string(m.height) + ", the rect is " +
               std::to_string(r.w) + " x " + std::to_string(r.h);
    }

    std::shared_ptr<iron::ContentLibrary> content;
};

TEST_F(MenuLayoutTest, EveryLabelFitsItsRect) {
    int checked = 0;
    iron::Engine::Get().ForEachObject([&](iron::Object* o) {
        auto* label = o->GetComponent<iron::Text>();
        if (!label || label->text.empty()) return;
        ++checked;
        EXPECT_EQ(Misfit(*label, label->text), "") << o->Path();
    });
    // Without this the test would pass on a scene where the walk found no text at all.
    EXPECT_GT(checked, 0) << "the scene has labels";
}

TEST_F(MenuLayoutTest, EveryElementStaysInsideItsParent) {
    iron::Engine::Get().ForEachObject([&](iron::Object* o) {
        if (!o->rect) return;
        iron::ScreenRect r = o->ScreenRectangle();
        // An element whose parent is missing or has no rect is held to the whole reference screen
        // instead.
        iron::ScreenRect p{0, 0, 1280, 720};
        if (o->Parent() && o->Parent()->rect) p = o->Parent()->ScreenRectangle();
        // Each edge may stick out by half a pixel: in a parent at x 100 and 200 wide, the right
        // edge may reach 300.5.
        EXPECT_TRUE(r.x >= p.x - 0.5f && r.y >= p.y - 0.5f && r.x + r.w <= p.x + p.w + 0.5f &&
                    r.y + r.h <= p.y + p.h + 0.5f)
            << o->Path() << " at " << r.x << "," << r.y << " " << r.w << "x" << r.h;
    });
}

TEST_F(MenuLayoutTest, TextsTheScreensShowAtRunTimeFit) {
    struct Case {
        const char* label;
        std::vector<std::string> texts;
    };
    const std::string ell = "\xE2\x80\xA6";
    std::string wide, cyr;
    // Each Cyrillic letter here takes two bytes, so cyr is 26 bytes long where wide is 13. The
    // placeholder case therefore drops 2 bytes from wide but 4 from cyr, leaving 11 letters of
    // each; an odd cut would split a letter and give invalid UTF-8.
    for (int i = 0; i < 13; ++i) wide += "W", cyr += "\xD0\x96";  // the widest Latin and Cyrillic
    // Numbers are tried at their extremes: the cash label gets the largest and smallest 32-bit
    // integers, and the minus sign makes the second one a character longer.
    const std::vector<Case> cases = {
        // A name as long as the bar shows it, shortened after 13 code points.
        {"Canvas/TopBar/Name", {wide + ell, cyr + ell, "Davivuze"}},
        {"Canvas/TopBar/Cash", {"2147483647", "-2147483648"}},
        {"Canvas/NamePanel/Panel/Input/Placeholder",
         {"Current name: " + wide.substr(2) + ell, "Current name: " + cyr.substr(4) + ell}},
        {"Canvas/NamePanel/Panel/Prompt", {"Enter your name......!"}},
        {"Canvas/InfoDialog/Panel/Box/Message",
         {"No video found! Try again later.", "You received 100 coins",
          "The level could not be loaded.", "The page could not be opened."}},
        {"Canvas/LevelSelection/LockedHint",
         {"Finish level 1 to unlock", "Finish level 19 to unlock"}},
        {"Canvas/LevelSelection/ObjectivePanel/Mission", {"Story complete"}},
        {"Canvas/CharacterSelection/Shop/Status/Label", {"Selected", "Owned"}},
        {"Canvas/Loading/Percent", {"100%", "0%"}},
        {"Canvas/LevelSelection/Story", {"Story 1", "Story 2"}},
        {"Canvas/CharacterSelection/Shop/PriceBadge/Price", {"5000", "99999"}},
        {"Canvas/CharacterSelection/Stats/Ammo", {"67 %", "100 %"}},
    };
    for (const auto& c : cases) {
        iron::Text* label = Label(c.label);
        // Fatal, because the pointer is used on the next line. A text that does not fit only adds
        // a failure, so the remaining cases still get measured.
        ASSERT_NE(label, nullptr) << c.label;
        for (const auto& t : c.texts) EXPECT_EQ(Misfit(*label, t), "") << c.label;
    }
}

TEST_F(MenuLayoutTest, EveryLevelOfTheDataFitsTheObjectivePanel) {
    auto data = std::dynamic_pointer_cast<GameData>(content->Asset("GameData"));
    // The cast gives null when the asset is absent and also when it has another type.
    ASSERT_NE(data, nullptr);
    const std::string panel = "Canvas/LevelSelection/ObjectivePanel/";
    // The length of levelObjectives decides how many levels are checked, and the same index then
    // asks for the name, experience and cash.
    for (size_t i = 0; i < data->levelObjectives.size(); ++i) {
        int level = static_cast<int>(i);
        SCOPED_TRACE("level index " + std::to_string(i));
        EXPECT_EQ(Misfit(*Label(panel + "Objective"), data->LevelObjective(level)), "");
        EXPECT_EQ(Misfit(*Label(panel + "Mission"), "Mission No. " + data->LevelName(level)), "");
        EXPECT_EQ(
            Misfit(*Label(panel + "Exp"), "Exp +" + std::to_string(data->LevelExperience(level))),
            "");
        EXPECT_EQ(
            Misfit(*Label(panel + "Reward"), "Reward " + std::to_string(data->LevelCash(level))),
            "");
    }
}

}  // namespace
