// The disk fills up while the game plays: a level's payout and a purchase made then are told
// to the player as not saved, nothing of them is half kept, and they are kept once there is
// room again. The game itself, under the sanitizers, with the disk full for real (a file size
// limit of nothing, set on the running process).
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "tests/reliability/GameProcess.h"
#include "tests/store/TempDir.h"

namespace {

using reliability::GameProcess;

std::string Ask(GameProcess& game, const std::string& line) {
    return game.Ask(line, 120).value_or("<no answer to " + line + ">");
}

TEST(FullDisk, APayoutAndAPurchaseWhileTheDiskIsFullAreToldAndKeptOnceThereIsRoom) {
    TempDir dir;
    GameProcess game(IRONMANE_BINARY,
                     {"--headless", "--console", "--save-dir", dir / "save", "--ads", "scripted"},
                     {}, dir / "stderr.txt", LONG_MAX);
    ASSERT_TRUE(game.Started());
    for (const char* line :
         {"pref set LevelsOfStory_One int 1", "pref set CurrentLevelOfStoryOne int 0",
          "pref set Cash int 100", "load StoryOne_Levels", "step 2",
          "until @GameStateManager.skipButton active 10",
          "click @GameStateManager.skipButton/PlayButton", "step 1"})
        ASSERT_EQ(Ask(game, line), "ok") << line;

    // The payout.
    ASSERT_TRUE(game.FileSize(0));
    EXPECT_EQ(Ask(game, "call GameStateManager LevelCompleted"), "ok");
    const std::string label = "text Canvas/LevelCompletedScreen/Panel/CashEarned";
    std::string notSaved = Ask(game, label);
    EXPECT_NE(notSaved.find("not saved"), std::string::npos) << notSaved;
    EXPECT_EQ(Ask(game, "active Canvas/InfoDialog/Menu"), "true") << "the player is told";
    EXPECT_EQ(Ask(game, "pref get Cash"), "100");
    EXPECT_EQ(Ask(game, "pref get LevelsOfStory_One"), "1") << "nothing half kept";
    EXPECT_EQ(Ask(game, "click Canvas/InfoDialog/Menu/Panel/OkButton"), "ok");
    EXPECT_EQ(Ask(game, "active Canvas/InfoDialog/Menu"), "true") << "still full: told again";
    ASSERT_TRUE(game.FileSize(-1));
    EXPECT_EQ(Ask(game, "click Canvas/InfoDialog/Menu/Panel/OkButton"), "ok");
    EXPECT_EQ(Ask(game, "active Canvas/InfoDialog/Menu"), "false");
    std::string earned = Ask(game, label);
    EXPECT_NE(earned.find("Cash earned : "), std::string::npos) << earned;
    int payout = std::stoi(earned.substr(earned.find(": ") + 2));
    EXPECT_EQ(Ask(game, "pref get Cash"), std::to_string(100 + payout));
    EXPECT_EQ(Ask(game, "pref get LevelsOfStory_One"), "2");

    // A purchase.
    for (const char* line :
         {"pref set Cash int 900", "load Menus", "wait 1", "click Canvas/MainMenu/Characters",
          "click Canvas/CharacterSelection/Next"})
        ASSERT_EQ(Ask(game, line), "ok") << line;
    ASSERT_TRUE(game.FileSize(0));
    EXPECT_EQ(Ask(game, "click Canvas/CharacterSelection/Shop/Buy"), "ok");
    EXPECT_EQ(Ask(game, "active Canvas/InfoDialog/Panel"), "true") << "the player is told";
    EXPECT_EQ(Ask(game, "pref get Cash"), "900");
    EXPECT_EQ(Ask(game, "pref get UnlockPlayer1"), "0");
    EXPECT_EQ(Ask(game, "active Canvas/CharacterSelection/Lock"), "true");
    ASSERT_TRUE(game.FileSize(-1));
    EXPECT_EQ(Ask(game, "click Canvas/InfoDialog/Panel/Box/Ok"), "ok");
    EXPECT_EQ(Ask(game, "click Canvas/CharacterSelection/Shop/Buy"), "ok");
    EXPECT_EQ(Ask(game, "pref get Cash"), "100");
    EXPECT_EQ(Ask(game, "pref get UnlockPlayer1"), "3");

    EXPECT_EQ(Ask(game, "quit"), "ok");
    EXPECT_EQ(game.Finish(), 0);
    EXPECT_FALSE(reliability::HasSanitizerReport(game.Stderr())) << game.Stderr();
}

}  // namespace
