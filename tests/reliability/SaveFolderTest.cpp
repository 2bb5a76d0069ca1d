// The save folder as players leave it: something that is no file where the store or its log
// goes, or a disk with no room left. The game starts on each, says once what it did, and plays.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/reliability/GameProcess.h"
#include "tests/store/TempDir.h"

namespace {

using reliability::GameProcess;

// A store with cash in it, written by the game itself.
void SavedCash(const std::string& folder, int cash) {
    GameProcess game(IRONMANE_BINARY, {"--headless", "--console", "--save-dir", folder}, {},
                     folder + "/../first.txt");
    ASSERT_TRUE(game.Started());
    ASSERT_EQ(game.Ask("pref set Cash int " + std::to_string(cash)).value_or(""), "ok");
    ASSERT_EQ(game.Ask("quit").value_or(""), "ok");
    ASSERT_EQ(game.Finish(), 0);
}

TEST(SaveFolder, EveryShapeOfTheSaveFolderStartsTheGameAndIsToldOnce) {
    struct Case {
        const char* what;
        std::function<void(const std::string& folder)> make;
        long fileSize;     // -1: room enough
        const char* told;  // in the main menu's message
        int cash;          // what the game then reads
        bool saves;        // a value set now is there at the next start
    } cases[] = {
        {"a folder in the store's place",
         [](const std::string& f) { std::filesystem::create_directories(f + "/prefs.sqlite/x"); },
         -1, "folder named prefs.sqlite", 100, false},
        {"a FIFO in the store's place",
         [](const std::string& f) {
             std::filesystem::create_directories(f);
             mkfifo((f + "/prefs.sqlite").c_str(), 0644);
         },
         -1, "set aside", 100, true},
        {"a folder named like the store's log",
         [](const std::string& f) {
             SavedCash(f, 640);
             std::filesystem::create_directories(f + "/prefs.sqlite-wal");
         },
         -1, "set aside", 640, true},
        {"a folder named like the store's journal",
         [](const std::string& f) {
             SavedCash(f, 640);
             std::filesystem::create_directories(f + "/prefs.sqlite-journal");
         },
         -1, "set aside", 640, true},
        {"a full disk", [](const std::string& f) { SavedCash(f, 640); }, 1024, "device may be full",
         640, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string folder = dir / "save";
        c.make(folder);
        GameProcess game(IRONMANE_BINARY, {"--headless", "--console", "--save-dir", folder}, {},
                         dir / "stderr.txt", c.fileSize);
        ASSERT_TRUE(game.Started());
        ASSERT_EQ(game.Ask("until Canvas/InfoDialog/Panel active 15", 120).value_or("gone"), "ok")
            << "the main menu tells";
        std::string message = game.Ask("text Canvas/InfoDialog/Panel/Box/Message").value_or("");
        EXPECT_NE(message.find(c.told), std::string::npos) << message;
        EXPECT_EQ(game.Ask("pref get Cash").value_or(""), std::to_string(c.cash));
        EXPECT_EQ(game.Ask("click Canvas/InfoDialog/Panel/Box/Ok").value_or(""), "ok");
        EXPECT_EQ(game.Ask("pref set Cash int 777").value_or(""), "ok") << "plays on";
        EXPECT_EQ(game.Ask("quit").value_or(""), "ok");
        EXPECT_EQ(game.Finish(), 0);
        if (c.fileSize < 0) {
            EXPECT_FALSE(reliability::HasSanitizerReport(game.Stderr())) << game.Stderr();
        }

        // The next start, with room: told nothing more, and what the last one kept.
        GameProcess next(IRONMANE_BINARY, {"--headless", "--console", "--save-dir", folder}, {},
                         dir / "stderr2.txt");
        ASSERT_TRUE(next.Started());
        ASSERT_EQ(next.Ask("until Canvas/MainMenu active 15", 120).value_or("gone"), "ok");
        if (std::string(c.told) != "folder named prefs.sqlite") {
            EXPECT_EQ(next.Ask("active Canvas/InfoDialog/Panel").value_or(""), "false");
        }
        EXPECT_EQ(next.Ask("pref get Cash").value_or(""), c.saves ? "777" : std::to_string(c.cash));
        EXPECT_EQ(next.Ask("quit").value_or(""), "ok");
        EXPECT_EQ(next.Finish(), 0);
    }
}

}  // namespace
