/*
 * Keeps one process-wide store in a function-local static and forwards the static calls to it. Use
 * swaps the owner, Store fills an empty slot before handing out a reference, and the other
 * accessors go through Store, so none of them meets a null store.
 */
#include "engine/store/Prefs.h"

#include <cstdlib>

#include "engine/Log.h"

namespace iron {
namespace {
// Built on the first call, so code that runs during another file's static initialisation can
// already use it.
std::unique_ptr<KeyValueStore>& Current() {
    static std::unique_ptr<KeyValueStore> store;
    return store;
}
}  // namespace

// The move assignment destroys the previous store, so a reference obtained from Store() before
// this call must not be used after it.
void Prefs::Use(std::unique_ptr<KeyValueStore> store) {
    Current() = std::move(store);
}

KeyValueStore& Prefs::Store() {
    auto& store = Current();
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
    return Store().SetInt(key, value);
}
bool Prefs::SetFloat(const std::string& key, float value) {
    return Store().SetFloat(key, value);
}
bool Prefs::SetString(const std::string& key, const std::string& value) {
    return Store().SetString(key, value);
}
bool Prefs::HasKey(const std::string& key) {
    return Store().HasKey(key);
}
std::optional<ValueKind> Prefs::KindOf(const std::string& key) {
    return Store().KindOf(key);
}
void Prefs::DeleteKey(const std::string& key) {
    Store().DeleteKey(key);
}
void Prefs::DeleteAll() {
    Store().DeleteAll();
}
std::vector<std::string> Prefs::Keys() {
    return Store().Keys();
}
bool Prefs::RunAtomically(const std::function<void()>& writes) {
    return Store().RunAtomically(writes);
}

}  // namespace iron
