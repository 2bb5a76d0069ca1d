/*
 * Sends text lines to a Console and checks the answers: "ok", a value or JSON on success, and a
 * text that begins with "error: " on refusal. The commands act on the engine, the preferences and
 * the input, which are reached through static calls, so some tests read the effect there as well.
 * The shared fixture puts an in-memory store and a two-object scene in place before a line runs.
 * Two tables cover malformed lines, and the single tests cover timing, nesting, failed writes,
 * broken UTF-8 and the command list.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "ContentFixture.h"
#include "EngineTestSupport.h"
#include "engine/Device.h"
#include "engine/UI.h"
#include "engine/automation/Console.h"
#include "engine/store/Prefs.h"

using testing::HasSubstr;
using testing::StartsWith;

namespace {

// A scene with a name field and a list field, a fresh store and a console on them.
class ConsoleTest : public EngineTest {
  protected:
    // The content must be installed before its scene can be loaded by name, and the store is in
    // place before the scene's components exist. A failed ASSERT here keeps the test body from
    // running.
    void SetUp() override {
        EngineTest::SetUp();
        iron::Prefs::Use(iron::KeyValueStore::OpenInMemory());
        iron::Input::Reset();
        ASSERT_EQ(content.Install(), "");
        ASSERT_EQ(iron::Engine::Get().LoadSceneNow("S"), "");
    }
    // The write fault and the store are set through static calls and would outlive the fixture, so
    // they are cleared here even when a test ended early.
    void TearDown() override {
        iron::KeyValueStore::SetWriteFault(nullptr);
        iron::Prefs::Use(nullptr);
        EngineTest::TearDown();
    }
    // onValueChanged holds a list with one listener, which the bad index lines in the first table
    // try to address.
    TempContent content{
        {{"build.json", R"({"scenes": ["S"]})"}, {"scenes/S.json", R"({"name": "S", "objects": [
                             {"name": "Name", "components": [{"class": "InputField"}]},
                             {"name": "List", "components": [{"class": "Toggle",
                                 "onValueChanged": [{"target": "Name", "component": "InputField",
                                                     "operation": "EndEdit"}]}]}]})"}}};
    iron::Console console;
};

struct LineCase {
    const char* line;
    const char* answer;  // the whole answer, or its start when it ends in "..."
};

class ConsoleLines : public ConsoleTest, public testing::WithParamInterface<LineCase> {};

TEST_P(ConsoleLines, OddArgumentsAreRefusedWithAReasonNotTakenInPart) {
    const LineCase& c = GetParam();
    std::string answer = console.Execute(c.line);
    std::string want = c.answer;
    // A row ending in "..." is matched by its start, so "error: bad index in..." accepts whatever
    // follows those words. The length check keeps a bare "..." from matching every answer.
    if (want.size() > 3 && want.ends_with("...")) {
        EXPECT_THAT(answer, StartsWith(want.substr(0, want.size() - 3))) << c.line;
    } else {
        EXPECT_EQ(answer, want) << c.line;
    }
}

// "2s", "1e3" and "1x" begin with a good number, so a parser that stops at the first odd character
// would take 2, 1 and 1. 1e308 is a finite double and is refused for its range instead. In the
// nested line the outer expect must split at the last ==, which leaves "expect scene == S 0" as
// the inner command and ok as the wanted answer. Tests are named by index because a test name
// cannot hold spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Table, ConsoleLines,
    testing::Values(LineCase{"until Name inactive nan", "error: a time in seconds must be..."},
                    LineCase{"until Name inactive 1e308", "error: a time in seconds must lie..."},
                    LineCase{"wait inf", "error: a time in seconds must be a finite number..."},
                    LineCase{"wait 1e308", "error: a time in seconds must lie between 0 and..."},
                    LineCase{"wait -1", "error: a time in seconds must lie between 0 and..."},
                    LineCase{"wait 2s", "error: a time in seconds must be a finite number..."},
                    LineCase{"wait 0.1", "ok"},
                    LineCase{"step 100000000", "error: step needs a whole count of frames..."},
                    LineCase{"step 1e3", "error: step needs a whole count of frames..."},
                    LineCase{"step -2", "error: step needs a whole count of frames..."},
                    LineCase{"step 3", "ok"}, LineCase{"axis Mouse X 1", "ok"},
                    LineCase{"axis Mouse ScrollWheel -0.5", "ok"},
                    LineCase{"axis Horizontal nan", "error: an axis value must be a finite..."},
                    LineCase{"axis Sideways 1", "error: no axis Sideways..."},
                    LineCase{"active @Toggle.onValueChanged[1x]", "error: bad index in..."},
                    LineCase{"active @Toggle.onValueChanged[]", "error: bad index in..."},
                    LineCase{"expect scene == S 0", "ok"},
                    LineCase{"expect expect scene == S 0 == ok", "ok"}),
    [](const testing::TestParamInfo<LineCase>& i) { return "Line" + std::to_string(i.index); });

// A refusal says what was wrong with the line in the console's words, never a library's name for
// its own failure ("stof", "stoi") or a piece of the line taken for something it is not.
class ConsoleRefusals : public ConsoleTest, public testing::WithParamInterface<LineCase> {};

TEST_P(ConsoleRefusals, NameWhatWasWrong) {
    const LineCase& c = GetParam();
    std::string answer = console.Execute(c.line);
    std::string want = c.answer;
    // The rows of this table all end in "...", so three characters are cut without a check; a row
    // without them would lose the end of its message.
    EXPECT_THAT(answer, StartsWith(want.substr(0, want.size() - 3))) << c.line;
    for (const char* raw : {"stof", "stod", "stoi", "stol", "stoll", "stoul"})
        EXPECT_EQ(answer.find(raw), std::string::npos) << c.line << ": " << answer;
}

// 1e39 fits a double but not a float, whose largest value is about 3.4e38. The 20 nines after load
// exceed even 64 bits and must be answered as a scene that does not exist. In "axis Mouse X" the X
// belongs to the name and must not be read as a value.
INSTANTIATE_TEST_SUITE_P(
    Table, ConsoleRefusals,
    testing::Values(
        LineCase{"pref set Sensitivity float 1e39",
                 "error: a float value must lie within a float's range..."},
        LineCase{"pref set Sensitivity float abc", "error: a float value must be a finite..."},
        LineCase{"pref set Sensitivity float nan", "error: a float value must be a finite..."},
        LineCase{"pref set Cash int abc", "error: not a 32-bit integer: abc..."},
        LineCase{"pref set Cash int 99999999999999999999999",
                 "error: not a 32-bit integer: 99999999999999999999999..."},
        LineCase{"axis Mouse X", "error: axis Mouse X needs a value..."},
        LineCase{"axis Mouse ScrollWheel", "error: axis Mouse ScrollWheel needs a value..."},
        LineCase{"axis Horizontal", "error: axis Horizontal needs a value..."},
        LineCase{"load 99999999999999999999", "error: no scene 99999999999999999999 in the..."},
        LineCase{"get ::x", "error: get needs a class name before ::..."}),
    [](const testing::TestParamInfo<LineCase>& i) { return "Line" + std::to_string(i.index); });

TEST_F(ConsoleTest, TimeAndFramesRunExactlyAsAsked) {
    const double before = iron::Engine::Get().time.unscaledTime;
    EXPECT_EQ(console.Execute("step 30"), "ok");
    // Thirty frames make one second, so a frame lasts 1/30 s. The tolerance covers the rounding
    // that adds up over the sum.
    EXPECT_NEAR(iron::Engine::Get().time.unscaledTime - before, 1.0, 1e-6);
    EXPECT_EQ(console.Execute("axis Mouse X 0.25"), "ok");
    EXPECT_FLOAT_EQ(iron::Input::GetAxis("Mouse X"), 0.25f);
}

TEST_F(ConsoleTest, ExpectInsideExpectStopsAtAFixedDepthInsteadOfOverflowingTheStack) {
    std::string line;
    // The finished line nests 20000 levels in 240005 characters. Without a limit each level would
    // take its own share of the stack, and the process would die instead of answering.
    for (int i = 0; i < 20000; ++i) line += "expect ";
    line += "scene";
    for (int i = 0; i < 20000; ++i) line += " == x";
    EXPECT_THAT(console.Execute(line), HasSubstr("nested more than"));
}

TEST_F(ConsoleTest, PrefSetSaysErrorWhenTheStoreDidNotKeepTheValue) {
    EXPECT_EQ(console.Execute("pref set Cash int 5"), "ok");
    for (int code : {SQLITE_FULL, SQLITE_READONLY}) {
        iron::KeyValueStore::SetWriteFault([code] { return code; });
        EXPECT_THAT(console.Execute("pref set Cash int 7"), StartsWith("error: ")) << code;
        EXPECT_THAT(console.Execute("pref set PlayerName text Ann"), StartsWith("error: "));
        EXPECT_THAT(console.Execute("pref set Sensitivity float 2"), StartsWith("error: "));
        iron::KeyValueStore::SetWriteFault(nullptr);
        // Must read back 5 and not 7: a refused write may not linger in memory as if it had been
        // kept.
        EXPECT_EQ(console.Execute("pref get Cash"), "5");
    }
}

TEST_F(ConsoleTest, EveryAnswerIsValidJsonWhateverTheStoreAndTheFieldsHold) {
    // 0xff and 0xfe never occur in UTF-8, and 0xc3 opens a two-byte character whose second byte is
    // missing.
    const std::string bad = "Ann\xff\xfe\xc3";
    iron::Prefs::SetString("PlayerName", bad);
    for (const char* line : {"pref get PlayerName", "pref raw PlayerName"}) {
        std::string answer = console.Execute(line);
        EXPECT_THAT(answer, testing::Not(StartsWith("error"))) << line;
        // An answer may carry its kind in front; the five characters of "text " are cut so that
        // only the JSON is parsed.
        std::string jsonPart = answer.rfind("text ", 0) == 0 ? answer.substr(5) : answer;
        EXPECT_TRUE(iron::json::accept(jsonPart)) << line << ": " << answer;
    }
    // A label set from code with bytes that are not UTF-8.
    iron::Engine::Get().FindPath("Name")->GetComponent<iron::InputField>()->text = bad;
    for (const char* line : {"text Name", "inspect Name", "get InputField.text"}) {
        std::string answer = console.Execute(line);
        EXPECT_TRUE(iron::json::accept(answer)) << line << ": " << answer;
    }
}

// 0xff goes, and so does 0xc3, because a space follows where a continuation byte is needed. The
// euro sign e2 82 ac stays, and ed a0 80 goes because it encodes the surrogate U+D800.
TEST_F(ConsoleTest, TypedTextIsCleanedToValidUtf8AtTheField) {
    EXPECT_EQ(console.Execute(std::string("type Name Ann\xff\xc3 \xe2\x82\xac\xed\xa0\x80!")),
              "ok");
    auto* field = iron::Engine::Get().FindPath("Name")->GetComponent<iron::InputField>();
    EXPECT_EQ(field->text, "Ann \xe2\x82\xac!");
    EXPECT_EQ(console.Execute("text Name"), "\"Ann \xe2\x82\xac!\"");
    struct Case {
        std::string in, out;
    };
    // Bad sequences are dropped with no replacement character in their place, and so is a NUL. The
    // explicit length 3 is needed because a string built from the bare literal would stop at the
    // NUL.
    const Case cases[] = {{"plain", "plain"},
                          {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"},
                          {"\xc0\xaf", ""},            // an overlong slash
                          {"\xf4\x90\x80\x80x", "x"},  // beyond U+10FFFF
                          {std::string("a\0b", 3), "ab"},
                          {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
                          {"\xf0\x9f\x98", ""}};
    for (const Case& c : cases) EXPECT_EQ(iron::ValidUtf8(c.in), c.out) << c.in;
}

TEST_F(ConsoleTest, HelpListsEveryCommandOfTheTableIncludingAddedOnes) {
    // The command is added through the class after the console was built, and the console must
    // still answer it, so the table cannot be a copy made at construction.
    iron::Console::AddCommand(
        "probe", [](const iron::Console::Line&) { return std::string("probed"); }, "probe THING");
    EXPECT_EQ(console.Execute("probe x"), "probed");
    iron::json list = iron::json::parse(console.Execute("help"));
    ASSERT_TRUE(list.is_array());
    std::vector<std::string> usages = list.get<std::vector<std::string>>();
    EXPECT_TRUE(std::is_sorted(usages.begin(), usages.end()));
    for (const char* usage : {"probe THING", "step [N]", "help", "pref get|raw KEY...",
                              "until ADDR active|inactive [MAXSECONDS]"}) {
        std::string u = usage;
        bool prefix = u.ends_with("...");
        if (prefix) u.resize(u.size() - 3);
        EXPECT_TRUE(std::any_of(usages.begin(), usages.end(), [&](const std::string& s) {
            return prefix ? s.rfind(u, 0) == 0 : s == u;
        })) << usage;
    }
    // Every listed command is one the console answers (not "unknown command").
    for (const std::string& usage : usages) {
        // Takes the first word; without a space, find gives npos and substr returns the whole
        // usage. An error about missing arguments still passes, since only "unknown command" is
        // ruled out.
        std::string name = usage.substr(0, usage.find(' '));
        if (name == "quit" || name == "probe") continue;
        EXPECT_THAT(console.Execute(name), testing::Not(HasSubstr("unknown command"))) << name;
    }
}

}  // namespace
