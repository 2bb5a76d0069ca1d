/*
 * Feeds small sets of content files to the loader and checks what it reports. TempContent takes
 * the files by path, and Install answers "" on success or an error text, which the tests search
 * for the file, the place and the reason. A table covers single mistakes in a scene; the separate
 * tests cover recursion, extreme nesting, repeated scenes and the piecewise check, which works on
 * a ContentLibrary directly through Load and ValidateNext.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "ContentFixture.h"
#include "EngineTestSupport.h"

namespace {

struct BrokenCase {
    const char* name;
    const char* sceneText;    // content/scenes/S.json
    const char* expectFile;   // the file the message must name
    const char* expectWhere;  // the JSON pointer (or line) it must name
    const char* expectWhat;   // what was expected
};

// A valid template, so a case that uses "Lamp" fails for its own mistake and not for the
// template's. It has a Text and no Image, which the "bad override" case relies on.
const char* kTemplate = R"({"name": "Lamp", "components": [{"class": "Text", "text": "x"}]})";

// Takes the engine setup from EngineTest and its row from WithParamInterface, so each row runs as
// a test of its own on a fresh fixture.
class BrokenContent : public EngineTest, public ::testing::WithParamInterface<BrokenCase> {};

}  // namespace

TEST_P(BrokenContent, StopsWithOneMessageNamingFilePathAndExpectation) {
    const BrokenCase& c = GetParam();
    // Build order and template are the same for each row; the scene text alone varies, so the
    // error has to come from it.
    TempContent content({{"build.json", R"({"scenes": ["S"]})"},
                         {"templates/Lamp.json", kTemplate},
                         {"scenes/S.json", c.sceneText}});
    std::string err = content.Install();
    ASSERT_FALSE(err.empty()) << c.name << ": broken content must not load";
    EXPECT_NE(err.find(c.expectFile), std::string::npos) << err;
    // An empty expectWhere is found at position 0 of any text, so rows that leave it empty ask
    // nothing about the place.
    EXPECT_NE(err.find(c.expectWhere), std::string::npos) << err;
    EXPECT_NE(err.find(c.expectWhat), std::string::npos) << err;
    EXPECT_EQ(err.find('\n'), std::string::npos) << "one line: " << err;
}

// To add a case, break one thing and keep the rest valid, or another error may be reported first.
// The number rows sit just past a limit: 4294967496 is 2^32 + 200 and would wrap to a plausible
// font size of 200, -2147483649 is one below the smallest 32-bit integer, and 1e39 fits a double
// but not a float, whose largest value is about 3.4e38. 1e400 exceeds even a double, so parsing
// already fails and there is no JSON pointer to name.
INSTANTIATE_TEST_SUITE_P(
    Corpus, BrokenContent,
    ::testing::Values(
        BrokenCase{"truncated", R"({"name": "S", "objects": [{"name": "A", "comp)", "scenes/S.json",
                   "line 1", "syntax error"},
        BrokenCase{"empty file", "", "scenes/S.json", "line 1", "syntax error"},
        BrokenCase{"not an object", "[1, 2]", "scenes/S.json", "", "expected a scene object"},
        BrokenCase{"objects not a list", R"({"name": "S", "objects": 3})", "scenes/S.json",
                   "/objects", "expected an array"},
        BrokenCase{
            "unknown class",
            R"({"name": "S", "objects": [{"name": "A", "components": [{"class": "Nope"}]}]})",
            "scenes/S.json", "/objects/0/components/0/class", "unknown component class \"Nope\""},
        BrokenCase{
            "unknown field",
            R"({"name": "S", "objects": [{"name": "A", "components": [{"class": "Text", "txet": "hi"}]}]})",
            "scenes/S.json", "/objects/0/components/0/txet", "unknown field of Text"},
        BrokenCase{
            "wrong kind",
            R"({"name": "S", "objects": [{"name": "A", "components": [{"class": "Text", "fontSize": "big"}]}]})",
            "scenes/S.json", "/objects/0/components/0/fontSize", "expected an integer"},
        BrokenCase{
            "wrong kind in a list",
            R"({"name": "S", "objects": [{"name": "A", "components": [{"class": "Toggle", "onValueChanged": [3]}]}]})",
            "scenes/S.json", "/objects/0/components/0/onValueChanged", "[0]: expected an action"},
        BrokenCase{
            "dangling reference",
            R"({"name": "S", "objects": [{"name": "A", "components": [{"class": "Toggle", "graphic": "Ghost"}]}]})",
            "scenes/S.json", "/objects/0/components/0/graphic", "no object at \"Ghost\""},
        BrokenCase{"action on a missing operation",
                   R"({"name": "S", "objects": [{"name": "A", "components": [{"class": "Button",
                      "onClick": [{"target": "A", "component": "Text", "operation": "Explode"}]}]}]})",
                   "scenes/S.json", "/objects/0/components/0/onClick", "no operation Explode"},
        BrokenCase{"unknown template", R"({"name": "S", "objects": [{"template": "Ghost"}]})",
                   "scenes/S.json", "/objects/0/template", "cannot be read"},
        BrokenCase{
            "bad override",
            R"({"name": "S", "objects": [{"template": "Lamp", "overrides": {"Image.sprite": "x"}}]})",
            "scenes/S.json", "/objects/0/overrides/Image.sprite", "no component Image"},
        BrokenCase{"object without a name", R"({"name": "S", "objects": [{"tag": "Player"}]})",
                   "scenes/S.json", "/objects/0", "needs a \"name\""},
        BrokenCase{"bad vector",
                   R"({"name": "S", "objects": [{"name": "A", "position": [1, "2", 3]}]})",
                   "scenes/S.json", "/objects/0/position", "expected an array of 3 numbers"},
        BrokenCase{"include leaving the folder",
                   R"({"name": "S", "objects": [{"include": "../../etc/passwd"}]})",
                   "../../etc/passwd", "", "leaves the content folder"},
        BrokenCase{
            "deep nesting",
            R"({"name": "S", "objects": [{"name": "a", "children": [{"name": "b", "children": [{"name": "c",
                      "children": [{"name": "d", "rect": {"anchorMin": [0]}}]}]}]}]})",
            "scenes/S.json", "/objects/0/children/0/children/0/children/0/rect/anchorMin",
            "expected an array of 2 numbers"},
        // Numbers that do not fit what reads them are refused, never wrapped or made infinite.
        BrokenCase{
            "number beyond a double",
            R"({"name": "S", "objects": [{"name": "A", "components": [{"class": "Text", "fontSize": 1e400}]}]})",
            "scenes/S.json", "", "number overflow"},
        BrokenCase{
            "integer beyond 32 bits",
            R"({"name": "S", "objects": [{"name": "A", "components": [{"class": "Text", "fontSize": 4294967496}]}]})",
            "scenes/S.json", "/objects/0/components/0/fontSize", "fits 32 bits"},
        BrokenCase{
            "negative integer beyond 32 bits",
            R"({"name": "S", "objects": [{"name": "A", "components": [{"class": "Text", "fontSize": -2147483649}]}]})",
            "scenes/S.json", "/objects/0/components/0/fontSize", "fits 32 bits"},
        BrokenCase{
            "integer written as a huge float",
            R"({"name": "S", "objects": [{"name": "A", "components": [{"class": "Text", "fontSize": 1e300}]}]})",
            "scenes/S.json", "/objects/0/components/0/fontSize", "fits 32 bits"},
        BrokenCase{
            "enumeration out of range",
            R"({"name": "S", "objects": [{"name": "A", "components": [{"class": "Text", "alignment": 99999}]}]})",
            "scenes/S.json", "/objects/0/components/0/alignment", "from 0 to 8, found 99999"},
        BrokenCase{"float beyond its range",
                   R"({"name": "S", "objects": [{"name": "A", "position": [1e39, 0, 0]}]})",
                   "scenes/S.json", "/objects/0/position", "within the float range"}),
    [](const auto& info) {
        // GoogleTest allows letters, digits and underscores in these names, so "empty file"
        // becomes "empty_file". Names must still differ after the replacement, since two equal
        // test names are refused.
        std::string n = info.param.name;
        // The cast is needed because isalnum is undefined for negative values, which a plain char
        // can hold.
        for (auto& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST_F(EngineTest, ATemplateThatContainsItselfIsAnErrorNotARecursion) {
    // Loop lists itself as its own child, so expanding it without a check would never end. Build
    // order and scene are valid, which leaves the template as the one cause.
    TempContent content(
        {{"build.json", R"({"scenes": ["S"]})"},
         {"templates/Loop.json", R"({"name": "Loop", "children": [{"template": "Loop"}]})"},
         {"scenes/S.json", R"({"name": "S", "objects": [{"template": "Loop"}]})"}});
    std::string err = content.Install();
    EXPECT_NE(err.find("contains itself"), std::string::npos) << err;
}

TEST_F(EngineTest, BrokenBuildOrderIsReported) {
    // "scenes" is a string here where a list is expected, so the error must name build.json, not
    // the scene "S".
    TempContent content(std::map<std::string, std::string>{{"build.json", R"({"scenes": "S"})"}});
    std::string err = content.Install();
    EXPECT_NE(err.find("build.json"), std::string::npos) << err;
}

TEST_F(EngineTest, ContentNestedThousandsDeepIsAnErrorNotAStackOverflow) {
    // Parsed values are copied and printed recursively; a field this deep would overflow the
    // stack after parsing.
    std::string deep = std::string(100000, '[') + std::string(100000, ']');
    TempContent content(
        {{"build.json", R"({"scenes": ["S"]})"},
         {"scenes/S.json", R"({"name": "S", "objects": [{"name": "A", "components": [{"class": )"
                           R"("Text", "text": )" +
                               deep + "}]}]}"}});
    std::string err = content.Install();
    EXPECT_NE(err.find("scenes/S.json"), std::string::npos) << err;
    EXPECT_NE(err.find("nested more than"), std::string::npos) << err;
}

namespace {
// Counts how often content is built into one: each build reads its field once.
class BuildCounter : public iron::Component {
  public:
    int n = 0;
    // Static, so it adds up over all instances, whichever of them the loader keeps or throws away.
    // It also keeps its value between runs, which is why the test sets it back to zero.
    static inline int builds = 0;
};
}  // namespace

TEST_F(EngineTest, AScenelistedManyTimesIsBuiltOnceToValidateIt) {
    // Lives as long as the process, so running the test again, as with --gtest_repeat, does not
    // register the class a second time.
    static bool registered = false;
    if (!registered) {
        // The function given with the field is called with the value read from the content; this
        // one ignores the value and counts the call.
        iron::Registry::Get()
            .Class<BuildCounter>("BuildCounter")
            .Field("n", &BuildCounter::n, [](int) { ++BuildCounter::builds; });
        registered = true;
    }
    // Lists T once and S 5000 times, 5001 entries in all. T has no objects, so the count comes
    // from S alone.
    std::string order = R"({"scenes": ["T")";
    for (int i = 0; i < 5000; ++i) order += R"(, "S")";
    order += "]}";
    const char* scene =
        R"({"name": "S", "objects": [{"name": "A", "components": [{"class": "BuildCounter", "n": 1}]}]})";
    TempContent content({{"build.json", order},
                         {"scenes/S.json", scene},
                         {"scenes/T.json", R"({"name": "T", "objects": []})"}});
    // Reset right before Install, so what is counted is the building done inside that call.
    BuildCounter::builds = 0;
    ASSERT_EQ(content.Install(), "");
    EXPECT_EQ(BuildCounter::builds, 1);
    EXPECT_EQ(content.lib_->BuildOrder().size(), 5001u) << "the build order keeps its repeats";
}

// Checking one piece at a time (the windowed game's start): a broken piece is reported with its
// file and the check goes on to the pieces after it, each checked once, then stops.
TEST_F(EngineTest, ContentCheckedPieceByPieceReportsEachBrokenPieceAndEnds) {
    TempContent content({{"build.json", R"({"scenes": ["S", "Bad", "S"]})"},
                         {"templates/Lamp.json", kTemplate},
                         {"templates/Broken.json", R"({"name": "Broken", "components": 3})"},
                         {"scenes/S.json", R"({"name": "S", "objects": []})"},
                         {"scenes/Bad.json", R"({"name": "Bad", "objects": [{"name": 1}]})"}});
    // Uses the library directly instead of Install, which would report one error for the whole
    // content.
    auto lib = std::make_shared<iron::ContentLibrary>(content.Root());
    // Load succeeds although two pieces are broken; their errors come out of the ValidateNext
    // calls that follow.
    ASSERT_EQ(lib->Load(), "");
    std::vector<std::string> errors;
    int pieces = 0;
    std::string error;
    // The return value says whether a piece was checked, and error says whether that piece was
    // broken. A good piece must come back with error empty, or the previous message would be
    // counted again.
    while (lib->ValidateNext(error)) {
        ++pieces;
        if (!error.empty()) errors.push_back(error);
        // Without this bound a check that never reports its end would hang the test run instead of
        // failing it.
        ASSERT_LT(pieces, 100) << "the check ends";
    }
    EXPECT_EQ(pieces, 4) << "two templates and two scenes, the repeated one once";
    ASSERT_EQ(errors.size(), 2u);
    // The order in which pieces are checked is left open. Sorting puts the message for
    // "scenes/Bad.json" ahead of the one for "templates/Broken.json", as long as both begin alike
    // up to the path.
    std::sort(errors.begin(), errors.end());
    EXPECT_NE(errors[0].find("scenes/Bad.json"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("templates/Broken.json"), std::string::npos) << errors[1];
    EXPECT_FALSE(lib->ValidateNext(error)) << "and stays ended";
    // Called after the piecewise check has ended, so it must look at the content anew and not
    // continue from that end, where nothing would be left to find.
    EXPECT_NE(lib->ValidateAll(), "") << "the whole check still stops at the first";
}
