// The game's real content, mutated one file at a time the ways a broken export, a bad merge or
// a hostile mod would: cut short, values of the wrong kind, numbers no type holds (1e400, NaN,
// -0, 2^63), nesting thousands deep, huge arrays, bytes that are not UTF-8, templates and
// includes that contain themselves, names leading out of the folder. Each mutant must give one
// clear line naming a file, or start and run as valid content. Under the sanitizers, so a
// mutant that corrupts memory fails too. IRONMANE_SOAK_SCALE multiplies the mutants.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Content.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Registrar.h"
#include "engine/store/Prefs.h"
#include "tests/reliability/GameProcess.h"
#include "tests/store/TempDir.h"

namespace fs = std::filesystem;
using iron::json;

namespace {

// Copies the content folder to a temporary place, then for each mutant rewrites one JSON file
// there, loads the whole library from the copy, judges the outcome and puts the file back.
// Pointers lists the places in a document that can be changed; Mutator picks a place and a kind of
// damage and returns the new text with a description for the failure message. The Mutator's one
// random generator chooses the file as well as the damage, so a mutant depends on the draws before
// it, and repeating it takes the same seed, the same content and a run from the start.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The temporary stream closes at the end of the statement, so the text is written out before the
// loader opens the file. Binary mode here and in Read lets the test restore the original byte for
// byte.
void Write(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

// Every value in a document, as JSON pointers.
void Pointers(const json& j, const json::json_pointer& at, std::vector<json::json_pointer>& out) {
    // A parent is added before its children and the root's empty pointer comes first: {"a":[5,6]}
    // gives "", /a, /a/0 and /a/1. A document that is not null therefore gives at least one place
    // to change.
    out.push_back(at);
    if (j.is_object()) {
        for (auto& [k, v] : j.items()) Pointers(v, at / k, out);
    } else if (j.is_array()) {
        for (size_t i = 0; i < j.size(); ++i) Pointers(j[i], at / i, out);
    }
}

// withRaw searches the dumped text for this literally and takes the first match, so it must hold
// no character that JSON escapes and must not occur in the content.
constexpr const char* kHole = "@@ironmane-mutant@@";

class Mutator {
  public:
    explicit Mutator(unsigned long seed) : rng_(seed) {}
    // Uniform over 0 to n - 1. N must be at least 1, since 0 would wrap round to the largest
    // size_t; callers add 1 to a size that may be zero or check for an empty list first.
    size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }

    // One mutant of TEXT (the file at REL); describes itself in *what.
    std::string Mutate(const std::string& rel, const std::string& text, std::string* what) {
        json doc;
        try {
            // The last argument makes the parser skip comments. Kinds that go through dump lose
            // those comments; kinds 0 and 6 work on the raw text and keep them.
            doc = json::parse(text, nullptr, true, true);
        } catch (const json::exception&) {
            doc = nullptr;
        }
        std::vector<json::json_pointer> at;
        if (!doc.is_null()) Pointers(doc, json::json_pointer(), at);
        int kind = static_cast<int>(Pick(10));
        // Without a parsed document there is no value to change, so only the two kinds that work
        // on plain text remain: a draw of 4 becomes a cut, while 6 still inserts a byte.
        if (at.empty() && kind != 0 && kind != 6) kind = 0;
        json::json_pointer p = at.empty() ? json::json_pointer() : at[Pick(at.size())];
        // Puts text into the file that a json value cannot carry: dump would write null for an
        // infinity and throw on broken UTF-8. The value first becomes the marker string, and after
        // the dump the marker and its two quotes are replaced by RAW. With RAW 1e400 at /a, {"a":
        // 3} ends as {"a": 1e400}.
        auto withRaw = [&](const std::string& raw) {
            json copy = doc;
            copy[p] = kHole;
            std::string out = copy.dump(1);
            size_t hole = out.find(std::string("\"") + kHole + "\"");
            return out.replace(hole, std::strlen(kHole) + 2, raw);
        };
        switch (kind) {
            case 0: {
                // Runs from 0, an empty file, to the full size, which leaves the file as it was;
                // such a mutant should simply start.
                size_t cut = Pick(text.size() + 1);
                *what = "cut at byte " + std::to_string(cut);
                return text.substr(0, cut);
            }
            case 1: {
                const json swaps[] = {json("text"),
                                      json(7),
                                      json(-2.5),
                                      json(true),
                                      json(nullptr),
                                      json::array({1, "two"}),
                                      json::object({{"k", 1}}),
                                      json("")};
                json copy = doc;
                copy[p] = swaps[Pick(std::size(swaps))];
                *what = "the value at " + p.to_string() + " swapped for " + copy[p].dump();
                return copy.dump(1);
            }
            case 2: {
                const char* numbers[] = {"1e400",
                                         "-1e400",
                                         "NaN",
                                         "Infinity",
                                         "-0",
                                         "-0.0",
                                         "9223372036854775808",
                                         "-9223372036854775809",
                                         "18446744073709551616",
                                         "4294967496",
                                         "2147483648",
                                         "1e39",
                                         "-1e39",
                                         "1e-400",
                                         "0.1e1",
                                         "99999",
                                         "-99999"};
                std::string n = numbers[Pick(std::size(numbers))];
                *what = "the value at " + p.to_string() + " replaced by " + n;
                return withRaw(n);
            }
            case 3: {
                // Between 1000 and 100999 levels. Depth 3 would give [[[]]]; building it as text
                // avoids making and dumping so deep a json value here in the test.
                size_t depth = 1000 + Pick(100000);
                *what =
                    "the value at " + p.to_string() + " nested " + std::to_string(depth) + " deep";
                return withRaw(std::string(depth, '[') + std::string(depth, ']'));
            }
            case 4: {
                json copy = doc;
                // Copied out before the array is cleared below. A filled array repeats its first
                // element, so the entries keep a plausible shape; anything else, an empty array
                // included, is repeated whole.
                json element = copy[p].is_array() && !copy[p].empty() ? copy[p][0] : copy[p];
                size_t n = 2000 + Pick(20000);
                copy[p] = json::array();
                for (size_t i = 0; i < n; ++i) copy[p].push_back(element);
                *what = "the value at " + p.to_string() + " made an array of " + std::to_string(n) +
                        " copies";
                return copy.dump(1);
            }
            case 5: {
                const char* bad[] = {"\xff",     "\xc3", "\xed\xa0\x80",
                                     "\xc0\xaf", "\x00", "\xf4\x90"};
                // The explicit length keeps NUL bytes, which would end the string if it were built
                // from the pointer alone. A one-byte literal brings its terminator along as the
                // second byte.
                std::string b(bad[Pick(std::size(bad))], 2);
                *what = "bytes that are not UTF-8 in the value at " + p.to_string();
                return withRaw("\"abc" + b + "def\"");
            }
            case 6: {
                std::string copy = text;
                // The size itself is a valid position and appends the byte, so an empty file can
                // be mutated too.
                size_t at = Pick(copy.size() + 1);
                copy.insert(at, std::string(1, static_cast<char>(Pick(256))));
                *what = "a random byte inserted at " + std::to_string(at);
                return copy;
            }
            case 7: {
                // A file that places itself: as an include, or as a template of its own name.
                json copy = doc;
                std::string stem = fs::path(rel).stem().string();
                // Templates are named by their stem and includes by their path: a file
                // templates/Door.json would get {"template": "Door"}, and data/Door.json would get
                // {"include": "data/Door.json"}.
                copy[p] = rel.rfind("templates/", 0) == 0 ? json{{"template", stem}}
                                                          : json{{"include", rel}};
                *what = "the value at " + p.to_string() + " made to contain its own file";
                return copy.dump(1);
            }
            case 8: {
                const char* out[] = {
                    "../../../../etc/passwd", "/etc/passwd",       "..",
                    "../build.json",          "templates/../../x", "data/../../../etc/hosts",
                    "\\\\server\\share",      "C:/Windows/win.ini"};
                json copy = doc;
                std::string target = out[Pick(std::size(out))];
                switch (Pick(3)) {
                    case 0:
                        copy[p] = json{{"include", target}};
                        break;
                    case 1:
                        copy[p] = json{{"template", target}};
                        break;
                    default:
                        copy[p] = target;  // a text field: a sprite, a data asset, a reference
                        break;
                }
                *what = "the value at " + p.to_string() + " pointed at " + target;
                return copy.dump(1);
            }
            default: {
                // The root has no parent to be erased from, so removing it is handled apart.
                if (p.empty()) {
                    *what = "the whole file emptied to {}";
                    return "{}";
                }
                json copy = doc;
                // The parent of any other value is an object or an array. The pointer's last part
                // is a key for the first and an index in decimal text for the second, so /a/2
                // erases element 2 of a.
                json& parent = copy[p.parent_pointer()];
                if (parent.is_object())
                    parent.erase(p.back());
                else
                    parent.erase(std::stoul(p.back()));
                *what = "the value at " + p.to_string() + " removed";
                return copy.dump(1);
            }
        }
    }

  private:
    std::mt19937_64 rng_;
};

}  // namespace

