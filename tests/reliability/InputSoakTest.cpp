// The whole game in an offscreen window under the sanitizers, played by a seeded monkey: taps
// and drags anywhere, the back and space keys, held axes, jumps between the scenes, levels
// ended early and the ad networks' videos as they come (the networks load by themselves). The
// game must never crash or stop answering, and the coins may only ever change by an amount the
// game defines: a level's payout (or its doubling), a 100-coin reward, a character's price.
// IRONMANE_SOAK_SCALE multiplies the frames; IRONMANE_SOAK_SEED picks another monkey.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/reliability/GameProcess.h"
#include "tests/store/TempDir.h"

namespace {

using reliability::GameProcess;

nlohmann::json ReadContent(const std::string& rel) {
    std::ifstream in(std::string(IRONMANE_CONTENT_DIR) + "/" + rel);
    std::stringstream ss;
    ss << in.rdbuf();
    return nlohmann::json::parse(ss.str(), nullptr, true, true);
}

struct Monkey {
    std::mt19937_64 rng;
    explicit Monkey(unsigned long seed) : rng(seed) {}
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    float Real(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
};

}  // namespace

TEST(InputSoak, AMonkeyInEveryScreenCrashesNothingAndCoinsMoveOnlyByDefinedAmounts) {
    std::vector<int> prices = ReadContent("data/GameData.json")["gunPrice"].get<std::vector<int>>();
    std::vector<std::string> scenes =
        ReadContent("build.json")["scenes"].get<std::vector<std::string>>();
    const long frameBudget = reliability::Budget(450);
    const unsigned long seed = reliability::Seed(7);
    Monkey monkey(seed);

    TempDir save;
    int run = 0;
    auto start = [&] {
        return std::make_unique<GameProcess>(
            IRONMANE_BINARY,
            std::vector<std::string>{"--console", "--save-dir", save / "save", "--ads", "auto",
                                     "--seed", std::to_string(seed + run)},
            std::vector<std::string>{"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"},
            save / ("stderr" + std::to_string(run) + ".txt"));
    };
    auto game = start();
    ASSERT_TRUE(game->Started());
    auto ask = [&](const std::string& line) -> std::string {
        auto a = game->Ask(line);
        return a ? *a : std::string("<no answer>");
    };
    auto cash = [&] {
        std::string a = ask("pref get Cash");
        return a == "<no answer>" ? INT64_MIN : std::stoll(a);
    };

    long frames = 0, actions = 0, changes = 0, restarts = 0;
    std::set<std::string> seen;
    long long before = cash();
    ASSERT_NE(before, INT64_MIN) << "the game did not start: " << game->Stderr();
    std::string last;
    while (frames < frameBudget) {
        // What a defined payout would be now: the level's cash and what was gathered in it.
        std::string scene = ask("scene");
        seen.insert(scene.substr(0, scene.find(' ')));
        std::set<long long> allowed = {100};
        for (int p : prices) allowed.insert(-static_cast<long long>(p));
        bool inLevel = scene.rfind("StoryOne_Levels", 0) == 0;
        if (inLevel) {
            std::string levelCash = ask("get GameStateManager.levelCash");
            std::string gathered = ask("get GameStateManager.cashForCurrentLevel");
            if (levelCash.rfind("error", 0) != 0 && gathered.rfind("error", 0) != 0)
                allowed.insert(static_cast<int32_t>(std::stoll(levelCash) + std::stoll(gathered)));
        }

        std::string action;
        int roll = monkey.Int(0, 99);
        if (roll < 45) {
            action = "tap " + std::to_string(monkey.Int(0, 1279)) + " " +
                     std::to_string(monkey.Int(0, 719));
        } else if (roll < 55) {
            action = "drag " + std::to_string(monkey.Int(0, 1279)) + " " +
                     std::to_string(monkey.Int(0, 719)) + " " +
                     std::to_string(monkey.Int(0, 1279)) + " " + std::to_string(monkey.Int(0, 719));
        } else if (roll < 63) {
            action = monkey.Int(0, 1) ? "key back" : "key space";
        } else if (roll < 73) {
            const char* axes[] = {"Horizontal", "Vertical", "Mouse X", "Mouse Y"};
            action = std::string("axis ") + axes[monkey.Int(0, 3)] + " " +
                     std::to_string(monkey.Int(0, 3) == 0 ? 0.0f : monkey.Real(-1, 1));
        } else if (roll < 77) {
            // Not the kits' proving ground: the game never goes there.
            action = "load " + scenes[size_t(monkey.Int(0, int(scenes.size()) - 2))];
        } else if (roll < 82 && inLevel) {
            action = monkey.Int(0, 2) ? "call GameStateManager LevelCompleted"
                                      : "call GameStateManager LevelFailed";
        } else {
            action = "step " + std::to_string(monkey.Int(1, 8));
        }
        last = action;
        ++actions;
        std::string answer = ask(action);
        std::string stepped = answer == "<no answer>" ? answer : ask("step 2");
        long long now = stepped == "<no answer>" ? INT64_MIN : cash();
        if (now == INT64_MIN) {
            // The quit panel is a control like any other: a game that ended itself cleanly
            // starts again on the same save.
            int status = game->Finish(30);
            ASSERT_TRUE(status == 0 || status == 1)
                << "status " << status << " after " << last << " (seed " << seed << ")\n"
                << game->Stderr();
            ASSERT_FALSE(reliability::HasSanitizerReport(game->Stderr())) << game->Stderr();
            ++restarts;
            ++run;
            game = start();
            before = cash();
            ASSERT_NE(before, INT64_MIN);
            continue;
        }
        if (action.rfind("step ", 0) == 0) frames += std::stol(action.substr(5));
        if (action.rfind("load ", 0) == 0) frames += 30;
        frames += 2;
        if (now != before) {
            ++changes;
            EXPECT_TRUE(allowed.count(now - before))
                << "the coins went from " << before << " to " << now << " after " << last << " in "
                << scene << " (seed " << seed << ", action " << actions << ")";
            before = now;
        }
    }
    ask("quit");
    int status = game->Finish();
    EXPECT_TRUE(status == 0 || status == 1) << status;
    EXPECT_FALSE(reliability::HasSanitizerReport(game->Stderr())) << game->Stderr();
    EXPECT_TRUE(seen.count("Menus")) << "the monkey never reached the menus";
    std::string where;
    for (const auto& s : seen) where += " " + s;
    std::printf(
        "input soak: %ld frames, %ld actions, %ld coin changes, %ld restarts, scenes:%s, "
        "seed %lu\n",
        frames, actions, changes, restarts, where.c_str(), seed);
}
