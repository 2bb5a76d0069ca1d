/*
 * Exercises a typed key-value store of ints, floats and text, and the static Prefs facade that
 * forwards to one attached store. The parameterised tests run one body against a store opened in a
 * temporary folder and against an in-memory one, so they may rely only on what both share. The
 * file tests add what needs a disk: reopening, creating folders, and writes that fail for lack of
 * room. The process-wide log, file-size limit and attached Prefs store are shared by the tests, so
 * a test that depends on one of them sets it up first, and the limit and the Prefs store are put
 * back afterwards.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>

#include "engine/Log.h"
#include "engine/store/KeyValueStore.h"
#include "engine/store/Prefs.h"
#include "tests/store/TempDir.h"

using iron::KeyValueStore;
using iron::ValueKind;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

// Counts lines, not occurrences: the comparison adds 0 or 1, so a line that holds the text twice
// still counts once. Clear the log first if earlier lines must not count.
size_t LogLinesWith(const std::string& text) {
    size_t n = 0;
    for (const std::string& line : iron::Log::All()) n += line.find(text) != std::string::npos;
    return n;
}

// Every behaviour below must hold for the file store and the in-memory one alike.
struct StoreFactory {
    // Becomes the suffix of the generated test names, so it must be unique and hold only
    // characters GoogleTest accepts there, which rules out spaces and dashes.
    const char* name;
    std::function<std::unique_ptr<KeyValueStore>(const TempDir&)> open;
};

// GoogleTest builds a new fixture object for each test, so no test sees keys written by another
// one.
class EitherStore : public testing::TestWithParam<StoreFactory> {
  protected:
    void SetUp() override {
        store = GetParam().open(dir);
        // A fatal failure in SetUp makes GoogleTest skip the test body, which is why the bodies
        // use store without checking it for null.
        ASSERT_NE(store, nullptr);
    }
    // Declared before store on purpose: members are destroyed in reverse order, so the store is
    // closed while its folder object still exists.
    TempDir dir;
    std::unique_ptr<KeyValueStore> store;
};

// Parameters are combined with the TEST_P bodies when the tests start, so bodies written further
// down, the one after the namespace included, also run for both stores.
INSTANTIATE_TEST_SUITE_P(
    Stores, EitherStore,
    testing::Values(StoreFactory{"OnDisk",
                                 [](const TempDir& d) {
                                     // The message is dropped here; a failed open shows up as the
                                     // null store that SetUp asserts on.
                                     std::string error;
                                     return KeyValueStore::Open(d.Path(), &error);
                                 }},
                    StoreFactory{"InMemory",
                                 [](const TempDir&) { return KeyValueStore::OpenInMemory(); }}),
    [](const testing::TestParamInfo<StoreFactory>& info) { return info.param.name; });

// The getters give a default for a missing key, so their result alone cannot tell absent from a
// stored zero or empty text. HasKey and KindOf make that difference.
TEST_P(EitherStore, AbsentKeysReadAsTheDefaultOfEachKind) {
    EXPECT_EQ(store->GetInt("Cash"), 0);
    EXPECT_EQ(store->GetFloat("Cash"), 0.0f);
    EXPECT_EQ(store->GetString("Cash"), "");
    EXPECT_FALSE(store->HasKey("Cash"));
    EXPECT_EQ(store->KindOf("Cash"), std::nullopt);
    EXPECT_THAT(store->Keys(), IsEmpty());
}

// A getter of the wrong kind gives its default and never converts: after SetString("k", "100"),
// GetInt is 0 and GetFloat is 0.0f, while GetString is "100".
TEST_P(EitherStore, EachKindReadsBackExactlyAndOnlyThroughItsOwnGetter) {
    struct Case {
        const char* what;
        std::function<void(KeyValueStore&)> write;
        ValueKind kind;
        // What each of the three getters must return after the write. Only the one that matches
        // kind may differ from its default.
        int asInt;
        float asFloat;
        std::string asText;
    };
    const Case cases[] = {
        {"int max", [](KeyValueStore& s) { s.SetInt("k", INT_MAX); }, ValueKind::Int, INT_MAX, 0.0f,
         ""},
        {"int min", [](KeyValueStore& s) { s.SetInt("k", INT_MIN); }, ValueKind::Int, INT_MIN, 0.0f,
         ""},
        {"int zero is stored, not absent", [](KeyValueStore& s) { s.SetInt("k", 0); },
         ValueKind::Int, 0, 0.0f, ""},
        {"float with no short decimal form", [](KeyValueStore& s) { s.SetFloat("k", 0.1f); },
         ValueKind::Float, 0, 0.1f, ""},
        {"float tiny", [](KeyValueStore& s) { s.SetFloat("k", 1e-7f); }, ValueKind::Float, 0, 1e-7f,
         ""},
        {"float max", [](KeyValueStore& s) { s.SetFloat("k", FLT_MAX); }, ValueKind::Float, 0,
         FLT_MAX, ""},
        {"float negative", [](KeyValueStore& s) { s.SetFloat("k", -5.25f); }, ValueKind::Float, 0,
         -5.25f, ""},
        {"text of digits stays text", [](KeyValueStore& s) { s.SetString("k", "100"); },
         ValueKind::Text, 0, 0.0f, "100"},
        {"empty text is stored, not absent", [](KeyValueStore& s) { s.SetString("k", ""); },
         ValueKind::Text, 0, 0.0f, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Start from a value of every other kind: a write replaces the key's kind as well.
        store->SetString("k", "previous");
        store->SetInt("k", 77);
        store->SetFloat("k", 7.5f);
        c.write(*store);
        EXPECT_EQ(store->KindOf("k"), c.kind);
        EXPECT_TRUE(store->HasKey("k"));
        EXPECT_EQ(store->GetInt("k"), c.asInt);
        // Compared without a tolerance, so a float that passes through a shortened decimal form
        // and comes back slightly off fails here.
        EXPECT_EQ(store->GetFloat("k"), c.asFloat);
        EXPECT_EQ(store->GetString("k"), c.asText);
        // Four writes of three kinds went to the same key, and it must still be listed once: a
        // store that kept an entry per kind would show it more often.
        EXPECT_THAT(store->Keys(), ElementsAre("k"));
    }
}

// Equality works as the check because infinity equals itself; the same test written with NaN would
// fail even if the value were kept.
TEST_P(EitherStore, InfiniteFloatSurvives) {
    store->SetFloat("k", INFINITY);
    EXPECT_EQ(store->GetFloat("k"), INFINITY);
}

TEST_P(EitherStore, OddKeysAndValuesAreStoredExactly) {
    // The text with a zero byte is given its length, 3 + 1 + 6 = 10, because building it from the
    // bare literal would stop at the zero and leave just "nul".
    const std::string odd[] = {
        "Robert'); DROP TABLE prefs;--",
        "\"double\" and 'single' quotes",
        "% _ ? ?1 :name @x $y * ; -- /* */",
        "\xF0\x9F\x90\x8E rider \xE2\x9A\x94\xEF\xB8\x8F",  // emoji
        std::string("nul\0inside", 10),
        "",
        std::string(100000, 'x'),
        "trailing space ",
    };
    for (const std::string& s : odd) {
        store->SetString(s, s);
        // Reusing one key tests the string as a value, apart from its use as a key in the line
        // above.
        store->SetString("name", s);
        EXPECT_EQ(store->GetString("name"), s);
    }
    // Read back only after all the writes, so a key that overwrote another one is noticed. The
    // message is cut to 40 characters because one of the strings is 100000 long.
    for (const std::string& s : odd) EXPECT_EQ(store->GetString(s), s) << s.substr(0, 40);
    // Keys are distinct by every byte: "nul" is not the key "nul\0inside".
    EXPECT_FALSE(store->HasKey("nul"));
    // Eight odd strings plus the key "name" make nine; fewer would mean that two keys were taken
    // for the same one.
    EXPECT_EQ(store->Keys().size(), std::size(odd) + 1);
}

