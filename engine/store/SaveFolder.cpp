/*
 * Picks a folder by trying the override, the environment and SDL in turn, each only while the path
 * is still empty, then creates it.
 */
#include "engine/store/SaveFolder.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/Log.h"

namespace iron {

std::string ResolveSaveFolder(const std::string& cliOverride) {
    std::string folder = cliOverride;
    if (folder.empty()) {
        const char* env = std::getenv("IRONMANE_SAVE_DIR");
        if (env && *env) folder = env;
    }
    if (folder.empty()) {
        char* pref = SDL_GetPrefPath("Ironmane", "ironmane");
        if (!pref) {
            Log::Write(std::string("Save folder: the platform gives none: ") + SDL_GetError());
            return "";
        }
        folder = pref;
        // SDL allocates the returned path, so it is copied into the string before SDL_free
        // releases it.
        SDL_free(pref);
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) Log::Write("Save folder: cannot create " + folder + ": " + ec.message());
    return folder;
}

}  // namespace iron
