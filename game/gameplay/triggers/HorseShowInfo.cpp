/*
 * Shows a configured message through the level flow, from either a trigger entry or a physical
 * collision.
 */
#include "game/gameplay/triggers/HorseShowInfo.h"

#include "engine/Registrar.h"
#include "engine/Registry.h"
#include "game/gameplay/GameplayContext.h"
#include "game/gameplay/triggers/TriggerLevelRules.h"
#include "game/levelflow/GameStateManager.h"

void HorseShowInfo::OnTagEnter(iron::Object&) {
    if (auto* flow = gameplay::LevelFlow("HorseShowInfo")) flow->ShowGameplayInfo(msg, timeDelay);
}

// Collisions do their own tag check and then join the trigger path, so both kinds of contact show
// the same message for the same time.
void HorseShowInfo::OnCollisionEnter(iron::Collider& other) {
    if (other.GetObject() && other.GetObject()->CompareTag("Player"))
        OnTagEnter(*other.GetObject());
}

namespace {
void RegisterHorseShowInfo() {
    iron::Registry::Get()
        .Class<HorseShowInfo>("HorseShowInfo")
        .Field("msg", &HorseShowInfo::msg)
        .Field("timeDelay", &HorseShowInfo::timeDelay);
}
}  // namespace
IRON_REGISTER_CLASSES(RegisterHorseShowInfo);
