// Random and malformed console lines against the headless game (built with the sanitizers):
// every line that is not blank or a comment gets exactly one answer line, no line hangs the
// game, and the game ends cleanly when told to. IRONMANE_SOAK_SCALE multiplies the lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "tests/reliability/GameProcess.h"
#include "tests/store/TempDir.h"

namespace {

using reliability::GameProcess;

// Lines from the project's own scenarios: real commands with real addresses, to mutate.
std::vector<std::string> ScenarioLines() {
    std::vector<std::string> lines;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(IRONMANE_SCENARIOS)) {
        if (entry.path().extension() != ".scenario") continue;
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == '#' || line.rfind("quit", 0) == 0) continue;
            if (line.rfind("screenshot", 0) == 0) continue;  // would write files
            lines.push_back(line);
        }
    }
    return lines;
}

// Numbers as a careless or hostile caller writes them. The ones that are valid stay small, so
// a line never asks for hours of play.
const char* const kNumbers[] = {
    "0",          "1",           "3",     "0.5",   "-1",    "-0",
    "nan",        "inf",         "-inf",  "1e308", "1e400", "9223372036854775808",
    "2147483648", "-2147483649", "1e5",   "0x10",  "1,5",   "\xd9\xa1",
    "4 ",         "1e-320",      "00007", "+2"};
const char* const kWords[] = {"@MainMenu",   "@GameStateManager",
                              "Canvas",      "Canvas/#0",
                              "#0",          "@LevelSelect.levelButtons[0]",
                              "@AdsManager", "active",
                              "inactive",    "==",
                              "int",         "float",
                              "text",        "Cash",
                              "PlayerName",  "admob",
                              "rewarded",    "reward",
                              "facebook",    "videonet",
                              "applovin",    "sdk",
                              "event",       "loaded",
                              "Finished",    "[",
                              "]",           "{",
                              "}",           "\"",
                              "\"a b\"",     "[\"Canvas\"]",
                              "{\"a\":",     "::",
                              "@",           "/",
                              "..",          "."};

class LineMaker {
  public:
    LineMaker(unsigned long seed, std::vector<std::string> commands)
        : rng_(seed), commands_(std::move(commands)), scenario_(ScenarioLines()) {}

    std::string Next() {
        switch (Pick(8)) {
            case 0:
            case 1:
            case 2:
                return Mutated(scenario_[Pick(scenario_.size())]);
            case 3:
                return Built();
            case 4:
                return Bytes(1 + Pick(64));
            case 5:
                return Long();
            case 6:
                return "expect " + Built() + " == " + Word();
            default:
                return Built();
        }
    }

  private:
    size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }
    std::string Word() {
        switch (Pick(3)) {
            case 0:
                return kNumbers[Pick(std::size(kNumbers))];
            case 1:
                return kWords[Pick(std::size(kWords))];
            default:
                return commands_[Pick(commands_.size())];
        }
    }
    std::string Built() {
        std::string line = commands_[Pick(commands_.size())];
        for (size_t i = 0, n = Pick(5); i < n; ++i) line += " " + Word();
        return line;
    }
    std::string Bytes(size_t n) {
        std::string s;
        for (size_t i = 0; i < n; ++i) {
            char c = static_cast<char>(Pick(256));
            if (c != '\n') s += c;
        }
        return s;
    }
    std::string Long() {
        std::string unit = Pick(2) ? "expect " : Word() + " ";
        std::string s = Pick(2) ? commands_[Pick(commands_.size())] + " " : "";
        while (s.size() < 70000) s += unit;
        return s + (Pick(2) ? " == x" : "");
    }
    std::string Mutated(std::string line) {
        for (size_t i = 0, n = 1 + Pick(3); i < n; ++i) {
            switch (Pick(6)) {
                case 0:  // cut short
                    line = line.substr(0, Pick(line.size() + 1));
                    break;
                case 1:  // a byte changed, perhaps into one that is not UTF-8 or a NUL
                    if (!line.empty()) {
                        char c = static_cast<char>(Pick(256));
                        line[Pick(line.size())] = c == '\n' ? '\0' : c;
                    }
                    break;
                case 2: {  // a number swapped in for the last word
                    size_t sp = line.rfind(' ');
                    line = (sp == std::string::npos ? line : line.substr(0, sp)) + " " +
                           kNumbers[Pick(std::size(kNumbers))];
                    break;
                }
                case 3:
                    line += " " + Word();
                    break;
                case 4:
                    line.insert(Pick(line.size() + 1), Bytes(1 + Pick(4)));
                    break;
                default:
                    line = Word() + " " + line;
                    break;
            }
        }
        // The run is ended by the test, not by a line.
        if (line.rfind("quit", 0) == 0) line = "x" + line;
        return line;
    }

    std::mt19937_64 rng_;
    std::vector<std::string> commands_;
    std::vector<std::string> scenario_;
};