TEST(ContentMutation, EveryMutantGivesOneClearLineOrAValidStart) {
    iron::Registrar::RunAll();
    iron::Prefs::Use(iron::KeyValueStore::OpenInMemory());
    TempDir dir;
    const fs::path root = fs::path(dir.Path()) / "content";
    // Only this copy is mutated, so a run that dies halfway leaves the real content untouched.
    fs::copy(IRONMANE_CONTENT_DIR, root, fs::copy_options::recursive);
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.path().extension() == ".json")
            files.push_back(fs::relative(e.path(), root).generic_string());
    // Directory iteration has no fixed order; without the sort the same seed could pick other
    // files.
    std::sort(files.begin(), files.end());
    // Stops here if the copy holds too few files to be the real content, which also keeps Pick
    // from being called with 0 below.
    ASSERT_GT(files.size(), 20u);

    const long mutants = reliability::Budget(80);
    const unsigned long seed = reliability::Seed(1224);
    Mutator mutator(seed);
    long refused = 0, started = 0;
    for (long i = 0; i < mutants; ++i) {
        const std::string rel = files[mutator.Pick(files.size())];
        const std::string original = Read(root / rel);
        std::string what;
        Write(root / rel, mutator.Mutate(rel, original, &what));
        SCOPED_TRACE("mutant " + std::to_string(i) + " (seed " + std::to_string(seed) +
                     "): " + rel + ", " + what);

        // Clears the engine so that what the previous mutant started does not carry over into this
        // one.
        iron::Engine::Reset();
        auto lib = std::make_shared<iron::ContentLibrary>(root.string());
        std::string err = lib->Load();
        if (err.empty()) err = lib->ValidateAll();
        // This text names no file, so a library that passes both checks yet lists no scene fails
        // the file name check below. It also keeps front() from being called on an empty list.
        if (err.empty() && lib->BuildOrder().empty()) err = "no scene";
        if (!err.empty()) {
            ++refused;
            EXPECT_EQ(err.find('\n'), std::string::npos) << "one line: " << err;
            EXPECT_NE(err.find(".json"), std::string::npos) << "names the file: " << err;
        } else {
            // Valid content: it starts, and its first scenes run.
            ++started;
            iron::Engine::Get().SetContent(lib);
            for (const std::string& scene : {lib->BuildOrder().front(), std::string("Menus")}) {
                bool listed = std::find(lib->BuildOrder().begin(), lib->BuildOrder().end(),
                                        scene) != lib->BuildOrder().end();
                // A mutated build.json may no longer list Menus and still be valid, so its absence
                // is not a failure.
                if (!listed) continue;
                EXPECT_EQ(iron::Engine::Get().LoadSceneNow(scene), "") << scene;
                for (int f = 0; f < 10; ++f) iron::Engine::Get().RunFrame(1.0 / 30.0);
            }
        }
        // Restored after each mutant so that damage does not pile up: every load sees at most one
        // changed file.
        Write(root / rel, original);
        // The EXPECT checks above are not fatal, so the loop carries on past a bad mutant and can
        // report several in one run.
        if (testing::Test::HasFatalFailure()) break;
    }
    iron::Engine::Reset();
    iron::Prefs::Use(nullptr);
    iron::Log::Clear();
    std::printf(
        "content mutation: %ld mutants, %ld refused with a message, %ld started, seed %lu\n",
        mutants, refused, started, seed);
}
