#include "engine/store/KeyValueStore.h"

#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/Log.h"

namespace iron {
namespace {

namespace fs = std::filesystem;

// One row per key. `value` has no declared type, so SQLite keeps what was bound: INTEGER for
// ints, REAL for floats (a float widened to double reads back exactly), TEXT for texts. `kind`
// says which accessor the value belongs to, so a text "100" never reads as the int 100.
constexpr const char* kCreateSchema =
    "CREATE TABLE prefs("
    " name TEXT PRIMARY KEY NOT NULL,"
    " kind INTEGER NOT NULL CHECK (kind IN (0, 1, 2)),"
    " value"
    ") WITHOUT ROWID;";

int KindCode(ValueKind kind) {
    switch (kind) {
        case ValueKind::Int:
            return 0;
        case ValueKind::Float:
            return 1;
        case ValueKind::Text:
            return 2;
    }
    return 0;
}

std::optional<ValueKind> KindFromCode(sqlite3_int64 code) {
    switch (code) {
        case 0:
            return ValueKind::Int;
        case 1:
            return ValueKind::Float;
        case 2:
            return ValueKind::Text;
        default:
            return std::nullopt;
    }
}

// What looking at an existing file before trusting it found.
enum class Verdict {
    Valid,   // our store, current or older schema
    Empty,   // a new or zero-length file: create the schema
    Broken,  // not usable as our store: move it aside
    Failed,  // could not even look (locked, I/O error): leave it alone and report
};

bool IsDamage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

// Runs a statement that yields one integer. Returns the SQLite result code.
int QueryInt(sqlite3* db, const char* sql, sqlite3_int64* out) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            *out = sqlite3_column_int64(stmt, 0);
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(stmt);
    return rc;
}

bool Run(sqlite3* db, const char* sql, std::string* error);

Verdict Inspect(sqlite3* db, std::string* reason) {
    sqlite3_int64 version = 0;
    int rc = QueryInt(db, "PRAGMA user_version;", &version);
    if (rc != SQLITE_OK) {
        *reason = sqlite3_errmsg(db);
        return IsDamage(rc) ? Verdict::Broken : Verdict::Failed;
    }
    if (version > KeyValueStore::kSchemaVersion || version < 0) {
        *reason = "schema version " + std::to_string(version) + " is not one this build reads (" +
                  std::to_string(KeyValueStore::kSchemaVersion) + ")";
        return Verdict::Broken;
    }
    sqlite3_int64 objects = 0;
    rc = QueryInt(db, "SELECT count(*) FROM sqlite_master;", &objects);
    if (rc != SQLITE_OK) {
        *reason = sqlite3_errmsg(db);
        return IsDamage(rc) ? Verdict::Broken : Verdict::Failed;
    }
    if (version == 0) {
        if (objects == 0) return Verdict::Empty;
        *reason = "it is a database of some other program";
        return Verdict::Broken;
    }

    // The header can be intact while pages are missing (a truncated copy) or scrambled; a
    // quick check walks every page, which costs little for a store of a few dozen keys.
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check;", -1, &stmt, nullptr);
    std::string firstLine;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            firstLine = text ? reinterpret_cast<const char*>(text) : "";
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_OK) {
        *reason = sqlite3_errmsg(db);
        return IsDamage(rc) ? Verdict::Broken : Verdict::Failed;
    }
    if (firstLine != "ok") {
        *reason = "damaged: " + firstLine;
        return Verdict::Broken;
    }

    // The table must be the one this build creates, word for word: a view or a table of another
    // shape under the same name reads but cannot be written as the game expects.
    sqlite3_stmt* probe = nullptr;
    rc = sqlite3_prepare_v2(
        db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'prefs';", -1, &probe,
        nullptr);
    std::string schema;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(probe);
        if (rc == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(probe, 0);
            schema = text ? reinterpret_cast<const char*>(text) : "";
        }
        rc = rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
    sqlite3_finalize(probe);
    if (rc != SQLITE_OK) {
        *reason = sqlite3_errmsg(db);
        return IsDamage(rc) ? Verdict::Broken : Verdict::Failed;
    }
    std::string expected = kCreateSchema;
    if (schema + ";" != expected) {
        *reason = "its table is missing or of another shape";
        return Verdict::Broken;
    }
    return Verdict::Valid;
}

