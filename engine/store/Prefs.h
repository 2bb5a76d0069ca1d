#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/store/KeyValueStore.h"

namespace iron {

// The store the game talks to, as static functions. The app attaches the on-disk store at
// start-up with Use(); until then (and in unit tests of game code) a fresh in-memory store is
// created on first use, so nothing needs a file.
class Prefs {
  public:
    // Replaces the store in use; the old one is closed. Use(nullptr) detaches it, and the next
    // access starts a new, empty in-memory store.
    static void Use(std::unique_ptr<KeyValueStore> store);
    // Plays on MEMORY (what could be read of FOLDER's store) while FOLDER's store cannot be
    // opened for writing (a full disk): every write tries the folder again, at most every
    // kRetrySeconds, and once it opens, what memory holds is written there and the game saves
    // to it from then on.
    static void UseUntilWritable(std::unique_ptr<KeyValueStore> memory, std::string folder);
    static constexpr double kRetrySeconds = 2.0;
    // True while the store in use is not the one on the disk that should hold it.
    static bool WaitingForDisk();
    static KeyValueStore& Store();

    // A message for the player about the store (something set aside, nothing being saved):
    // kept until the menus take it, once.
    static void Tell(std::string message);
    static std::string TakeNotice();

    static int GetInt(const std::string& key);
    static float GetFloat(const std::string& key);
    static std::string GetString(const std::string& key);
    // False when the write failed (see KeyValueStore).
    static bool SetInt(const std::string& key, int value);
    static bool SetFloat(const std::string& key, float value);
    static bool SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static std::optional<ValueKind> KindOf(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    static std::vector<std::string> Keys();
    // See KeyValueStore::RunAtomically.
    static bool RunAtomically(const std::function<void()>& writes);
};

}  // namespace iron