TEST_P(EitherStore, KeysAreSortedAndDeletesRemoveExactlyWhatTheySay) {
    store->SetInt("b", 1);
    store->SetFloat("a", 1.0f);
    store->SetString("c", "1");
    store->SetInt("B", 1);
    store->SetInt("UnlockPlayer12", 3);
    store->SetInt("UnlockPlayer2", 3);
    // The order is by byte value: capitals come before small letters, and "UnlockPlayer12" comes
    // before "UnlockPlayer2" because '1' is less than '2'.
    EXPECT_THAT(store->Keys(), ElementsAre("B", "UnlockPlayer12", "UnlockPlayer2", "a", "b", "c"));

    store->DeleteKey("b");
    // Deleting a key that does not exist must pass quietly and leave the others alone.
    store->DeleteKey("absent");
    EXPECT_FALSE(store->HasKey("b"));
    EXPECT_EQ(store->GetInt("b"), 0);
    EXPECT_THAT(store->Keys(), ElementsAre("B", "UnlockPlayer12", "UnlockPlayer2", "a", "c"));

    store->DeleteAll();
    EXPECT_THAT(store->Keys(), IsEmpty());
    store->SetInt("after", 5);
    EXPECT_EQ(store->GetInt("after"), 5);
}

TEST_P(EitherStore, AGroupOfWritesIsVisibleInsideAndKeptAsAWhole) {
    store->RunAtomically([&] {
        store->SetInt("Cash", 100);
        // The read must see the write made just before it in the same, still uncommitted group:
        // 100 + 50 gives the 150 expected below.
        store->SetInt("Cash", store->GetInt("Cash") + 50);
        // A group inside a group must join the outer one. SQLite refuses a BEGIN within an open
        // transaction, so nesting cannot simply start a second one.
        store->RunAtomically([&] { store->SetString("PlayerName", "Ann"); });
    });
    EXPECT_EQ(store->GetInt("Cash"), 150);
    EXPECT_EQ(store->GetString("PlayerName"), "Ann");
    // Single writes after the group are committed on their own again.
    store->SetInt("Next", 3);
    EXPECT_EQ(store->GetInt("Next"), 3);
}

