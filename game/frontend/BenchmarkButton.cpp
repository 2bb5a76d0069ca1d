/*
 * Starts a benchmark run from the settings panel through the startRun hook and reports problems in
 * the result label. The figures outlive the panel in the static lastFigures, which OnEnable shows.
 */
#include "game/frontend/BenchmarkButton.h"

#include "engine/Registrar.h"
#include "engine/Registry.h"
#include "game/frontend/MenuSupport.h"

namespace {
const char* kBenchmarkHint =
    "Plays level 20 with the bot for 20 s, unpaced, and shows its frame times.";
}

void BenchmarkButton::OnEnable() {
    if (result) result->SetText(lastFigures.empty() ? kBenchmarkHint : lastFigures);
}

void BenchmarkButton::Run() {
    menu::PlayClick(buttonAudioSource);
    // Calling an empty std::function would throw, so an unset hook ends here with an explanation.
    if (!startRun) {
        if (result) result->SetText("The benchmark runs in the game's window.");
        return;
    }
    if (!startRun() && result) result->SetText("A benchmark is already running.");
}

static void RegisterBenchmarkButton() {
    iron::Registry::Get()
        .Class<BenchmarkButton>("BenchmarkButton")
        .Field("result", &BenchmarkButton::result)
        .Field("buttonAudioSource", &BenchmarkButton::buttonAudioSource)
        .Op("Run", &BenchmarkButton::Run);
}
IRON_REGISTER_CLASSES(RegisterBenchmarkButton);
