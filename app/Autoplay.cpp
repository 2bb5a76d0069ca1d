/*
 * Turns the text of --autoplay into level numbers, starts the game once and has the bot play those
 * levels in turn, printing one JSON line for each. The list is checked first, and the save folder
 * is settled before StartGame, which opens the store there. A level that fails to load or complete
 * does not stop the rest, it only makes the exit status 1; a malformed list gives 2.
 */
#include "game/autoplay/Autoplay.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Options.h"
#include "engine/Engine.h"
#include "game/progress/PlayerPrefsManager.h"

namespace ironmane {

namespace {

constexpr int kLevels = 20;
const char* kGameplayScene = "StoryOne_Levels";

// Tests before each frame, so a scene already active costs no frames. While a load is pending the
// wait goes on, since the active scene may be about to be replaced. Each frame steps 1/30 s, so a
// limit of 600 is 20 seconds of game time, not of wall time.
bool RunUntilScene(const std::string& name, int maxFrames) {
    auto& e = iron::Engine::Get();
    for (int i = 0; i < maxFrames; ++i) {
        if (e.ActiveScene() && e.ActiveScene()->Name() == name && !e.SceneLoadPending())
            return true;
        e.RunFrame(1.0 / 30.0);
    }
    return false;
}

// "all", "3", "1-9" or "2,5,7-9".
bool ParseLevels(const std::string& text, std::vector<int>& out) {
    if (text == "all") {
        for (int i = 0; i < kLevels; ++i) out.push_back(i);
        return true;
    }
    size_t at = 0;
    // The <= gives a trailing comma one more, empty part, which number refuses, so "2," fails as a
    // whole.
    while (at <= text.size()) {
        size_t comma = text.find(',', at);
        std::string part =
            text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        size_t dash = part.find('-');
        auto number = [](const std::string& t, int& v) {
            // Digits alone, at most three, keep std::stoi from throwing; "1-2-3" fails here
            // because its second half is "2-3".
            if (t.empty() || t.size() > 3 || t.find_first_not_of("0123456789") != std::string::npos)
                return false;
            v = std::stoi(t);
            return v < kLevels;
        };
        int a = 0, b = 0;
        if (dash == std::string::npos) {
            if (!number(part, a)) return false;
            b = a;
        } else if (!number(part.substr(0, dash), a) || !number(part.substr(dash + 1), b) || b < a) {
            return false;
        }
        // "2,5,7-9" gives 2, 5, 7, 8, 9, and a repeated level is played again. Parts already added
        // stay in out when a later one fails, so out counts only on true.
        for (int i = a; i <= b; ++i) out.push_back(i);
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return !out.empty();
}

}  // namespace

int RunAutoplay(const Options& given) {
    std::vector<int> levels;
    if (!ParseLevels(given.autoplay, levels)) {
        std::fprintf(stderr,
                     "ironmane: --autoplay takes levels from 0 to %d (N, A-B, N,M,... or all)\n",
                     kLevels - 1);
        return 2;
    }
    Options o = given;
    // The bot plays on a save folder of its own unless told otherwise: a player's progress is
    // never touched by it.
    std::filesystem::path scratch;
    if (o.saveDir.empty()) {
        std::error_code ec;
        auto base = std::filesystem::temp_directory_path(ec);
        if (ec) base = ".";
        for (int i = 0; i < 1000 && scratch.empty(); ++i) {
            auto p = base / ("ironmane-autoplay-" + std::to_string(o.seed) + "-" +
                             std::to_string(std::rand()));
            // An existing folder makes create_directory return false, so the next try draws
            // another name and the bot starts on an empty folder.
            if (std::filesystem::create_directory(p, ec)) scratch = p;
        }
        if (scratch.empty()) {
            std::fprintf(stderr, "ironmane: no scratch save folder for the bot\n");
            return 1;
        }
        o.saveDir = scratch.string();
    }
    int status = 0;
    if (auto err = StartGame(o); !err.empty()) {
        std::fprintf(stderr, "ironmane: %s\n", err.c_str());
        status = 1;
    } else {
        // Start-up runs as it does for a player (first-run values, the long-lived objects).
        RunUntilScene("Menus", 30 * 30);
        for (int level : levels) {
            PlayerPrefsManager::SetSMap(1);
            PlayerPrefsManager::SetCurrentLevelOfStoryOne(level);
            // The count is raised, never lowered: level 4 needs 5, and level 2 after it leaves 5.
            if (PlayerPrefsManager::GetLevelsOfStory_One() < level + 1)
                PlayerPrefsManager::SetLevelsOfStory_One(level + 1);
            auto& e = iron::Engine::Get();
            AutoplayReport r;
            r.level = level;
            if (!e.LoadScene(kGameplayScene) || !RunUntilScene(kGameplayScene, 600)) {
                r.result = "failed";
                std::fprintf(stderr, "ironmane: the gameplay scene did not load\n");
            } else {
                autoplay::Skill skill = autoplay::Skill::Expert;
                autoplay::ParseSkill(o.skill, skill);
                r = PlayLevel(level, o.seed, o.standStill, skill);
            }
            std::printf("%s\n", r.JsonLine().c_str());
            std::fflush(stdout);
            if (r.result != "completed") status = 1;
        }
    }
    // scratch is set only for a folder made above, so one named by the caller is kept.
    if (!scratch.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(scratch, ec);
    }
    return status;
}

}  // namespace ironmane
