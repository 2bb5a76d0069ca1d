/*
 * Completes the level and opens a door when its volume is entered, leaving the door and the
 * volume's removal to OpenDoorAndRetire.
 */
#include "game/gameplay/triggers/DoorOpen.h"

#include "engine/Registrar.h"
#include "engine/Registry.h"
#include "game/gameplay/GameplayContext.h"
#include "game/gameplay/triggers/DoorHandle.h"
#include "game/gameplay/triggers/TriggerLevelRules.h"
#include "game/levelflow/GameStateManager.h"
#include "kits/tween/Tween.h"

void DoorOpen::OnTagEnter(iron::Object&) {
    if (auto* flow = gameplay::LevelFlow("DoorOpen"))
        flow->LevelCompleted(gameplay::kDoorOpenCompleteDelay);
    // Outside the flow check, so the door opens even when there is no level flow to complete.
    gameplay::OpenDoorAndRetire(door.get(), *this, "DoorOpen");
}

namespace {
void RegisterDoorOpen() {
    iron::Registry::Get().Class<DoorOpen>("DoorOpen").Field("door", &DoorOpen::door);
}
}  // namespace
IRON_REGISTER_CLASSES(RegisterDoorOpen);
