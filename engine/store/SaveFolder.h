#pragma once
#include <string>

namespace iron {

// The folder the key-value store lives in: cliOverride (the --save-dir value) when not empty,
// else the environment variable IRONMANE_SAVE_DIR when set and not empty, else the platform's
// per-user data folder for the game (SDL_GetPrefPath). The folder is created, with its parents,
// when missing; a failure to create it is logged and left to KeyValueStore::Open to report.
// Returns "" only when no folder can be determined at all (no home folder).
std::string ResolveSaveFolder(const std::string& cliOverride);

}  // namespace iron
