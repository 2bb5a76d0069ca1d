#include "engine/store/Prefs.h"

#include <chrono>
#include <cstdlib>
#include <utility>

#include "engine/Log.h"

namespace iron {
namespace {
std::unique_ptr<KeyValueStore>& Current() {
    static std::unique_ptr<KeyValueStore> store;
    return store;
}

struct Waiting {
    std::string folder;  // empty: the store in use is where it belongs
    int groups = 0;      // RunAtomically calls under way: the store is not swapped inside one
    // Set on failed attempts too, so a disk that stays full is not reopened on every write.
    std::chrono::steady_clock::time_point lastTry;
    std::string notice;
};
Waiting& Wait() {
    static Waiting w;
    return w;
}

// Copies every value of FROM into TO in one group; false when TO did not keep them.
bool CopyAll(KeyValueStore& from, KeyValueStore& to) {
    // Setter results can be ignored inside: one failed write makes the whole group return false
    // and keeps none of it.
    return to.RunAtomically([&] {
        // Keys deleted while only memory was in use must not come back. With a and b on disk and a
        // and c in memory, b is deleted, then a and c are written.
        for (const std::string& key : to.Keys())
            if (!from.HasKey(key)) to.DeleteKey(key);
        for (const std::string& key : from.Keys()) {
            switch (*from.KindOf(key)) {
                case ValueKind::Int:
                    to.SetInt(key, from.GetInt(key));
                    break;
                case ValueKind::Float:
                    to.SetFloat(key, from.GetFloat(key));
                    break;
                case ValueKind::Text:
                    to.SetString(key, from.GetString(key));
                    break;
            }
        }
    });
}

// Before a write while the disk was full: the folder's store again, if it opens now.
void TryTheDiskAgain() {
    Waiting& w = Wait();
    // A swap destroys the old store, which a running group is still using.
    if (w.folder.empty() || !Current() || w.groups > 0) return;
    auto now = std::chrono::steady_clock::now();
    if (now - w.lastTry < std::chrono::duration<double>(Prefs::kRetrySeconds)) return;
    w.lastTry = now;
    std::string error;
    std::unique_ptr<KeyValueStore> disk = KeyValueStore::Open(w.folder, &error);
    // On failure the memory store stays current and the folder stays set, so a later write tries
    // again.
    if (!disk || !CopyAll(*Current(), *disk)) return;
    Log::Write("Save store: " + w.folder + " can be written again; progress is saved from now on");
    w.folder.clear();
    Current() = std::move(disk);
}
}  // namespace

void Prefs::Use(std::unique_ptr<KeyValueStore> store) {
    Current() = std::move(store);
    Wait().folder.clear();
}

void Prefs::UseUntilWritable(std::unique_ptr<KeyValueStore> memory, std::string folder) {
    Current() = std::move(memory);
    Wait().folder = std::move(folder);
    Wait().lastTry = std::chrono::steady_clock::now();
}

bool Prefs::WaitingForDisk() {
    return !Wait().folder.empty();
}

void Prefs::Tell(std::string message) {
    Wait().notice = std::move(message);
}

std::string Prefs::TakeNotice() {
    return std::exchange(Wait().notice, std::string());
}

KeyValueStore& Prefs::Store() {
    auto& store = Current();
    // Covers use before any store was set; such values last only as long as this store.
    if (!store) {
        store = KeyValueStore::OpenInMemory();
        if (!store) {
            // SQLite could not allocate a connection: the game cannot run without its store.
            Log::Write("Save store: out of memory, cannot continue");
            std::abort();
        }
    }
    return *store;
}

int Prefs::GetInt(const std::string& key) {
    return Store().GetInt(key);
}
float Prefs::GetFloat(const std::string& key) {
    return Store().GetFloat(key);
}
std::string Prefs::GetString(const std::string& key) {
    return Store().GetString(key);
}
bool Prefs::SetInt(const std::string& key, int value) {
    TryTheDiskAgain();
    return Store().SetInt(key, value);
}
bool Prefs::SetFloat(const std::string& key, float value) {
    TryTheDiskAgain();
    return Store().SetFloat(key, value);
}
bool Prefs::SetString(const std::string& key, const std::string& value) {
    TryTheDiskAgain();
    return Store().SetString(key, value);
}
bool Prefs::HasKey(const std::string& key) {
    return Store().HasKey(key);
}
std::optional<ValueKind> Prefs::KindOf(const std::string& key) {
    return Store().KindOf(key);
}
void Prefs::DeleteKey(const std::string& key) {
    TryTheDiskAgain();
    Store().DeleteKey(key);
}
void Prefs::DeleteAll() {
    TryTheDiskAgain();
    Store().DeleteAll();
}
std::vector<std::string> Prefs::Keys() {
    return Store().Keys();
}
bool Prefs::RunAtomically(const std::function<void()>& writes) {
    TryTheDiskAgain();
    // Fetched after the retry, since a swap would leave an earlier reference dangling.
    KeyValueStore& store = Store();
    // Setters inside the group also call TryTheDiskAgain, which now returns at once. A nested
    // group counts 2, then 1, so the block holds until the outermost ends.
    ++Wait().groups;
    bool kept = false;
    try {
        kept = store.RunAtomically(writes);
    } catch (...) {
        // Without this, a throwing callback would block retries for good.
        --Wait().groups;
        throw;
    }
    --Wait().groups;
    return kept;
}

}  // namespace iron
