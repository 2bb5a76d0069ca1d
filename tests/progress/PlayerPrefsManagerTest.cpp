/*
 * Checks PlayerPrefsManager against the key-value store beneath it. The tests act through the
 * manager on one side and read or write the same literal key through Prefs on the other, so a
 * wrong key or stored kind cannot hide behind a setter and getter that agree with each other.
 * Prefs is shared static state: the fixture points it at an in-memory store for the length of a
 * test. The two on-disk tests use real files instead, to check that the first-run values are saved
 * as one unit even when writing is cut off.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <climits>
#include <functional>
#include <map>
#include <string>

#include "engine/store/Prefs.h"
#include "game/progress/PlayerPrefsManager.h"
#include "tests/store/KillAtEveryWrite.h"
#include "tests/store/TempDir.h"

using iron::Prefs;
using iron::ValueKind;
using testing::ElementsAre;
using testing::IsEmpty;
using P = PlayerPrefsManager;

namespace {

// Tests built on this fixture start from an empty store, so none depends on what another one left
// behind.
class PlayerPrefsManagerTest : public testing::Test {
  protected:
    void SetUp() override { Prefs::Use(iron::KeyValueStore::OpenInMemory()); }
    void TearDown() override { Prefs::Use(nullptr); }
};

// Ties a key, spelled out by hand, to the setter and getter that must use it. Taking the key from
// the manager instead would let a rename pass unnoticed.
struct IntAccessor {
    const char* key;
    std::function<void(int)> set;
    std::function<int()> get;
};

// The stored keys are the save format: a renamed key loses every player's progress. Adding
// setters are listed too; on an empty store adding reads like setting.
const std::vector<IntAccessor>& IntAccessors() {
    // Built once, on the first call. The key does not always follow the accessor's name:
    // SetTutorials stores under "SwipeTut" and SetSMap under "Map".
    static const std::vector<IntAccessor> rows = {
        {"FirstRun", P::SetFirstRun, P::GetFirstRun},
        {"Cash", P::SetCash, P::GetCash},
        {"IsPlayerNameSet", P::SetIsPlayerNameSet, P::GetIsPlayerNameSet},
        {"Map", P::SetSMap, P::GetMap},
        {"LevelsOfStory_One", P::SetLevelsOfStory_One, P::GetLevelsOfStory_One},
        {"LevelsOfStory_Two", P::SetLevelsOfStory_Two, P::GetLevelsOfStory_Two},
        {"CurrentLevelOfStoryOne", P::SetCurrentLevelOfStoryOne, P::GetCurrentLevelOfStoryOne},
        {"CurrentLevelOfStoryTwo", P::SetCurrentLevelOfStoryTwo, P::GetCurrentLevelOfStoryTwo},
        {"CurrentlySelectedPlayer", P::SetCurrentlySelectedPlayer, P::GetCurrentlySelectedPlayer},
        {"CurrentlySelectedSkin", P::SetCurrentlySelectedSkinPref, P::GetCurrentlySelectedSkinPref},
        {"RateGame", P::SetRateGame, P::GetRateGame},
        {"AmbientSound", P::SetAmbientSound, P::GetAmbientSound},
        {"AmbientMusic", P::SetAmbientMusic, P::GetAmbientMusic},
        {"AmbientColor", P::SetAmbientColor, P::GetAmbientColor},
        {"Quality", P::SetQuality, P::GetQuality},
        {"Next", P::SetNext, P::GetNext},
        {"IsGDPRSet", P::SetIsGDPRSet, P::GetIsGDPRSet},
        {"SwipeTut", P::SetTutorials, P::GetTutorials},
        {"GDPRValue", P::SetGDPRValue, P::GetGDPRValue},
        {"Resolution", P::SetResolution, P::GetResolution},
        {"NightMode", P::SetNightMode, P::GetNightMode},
        {"Headshot", P::SetHeadshot, P::GetHeadshot},
        {"EnemyKilled", P::SetEnemyKilled, P::GetEnemyKilled},
    };
    return rows;
}

TEST_F(PlayerPrefsManagerTest, EveryAccessorReadsAndWritesItsOwnKeyAndKind) {
    for (const IntAccessor& a : IntAccessors()) {
        SCOPED_TRACE(a.key);
        // Emptying the store for each row serves two checks: an adding setter must give 0 + 7 = 7,
        // and the key list below must hold this row's key alone.
        Prefs::DeleteAll();
        EXPECT_EQ(a.get(), 0) << "absent reads 0";
        a.set(7);
        // Comparing the whole list also catches a setter that writes a second key besides its own.
        EXPECT_THAT(Prefs::Keys(), ElementsAre(a.key));
        EXPECT_EQ(Prefs::KindOf(a.key), ValueKind::Int);
        EXPECT_EQ(Prefs::GetInt(a.key), 7);
        // Written behind the manager's back with a different number: a getter that remembered the
        // 7 would fail here.
        Prefs::SetInt(a.key, 11);
        EXPECT_EQ(a.get(), 11) << "the getter reads the store, not a copy";
    }

    // The text and float accessors do not fit IntAccessor's int signatures, so the same steps are
    // written out for them.
    Prefs::DeleteAll();
    EXPECT_EQ(P::GetPlayerName(), "");
    P::SetPlayerName("Ann");
    EXPECT_THAT(Prefs::Keys(), ElementsAre("PlayerName"));
    EXPECT_EQ(Prefs::KindOf("PlayerName"), ValueKind::Text);
    Prefs::SetString("PlayerName", "Bo");
    EXPECT_EQ(P::GetPlayerName(), "Bo");

    Prefs::DeleteAll();
    EXPECT_EQ(P::GetSensitivity(), 0.0f);
    // 2.75 and 9.5 have exact binary forms, so plain equality is enough for the float checks.
    P::SetSensitivity(2.75f);
    EXPECT_THAT(Prefs::Keys(), ElementsAre("Sensitivity"));
    EXPECT_EQ(Prefs::KindOf("Sensitivity"), ValueKind::Float);
    Prefs::SetFloat("Sensitivity", 9.5f);
    EXPECT_EQ(P::GetSensitivity(), 9.5f);
}

TEST_F(PlayerPrefsManagerTest, KnownKeysListsEveryKeyWithItsAccessorsKind) {
    // "UnlockPlayer" and "LevelStars" stand here as bare prefixes; the keys really stored under
    // them carry an index. With the 23 int rows added below, 27 entries are expected.
    std::map<std::string, ValueKind> expected = {{"PlayerName", ValueKind::Text},
                                                 {"Sensitivity", ValueKind::Float},
                                                 {"UnlockPlayer", ValueKind::Int},
                                                 {"LevelStars", ValueKind::Int}};
    for (const IntAccessor& a : IntAccessors()) expected[a.key] = ValueKind::Int;
    // Begin and end come from two separate calls, so KnownKeys must hand out the same sequence
    // each time. Building a map also merges duplicates, which is why the size is compared
    // separately below.
    std::map<std::string, ValueKind> listed(P::KnownKeys().begin(), P::KnownKeys().end());
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(P::KnownKeys().size(), expected.size()) << "no key listed twice";
}

TEST_F(PlayerPrefsManagerTest, KnownKindOfResolvesPerCharacterKeysAndNothingElse) {
    struct Case {
        std::string key;
        std::optional<ValueKind> kind;
    };
    // A suffix counts only if it is exactly how a 32-bit int prints. 2147483647 is the largest and
    // passes, one more does not; "01" and "-0" have the right value but the wrong spelling. A bare
    // prefix resolves to nothing although KnownKeys lists it, and matching is case-sensitive.
    const Case cases[] = {
        {"UnlockPlayer0", ValueKind::Int},
        {"UnlockPlayer12", ValueKind::Int},
        {"UnlockPlayer-1", ValueKind::Int},
        {"UnlockPlayer2147483647", ValueKind::Int},
        {"UnlockPlayer", std::nullopt},
        {"UnlockPlayer01", std::nullopt},
        {"UnlockPlayer1x", std::nullopt},
        {"UnlockPlayer2147483648", std::nullopt},
        {"UnlockPlayer-", std::nullopt},
        {"UnlockPlayer-0", std::nullopt},
        {"LevelStars0", ValueKind::Int},
        {"LevelStars19", ValueKind::Int},
        {"LevelStars", std::nullopt},
        {"LevelStars07", std::nullopt},
        {"LevelStarsX", std::nullopt},
        {"Sensitivity", ValueKind::Float},
        {"PlayerName", ValueKind::Text},
        {"SwipeTut", ValueKind::Int},
        {"Tutorial", std::nullopt},
        {"cash", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(P::KnownKindOf(c.key), c.kind) << c.key;
}

// Signed overflow is undefined in C++, so the manager cannot get these results from a plain int
// addition. INT_MAX + INT_MAX is 4294967294, which wraps to -2; INT_MIN + INT_MIN is -4294967296,
// which wraps to 0.
TEST_F(PlayerPrefsManagerTest, AddingSettersAddInWrappingThirtyTwoBitArithmetic) {
    struct Case {
        const char* key;
        std::function<void(int)> add;
        std::function<int()> get;
        int start;
        int amount;
        int expected;
    };
    const Case cases[] = {
        {"Cash", P::SetCash, P::GetCash, 250, 100, 350},
        {"Cash", P::SetCash, P::GetCash, -50, 20, -30},
        {"Cash", P::SetCash, P::GetCash, 10, -30, -20},
        {"Cash", P::SetCash, P::GetCash, INT_MAX, 1, INT_MIN},
        {"Cash", P::SetCash, P::GetCash, INT_MIN, -1, INT_MAX},
        {"Headshot", P::SetHeadshot, P::GetHeadshot, 5, 3, 8},
        {"Headshot", P::SetHeadshot, P::GetHeadshot, INT_MAX, INT_MAX, -2},
        {"EnemyKilled", P::SetEnemyKilled, P::GetEnemyKilled, 41, 1, 42},
        {"EnemyKilled", P::SetEnemyKilled, P::GetEnemyKilled, INT_MIN, INT_MIN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.start) + " + " +
                     std::to_string(c.amount));
        // The start value goes in through Prefs because the manager's setter would add it to the
        // previous row's result.
        Prefs::SetInt(c.key, c.start);
        c.add(c.amount);
        EXPECT_EQ(c.get(), c.expected);
        EXPECT_EQ(Prefs::GetInt(c.key), c.expected);
    }
}

TEST_F(PlayerPrefsManagerTest, DeductCashHasNoFloorAndWraps) {
    struct Case {
        // Empty means that no "Cash" key exists, which must count as a balance of 0.
        std::optional<int> stored;
        int deduct;
        int expected;
    };
    // The last row computes 0 + 2147483648, one past INT_MAX, so it wraps round to INT_MIN again.
    const Case cases[] = {
        {350, 300, 50}, {250, 300, -50},       {std::nullopt, 30, -30},
        {-50, -50, 0},  {INT_MIN, 1, INT_MAX}, {0, INT_MIN, INT_MIN},
    };
    for (const Case& c : cases) {
        Prefs::DeleteAll();
        if (c.stored) Prefs::SetInt("Cash", *c.stored);
        P::DeductCash(c.deduct);
        EXPECT_EQ(P::GetCash(), c.expected) << c.stored.value_or(0) << " - " << c.deduct;
    }
    // 250 coins, a reward of 100, then a purchase of 300.
    Prefs::SetInt("Cash", 250);
    // This adds, giving 350 before the purchase. If it replaced the balance, the final result
    // would be -200.
    P::SetCash(100);
    P::DeductCash(300);
    EXPECT_EQ(P::GetCash(), 50);
}

TEST_F(PlayerPrefsManagerTest, PerCharacterKeyIsThePrefixAndThePlainDecimalIndex) {
    struct Case {
        int index;
        const char* key;
    };
    const Case cases[] = {{0, "UnlockPlayer0"}, {4, "UnlockPlayer4"}, {12, "UnlockPlayer12"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Prefs::DeleteAll();
        EXPECT_EQ(P::GetUnlockPlayer(c.index), 0);
        P::SetUnlockPlayer(c.index, 3);
        EXPECT_THAT(Prefs::Keys(), ElementsAre(c.key));
        EXPECT_EQ(Prefs::GetInt(c.key), 3);
        EXPECT_EQ(P::GetUnlockPlayer(c.index), 3);
        // Neighbours and digit prefixes stay locked.
        EXPECT_EQ(P::GetUnlockPlayer(c.index + 1), 0);
        // Index 1 is a digit prefix of 12, so a lookup that matched only the start of a key would
        // show up here. The condition keeps the check right should a row for index 1 be added.
        EXPECT_EQ(P::GetUnlockPlayer(1), c.index == 1 ? 3 : 0);
    }
    Prefs::DeleteAll();
    P::SetUnlockPlayer(2, 3);
    EXPECT_EQ(P::GetUnlockPlayer(2), 3);
    EXPECT_EQ(P::GetUnlockPlayer(1), 0);
    EXPECT_EQ(P::GetUnlockPlayer(3), 0);
}

// Nothing is converted between kinds: the text "100" does not read as 100, nor the float 3.0 as an
// unlocked 3.
TEST_F(PlayerPrefsManagerTest, AValueOfAnotherKindUnderAKeyReadsAsTheDefault) {
    Prefs::SetString("Cash", "100");
    Prefs::SetInt("Sensitivity", 5);
    Prefs::SetFloat("PlayerName", 1.0f);
    Prefs::SetFloat("UnlockPlayer0", 3.0f);
    EXPECT_EQ(P::GetCash(), 0);
    EXPECT_EQ(P::GetSensitivity(), 0.0f);
    EXPECT_EQ(P::GetPlayerName(), "");
    EXPECT_EQ(P::GetUnlockPlayer(0), 0);
    // Adding to a text "100" starts from 0 and leaves an int behind.
    P::SetCash(5);
    EXPECT_EQ(P::GetCash(), 5);
    EXPECT_EQ(Prefs::KindOf("Cash"), ValueKind::Int);
}

TEST_F(PlayerPrefsManagerTest, FlagValuesOtherThanThreeAreReturnedAsStoredSoTheyReadAsNo) {
    // The getter must not reduce the value to yes or no. The -3 shows that the sign survives too.
    for (int stored : {1, 2, 4, -3}) {
        P::SetRateGame(stored);
        EXPECT_EQ(P::GetRateGame(), stored);
        EXPECT_NE(P::GetRateGame(), 3);
    }
}

TEST_F(PlayerPrefsManagerTest, PlayerNameIsStoredExactlyAsTyped) {
    // These cover quotes, SQL text, wildcard and parameter marks, multi-byte characters, outer
    // spaces and an empty name. The last one needs its explicit length of 3, since a string built
    // from the bare literal would end at the NUL and hold just "a".
    const std::string names[] = {
        "Robert'); DROP TABLE prefs;--",
        "O'Neil \"the\" Bold",
        "50% _off_ ?1 :a @b $c",
        "\xF0\x9F\x90\x8E Rider \xE2\x9A\x94\xEF\xB8\x8F",
        "  spaced  ",
        "",
        std::string("a\0b", 3),
    };
    // A bystander value: if a name were run as part of a statement, this key could change or
    // vanish.
    P::SetCash(100);
    for (const std::string& name : names) {
        P::SetPlayerName(name);
        EXPECT_EQ(P::GetPlayerName(), name);
    }
    EXPECT_EQ(P::GetCash(), 100) << "no name touches another key";
    EXPECT_THAT(Prefs::Keys(), ElementsAre("Cash", "PlayerName"));
}

TEST_F(PlayerPrefsManagerTest, FirstRunValuesAreExactlyTheFreshInstallSet) {
    P::WriteFirstRunValues(100);
    // ElementsAre compares order as well, so this relies on Keys returning names in ascending
    // order. The list also proves what the value checks below cannot: "Quality" and
    // "CurrentlySelectedPlayer" are written as 0, which an absent key would read as too.
    EXPECT_THAT(
        Prefs::Keys(),
        ElementsAre("AmbientMusic", "AmbientSound", "Cash", "CurrentlySelectedPlayer", "FirstRun",
                    "IsGDPRSet", "IsPlayerNameSet", "LevelsOfStory_One", "LevelsOfStory_Two", "Map",
                    "PlayerName", "Quality", "Sensitivity", "SwipeTut", "UnlockPlayer0"));
    EXPECT_EQ(P::GetFirstRun(), 3);
    EXPECT_EQ(P::GetIsGDPRSet(), 3);
    EXPECT_EQ(P::GetAmbientSound(), 3);
    EXPECT_EQ(P::GetAmbientMusic(), 3);
    EXPECT_EQ(P::GetQuality(), 0);
    EXPECT_EQ(P::GetPlayerName(), "Davivuze");
    EXPECT_EQ(P::GetIsPlayerNameSet(), 1);
    EXPECT_EQ(P::GetLevelsOfStory_One(), 1);
    EXPECT_EQ(P::GetLevelsOfStory_Two(), 1);
    EXPECT_EQ(P::GetMap(), 1);
    EXPECT_EQ(P::GetUnlockPlayer(0), 3);
    EXPECT_EQ(P::GetCurrentlySelectedPlayer(), 0);
    EXPECT_EQ(P::GetSensitivity(), 5.0f);
    EXPECT_EQ(P::GetTutorials(), 3);
    EXPECT_EQ(P::GetCash(), 100);
    EXPECT_EQ(Prefs::KindOf("Sensitivity"), ValueKind::Float);
    EXPECT_EQ(Prefs::KindOf("PlayerName"), ValueKind::Text);
}

TEST(PlayerPrefsManagerOnDisk, FirstRunValuesLandTogetherOrNotAtAll) {
    TempDir dir;
    std::string error;
    Prefs::Use(iron::KeyValueStore::Open(dir.Path(), &error));
    // Stops here unless the store is backed by the expected file; otherwise the size limit below
    // would not act on it.
    ASSERT_EQ(Prefs::Store().Path(), dir / "prefs.sqlite") << error;
    // Leave the write-ahead log room for one more commit, not for fifteen: a first start that
    // wrote its values one commit at a time would stop after the first and come back next time
    // with "FirstRun" set but no character, name or coins.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Writing past the file size limit raises SIGXFSZ, which ends the process by default. When it
    // is ignored, the write fails with an error instead and the test can go on to look at the
    // result.
    sighandler_t handler = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    // The log must already exist, or file_size throws. With 4096-byte pages, a log frame takes 24
    // + 4096 = 4120 bytes, so 8192 more bytes hold one frame but not two (8240). Only the soft
    // limit is lowered, which lets the process raise it again afterwards.
    limit.rlim_cur = std::filesystem::file_size(dir / "prefs.sqlite-wal") + 8192;
    setrlimit(RLIMIT_FSIZE, &limit);
    P::WriteFirstRunValues(100);
    // Put back before any expectation runs, because the limit covers every file this process
    // writes, including test output sent to a file.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, handler);

    EXPECT_EQ(Prefs::Keys().size(), 15u) << testing::PrintToString(Prefs::Keys());
    EXPECT_EQ(P::GetFirstRun(), 3);
    EXPECT_EQ(P::GetUnlockPlayer(0), 3);
    EXPECT_EQ(P::GetCash(), 100);
    // There is no fixture here to do this, and it has to happen before dir is destroyed at the end
    // of the test.
    Prefs::Use(nullptr);
}

TEST(PlayerPrefsManagerOnDisk, AKillAtAnyWriteOfTheFirstRunLeavesAllOrNothing) {
    TempDir dir;
    int kills = KillAtEveryWrite(
        dir / "save", [](iron::KeyValueStore&) {}, [] { P::WriteFirstRunValues(100); },
        [](iron::KeyValueStore& s, int kill) {
            size_t keys = s.Keys().size();
            // A count between 0 and 15 would mean that a restart finds a half-written first run.
            EXPECT_TRUE(keys == 0 || keys == 15) << "killed at write " << kill << ": " << keys;
            if (keys == 15) {
                EXPECT_EQ(s.GetInt("FirstRun"), 3) << kill;
                EXPECT_EQ(s.GetInt("Cash"), 100) << kill;
                EXPECT_EQ(s.GetInt("UnlockPlayer0"), 3) << kill;
            }
            // Kill 0 must show the full set. Without this, a first run that saved nothing would
            // satisfy the all-or-nothing check at every kill.
            if (kill == 0) {
                EXPECT_EQ(keys, 15u);
            }
        });
    // Guards against passing on too few kills to prove anything.
    EXPECT_GE(kills, 15) << "every write of the first run is a place to die";
    Prefs::Use(nullptr);
}

// The starting score goes through the same addition as other rewards: 40 + 100 = 140. Calling
// WriteFirstRunValues twice without clearing the store would therefore pay it twice.
TEST_F(PlayerPrefsManagerTest, StartingScoreIsAddedToWhateverCashIsThere) {
    Prefs::SetInt("Cash", 40);
    P::WriteFirstRunValues(100);
    EXPECT_EQ(P::GetCash(), 140);
}

TEST_F(PlayerPrefsManagerTest, DeleteAllDataMakesTheNextStartAFreshInstall) {
    P::WriteFirstRunValues(100);
    P::SetCash(900);
    P::SetLevelsOfStory_One(7);
    // Character 4 is not among the first-run values, so only the wipe can lock it again. The level
    // count and the name would be overwritten by the second first run anyway.
    P::SetUnlockPlayer(4, 3);
    P::SetPlayerName("Ann");

    P::DeleteAllData();
    EXPECT_THAT(Prefs::Keys(), IsEmpty());
    EXPECT_EQ(P::GetFirstRun(), 0) << "the start-up writes the first-run values again";

    P::WriteFirstRunValues(100);
    // Cash stood at 100 + 900 = 1000 before the wipe; had it survived, this would read 1100.
    EXPECT_EQ(P::GetCash(), 100);
    EXPECT_EQ(P::GetLevelsOfStory_One(), 1);
    EXPECT_EQ(P::GetUnlockPlayer(4), 0);
    EXPECT_EQ(P::GetPlayerName(), "Davivuze");
}

}  // namespace
