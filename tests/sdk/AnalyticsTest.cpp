// Analytics events go to a JSON-lines file in the save folder and to the console, and a file
// that cannot be written loses nothing from memory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "engine/Log.h"
#include "sdk/Analytics.h"

namespace {

namespace fs = std::filesystem;

// Gives each test its own path in the temporary folder and an emptied log, then lets it send
// events through sdk::Analytics and compare three views of them: the returned JSON, the lines of
// the file and the log. The folder is only named, not created, so a test can leave its creation to
// Analytics or put something else in its place.
class AnalyticsFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("ironmane_analytics_" +
                  std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The seed in the name can be the same in two runs, so leftovers of an earlier one are
        // removed; old lines would upset the counts.
        fs::remove_all(folder);
        // Drains what was logged earlier, so that the tests count only their own messages.
        iron::Log::TakeNew();
    }
    void TearDown() override { fs::remove_all(folder); }

    std::vector<std::string> Lines() const {
        // A missing file gives no lines rather than an error.
        std::ifstream in(folder / "analytics.jsonl");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    fs::path folder;
};

TEST_F(AnalyticsFolder, EveryEventIsOneJsonLineAndTheConsoleSeesEachOnce) {
    {
        sdk::Analytics analytics({folder});
        analytics.SendCustomEvent("level_start", {{"level_index", "3"}});
        analytics.LogFirebaseEvent("level_start_3");
        // Compared as exact text, so order counts too. An event without parameters has no such key
        // here, though its line in the file carries an object.
        EXPECT_EQ(analytics.TakeNew().dump(),
                  R"([{"service":"engine","name":"level_start","parameters":{"level_index":"3"}},)"
                  R"({"service":"firebase","name":"level_start_3"}])");
        // Taking the events hands them over, so a second call finds none.
        EXPECT_EQ(analytics.TakeNew().dump(), "[]");
        analytics.SendCustomEvent("", {});  // a missing name is sent as the empty text
        analytics.LogFirebaseEvent("Game Start");
    }
    // A second run appends to the same file.
    sdk::Analytics again({folder});
    // The stray byte comes back as the replacement character, while the quotes and the newline
    // survive in the name.
    again.LogFirebaseEvent("bad \xff name \"quoted\"\n");
    EXPECT_EQ(again.TakeNew()[0]["name"], "bad \xef\xbf\xbd name \"quoted\"\n");

    const auto lines = Lines();
    // Four events from the first run and one from the second. The newline in the last name must be
    // escaped in the file, or it would make a sixth line.
    ASSERT_EQ(lines.size(), 5u);
    const std::regex utc(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"engine", "level_start"},
        {"firebase", "level_start_3"},
        {"engine", ""},
        {"firebase", "Game Start"},
        {"firebase", "bad \xef\xbf\xbd name \"quoted\"\n"}};
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto j = nlohmann::json::parse(lines[i]);  // throws on a line that is not JSON
        ASSERT_TRUE(j.is_object());
        // Four keys, each checked below, so an extra one would fail here.
        EXPECT_EQ(j.size(), 4u) << lines[i];
        EXPECT_EQ(j.at("service"), expected[i].first);
        EXPECT_EQ(j.at("name"), expected[i].second);
        EXPECT_TRUE(j.at("parameters").is_object());
        EXPECT_TRUE(std::regex_match(j.at("time").get<std::string>(), utc)) << lines[i];
    }
    EXPECT_EQ(nlohmann::json::parse(lines[0])["parameters"],
              nlohmann::json({{"level_index", "3"}}));
    // Successful writes leave nothing in the log.
    EXPECT_TRUE(iron::Log::TakeNew().empty());
}

TEST_F(AnalyticsFolder, AnUnwritableFileIsLoggedOnceAndEventsStayInMemory) {
    // The save folder's path is taken by a plain file, so nothing can be created under it.
    fs::create_directories(folder.parent_path());
    { std::ofstream(folder) << "not a folder"; }
    sdk::Analytics analytics({folder});
    analytics.SendCustomEvent("level_fail", {{"level_index", "5"}});
    analytics.LogFirebaseEvent("level_fail_5");
    analytics.LogFirebaseEvent("level_complete_5");

    EXPECT_EQ(analytics.TakeNew().size(), 3u);
    // All still holds the three events after TakeNew has handed them out.
    EXPECT_EQ(analytics.All().size(), 3u);
    const auto log = iron::Log::TakeNew();
    // Three events met the same obstacle, yet only one message is logged.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("analytics: cannot write"), std::string::npos) << log[0];
    EXPECT_NE(log[0].find("kept in memory"), std::string::npos) << log[0];
    fs::remove(folder);
}

TEST_F(AnalyticsFolder, AServiceWithoutAnIdentifierSendsNothingAndSaysSoOnce) {
    sdk::AnalyticsSettings settings{folder};
    // Only the firebase side loses its identifier; the engine event below must still go through.
    settings.firebaseAppId.clear();
    sdk::Analytics analytics(settings);
    EXPECT_EQ(analytics.LogFirebaseEvent("level_start_1"), sdk::AnalyticsResult::NotConfigured);
    EXPECT_EQ(analytics.LogFirebaseEvent("level_fail_1"), sdk::AnalyticsResult::NotConfigured);
    EXPECT_EQ(analytics.SendCustomEvent("level_start", {{"level_index", "1"}}),
              sdk::AnalyticsResult::Ok);
    // The refused events are absent from memory, and the single line below shows they did not
    // reach the file either.
    EXPECT_EQ(analytics.TakeNew().dump(),
              R"([{"service":"engine","name":"level_start","parameters":{"level_index":"1"}}])");
    EXPECT_EQ(Lines().size(), 1u);
    // Two calls were refused, but the log mentions it once.
    EXPECT_EQ(iron::Log::TakeNew().size(), 1u);
}

}  // namespace