// Triggers and views are nothing this game creates: one added to a save (a RAISE(ABORT) trigger)
// would make every write fail. They go; the values stay.
bool DropForeignObjects(sqlite3* db, const std::string& path, std::string* error) {
    std::vector<std::pair<std::string, std::string>> found;
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(
        db, "SELECT type, name FROM sqlite_master WHERE type IN ('trigger', 'view');", -1, &stmt,
        nullptr);
    while (rc == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
        const unsigned char* type = sqlite3_column_text(stmt, 0);
        const unsigned char* name = sqlite3_column_text(stmt, 1);
        if (type && name)
            found.emplace_back(reinterpret_cast<const char*>(type),
                               reinterpret_cast<const char*>(name));
    }
    sqlite3_finalize(stmt);
    if (found.empty()) return true;
    std::string sql = "BEGIN IMMEDIATE;";
    std::string names;
    for (const auto& [type, name] : found) {
        std::string quoted = "\"";
        for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        quoted += "\"";
        sql += (type == "view" ? "DROP VIEW IF EXISTS " : "DROP TRIGGER IF EXISTS ") + quoted + ";";
        names += (names.empty() ? "" : ", ") + type + " " + quoted;
    }
    sql += "COMMIT;";
    if (!Run(db, sql.c_str(), error)) {
        std::string ignored;
        if (!sqlite3_get_autocommit(db)) Run(db, "ROLLBACK;", &ignored);
        return false;
    }
    Log::Write("Save store " + path + ": removed what the game did not create (" + names + ")");
    return true;
}

std::string UtcStamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%SZ", &tm);
    return buf;
}

// Renames the store and its side files out of the way. The write-ahead log goes with the main
// file: left behind, its frames would be replayed onto the fresh store.
bool MoveAside(const std::string& path, const std::string& reason, std::string* error) {
    std::string base = path + ".broken-" + UtcStamp();
    std::string aside = base;
    std::error_code ec;
    for (int n = 1; fs::exists(aside, ec) || fs::exists(aside + "-wal", ec); ++n) {
        aside = base + "." + std::to_string(n);
    }
    fs::rename(path, aside, ec);
    if (ec) {
        *error = "cannot move the unusable save store " + path + " aside: " + ec.message();
        return false;
    }
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        std::string side = path + suffix;
        if (!fs::exists(side, ec)) continue;
        fs::rename(side, aside + suffix, ec);
        if (ec) {
            *error = "cannot move " + side + " aside: " + ec.message();
            return false;
        }
    }
    Log::Write("Save store " + path + " could not be used (" + reason + "); moved it to " + aside +
               " and started a fresh store");
    return true;
}

// An entry that exists but is no plain file (nor a link to one).
bool NotAFile(const std::string& path) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec))) return false;
    return !fs::is_regular_file(fs::status(path, ec));
}

// Renames what stands in the way of the store and is no plain file: the store's own place
// (with the store's side files), or a side file's place alone. Never deletes anything.
bool SetAsideWhatIsNoFile(const std::string& path, bool* setAside, std::string* error) {
    if (NotAFile(path)) {
        if (!MoveAside(path, "it is not a file", error)) return false;
        *setAside = true;
    }
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const std::string side = path + suffix;
        if (!NotAFile(side)) continue;
        std::string aside = side + ".aside-" + UtcStamp();
        std::error_code ec;
        for (int n = 1; fs::exists(fs::symlink_status(aside, ec)); ++n)
            aside = side + ".aside-" + UtcStamp() + "." + std::to_string(n);
        fs::rename(side, aside, ec);
        if (ec) {
            *error = "cannot move " + side + " aside: " + ec.message();
            return false;
        }
        Log::Write("Save store " + path + ": " + side +
                   " was in the way (it is not a file); moved it to " + aside);
        *setAside = true;
    }
    return true;
}