// Whether the console answers this line at all (blank lines and comments answer nothing).
bool Answered(const std::string& line) {
    size_t a = line.find_first_not_of(" \t\r\n");
    return a != std::string::npos && line[a] != '#';
}

}  // namespace

namespace {
std::unique_ptr<GameProcess> StartGame(const TempDir& save, int run) {
    return std::make_unique<GameProcess>(
        IRONMANE_BINARY,
        std::vector<std::string>{"--headless", "--console", "--save-dir", save / "save", "--ads",
                                 "scripted", "--seed", std::to_string(run)},
        std::vector<std::string>{}, save / ("stderr" + std::to_string(run) + ".txt"));
}

std::string Printable(const std::string& line) {
    return nlohmann::json(line.substr(0, 300))
        .dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

// The console's commands as its help lists them, but for DROP.
std::vector<std::string> Commands(GameProcess& game, std::initializer_list<const char*> drop) {
    std::vector<std::string> commands;
    auto help = game.Ask("help");
    if (!help) return commands;
    for (const auto& usage : nlohmann::json::parse(*help)) {
        std::string u = usage.get<std::string>();
        commands.push_back(u.substr(0, u.find(' ')));
    }
    for (const char* d : drop)
        commands.erase(std::remove(commands.begin(), commands.end(), d), commands.end());
    return commands;
}

// A game that stopped answering must have ended as a player can end it (the quit panel, the
// back key on the main menu): cleanly, without a sanitizer report. Then a new one starts on
// the same save. False (with the test failed) otherwise.
bool EndedCleanlyAndRestarted(std::unique_ptr<GameProcess>& game, const TempDir& save, int& run,
                              const std::string& why, const std::string& last, unsigned long seed) {
    int status = game->Finish(30);
    EXPECT_TRUE(status == 0 || status == 1)
        << why << " and did not end cleanly (status " << status << ", seed " << seed << ") after "
        << Printable(last) << "\n"
        << game->Stderr();
    EXPECT_FALSE(reliability::HasSanitizerReport(game->Stderr())) << game->Stderr();
    if (testing::Test::HasFailure()) return false;
    game = StartGame(save, ++run);
    return game->Started();
}
}  // namespace

TEST(ConsoleFuzz, EveryLineGetsOneAnswerAndTheGameNeverHangsOrCrashes) {
    TempDir save;
    int run = 0;
    auto game = StartGame(save, run);
    ASSERT_TRUE(game->Started());
    std::vector<std::string> commands = Commands(*game, {"quit", "screenshot"});
    ASSERT_GT(commands.size(), 20u);

    const long lines = reliability::Budget(6000);
    const unsigned long seed = reliability::Seed(20261224);
    LineMaker maker(seed, commands);
    // A query no fuzzed line can answer the same way: an answer left over from an earlier line
    // (or a line answered twice) shows up in its place.
    const std::string syncQuery = "get NoSuchClassForSync::x";
    const std::string syncAnswer = "error: unknown class NoSuchClassForSync";
    long answered = 0, restarts = 0;
    std::string last;
    auto ended = [&](const std::string& why) {
        ++restarts;
        return EndedCleanlyAndRestarted(game, save, run, why, last, seed);
    };
    for (long i = 0; i < lines; ++i) {
        std::string line = maker.Next();
        last = line;
        if (Answered(line)) {
            auto answer = game->Ask(line, 120);
            if (answer) {
                ++answered;
            } else if (!ended("the game stopped at line " + std::to_string(i))) {
                return;
            }
        } else if (!game->Send(line) && !ended("the game stopped reading")) {
            return;
        }
        if (i % 50 == 49 || i == lines - 1) {
            auto sync = game->Ask(syncQuery);
            if (!sync) {
                if (!ended("the game stopped before line " + std::to_string(i))) return;
                continue;
            }
            ASSERT_EQ(*sync, syncAnswer) << "an extra answer line before line " << i << " (seed "
                                         << seed << "), last line " << Printable(last);
        }
    }
    auto bye = game->Ask("quit");
    ASSERT_TRUE(bye.has_value());
    EXPECT_EQ(*bye, "ok");
    int status = game->Finish();
    EXPECT_TRUE(status == 0 || status == 1) << "exit status " << status;
    EXPECT_FALSE(reliability::HasSanitizerReport(game->Stderr())) << game->Stderr();
    std::printf(
        "console fuzz: %ld lines, %ld answered, %ld quits by the game's own controls, "
        "seed %lu\n",
        lines, answered, restarts, seed);
}

namespace {

// Lines a player's input and a hostile script send while a level plays: the axes held at odd
// values (NaN, infinities, the largest floats), frames run, the HUD's controls pressed, the
// pause and the outcomes asked for, mixed with the menu fuzz's own lines.
class PlayLineMaker {
  public:
    PlayLineMaker(unsigned long seed, std::vector<std::string> commands)
        : rng_(seed), menu_(seed + 1, std::move(commands)) {}

