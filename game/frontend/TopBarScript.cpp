/*
 * Copies the stored coins and player name to whichever labels are set; nothing is cached, so a
 * change in the store shows only after another Initialization.
 */
#include "game/frontend/TopBarScript.h"

#include <string>

#include "engine/Registrar.h"
#include "engine/Registry.h"
#include "game/frontend/MenuSupport.h"
#include "game/progress/PlayerPrefsManager.h"

void TopBarScript::Initialization() {
    if (cashText) cashText->SetText(std::to_string(PlayerPrefsManager::GetCash()));
    // Only the label's text is shortened; the stored name stays whole.
    if (nameText)
        nameText->SetText(
            menu::ShortenForLabel(PlayerPrefsManager::GetPlayerName(), nameMaxCodePoints));
}

static void RegisterTopBarScript() {
    iron::Registry::Get()
        .Class<TopBarScript>("TopBarScript")
        .Field("nameText", &TopBarScript::nameText)
        .Field("cashText", &TopBarScript::cashText)
        .Field("nameMaxCodePoints", &TopBarScript::nameMaxCodePoints)
        .Op("Initialization", &TopBarScript::Initialization);
}
IRON_REGISTER_CLASSES(RegisterTopBarScript);
