#include <cstdio>
#include <iostream>
#include <string>

#include "app/Options.h"
#include "engine/AppConfig.h"
#include "engine/Content.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Registrar.h"
#include "engine/automation/Console.h"
#include "engine/store/Prefs.h"
#include "engine/store/SaveFolder.h"
#include "game/progress/PlayerPrefsManager.h"

namespace ironmane {

namespace {

// The save folder's shape never stops a start: what stood in the store's way has been set aside
// by the store, or the game plays on what could be read, in memory, until the folder can be
// written. The player is told once either way.
void AttachStore(const std::string& folder) {
    std::string error;
    bool setAside = false;
    auto store = iron::KeyValueStore::Open(folder, &error, &setAside);
    if (store) {
        iron::Prefs::Use(std::move(store));
        if (setAside)
            iron::Prefs::Tell(
                "Something in the save folder could not be used and was set aside; nothing was "
                "deleted. If your progress is missing, it is in the copy set aside.");
        return;
    }
    iron::Log::Write("Save store: " + error + "; the game plays on without saving for now");
    std::fprintf(stderr, "ironmane: %s; progress is not saved until that is mended\n",
                 error.c_str());
    iron::Prefs::UseUntilWritable(iron::KeyValueStore::ReadIntoMemory(folder), folder);
    bool folderInTheWay = error.find("is a folder") != std::string::npos;
    iron::Prefs::Tell(
        folderInTheWay ? "Your progress cannot be saved: a folder named prefs.sqlite is in "
                         "the save folder (" +
                             folder + "). The game plays on; move that folder away to save again."
                       : "Your progress cannot be saved right now: the device may be full. The "
                         "game plays on with what was saved, and saves again once there is "
                         "room.");
}

}  // namespace

std::string StartGame(const Options& o, bool checkAllContent) {
    iron::Log::SetEcho(o.verbose);
    iron::Registrar::RunAll();
    iron::Random::Seed(o.seed);

    auto& cfg = iron::AppConfig::Get();
    cfg.contentDir = o.contentDir;
    cfg.adsMode = o.adsMode;
    cfg.headless = o.headless;
    cfg.seed = o.seed;
    cfg.showFps = o.showFps;

    std::string folder = iron::ResolveSaveFolder(o.saveDir);
    if (folder.empty()) return "no save folder could be found; pass --save-dir DIR";
    AttachStore(folder);
    cfg.saveDir = folder;

    auto content = std::make_shared<iron::ContentLibrary>(o.contentDir);
    if (auto err = content->Load(); !err.empty()) return "content: " + err;
    // Everything is checked before anything runs: the game never starts on half-loaded content.
    // A game in a window checks its first scene now (by building it) and the rest once the
    // first frame is up: the player waits for one scene's checks, not for every level's.
    if (checkAllContent)
        if (auto err = content->ValidateAll(); !err.empty()) return "content: " + err;
    if (content->BuildOrder().empty()) return "content: build.json lists no scene";
    iron::Engine::Get().SetContent(content);

    iron::Console::prefKindOf = [](const std::string& key) -> std::string {
        for (auto& [name, kind] : PlayerPrefsManager::KnownKeys()) {
            bool match = name == key;
            bool indexed = name == "UnlockPlayer" || name == "LevelStars";
            if (!match && indexed && key.rfind(name, 0) == 0 && key.size() > name.size())
                match = key.find_first_not_of("0123456789", name.size()) == std::string::npos;
            if (!match) continue;
            switch (kind) {
                case iron::ValueKind::Int:
                    return "int";
                case iron::ValueKind::Float:
                    return "float";
                case iron::ValueKind::Text:
                    return "text";
            }
        }
        return "";
    };

    iron::AppHooks::RunStartHooks();
    auto err = iron::Engine::Get().LoadSceneNow(content->BuildOrder().front());
    if (!err.empty()) return "content: " + err;
    return "";
}

bool CheckMoreContent() {
    iron::ContentLibrary* content = iron::Engine::Get().Content();
    if (!content) return false;
    std::string error;
    // False means nothing is left to check. A piece that was checked and found broken still
    // returns true and reports through error, so the caller goes on to the next one.
    if (!content->ValidateNext(error)) return false;
    if (!error.empty()) {
        iron::Log::Write("content: " + error);
        std::fprintf(stderr, "ironmane: content: %s\n", error.c_str());
    }
    return true;
}

int RunConsoleLines(std::istream& in, bool interactive) {
    iron::Console console;
    bool failed = false;
    std::string line;
    // Both quit flags are tested before getline, so after a quit no further line is consumed and
    // the loop does not wait for input.
    while (!console.QuitRequested() && !iron::Engine::Get().QuitRequested() &&
           std::getline(in, line)) {
        std::string answer = console.Execute(line);
        if (answer.empty()) continue;
        // One failed answer marks the whole run, but the remaining lines still execute.
        if (answer.rfind("error:", 0) == 0 || answer.rfind("fail:", 0) == 0) failed = true;
        std::fputs(answer.c_str(), stdout);
        std::fputc('\n', stdout);
        // Whoever types or pipes commands sees each answer at once; a script's answers may stay
        // buffered until the flush after the loop.
        if (interactive) std::fflush(stdout);
    }
    std::fflush(stdout);
    return failed ? 1 : 0;
}

}  // namespace ironmane