TEST(KeyValueStoreFile, ValuesSurviveClosingAndReopening) {
    TempDir dir;
    std::string error;
    {
        auto store = KeyValueStore::Open(dir.Path(), &error);
        ASSERT_NE(store, nullptr) << error;
        EXPECT_EQ(store->Path(), dir / "prefs.sqlite");
        store->SetInt("Cash", -50);
        store->SetFloat("Sensitivity", 5.0f);
        store->SetString("PlayerName", "Zo\xC3\xAB 'O\"Neil");
        store->SetInt("Gone", 1);
        store->DeleteKey("Gone");
    }
    // Cleared after the first store has closed, so the check for silence at the end covers the
    // second opening alone.
    iron::Log::Clear();
    auto store = KeyValueStore::Open(dir.Path(), &error);
    ASSERT_NE(store, nullptr) << error;
    EXPECT_EQ(store->GetInt("Cash"), -50);
    EXPECT_EQ(store->GetFloat("Sensitivity"), 5.0f);
    EXPECT_EQ(store->GetString("PlayerName"), "Zo\xC3\xAB 'O\"Neil");
    EXPECT_THAT(store->Keys(), ElementsAre("Cash", "PlayerName", "Sensitivity"));
    EXPECT_THAT(iron::Log::All(), IsEmpty()) << "a healthy store is opened silently";
}