bool Run(sqlite3* db, const char* sql, std::string* error) {
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        *error = message ? message : sqlite3_errstr(rc);
    }
    sqlite3_free(message);
    return rc == SQLITE_OK;
}

bool CreateSchema(sqlite3* db, std::string* error) {
    std::string sql = std::string("BEGIN IMMEDIATE;") + kCreateSchema +
                      "PRAGMA user_version = " + std::to_string(KeyValueStore::kSchemaVersion) +
                      ";COMMIT;";
    if (Run(db, sql.c_str(), error)) return true;
    std::string ignored;
    if (!sqlite3_get_autocommit(db)) Run(db, "ROLLBACK;", &ignored);
    return false;
}

bool EnableWal(sqlite3* db, std::string* error) {
    sqlite3_stmt* stmt = nullptr;
    bool wal = false;
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode = WAL;", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        const unsigned char* mode = sqlite3_column_text(stmt, 0);
        wal = mode && std::string(reinterpret_cast<const char*>(mode)) == "wal";
    }
    if (!wal) *error = sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    return wal;
}

void SetError(std::string* error, const std::string& message) {
    if (error) *error = message;
}

}  // namespace

namespace {
std::function<int()>& WriteFault() {
    static std::function<int()> hook;
    return hook;
}
}  // namespace

void KeyValueStore::SetWriteFault(std::function<int()> fault) {
    WriteFault() = std::move(fault);
}

int KeyValueStore::InjectedFault() {
    return WriteFault() ? WriteFault()() : SQLITE_OK;
}

KeyValueStore::KeyValueStore(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}

KeyValueStore::~KeyValueStore() {
    for (sqlite3_stmt* stmt : {get_, put_, delete_, deleteAll_, keys_}) sqlite3_finalize(stmt);
    sqlite3_close(db_);
}

