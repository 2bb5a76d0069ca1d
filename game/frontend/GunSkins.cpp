/*
 * Switches a preview model to one skin and stores that choice through PlayerPrefsManager. The
 * index is checked before anything is hidden, so a bad one changes nothing. OnEnable goes through
 * the same path, so showing a character also stores skin 0 when that skin exists.
 */
#include "game/frontend/GunSkins.h"

#include <string>

#include "engine/Log.h"
#include "engine/Registrar.h"
#include "engine/Registry.h"
#include "game/progress/PlayerPrefsManager.h"

void GunSkins::ActiveGun(int index) {
    if (index < 0 || index >= static_cast<int>(guns.size()) || !guns[index]) {
        // A skin button without a skin object: keep the skin shown and the one stored.
        iron::Log::Write("GunSkins on " + GetObject()->Name() + " has no skin " +
                         std::to_string(index));
        return;
    }
    for (auto& g : guns)
        if (g) g->SetActive(false);
    PlayerPrefsManager::SetCurrentlySelectedSkinPref(index);
    guns[index]->SetActive(true);
}

static void RegisterGunSkins() {
    iron::Registry::Get()
        .Class<GunSkins>("GunSkins")
        .Field("guns", &GunSkins::guns)
        .Op("ActiveGun", &GunSkins::ActiveGun);
}
IRON_REGISTER_CLASSES(RegisterGunSkins);
