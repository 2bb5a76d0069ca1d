// The cost of the game's commonest store operations against a real file: one committed write
// (adding coins) and one read. Run in Release.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/store/Prefs.h"
#include "game/progress/PlayerPrefsManager.h"

namespace {

// Two timings through the process-wide store, which main opens in a new temporary folder and
// installs with Prefs::Use before the benchmarks run. Neither function opens a store, so both
// depend on main's order: install, write the first-run values, run, then clean up.
void BM_SetCash(benchmark::State& state) {
    for (auto _ : state) PlayerPrefsManager::SetCash(1);
}
BENCHMARK(BM_SetCash);

void BM_GetCash(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(PlayerPrefsManager::GetCash());
}
BENCHMARK(BM_GetCash);

}  // namespace

int main(int argc, char** argv) {
    std::string folder = (std::filesystem::temp_directory_path() / "ironmane-bench-XXXXXX");
    // mkdtemp overwrites the six X's in place, so folder holds the real path from here on.
    if (!mkdtemp(folder.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    std::string error;
    auto store = iron::KeyValueStore::Open(folder, &error);
    if (!store) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    iron::Prefs::Use(std::move(store));
    PlayerPrefsManager::WriteFirstRunValues(100);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The store is taken out before its folder is deleted.
    iron::Prefs::Use(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
