#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/frontend/LevelPaging.h"
#include "game/frontend/MenuSupport.h"

namespace {

// Twenty buttons on four pages of five, as the menu scene has them.
constexpr int kButtons = 20;
constexpr int kPages = 4;

TEST(LevelLocks, ButtonsOpenUpToTheUnlockedCount) {
    struct Case {
        int unlocked;
        int openButtons;
    };
    // 21 is the completed story; 0 and below only come from a damaged store.
    const std::vector<Case> cases = {{1, 1},   {3, 3},   {5, 5}, {7, 7}, {20, 20},
                                     {21, 20}, {99, 20}, {0, 0}, {-4, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE("unlocked " + std::to_string(c.unlocked));
        EXPECT_EQ(paging::OpenButtons(c.unlocked, kButtons), c.openButtons);
        for (int i = 0; i < kButtons; ++i)
            EXPECT_EQ(paging::IsOpen(i, c.unlocked, kButtons), i < c.openButtons) << i;
        EXPECT_FALSE(paging::IsOpen(-1, c.unlocked, kButtons));
        EXPECT_FALSE(paging::IsOpen(kButtons, c.unlocked, kButtons));
    }
}

TEST(LevelPages, LevelsFallOnPagesOfFiveWithinThePageList) {
    struct Case {
        int level;
        int page;
    };
    const std::vector<Case> cases = {{-1, 0}, {0, 0},  {4, 0},  {5, 1},   {6, 1},
                                     {9, 1},  {10, 2}, {14, 2}, {15, 3},  {19, 3},
                                     {20, 3}, {29, 3}, {30, 3}, {1000, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(paging::PageOf(c.level, 5, kPages), c.page) << "level " << c.level;
    // No pages at all still names a page the screen can clamp.
    EXPECT_EQ(paging::PageOf(7, 5, 0), 0);
}

TEST(LevelPages, PagingStopsAtBothEnds) {
    struct Case {
        int from;
        int next;
        int previous;
    };
    const std::vector<Case> cases = {{0, 1, 0}, {1, 2, 0}, {2, 3, 1}, {3, 3, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(paging::NextPage(c.from, kPages), c.next) << "from " << c.from;
        EXPECT_EQ(paging::PreviousPage(c.from), c.previous) << "from " << c.from;
    }
    EXPECT_EQ(paging::NextPage(0, 1), 0);
}

TEST(LevelSelection, PlayButtonAndStartedLevelFollowTheSelection) {
    // The play button shows while the selection, before a level button is handled, is at most
    // the number of buttons: hidden only for the completed story.
    EXPECT_TRUE(paging::PlayVisible(1, kButtons));
    EXPECT_TRUE(paging::PlayVisible(20, kButtons));
    EXPECT_FALSE(paging::PlayVisible(21, kButtons));

    struct Case {
        int selection;
        int unlocked;
        int started;
    };
    const std::vector<Case> cases = {
        {2, 7, 2},     // an open level starts as chosen
        {6, 7, 6},     // the newest open level
        {7, 7, 6},     // the unlocked count itself is one past the newest open level
        {19, 21, 19},  // the completed story replays any level
        {20, 21, 19},  // but never one past the last
        {0, 0, 0},     // a store claiming no open level still starts the first one
        {-3, 5, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(paging::PlayableLevel(c.selection, c.unlocked, kButtons), c.started)
            << "selection " << c.selection << ", unlocked " << c.unlocked;

    // The completed story shows the data's entry after the last level when there is one.
    EXPECT_EQ(paging::ObjectiveLevel(20, 21), 20);
    EXPECT_EQ(paging::ObjectiveLevel(20, 20), 19);
    EXPECT_EQ(paging::ObjectiveLevel(-1, 21), 0);
    EXPECT_EQ(paging::ObjectiveLevel(6, 21), 6);
    EXPECT_EQ(paging::ObjectiveLevel(3, 0), 0);
}

TEST(LoadingText, PercentIsTruncatedWithTheSignAttached) {
    struct Case {
        float progress;
        const char* text;
    };
    const std::vector<Case> cases = {
        {0.0f, "0%"}, {0.45f, "45%"}, {0.5f, "50%"}, {0.899f, "89%"}, {1.0f, "100%"}};
    for (const auto& c : cases) EXPECT_EQ(paging::PercentText(c.progress), c.text) << c.progress;
    EXPECT_TRUE(paging::ReadyToActivate(0.9f));
    EXPECT_FALSE(paging::ReadyToActivate(0.899f));
    EXPECT_FALSE(paging::ReadyToActivate(1.0f));
}

TEST(LabelText, LongTextIsCutByCodePointWithAnEllipsis) {
    struct Case {
        std::string text;
        int max;
        std::string shown;
    };
    const std::string ell = "\xE2\x80\xA6";
    const std::vector<Case> cases = {
        {"Bob", 14, "Bob"},
        {"", 14, ""},
        {"Fourteen chars", 14, "Fourteen chars"},
        {"Fifteen chars!!", 14, "Fifteen chars" + ell},
        {"   ", 2, " " + ell},
        // Four-byte and multi-byte code points are never split.
        {"\xF0\x9F\x90\x8E\xF0\x9F\x90\x8E\xF0\x9F\x90\x8E", 2, "\xF0\x9F\x90\x8E" + ell},
        {"\xE9\x93\x81\xE9\xAC\x83\xE9\xA8\x8E\xE5\xA3\xAB", 3, "\xE9\x93\x81\xE9\xAC\x83" + ell},
        {"\xC3\x84rjan", 5, "\xC3\x84rjan"},
        {"anything", 0, "anything"},
        {"anything", 1, ell},
    };
    for (const auto& c : cases) EXPECT_EQ(menu::ShortenForLabel(c.text, c.max), c.shown) << c.text;
}

TEST(StorePages, PackageIdentifiersCannotChangeTheAddress) {
    EXPECT_EQ(menu::StoreDetailsPage("com.ironmane.steppe"),
              "https://play.google.com/store/apps/details?id=com.ironmane.steppe");
    struct Case {
        std::string value;
        std::string encoded;
    };
    const std::vector<Case> cases = {
        {"com.maker_game-2~x", "com.maker_game-2~x"},
        {"a&b=c", "a%26b%3Dc"},
        {"x#frag", "x%23frag"},
        {"two words", "two%20words"},
        {"../..", "..%2F.."},
        {"\xC3\x84", "%C3%84"},
        {"line\nbreak", "line%0Abreak"},
    };
    for (const auto& c : cases) EXPECT_EQ(menu::EncodeQueryValue(c.value), c.encoded) << c.value;
}

}  // namespace