TEST(KeyValueStoreFile, FolderThatCannotBeCreatedGivesAnErrorNotAStore) {
    TempDir dir;
    WriteBytes(dir / "plain-file", "not a folder");
    struct Case {
        const char* what;
        std::string folder;
    };
    const Case cases[] = {
        {"below a regular file", dir / "plain-file/save"},
        {"is a regular file", dir / "plain-file"},
        {"empty path", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_EQ(KeyValueStore::Open(c.folder, &error), nullptr);
        EXPECT_FALSE(error.empty());
        if (!c.folder.empty()) {
            EXPECT_THAT(error, HasSubstr(c.folder));
        }
        // A caller that does not want the message must not crash either.
        EXPECT_EQ(KeyValueStore::Open(c.folder, nullptr), nullptr);
    }
    // The failed attempts must not have replaced or changed the file that stood in the way.
    EXPECT_EQ(ReadBytes(dir / "plain-file"), "not a folder");
}

TEST(KeyValueStoreFile, CreatesMissingFoldersOnTheWay) {
    TempDir dir;
    std::string error;
    auto store = KeyValueStore::Open(dir / "a/b/c", &error);
    ASSERT_NE(store, nullptr) << error;
    store->SetInt("Cash", 1);
    EXPECT_TRUE(std::filesystem::exists(dir / "a/b/c/prefs.sqlite"));
}

// Files larger than the limit cannot be written while it lasts: a full disk as far as SQLite
// can tell. The limit applies to the whole process, so it is lifted as soon as the test ends.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // Must come before the limit is lowered: by default SIGXFSZ ends the process, while with
        // the signal ignored the oversized write merely fails with an error that SQLite can
        // report.
        previousHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        // Only the soft limit is lowered. An unprivileged process may raise it again up to the
        // hard limit, but could not restore a lowered hard limit.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // The limit goes first and the handler second; the other way round, a large write in
        // between could still kill the process.
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, previousHandler_);
    }

  private:
    rlimit saved_{};
    sighandler_t previousHandler_;
};

// The limit applies to each file by itself, so the largest size matters and not the sum. An empty
// folder gives 0.
rlim_t LargestFileIn(const std::string& folder) {
    rlim_t largest = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        largest = std::max<rlim_t>(largest, entry.file_size());
    }
    return largest;
}

TEST(KeyValueStoreFile, AFailedWriteKeepsTheOldValueIsLoggedOnceAndDoesNotStickAround) {
    TempDir dir;
    std::string error;
    auto store = KeyValueStore::Open(dir.Path(), &error);
    ASSERT_NE(store, nullptr) << error;
    store->SetInt("Cash", 250);
    store->SetString("PlayerName", "Ann");
    iron::Log::Clear();
    // 4 << 20 is 4194304 bytes, far above the 65536 bytes of headroom allowed below. Small writes
    // still fit, so it is the huge values that fail.
    const std::string huge(4 << 20, 'n');
    {
        FileSizeLimit limit(LargestFileIn(dir.Path()) + 64 * 1024);
        store->SetString("PlayerName", huge);
        store->SetString("Another", huge);
        // The small write before the huge one must be undone, and the one after it must not be
        // committed on its own just because it would fit.
        store->RunAtomically([&] {
            store->SetInt("Cash", 999);
            store->SetString("Big", huge);
            store->SetInt("AfterBig", 1);
        });
    }
    // Checked once the limit is lifted, so a failure message can always be written out.
    EXPECT_EQ(store->GetString("PlayerName"), "Ann");
    EXPECT_FALSE(store->HasKey("Another"));
    EXPECT_EQ(store->GetInt("Cash"), 250) << "a failed group keeps none of its writes";
    EXPECT_FALSE(store->HasKey("Big"));
    EXPECT_FALSE(store->HasKey("AfterBig"));
    // Two single writes and one group failed, yet one line is expected: repeated failures must not
    // flood the log.
    EXPECT_EQ(LogLinesWith("could not save"), 1u) << testing::PrintToString(iron::Log::All());

    store->SetString("PlayerName", huge);
    EXPECT_EQ(store->GetString("PlayerName"), huge) << "the store works again once there is room";
    // Closed explicitly first, since the assignment below would open the second store before
    // destroying the one it replaces.
    store.reset();
    store = KeyValueStore::Open(dir.Path(), &error);
    ASSERT_NE(store, nullptr) << error;
    EXPECT_EQ(store->GetString("PlayerName"), huge);
    EXPECT_EQ(store->GetInt("Cash"), 250);
    EXPECT_EQ(LogLinesWith("moved it"), 0u);
}