    std::string Next() {
        switch (Pick(10)) {
            case 0:
            case 1:
            case 2:
                return "axis " + Pick(kAxes) + " " + Pick(kOdd);
            case 3:
                return Pick(2) ? "step " + std::to_string(1 + Pick(20)) : "wait 0." + Digit();
            case 4:
                return "click @PlayerUIManager." + Pick(kControls);
            case 5:
                return "call " + Pick(kCalls);
            case 6:
                return "pref set Sensitivity float " + Pick(kOdd);
            default:
                return menu_.Next();
        }
    }
    // The line that starts a level of the story (0-based INDEX) and presses play on it.
    static std::vector<std::string> EnterLevel(int index) {
        return {"pref set LevelsOfStory_One int 20",
                "pref set CurrentLevelOfStoryOne int " + std::to_string(index),
                "load StoryOne_Levels",
                "step 2",
                "until @GameStateManager.skipButton active 10",
                "click @GameStateManager.skipButton/PlayButton",
                "step 1"};
    }

  private:
    size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }
    template <size_t N>
    std::string Pick(const char* const (&options)[N]) {
        return options[Pick(N)];
    }
    std::string Digit() { return std::to_string(Pick(10)); }

    static constexpr const char* kAxes[] = {"Horizontal", "Vertical", "Mouse X", "Mouse Y",
                                            "Mouse ScrollWheel"};
    static constexpr const char* kOdd[] = {"nan",    "inf",     "-inf",  "1e38",  "-1e38",
                                           "3.4e38", "-3.4e38", "1e308", "1e-45", "0",
                                           "1",      "-1",      "0.5",   "1000",  "-999"};
    static constexpr const char* kControls[] = {
        "combatButton",   "combatButton2", "jumpButton", "actionButton",     "mountButton",
        "disMountButton", "bowZoomButton", "zoomButton", "weaponButtons[0]", "weaponButtons[4]"};
    static constexpr const char* kCalls[] = {
        "GameStateManager PauseGame",          "GameStateManager ResumeGame",
        "GameStateManager LevelCompleted 0.5", "GameStateManager LevelFailed 0.5",
        "GameStateManager NextButton",         "GameStateManager RetryButton",
        "PlayerUIManager EquipWeapon_Bow",     "PlayerUIManager ToggleCameraZoom",
        "GameStateManager DoubleRewardVideo"};
    std::mt19937_64 rng_;
    LineMaker menu_;
};

}  // namespace

// The same promise while a level plays, under the sanitizers: every line one answer, no hang,
// no crash, whatever the axes and the sensitivity are held at. The level changes every few
// hundred lines. IRONMANE_SOAK_SCALE multiplies the lines.
TEST(ConsoleFuzz, LinesDuringPlayNeverHangOrCrashTheLevel) {
    TempDir save;
    int run = 100;
    auto game = StartGame(save, run);
    ASSERT_TRUE(game->Started());
    std::vector<std::string> commands = Commands(*game, {"quit", "screenshot", "load"});
    ASSERT_GT(commands.size(), 20u);

    const long lines = reliability::Budget(2000);
    const unsigned long seed = reliability::Seed(20260101);
    PlayLineMaker maker(seed, commands);
    std::mt19937 levels(static_cast<uint32_t>(seed));
    long answered = 0, restarts = 0;
    std::string last;
    auto ended = [&](const std::string& why) {
        ++restarts;
        return EndedCleanlyAndRestarted(game, save, run, why, last, seed);
    };
    bool enter = true;
    for (long i = 0; i < lines; ++i) {
        if (enter || i % 300 == 0) {
            enter = false;
            int level = std::uniform_int_distribution<int>(0, 19)(levels);
            for (const std::string& l : PlayLineMaker::EnterLevel(level))
                if (!game->Ask(l, 120)) {
                    if (!ended("the game stopped entering level " + std::to_string(level))) return;
                    enter = true;
                    break;
                }
        }
        std::string line = maker.Next();
        last = line;
        if (!Answered(line)) {
            if (!game->Send(line) && !ended("the game stopped reading")) return;
            continue;
        }
        if (game->Ask(line, 120)) {
            ++answered;
        } else {
            if (!ended("no answer to line " + std::to_string(i))) return;
            enter = true;
        }
    }
    auto bye = game->Ask("quit");
    ASSERT_TRUE(bye.has_value());
    int status = game->Finish();
    EXPECT_TRUE(status == 0 || status == 1) << "exit status " << status;
    EXPECT_FALSE(reliability::HasSanitizerReport(game->Stderr())) << game->Stderr();
    std::printf(
        "console fuzz in play: %ld lines, %ld answered, %ld quits by the game's own "
        "controls, seed %lu\n",
        lines, answered, restarts, seed);
}
