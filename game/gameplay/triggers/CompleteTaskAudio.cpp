/*
 * Plays a one-shot sound when the trigger is entered, provided the current level is the one that
 * has task audio.
 */
#include "game/gameplay/triggers/CompleteTaskAudio.h"

#include "engine/Log.h"
#include "engine/Registrar.h"
#include "engine/Registry.h"
#include "game/gameplay/GameplayContext.h"
#include "game/gameplay/triggers/TriggerLevelRules.h"
#include "game/levelflow/GameStateManager.h"

void CompleteTaskAudio::OnTagEnter(iron::Object&) {
    if (gameplay::CurrentLevel() != gameplay::kLevelWithTaskAudio) return;
    // Comes after the level check, so other levels leave the volume alone, and before the sound
    // checks, so it is switched off even when there is nothing to play.
    SwitchOffVolume();
    // Looked up at each entry, replacing any source set through the registered field.
    CompleteTaskSource = GetComponent<iron::AudioSource>();
    if (!CompleteTaskSource || CompleteTaskClip.empty()) {
        iron::Log::Write("CompleteTaskAudio " + GetObject()->Path() +
                         " needs an AudioSource and a CompleteTaskClip to play");
        return;
    }
    CompleteTaskSource->PlayOneShot(CompleteTaskClip);
}

namespace {
void RegisterCompleteTaskAudio() {
    iron::Registry::Get()
        .Class<CompleteTaskAudio>("CompleteTaskAudio")
        .Field("CompleteTaskClip", &CompleteTaskAudio::CompleteTaskClip)
        .Field("CompleteTaskSource", &CompleteTaskAudio::CompleteTaskSource);
}
}  // namespace
IRON_REGISTER_CLASSES(RegisterCompleteTaskAudio);
