/*
 * Checks that the key-value store keeps its promises on real SQLite files in temporary folders.
 * One group of tests forks a child that writes and reports through a pipe, kills it, then reopens
 * the store and compares it with the reports. Another puts damaged, foreign or oddly shaped things
 * in the store's places and checks what the next open reads, logs and renames. The rest cover
 * commits seen by a second connection and injected write errors. The log is shared by the whole
 * process, so a test clears it just before the step whose messages it counts.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/store/KeyValueStore.h"
#include "tests/store/TempDir.h"

using iron::KeyValueStore;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

// Opens the file behind the store's back, the way a maintainer would inspect it.
std::string IntegrityCheck(const std::string& path) {
    sqlite3* db = nullptr;
    std::string result;
    // Opened without the create flag, so a missing file is an error here and not a new, empty
    // database that would pass the check.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check;", -1, &stmt, nullptr) == SQLITE_OK) {
            // A sound database gives the single row "ok"; a damaged one gives a row for each
            // problem found, joined here so that the failing comparison shows them.
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                result += reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            }
        }
        sqlite3_finalize(stmt);
    }
    // Nothing was read, so the open or the query failed. The message belongs to the connection and
    // has to be copied before the close below.
    if (result.empty()) result = sqlite3_errmsg(db);
    sqlite3_close(db);
    return result;
}

// Runs one or more statements separated by semicolons on a connection of its own. The plain open
// creates a missing file, which the cases that build a foreign database from nothing rely on. A
// failed ASSERT leaves only this function; the calling test goes on.
void RunSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
        << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

// The write stream of the child: write number n sets one of three kinds of key, or bumps a
// counter that is overwritten in place.
void StreamWrite(KeyValueStore& store, uint32_t n) {
    // The remainder picks the kind, so a reader who knows n also knows key and value: 5 gives
    // "float/5" = 5.5, 6 gives "text/6" = "value '6", and 7 sets the counter to 7. The durability
    // test repeats these formulas, so change both together.
    switch (n % 4) {
        case 0:
            store.SetInt("int/" + std::to_string(n), static_cast<int>(n));
            break;
        case 1:
            store.SetFloat("float/" + std::to_string(n), static_cast<float>(n) + 0.5f);
            break;
        case 2:
            // The lone apostrophe would end the literal early if the value were ever pasted into
            // SQL text instead of bound.
            store.SetString("text/" + std::to_string(n), "value '" + std::to_string(n));
            break;
        case 3:
            store.SetInt("counter", static_cast<int>(n));
            break;
    }
}

// Forks a child that opens the store in FOLDER and runs `writes`, sending each number `report`
// is called with down a pipe once the write before it has returned. The child is killed with
// SIGKILL as soon as `killAfter` numbers have arrived. Returns the numbers received.
std::vector<uint32_t> RunAndKill(
    const std::string& folder, uint32_t killAfter,
    const std::function<void(KeyValueStore&, const std::function<void(uint32_t)>&)>& writes,
    bool* killedMidStream) {
    // When no pipe can be made the result is empty and *killedMidStream is left untouched, so
    // callers set it to false beforehand.
    int fds[2];
    if (pipe(fds) != 0) return {};
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        std::string error;
        auto store = KeyValueStore::Open(folder, &error);
        // _exit and not exit: the child is a copy of the test program and must not run its exit
        // handlers or flush its buffered output a second time. Any exit of this kind, whatever the
        // code, leaves *killedMidStream false.
        if (!store) _exit(3);
        writes(*store, [&](uint32_t n) {
            // Four bytes are far below the size up to which a pipe write is atomic, so the parent
            // never sees half a number. A full pipe blocks the child here, which keeps it from
            // running far ahead of the parent.
            if (write(fds[1], &n, sizeof n) != sizeof n) _exit(4);
        });
        _exit(0);  // ran out of writes before the kill: the parent reports that as a failure
    }
    // The parent must give up its own writing end. While it held one, the reads below would never
    // see the end of the pipe after the child's death and would wait for good.
    close(fds[1]);
    std::vector<uint32_t> received;
    uint32_t n = 0;
    // Ends early, with fewer than killAfter numbers, if the child exits by itself and the pipe
    // closes.
    while (received.size() < killAfter && read(fds[0], &n, sizeof n) == sizeof n) {
        received.push_back(n);
    }
    kill(child, SIGKILL);
    // Whatever the child had reported before it died is still in the pipe.
    while (read(fds[0], &n, sizeof n) == sizeof n) received.push_back(n);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    *killedMidStream = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    return received;
}

TEST(StoreDurability, EveryWriteThatReturnedSurvivesSigkill) {
    TempDir dir;
    bool killed = false;
    // Enough writes that the log has been checkpointed into the main file at least once.
    std::vector<uint32_t> acked = RunAndKill(
        dir.Path(), 4000,
        [](KeyValueStore& store, const std::function<void(uint32_t)>& report) {
            // The bound lies far above the 4000 reports awaited, so the kill finds the child still
            // writing.
            for (uint32_t n = 0; n < 10'000'000; ++n) {
                StreamWrite(store, n);
                report(n);
            }
        },
        &killed);
    ASSERT_TRUE(killed) << "the child must die mid-stream, not finish";
    ASSERT_GE(acked.size(), 4000u);

    const std::string path = dir / "prefs.sqlite";
    EXPECT_EQ(IntegrityCheck(path), "ok");

    iron::Log::Clear();
    std::string error;
    auto store = KeyValueStore::Open(dir.Path(), &error);
    ASSERT_NE(store, nullptr) << error;
    EXPECT_THAT(iron::Log::All(), IsEmpty()) << "a killed store is not damaged";
    int lastCounter = -1;
    size_t missing = 0;
    for (uint32_t n : acked) {
        const std::string id = std::to_string(n);
        switch (n % 4) {
            case 0:
                // The comparison yields 0 or 1, so missing counts the writes that came back with
                // another value.
                missing += store->GetInt("int/" + id) != static_cast<int>(n);
                break;
            case 1:
                missing += store->GetFloat("float/" + id) != static_cast<float>(n) + 0.5f;
                break;
            case 2:
                missing += store->GetString("text/" + id) != "value '" + id;
                break;
            case 3:
                // The counter is overwritten in place, so earlier values cannot be checked; only
                // the last one reported is kept for the range check below.
                lastCounter = static_cast<int>(n);
                break;
        }
    }
    EXPECT_EQ(missing, 0u) << "of " << acked.size() << " returned writes";
    // The counter may be one write ahead of the last report, never behind it.
    EXPECT_GE(store->GetInt("counter"), lastCounter);
    // The child may have stored a value and died before reporting it. With reports up to 4002 the
    // last counter known is 3999, while write 4003 may already be in the store: 3999 + 4.
    EXPECT_LE(store->GetInt("counter"), lastCounter + 4);
}

TEST(StoreDurability, AGroupCutShortByAKillLeavesNoneOfItsWrites) {
    TempDir dir;
    bool killed = false;
    std::vector<uint32_t> acked = RunAndKill(
        dir.Path(), 2,
        [](KeyValueStore& store, const std::function<void(uint32_t)>& report) {
            // Committed by itself before the group begins, so this is the value that has to come
            // back: 40, not the 140 set inside the group.
            store.SetInt("Cash", 40);
            report(1);
            store.RunAtomically([&] {
                store.SetInt("FirstRun", 3);
                store.SetInt("Cash", store.GetInt("Cash") + 100);
                report(2);  // the group is half done when the kill comes
                // Holds the group open until the signal arrives. SIGKILL does not let the process
                // resume, so neither the last write nor the commit is reached.
                pause();
                store.SetInt("UnlockPlayer0", 3);
            });
        },
        &killed);
    ASSERT_TRUE(killed);
    ASSERT_EQ(acked.size(), 2u);
    std::string error;
    auto store = KeyValueStore::Open(dir.Path(), &error);
    ASSERT_NE(store, nullptr) << error;
    EXPECT_EQ(store->GetInt("Cash"), 40);
    EXPECT_FALSE(store->HasKey("FirstRun"));
    EXPECT_FALSE(store->HasKey("UnlockPlayer0"));
}

// Builds a store through the real code and returns the path of its main file. The store is closed
// on return, so the caller can read or rewrite the file with no connection open on it.
std::string MakeRealStore(const TempDir& dir) {
    std::string error;
    auto store = KeyValueStore::Open(dir.Path(), &error);
    EXPECT_NE(store, nullptr) << error;
    // Enough rows for the table to span several pages.
    for (int i = 0; i < 300; ++i) {
        // The value follows from the index: "key1" holds 100 times 'b', which later tests compare
        // against. The 300 values come to 30,000 bytes, more than the 16,384 that the damage cases
        // demand.
        store->SetString("key" + std::to_string(i),
                         std::string(100, static_cast<char>('a' + i % 26)));
    }
    return dir / "prefs.sqlite";
}

std::vector<std::string> AsideFiles(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // The side files (-wal, -shm) travel with the main file and are not counted.
        std::string name = entry.path().filename().string();
        bool side = name.ends_with("-wal") || name.ends_with("-shm");
        // Matches the start of the name only, since what follows the prefix differs from one
        // renamed file to the next.
        if (name.rfind("prefs.sqlite.broken-", 0) == 0 && !side) {
            found.push_back(entry.path().string());
        }
    }
    return found;
}

TEST(StoreCorruption, AnUnusableFileIsMovedAsideWithItsBytesAndAFreshStoreOpens) {
    struct Case {
        const char* what;
        // Leaves a file at the given path; returns nothing, the test reads the bytes after.
        std::function<void(const TempDir&, const std::string& path)> make;
        // When false, the test also expects an empty log: nothing was lost, so there is nothing to
        // tell.
        bool movedAside;
    };
    const Case cases[] = {
        {"garbage bytes",
         [](const TempDir&, const std::string& path) {
             std::string bytes;
             // A fixed pattern, the same on every run. It starts with bytes 0 and 138, which is
             // not how a SQLite file begins.
             for (int i = 0; i < 8192; ++i) bytes.push_back(static_cast<char>((i * 7919) % 251));
             WriteBytes(path, bytes);
         },
         true},
        {"truncated real store",
         [](const TempDir& dir, const std::string& path) {
             MakeRealStore(dir);
             std::string bytes = ReadBytes(path);
             ASSERT_GT(bytes.size(), 4u * 4096);
             // The first half keeps a valid header and loses the later pages, so the file still
             // looks like a database at its start.
             WriteBytes(path, bytes.substr(0, bytes.size() / 2));
         },
         true},
        {"a page in the middle scribbled over",
         [](const TempDir& dir, const std::string& path) {
             MakeRealStore(dir);
             std::string bytes = ReadBytes(path);
             ASSERT_GT(bytes.size(), 4u * 4096);
             // With 4096-byte pages this is the third page, bytes 8192 to 12287. The header and
             // the schema on the first page stay intact, so the damage lies beyond what a look at
             // the start would show.
             for (size_t i = 2 * 4096; i < 3 * 4096; ++i) bytes[i] = static_cast<char>(i * 31);
             WriteBytes(path, bytes);
         },
         true},
        {"newer schema version",
         [](const TempDir& dir, const std::string& path) {
             MakeRealStore(dir);
             // The rows are intact and readable; the version alone makes the file unusable. Taking
             // it from kSchemaVersion keeps the case one step ahead when the schema moves on.
             RunSql(path, "PRAGMA user_version = " +
                              std::to_string(KeyValueStore::kSchemaVersion + 1) + ";");
         },
         true},
        {"another program's database",
         [](const TempDir&, const std::string& path) {
             // Sound SQLite with neither a prefs table nor a version set, so user_version stays at
             // its default of 0.
             RunSql(path,
                    "CREATE TABLE scores(who TEXT, points INT);"
                    "INSERT INTO scores VALUES('x', 1);");
         },
         true},
        {"a view where the table should be",
         [](const TempDir&, const std::string& path) {
             // The name, the columns and the version look right; what gives it away is that prefs
             // is a view and not a table.
             RunSql(path,
                    "CREATE TABLE other(name TEXT, kind INTEGER, value);"
                    "CREATE VIEW prefs AS SELECT name, kind, value FROM other;"
                    "PRAGMA user_version = 1;");
         },
         true},
        {"a table of another shape",
         [](const TempDir&, const std::string& path) {
             // Without a unique key on name, "Cash" can stand there twice, as 5 and as 6, and a
             // lookup would have no single answer.
             RunSql(path,
                    "CREATE TABLE prefs(name TEXT, kind INTEGER, value);"
                    "INSERT INTO prefs VALUES('Cash', 0, 5), ('Cash', 0, 6);"
                    "PRAGMA user_version = 1;");
         },
         true},
        {"zero-length file is simply a new store",
         [](const TempDir&, const std::string& path) { WriteBytes(path, ""); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir / "prefs.sqlite";
        c.make(dir, path);
        // Read before the open, which renames the file and puts a fresh one at the same path.
        const std::string original = ReadBytes(path);
        // Building the case may itself have opened a store, so earlier messages are dropped before
        // the count.
        iron::Log::Clear();

        std::string error;
        auto store = KeyValueStore::Open(dir.Path(), &error);
        ASSERT_NE(store, nullptr) << error;
        EXPECT_THAT(store->Keys(), IsEmpty());

        std::vector<std::string> aside = AsideFiles(dir.Path());
        if (c.movedAside) {
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_TRUE(ReadBytes(aside[0]) == original) << "the aside file holds the old bytes";
            ASSERT_EQ(iron::Log::All().size(), 1u);
            EXPECT_THAT(iron::Log::All()[0], HasSubstr(path));
            EXPECT_THAT(iron::Log::All()[0], HasSubstr(aside[0]));
        } else {
            EXPECT_THAT(aside, IsEmpty());
            EXPECT_THAT(iron::Log::All(), IsEmpty());
        }

        // The fresh store is a real one: it keeps what is written and reopens without a fuss.
        store->SetInt("Cash", 100);
        // Closed first, so that the value below is read back from disk by a new connection.
        store.reset();
        iron::Log::Clear();
        store = KeyValueStore::Open(dir.Path(), &error);
        ASSERT_NE(store, nullptr) << error;
        EXPECT_EQ(store->GetInt("Cash"), 100);
        EXPECT_THAT(iron::Log::All(), IsEmpty());
        // Still one file or none, as after the first open: the fresh store must not be taken for a
        // broken one in its turn.
        EXPECT_EQ(AsideFiles(dir.Path()).size(), aside.size());
    }
}

TEST(StoreCorruption, TriggersAndViewsTheGameDidNotMakeAreDroppedAndTheValuesKept) {
    TempDir dir;
    const std::string path = MakeRealStore(dir);
    // The first trigger aborts every insert, so SetInt below fails if it survives. The second has
    // a space and a double quote in its name, so dropping it takes proper quoting of the
    // identifier.
    RunSql(path,
           "CREATE TRIGGER no_writes BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'no'); END;"
           "CREATE TRIGGER \"odd \"\"name\" BEFORE DELETE ON prefs BEGIN SELECT 1; END;"
           "CREATE VIEW peek AS SELECT name FROM prefs;");
    iron::Log::Clear();
    std::string error;
    auto store = KeyValueStore::Open(dir.Path(), &error);
    ASSERT_NE(store, nullptr) << error;
    // Three objects are dropped, yet a single message is expected.
    ASSERT_EQ(iron::Log::All().size(), 1u);
    EXPECT_THAT(iron::Log::All()[0], HasSubstr("no_writes"));
    EXPECT_EQ(store->GetString("key1"), std::string(100, 'b'));
    EXPECT_TRUE(store->SetInt("Cash", 300));
    EXPECT_TRUE(store->DeleteKey("key2"));
    store.reset();
    store = KeyValueStore::Open(dir.Path(), &error);
    ASSERT_NE(store, nullptr) << error;
    EXPECT_EQ(store->GetInt("Cash"), 300);
    EXPECT_FALSE(store->HasKey("key2"));
    EXPECT_THAT(AsideFiles(dir.Path()), IsEmpty());
}

TEST(StoreCorruption, AFolderNamedLikeTheStoreIsAnErrorNamingItAndIsLeftAlone) {
    TempDir dir;
    const std::string path = dir / "prefs.sqlite";
    // The inner folder makes the outer one non-empty, so the last check shows that the contents
    // were left in place too.
    std::filesystem::create_directories(path + "/inside");
    std::string error;
    EXPECT_EQ(KeyValueStore::Open(dir.Path(), &error), nullptr);
    EXPECT_THAT(error, HasSubstr(path));
    EXPECT_THAT(error, HasSubstr("is a folder"));
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(path + "/inside"));
}

// What stands where the store or its side files go and is no plain file (a FIFO, a folder
// named like the log) would block the open or fail it: it is renamed aside with whatever it
// holds, the player is to be told, and the store opens with the values it had.
TEST(StoreCorruption, WhatIsNoFileInTheStoresPlacesIsSetAsideAndTheStoreOpens) {
    struct Case {
        const char* what;
        const char* name;  // in the save folder
        bool fifo;         // else a folder with a file inside
        bool realStore;    // a store with values beside it
    } cases[] = {
        {"a FIFO in the store's place", "prefs.sqlite", true, false},
        {"a folder named like the log", "prefs.sqlite-wal", false, true},
        {"a folder named like the rollback journal", "prefs.sqlite-journal", false, true},
        {"a FIFO named like the shared memory", "prefs.sqlite-shm", true, true},
        {"a FIFO named like the log, no store yet", "prefs.sqlite-wal", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        if (c.realStore) MakeRealStore(dir);
        const std::string odd = dir / c.name;
        if (c.fifo) {
            ASSERT_EQ(mkfifo(odd.c_str(), 0644), 0);
        } else {
            std::filesystem::create_directories(odd);
            WriteBytes(odd + "/keep.txt", "mine");
        }
        iron::Log::Clear();
        std::string error;
        bool setAside = false;
        auto store = KeyValueStore::Open(dir.Path(), &error, &setAside);
        ASSERT_NE(store, nullptr) << error;
        EXPECT_TRUE(setAside);
        // With no earlier store the key is missing, and a missing string reads as empty.
        EXPECT_EQ(store->GetString("key1"), c.realStore ? std::string(100, 'b') : "");
        EXPECT_TRUE(store->SetInt("Cash", 42));
        // Renamed, never deleted: the folder's file is still there under the new name.
        int kept = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
            std::string n = e.path().filename().string();
            // An entry with exactly the old name is skipped, since SQLite may have made its own
            // file there by now. In the folder cases plain files are skipped as well, so that
            // keep.txt is looked for only inside folders.
            if (n.rfind(c.name, 0) != 0 || n == c.name || (!c.fifo && !e.is_directory())) continue;
            if (c.fifo ? e.is_fifo() : ReadBytes(e.path().string() + "/keep.txt") == "mine") ++kept;
        }
        EXPECT_EQ(kept, 1);
        ASSERT_GE(iron::Log::All().size(), 1u);
        EXPECT_THAT(iron::Log::All()[0], HasSubstr(odd));
        store.reset();
        store = KeyValueStore::Open(dir.Path(), &error, &setAside);
        ASSERT_NE(store, nullptr) << error;
        // The flag still holds true from the first open, so this also shows that Open writes false
        // when nothing was moved.
        EXPECT_FALSE(setAside) << "nothing in the way the second time";
        EXPECT_EQ(store->GetInt("Cash"), 42);
    }
}

TEST(StoreCorruption, TheCopyMovedAsideKeepsTheSavesStillInItsLog) {
    TempDir dir;
    const std::string path = dir / "prefs.sqlite";
    {
        // This store only creates the file and its table; the end of the block closes it before
        // the raw connection below takes over.
        std::string error;
        auto store = KeyValueStore::Open(dir.Path(), &error);
        ASSERT_NE(store, nullptr) << error;
    }
    // A game that died with its newest saves in the write-ahead log, and a version this build
    // does not read: both live only in the log.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // Closing the last connection normally copies the log into the main file and deletes it.
    // Switched off, the close leaves the log behind as a crash would.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode = WAL;"
                           "INSERT INTO prefs VALUES('Newest', 0, 42);"
                           "PRAGMA user_version = 99;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    ASSERT_TRUE(std::filesystem::exists(path + "-wal"));
    ASSERT_GT(std::filesystem::file_size(path + "-wal"), 0u);

    std::string error;
    auto store = KeyValueStore::Open(dir.Path(), &error);
    ASSERT_NE(store, nullptr) << error;
    EXPECT_FALSE(store->HasKey("Newest"));
    std::vector<std::string> aside = AsideFiles(dir.Path());
    ASSERT_EQ(aside.size(), 1u);
    // SQLite looks for a log under the database's own name plus "-wal". The row is found only if
    // the log was renamed to match or merged before the move; renaming the main file alone would
    // lose it.
    ASSERT_EQ(sqlite3_open_v2(aside[0].c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE name = 'Newest';", -1, &stmt,
                                 nullptr),
              SQLITE_OK);
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_ROW) << "the aside copy lost the log's saves";
    EXPECT_EQ(sqlite3_column_int(stmt, 0), 42);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

TEST(StoreDurability, AGroupIsCommittedForEveryoneNotOnlyForItsOwnConnection) {
    TempDir dir;
    std::string error;
    auto store = KeyValueStore::Open(dir.Path(), &error);
    ASSERT_NE(store, nullptr) << error;
    // The first store stays open while the second one reads, so the values cannot owe their commit
    // to a close.
    EXPECT_TRUE(store->RunAtomically([&] {
        store->SetInt("Cash", 150);
        store->SetInt("LevelsOfStory_One", 2);
    }));
    // Another connection sees only what was committed.
    auto other = KeyValueStore::Open(dir.Path(), &error);
    ASSERT_NE(other, nullptr) << error;
    EXPECT_EQ(other->GetInt("Cash"), 150);
    EXPECT_EQ(other->GetInt("LevelsOfStory_One"), 2);
}

TEST(StoreFaults, AWriteThatFailsSaysSoKeepsTheOldValueAndLogsOnce) {
    for (int code : {SQLITE_FULL, SQLITE_READONLY, SQLITE_IOERR}) {
        SCOPED_TRACE(sqlite3_errstr(code));
        TempDir dir;
        std::string error;
        auto store = KeyValueStore::Open(dir.Path(), &error);
        ASSERT_NE(store, nullptr) << error;
        store->SetInt("Cash", 250);
        iron::Log::Clear();
        // The fault is set on the class, not on this store, so it reaches other stores in the
        // process until it is cleared below.
        KeyValueStore::SetWriteFault([code] { return code; });
        EXPECT_FALSE(store->SetInt("Cash", 999));
        EXPECT_FALSE(store->SetString("PlayerName", "Ann"));
        // The lambda ignores what SetInt returned, so the group has to report the failure by
        // itself.
        EXPECT_FALSE(store->RunAtomically([&] { store->SetInt("Cash", 1); }));
        KeyValueStore::SetWriteFault(nullptr);
        EXPECT_EQ(store->GetInt("Cash"), 250);
        EXPECT_FALSE(store->HasKey("PlayerName"));
        // Three calls failed and one message is expected, so a full disk does not flood the log.
        EXPECT_EQ(iron::Log::All().size(), 1u) << testing::PrintToString(iron::Log::All());
        EXPECT_TRUE(store->SetInt("Cash", 300)) << "the store works again afterwards";
        EXPECT_EQ(store->GetInt("Cash"), 300);
    }
}

TEST(StoreCorruption, ASecondBrokenFileInTheSameSecondDoesNotOverwriteTheFirstAside) {
    TempDir dir;
    const std::string path = dir / "prefs.sqlite";
    std::string error;
    WriteBytes(path, std::string(4096, 'A'));
    ASSERT_NE(KeyValueStore::Open(dir.Path(), &error), nullptr) << error;
    // The first open left a fresh store at this path, already closed because its result was not
    // kept. Its side files go too, or an old log could be applied to the new bytes; removing one
    // that does not exist is no error.
    std::filesystem::remove(path);
    std::filesystem::remove(path + "-wal");
    std::filesystem::remove(path + "-shm");
    WriteBytes(path, std::string(4096, 'B'));
    ASSERT_NE(KeyValueStore::Open(dir.Path(), &error), nullptr) << error;

    std::vector<std::string> contents;
    for (const std::string& aside : AsideFiles(dir.Path())) contents.push_back(ReadBytes(aside));
    // Both opens normally fall within one second, so a name built from the time alone would let
    // the second rename replace the first file. The order is left open because a folder listing
    // has none.
    EXPECT_THAT(contents,
                testing::UnorderedElementsAre(std::string(4096, 'A'), std::string(4096, 'B')));
}

}  // namespace