// A disk full from the start: the store cannot even be opened for writing. What it holds is
// read into memory, the game plays on it, and once there is room again the next write puts
// everything (the values played meanwhile included) back on the disk.
TEST(KeyValueStoreFile, AFullDiskAtStartReadsWhatThereIsAndSavesOnceThereIsRoomAgain) {
    TempDir dir;
    std::string error;
    {
        auto store = KeyValueStore::Open(dir.Path(), &error);
        ASSERT_NE(store, nullptr) << error;
        store->SetInt("Cash", 250);
        store->SetString("PlayerName", "Ann");
        store->SetInt("Gone", 1);
    }
    // SQLite keeps its write-ahead log and shared memory in files with these suffixes. Removing a
    // file that is not there is no error, so this works whether or not closing left them behind.
    for (const char* side : {"-wal", "-shm"})
        std::filesystem::remove(dir / (std::string("prefs.sqlite") + side));
    {
        // With a limit of 0 no file can be written at any size, but reading is unaffected, so the
        // existing values can still be loaded into memory.
        FileSizeLimit full(0);
        EXPECT_EQ(KeyValueStore::Open(dir.Path(), &error), nullptr) << "cannot be written";
        iron::Prefs::UseUntilWritable(KeyValueStore::ReadIntoMemory(dir.Path()), dir.Path());
        EXPECT_TRUE(iron::Prefs::WaitingForDisk());
        EXPECT_EQ(iron::Prefs::GetInt("Cash"), 250);
        EXPECT_EQ(iron::Prefs::GetString("PlayerName"), "Ann");
        EXPECT_TRUE(iron::Prefs::SetInt("Cash", 300));
        iron::Prefs::DeleteKey("Gone");
        // Waits past the retry interval so that the next write is due to try the disk again.
        // Without the wait, still being in memory would prove only that no attempt was made.
        std::this_thread::sleep_for(
            std::chrono::duration<double>(iron::Prefs::kRetrySeconds + 0.1));
        EXPECT_TRUE(iron::Prefs::SetInt("Level", 4));
        EXPECT_TRUE(iron::Prefs::WaitingForDisk()) << "still full: still in memory";
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(iron::Prefs::kRetrySeconds + 0.1));
    // This write triggers the move back to disk. Cash went from 250 to 300 in memory and is 350
    // now; Level was written in memory only, so finding it in the file later shows that the whole
    // state was carried over.
    EXPECT_TRUE(iron::Prefs::SetInt("Cash", 350));
    EXPECT_FALSE(iron::Prefs::WaitingForDisk()) << "room again: back on the disk";
    EXPECT_EQ(iron::Prefs::Store().Path(), dir / "prefs.sqlite");
    // Detaches the facade, so that the values below are read from the file by a newly opened
    // store.
    iron::Prefs::Use(nullptr);
    auto store = KeyValueStore::Open(dir.Path(), &error);
    ASSERT_NE(store, nullptr) << error;
    EXPECT_EQ(store->GetInt("Cash"), 350);
    EXPECT_EQ(store->GetInt("Level"), 4);
    EXPECT_EQ(store->GetString("PlayerName"), "Ann");
    // The key was deleted while the disk was full and is still in the old file, so going back to
    // disk must carry over deletions as well as values.
    EXPECT_FALSE(store->HasKey("Gone"));
}

