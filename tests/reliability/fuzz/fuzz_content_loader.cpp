// Feeds arbitrary bytes to the content loader as a scene file (and, after a line "#T", as the
// template T that scene may place). Whatever the bytes, loading and checking must end in "" or
// one line naming the file; content that passes must build and run its first frames.
//
// With clang this is a libFuzzer target; otherwise it is a program that replays the files it is
// given (or the files of the folders it is given), which is how CTest runs the seed corpus.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/Content.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Registrar.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& input) {
    std::fprintf(stderr, "fuzz_content_loader: %s\ninput (%zu bytes): %s\n", what.c_str(),
                 input.size(),
                 iron::json(input.substr(0, 2000))
                     .dump(-1, ' ', true, iron::json::error_handler_t::replace)
                     .c_str());
    std::abort();
}

const fs::path& Root() {
    static const fs::path root = [] {
        fs::path p =
            fs::temp_directory_path() / ("ironmane-fuzz-content-" + std::to_string(getpid()));
        fs::create_directories(p / "scenes");
        fs::create_directories(p / "templates");
        std::ofstream(p / "build.json") << R"({"scenes": ["S"]})";
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(Root(), ec);
        });
        return p;
    }();
    return root;
}

void RunOne(const std::string& input) {
    static const bool registered = [] {
        iron::Registrar::RunAll();
        return true;
    }();
    (void)registered;
    std::string scene = input, templ = R"({"name": "T"})";
    size_t split = input.find("\n#T\n");
    if (split != std::string::npos) {
        scene = input.substr(0, split);
        templ = input.substr(split + 4);
    }
    std::ofstream(Root() / "scenes" / "S.json", std::ios::binary | std::ios::trunc) << scene;
    std::ofstream(Root() / "templates" / "T.json", std::ios::binary | std::ios::trunc) << templ;

    iron::Engine::Reset();
    auto lib = std::make_shared<iron::ContentLibrary>(Root().string());
    std::string err = lib->Load();
    if (err.empty()) err = lib->ValidateAll();
    if (!err.empty()) {
        if (err.find('\n') != std::string::npos) Fail("the message has more than one line", input);
        if (err.find(".json") == std::string::npos)
            Fail("the message names no file: " + err, input);
    } else {
        iron::Engine::Get().SetContent(lib);
        std::string loaded = iron::Engine::Get().LoadSceneNow("S");
        if (!loaded.empty()) Fail("checked content did not load: " + loaded, input);
        for (int i = 0; i < 3; ++i) iron::Engine::Get().RunFrame(1.0 / 30.0);
    }
    iron::Engine::Reset();
    iron::Log::Clear();
}

}  // namespace

#ifdef IRONMANE_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RunOne(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
#else
int main(int argc, char** argv) {
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        fs::path p = argv[i];
        if (fs::is_directory(p)) {
            for (const auto& e : fs::directory_iterator(p))
                if (e.is_regular_file()) inputs.push_back(e.path());
        } else {
            inputs.push_back(p);
        }
    }
    std::sort(inputs.begin(), inputs.end());
    for (const fs::path& p : inputs) {
        std::ifstream in(p, std::ios::binary);
        RunOne(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    std::printf("fuzz_content_loader: %zu inputs replayed\n", inputs.size());
    return inputs.empty() ? 1 : 0;
}
#endif
