/*
 * Opens a door when its volume is entered, then removes the volume. OpenDoorAndRetire is shared
 * with DoorOpen, which is why it takes the door, the volume and a name for the log.
 */
#include "game/gameplay/triggers/DoorHandle.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Registrar.h"
#include "engine/Registry.h"
#include "game/gameplay/triggers/TriggerLevelRules.h"
#include "kits/tween/Tween.h"

namespace gameplay {
void OpenDoorAndRetire(Animator* door, iron::Component& volume, const char* who) {
    if (door)
        door->SetTrigger("Open");
    else
        iron::Log::Write(std::string(who) + " " + volume.GetObject()->Path() +
                         " has no door to open");
    // Runs with or without a door, so a volume that has none is also removed after the delay.
    iron::Engine::Get().Destroy(volume.GetObject(), gameplay::kDoorVolumeLifetime);
}
}  // namespace gameplay

void DoorHandle::OnTagEnter(iron::Object&) {
    gameplay::OpenDoorAndRetire(door.get(), *this, "DoorHandle");
}

namespace {
void RegisterDoorHandle() {
    iron::Registry::Get().Class<DoorHandle>("DoorHandle").Field("door", &DoorHandle::door);
}
}  // namespace
IRON_REGISTER_CLASSES(RegisterDoorHandle);