std::unique_ptr<KeyValueStore> KeyValueStore::Open(const std::string& folder, std::string* error,
                                                   bool* setAside) {
    bool movedAny = false;
    if (!setAside) setAside = &movedAny;
    *setAside = false;
    if (folder.empty()) {
        SetError(error, "no save folder was given");
        return nullptr;
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec)) {
        SetError(error, "cannot create the save folder " + folder + ": " +
                            (ec ? ec.message() : std::string("a file of that name is in the way")));
        return nullptr;
    }
    const std::string path = (fs::path(folder) / kFileName).string();
    if (fs::is_directory(path, ec)) {
        // Not ours to move: a folder may hold anything.
        SetError(error, "the save store " + path + " is a folder, not a file; move it away");
        return nullptr;
    }
    std::string moveError;
    if (!SetAsideWhatIsNoFile(path, setAside, &moveError)) {
        SetError(error, moveError);
        return nullptr;
    }

    // At most one move aside: the file opened after it is new, so a second verdict of Broken
    // would mean something other than the file is wrong.
    for (int attempt = 0; attempt < 2; ++attempt) {
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(path.c_str(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        if (rc != SQLITE_OK) {
            SetError(error, "cannot open the save store " + path + ": " +
                                (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
            sqlite3_close(db);
            return nullptr;
        }
        // Another copy of the game may hold the file for a moment; wait rather than fail.
        sqlite3_busy_timeout(db, 2000);
        // Closing must not write into a file we are about to move aside: the aside copy has to
        // hold exactly the bytes that failed to open.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

        std::string reason;
        Verdict verdict = Inspect(db, &reason);
        if (verdict == Verdict::Failed || (verdict == Verdict::Broken && attempt > 0)) {
            sqlite3_close(db);
            SetError(error, "cannot read the save store " + path + ": " + reason);
            return nullptr;
        }
        if (verdict == Verdict::Broken) {
            sqlite3_close(db);
            if (!MoveAside(path, reason, &moveError)) {
                SetError(error, moveError);
                return nullptr;
            }
            *setAside = true;
            continue;
        }
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

        // WAL with synchronous=NORMAL: a commit appends to the log with write(), so the data is
        // in the kernel's hands when the setter returns and survives the process being killed
        // (the usual fate of a phone game sent to the background). Only a power cut or a kernel
        // crash can drop the last commits, and even then the file stays consistent. FULL would
        // add an fsync to every setter, milliseconds on phone flash, on the main thread.
        std::string failure;
        if (!EnableWal(db, &failure) || !Run(db, "PRAGMA synchronous = NORMAL;", &failure) ||
            (verdict == Verdict::Empty && !CreateSchema(db, &failure)) ||
            (verdict == Verdict::Valid && !DropForeignObjects(db, path, &failure))) {
            sqlite3_close(db);
            SetError(error, "cannot write the save store " + path + ": " + failure);
            return nullptr;
        }
        std::unique_ptr<KeyValueStore> store(new KeyValueStore(db, path));
        if (!store->Prepare(&failure)) {
            SetError(error, "cannot use the save store " + path + ": " + failure);
            return nullptr;
        }
        return store;
    }
    return nullptr;
}

std::unique_ptr<KeyValueStore> KeyValueStore::ReadIntoMemory(const std::string& folder) {
    std::unique_ptr<KeyValueStore> memory = OpenInMemory();
    if (!memory) return nullptr;
    const std::string path = (fs::path(folder) / kFileName).string();
    if (folder.empty() || NotAFile(path) || !fs::exists(path)) return memory;
    // Read as it stands, writing nothing: exclusive locking keeps the log's index in memory
    // instead of a -shm file that could not be grown, and no checkpoint runs on close.
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    std::string reason;
    if (rc == SQLITE_OK) {
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        rc = sqlite3_exec(db, "PRAGMA locking_mode = EXCLUSIVE;", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK || Inspect(db, &reason) != Verdict::Valid) {
        sqlite3_close(db);
        // Without its log, at least what was checkpointed into the file.
        db = nullptr;
        const std::string uri = "file:" + path + "?immutable=1";
        rc = sqlite3_open_v2(uri.c_str(), &db,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK || Inspect(db, &reason) != Verdict::Valid) {
            sqlite3_close(db);
            Log::Write("Save store " + path + ": nothing could be read from it either");
            return memory;
        }
    }
    sqlite3_stmt* rows = nullptr;
    int copied = 0;
    if (sqlite3_prepare_v2(db, "SELECT name, kind, value FROM prefs;", -1, &rows, nullptr) ==
        SQLITE_OK) {
        while (sqlite3_step(rows) == SQLITE_ROW) {
            const unsigned char* name = sqlite3_column_text(rows, 0);
            std::optional<ValueKind> kind = KindFromCode(sqlite3_column_int64(rows, 1));
            if (!name || !kind) continue;
            std::string key(reinterpret_cast<const char*>(name),
                            static_cast<size_t>(sqlite3_column_bytes(rows, 0)));
            if (*kind == ValueKind::Int) {
                memory->SetInt(key, static_cast<int>(sqlite3_column_int64(rows, 2)));
            } else if (*kind == ValueKind::Float) {
                memory->SetFloat(key, static_cast<float>(sqlite3_column_double(rows, 2)));
            } else {
                const unsigned char* text = sqlite3_column_text(rows, 2);
                memory->SetString(
                    key, text ? std::string(reinterpret_cast<const char*>(text),
                                            static_cast<size_t>(sqlite3_column_bytes(rows, 2)))
                              : std::string());
            }
            ++copied;
        }
    }
    sqlite3_finalize(rows);
    sqlite3_close(db);
    Log::Write("Save store " + path + ": read " + std::to_string(copied) +
               " values into memory; nothing is saved to it until it can be written");
    return memory;
}

std::unique_ptr<KeyValueStore> KeyValueStore::OpenInMemory() {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(
        ":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    std::string failure;
    if (rc != SQLITE_OK || !CreateSchema(db, &failure)) {
        // Only an out-of-memory condition gets here; there is nothing better to fall back on.
        Log::Write("Save store: cannot create an in-memory store: " +
                   std::string(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
        sqlite3_close(db);
        return nullptr;
    }
    std::unique_ptr<KeyValueStore> store(new KeyValueStore(db, ""));
    if (!store->Prepare(&failure)) {
        Log::Write("Save store: cannot prepare an in-memory store: " + failure);
        return nullptr;
    }
    return store;
}

bool KeyValueStore::Prepare(std::string* error) {
    struct Entry {
        sqlite3_stmt** stmt;
        const char* sql;
    };
    const Entry entries[] = {
        {&get_, "SELECT kind, value FROM prefs WHERE name = ?1;"},
        {&put_, "INSERT OR REPLACE INTO prefs(name, kind, value) VALUES(?1, ?2, ?3);"},
        {&delete_, "DELETE FROM prefs WHERE name = ?1;"},
        {&deleteAll_, "DELETE FROM prefs;"},
        {&keys_, "SELECT name FROM prefs ORDER BY name;"},
    };
    for (const Entry& e : entries) {
        if (sqlite3_prepare_v3(db_, e.sql, -1, SQLITE_PREPARE_PERSISTENT, e.stmt, nullptr) !=
            SQLITE_OK) {
            *error = sqlite3_errmsg(db_);
            return false;
        }
    }
    return true;
}

void KeyValueStore::LogFailure(bool write, int code, const std::string& what, bool injected) const {
    if (!loggedFailures_.insert({write, code & 0xff}).second) return;
    std::string where = path_.empty() ? "in memory" : path_;
    Log::Write(std::string("Save store (") + where + "): could not " + (write ? "save " : "read ") +
               what + ": " + (injected ? sqlite3_errstr(code) : sqlite3_errmsg(db_)) +
               "; further failures of this kind are not logged");
}

bool KeyValueStore::StepWrite(sqlite3_stmt* stmt, const std::string& what) {
    int fault = InjectedFault();
    int rc = fault != SQLITE_OK ? fault : sqlite3_step(stmt);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (rc == SQLITE_DONE) return true;
    LogFailure(true, rc, what, fault != SQLITE_OK);
    if (batchDepth_ > 0) batchFailed_ = true;
    return false;
}

bool KeyValueStore::Exec(const char* sql) {
    int fault = InjectedFault();
    int rc = fault != SQLITE_OK ? fault : sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return true;
    LogFailure(true, rc, std::string("a group of values (") + sql + ")", fault != SQLITE_OK);
    return false;
}

std::optional<ValueKind> KeyValueStore::Find(const std::string& key) const {
    sqlite3_reset(get_);
    sqlite3_bind_text(get_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(get_);
    if (rc == SQLITE_ROW) {
        std::optional<ValueKind> kind = KindFromCode(sqlite3_column_int64(get_, 0));
        if (kind) return kind;
    } else if (rc != SQLITE_DONE) {
        LogFailure(false, rc, "\"" + key + "\"");
    }
    sqlite3_reset(get_);
    return std::nullopt;
}

int KeyValueStore::GetInt(const std::string& key) const {
    int value = 0;
    if (Find(key) == ValueKind::Int) {
        // Only this class writes the file, always from an int; the cast keeps a hand-edited
        // out-of-range value from being undefined behaviour.
        value = static_cast<int>(sqlite3_column_int64(get_, 1));
    }
    sqlite3_reset(get_);
    return value;
}

float KeyValueStore::GetFloat(const std::string& key) const {
    float value = 0.0f;
    // A NaN is stored by SQLite as NULL, which reads back as 0.0 here.
    if (Find(key) == ValueKind::Float) value = static_cast<float>(sqlite3_column_double(get_, 1));
    sqlite3_reset(get_);
    return value;
}

std::string KeyValueStore::GetString(const std::string& key) const {
    std::string value;
    if (Find(key) == ValueKind::Text) {
        const unsigned char* text = sqlite3_column_text(get_, 1);
        int size = sqlite3_column_bytes(get_, 1);
        if (text) value.assign(reinterpret_cast<const char*>(text), static_cast<size_t>(size));
    }
    sqlite3_reset(get_);
    return value;
}

bool KeyValueStore::HasKey(const std::string& key) const {
    return KindOf(key).has_value();
}

std::optional<ValueKind> KeyValueStore::KindOf(const std::string& key) const {
    std::optional<ValueKind> kind = Find(key);
    sqlite3_reset(get_);
    return kind;
}

bool KeyValueStore::SetInt(const std::string& key, int value) {
    if (!WritesAllowed()) return false;
    sqlite3_bind_text(put_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(put_, 2, KindCode(ValueKind::Int));
    sqlite3_bind_int(put_, 3, value);
    return StepWrite(put_, "\"" + key + "\"");
}

bool KeyValueStore::SetFloat(const std::string& key, float value) {
    if (!WritesAllowed()) return false;
    sqlite3_bind_text(put_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(put_, 2, KindCode(ValueKind::Float));
    sqlite3_bind_double(put_, 3, static_cast<double>(value));
    return StepWrite(put_, "\"" + key + "\"");
}

bool KeyValueStore::SetString(const std::string& key, const std::string& value) {
    if (!WritesAllowed()) return false;
    sqlite3_bind_text(put_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(put_, 2, KindCode(ValueKind::Text));
    sqlite3_bind_text(put_, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    return StepWrite(put_, "\"" + key + "\"");
}

bool KeyValueStore::DeleteKey(const std::string& key) {
    if (!WritesAllowed()) return false;
    sqlite3_bind_text(delete_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    return StepWrite(delete_, "the removal of \"" + key + "\"");
}

bool KeyValueStore::DeleteAll() {
    if (!WritesAllowed()) return false;
    return StepWrite(deleteAll_, "the removal of all keys");
}

std::vector<std::string> KeyValueStore::Keys() const {
    std::vector<std::string> keys;
    sqlite3_reset(keys_);
    int rc;
    while ((rc = sqlite3_step(keys_)) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(keys_, 0);
        int size = sqlite3_column_bytes(keys_, 0);
        keys.emplace_back(text ? reinterpret_cast<const char*>(text) : "",
                          static_cast<size_t>(size));
    }
    if (rc != SQLITE_DONE) LogFailure(false, rc, "the list of keys");
    sqlite3_reset(keys_);
    return keys;
}

const std::string& KeyValueStore::Path() const {
    return path_;
}

void KeyValueStore::SetCommitListener(std::function<void()> listener) {
    commitListener_ = std::move(listener);
    if (!commitListener_) {
        sqlite3_commit_hook(db_, nullptr, nullptr);
        return;
    }
    sqlite3_commit_hook(
        db_,
        [](void* self) {
            static_cast<KeyValueStore*>(self)->commitListener_();
            return 0;  // never turns the commit into a rollback
        },
        this);
}

bool KeyValueStore::RunAtomically(const std::function<void()>& writes) {
    if (batchDepth_ > 0) {
        ++batchDepth_;
        writes();
        --batchDepth_;
        return !batchFailed_;
    }
    if (!Exec("BEGIN IMMEDIATE;")) {
        // Without a transaction the group cannot be kept whole; it is kept not at all rather
        // than in part (a payout's unlock without its cash).
        return false;
    }
    batchDepth_ = 1;
    batchFailed_ = false;
    try {
        writes();
    } catch (...) {
        batchDepth_ = 0;
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
        throw;
    }
    batchDepth_ = 0;
    bool kept = !batchFailed_ && Exec("COMMIT;");
    if (!kept) {
        // Some failures (a full disk) have already rolled the transaction back.
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
    }
    batchFailed_ = false;
    return kept;
}

}  // namespace iron
