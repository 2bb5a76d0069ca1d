/*
 * Turns an entry into its trigger volume into a delayed level failure, passed to the level flow.
 */
#include "game/gameplay/triggers/DontTouchThisObject.h"

#include "engine/Registrar.h"
#include "engine/Registry.h"
#include "game/gameplay/GameplayContext.h"
#include "game/gameplay/triggers/TriggerLevelRules.h"
#include "game/levelflow/GameStateManager.h"

void DontTouchThisObject::OnTagEnter(iron::Object&) {
    // Without a level flow the touch has no effect.
    if (auto* flow = gameplay::LevelFlow("DontTouchThisObject"))
        flow->LevelFailed(gameplay::kForbiddenObjectFailDelay);
}

namespace {
void RegisterDontTouch() {
    iron::Registry::Get().Class<DontTouchThisObject>("DontTouchThisObject");
}
}  // namespace
IRON_REGISTER_CLASSES(RegisterDontTouch);
