/*
 * Makes the PlayServices component known to the engine's class registry by name.
 */
#include "game/ads/PlayServices.h"

#include "engine/Registrar.h"
#include "engine/Registry.h"

static void RegisterPlayServices() {
    iron::Registry::Get().Class<PlayServices>("PlayServices");
}
IRON_REGISTER_CLASSES(RegisterPlayServices);
