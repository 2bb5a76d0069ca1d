#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace iron {

// The three kinds a stored value can have. A key holds exactly one value of one kind; writing
// another kind under the same key replaces it.
enum class ValueKind { Int, Float, Text };

// The persistent key-value store: one SQLite file, FOLDER/prefs.sqlite, in WAL mode. Every
// write is its own committed transaction (unless grouped with RunAtomically), so a value whose
// setter has returned survives the process being killed right afterwards.
//
// Reads never fail from the caller's point of view: an absent key, a key of another kind or a
// read error all give the kind's default. A write that fails (disk full, read-only file) leaves
// the old value in place and is logged once per kind of failure.
//
// Main thread only; the store does no locking of its own.
class KeyValueStore {
  public:
    // Opens or creates FOLDER/prefs.sqlite, creating FOLDER (recursively) when missing. A file
    // that is not a valid store (garbage bytes, a truncated file, a newer schema version, some
    // other program's database) is renamed aside with a timestamp (never deleted), one log line
    // says so, and a fresh store is created. Returns nullptr and sets *error (when error is not
    // null) when the folder cannot be created or written, or the file cannot be opened at all
    // (for example because it is locked by another running game).
    //
    // Anything else standing where the store or its side files (-wal, -shm, -journal) go that
    // is not a plain file (a FIFO, a folder named like the log) is renamed aside too, as the
    // file would otherwise block or fail the open. *setAside (when not null) says whether
    // something was moved aside, so that the player can be told.
    static std::unique_ptr<KeyValueStore> Open(const std::string& folder, std::string* error,
                                               bool* setAside = nullptr);
    // An in-memory store holding what FOLDER's store holds, as far as it can be read without
    // writing anything (a full disk); empty when nothing can be read.
    static std::unique_ptr<KeyValueStore> ReadIntoMemory(const std::string& folder);
    // A store that lives only as long as the object; for tests and as the fallback.
    static std::unique_ptr<KeyValueStore> OpenInMemory();

    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    int GetInt(const std::string& key) const;             // 0 when absent or of another kind
    float GetFloat(const std::string& key) const;         // 0.0f likewise
    std::string GetString(const std::string& key) const;  // "" likewise
    // Writes return false when the value did not make it to the store (the old one stays).
    // Inside RunAtomically true only means "not failed yet": the group's COMMIT decides.
    bool SetInt(const std::string& key, int value);
    bool SetFloat(const std::string& key, float value);
    bool SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key) const;
    std::optional<ValueKind> KindOf(const std::string& key) const;
    bool DeleteKey(const std::string& key);
    bool DeleteAll();
    std::vector<std::string> Keys() const;  // sorted bytewise
    const std::string& Path() const;        // "" in memory

    // Runs writes as one transaction: after a kill either all of them are stored or none.
    // Reads inside see the writes made so far. If any write inside fails, or the transaction
    // cannot begin, none is kept (and writes does not run); false then. A nested call joins
    // the outer transaction. writes should only write: it may not run at all.
    bool RunAtomically(const std::function<void()>& writes);

    // Fault injection for tests: called before every statement that changes the file (each
    // write, each group's BEGIN and COMMIT). SQLITE_OK lets it run; any other code makes it
    // fail as if SQLite had returned that code (SQLITE_FULL, SQLITE_READONLY); a test may also
    // kill the process from it at the Nth call. nullptr removes it.
    static void SetWriteFault(std::function<int()> fault);

    // Called inside every commit to the file, just before it completes (the web build asks
    // for a copy of the folder into the browser's storage). It must not touch the store.
    void SetCommitListener(std::function<void()> listener);

    // The schema version this build writes into PRAGMA user_version.
    static constexpr int kSchemaVersion = 1;
    // The file name inside the save folder.
    static constexpr const char* kFileName = "prefs.sqlite";

  private:
    KeyValueStore(sqlite3* db, std::string path);
    bool Prepare(std::string* error);
    // Steps a prepared write and resets it; false (and a log line once per failure kind) when
    // the write did not make it to the store.
    bool StepWrite(sqlite3_stmt* stmt, const std::string& what);
    bool Exec(const char* sql);
    void LogFailure(bool write, int code, const std::string& what, bool injected = false) const;
    static int InjectedFault();
    // Looks the key up; on a hit leaves the row on `get_` for the caller to read and returns its
    // kind. The caller resets `get_` once it has read the value.
    std::optional<ValueKind> Find(const std::string& key) const;
    // False when a failed write earlier in the current RunAtomically makes further writes moot.
    bool WritesAllowed() const { return batchDepth_ == 0 || !batchFailed_; }

    sqlite3* db_ = nullptr;
    std::string path_;
    sqlite3_stmt* get_ = nullptr;
    sqlite3_stmt* put_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    sqlite3_stmt* keys_ = nullptr;
    int batchDepth_ = 0;
    bool batchFailed_ = false;
    // (write?, primary result code) pairs already logged, so a full disk does not flood the log.
    mutable std::set<std::pair<bool, int>> loggedFailures_;
    std::function<void()> commitListener_;
};

}  // namespace iron