TEST(PrefsFacade, StartsOnAnEmptyInMemoryStoreAndSwitchesToTheAttachedOne) {
    // The facade is static, so a store attached earlier in the same process could still be there;
    // null puts an empty in-memory one in its place.
    iron::Prefs::Use(nullptr);
    EXPECT_THAT(iron::Prefs::Keys(), IsEmpty());
    EXPECT_EQ(iron::Prefs::Store().Path(), "");
    iron::Prefs::SetInt("Cash", 5);
    EXPECT_EQ(iron::Prefs::GetInt("Cash"), 5);

    TempDir dir;
    std::string error;
    auto disk = KeyValueStore::Open(dir.Path(), &error);
    ASSERT_NE(disk, nullptr) << error;
    disk->SetString("PlayerName", "Ann");
    iron::Prefs::Use(std::move(disk));
    EXPECT_EQ(iron::Prefs::Store().Path(), dir / "prefs.sqlite");
    // Cash was 5 in the in-memory store. Attaching another store replaces it without merging, so
    // the key reads as absent.
    EXPECT_EQ(iron::Prefs::GetInt("Cash"), 0) << "nothing leaks over from the previous store";
    EXPECT_EQ(iron::Prefs::GetString("PlayerName"), "Ann");
    iron::Prefs::SetFloat("Sensitivity", 2.5f);
    EXPECT_EQ(iron::Prefs::KindOf("Sensitivity"), ValueKind::Float);

    iron::Prefs::Use(nullptr);
    EXPECT_THAT(iron::Prefs::Keys(), IsEmpty()) << "detaching starts a fresh in-memory store";
    auto reopened = KeyValueStore::Open(dir.Path(), &error);
    ASSERT_NE(reopened, nullptr) << error;
    // Written through the facade and read by a separate store, which shows that the value reached
    // the file.
    EXPECT_EQ(reopened->GetFloat("Sensitivity"), 2.5f);
}

}  // namespace

// The web build copies the save folder to the browser's storage when told that a commit
// happened: every kind of write must tell it once, a group of writes once, and reads never.
TEST_P(EitherStore, TheCommitListenerHearsOfEveryCommitAndNothingElse) {
    int commits = 0;
    // The callback refers to a local variable, while the fixture's store outlives the test body,
    // so it must be removed before the body ends.
    store->SetCommitListener([&commits] { ++commits; });
    struct Case {
        const char* what;
        std::function<void()> act;
        int expected;
    };
    // The cases run in order on one store: the deletion removes the Cash written by the first
    // case, and the last case still has keys to delete.
    const Case cases[] = {
        {"an int", [&] { store->SetInt("Cash", 5); }, 1},
        {"a float", [&] { store->SetFloat("Volume", 0.5f); }, 1},
        {"a text", [&] { store->SetString("Name", "Aigerim"); }, 1},
        {"a deletion", [&] { store->DeleteKey("Cash"); }, 1},
        {"reads", [&] { (void)store->GetInt("Cash"), (void)store->Keys(); }, 0},
        {"a group of three",
         [&] {
             store->RunAtomically([&] {
                 store->SetInt("A", 1);
                 store->SetInt("B", 2);
                 store->SetInt("C", 3);
             });
         },
         1},
        {"everything deleted", [&] { store->DeleteAll(); }, 1},
    };
    for (const Case& c : cases) {
        commits = 0;
        c.act();
        EXPECT_EQ(commits, c.expected) << c.what;
    }
    // Null switches the notification off without affecting writes: the count stays 0 while the new
    // value 7 is stored.
    store->SetCommitListener(nullptr);
    commits = 0;
    store->SetInt("Cash", 7);
    EXPECT_EQ(commits, 0) << "after the listener was taken away";
    EXPECT_EQ(store->GetInt("Cash"), 7);
}
