/*
 * Reports the level as completed, after a delay, when its volume is entered; without a level flow
 * the entry does nothing.
 */
#include "game/gameplay/triggers/FinishPoint.h"

#include "engine/Registrar.h"
#include "engine/Registry.h"
#include "game/gameplay/GameplayContext.h"
#include "game/gameplay/triggers/TriggerLevelRules.h"
#include "game/levelflow/GameStateManager.h"

void FinishPoint::OnTagEnter(iron::Object&) {
    if (auto* flow = gameplay::LevelFlow("FinishPoint"))
        flow->LevelCompleted(gameplay::kFinishPointDelay);
}

namespace {
void RegisterFinishPoint() {
    iron::Registry::Get().Class<FinishPoint>("FinishPoint");
}
}  // namespace
IRON_REGISTER_CLASSES(RegisterFinishPoint);
