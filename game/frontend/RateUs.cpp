/*
 * Runs a two-page rating panel that reopens on its first page and records the player's answer in
 * the store.
 */
#include "game/frontend/RateUs.h"

#include "engine/Device.h"
#include "engine/Registrar.h"
#include "engine/Registry.h"
#include "game/frontend/MenuSupport.h"
#include "game/progress/PlayerPrefsManager.h"

void RateUs::OnEnable() {
    if (likeScreen) likeScreen->SetActive(true);
    if (rateScreen) rateScreen->SetActive(false);
}

void RateUs::RateUsButton() {
    // Stored before the store page is opened and whatever OpenURL returns, so the answer stands
    // and the panel closes even if no page opens.
    PlayerPrefsManager::SetRateGame(PlayerPrefsManager::kYes);
    iron::Device::OpenURL(menu::StoreDetailsPage(iron::Device::packageIdentifier));
    GetObject()->SetActive(false);
}

// Records the answer only; the panel stays as it is.
void RateUs::SetRatePref() {
    PlayerPrefsManager::SetRateGame(PlayerPrefsManager::kYes);
}

static void RegisterRateUs() {
    iron::Registry::Get()
        .Class<RateUs>("RateUs")
        .Field("likeScreen", &RateUs::likeScreen)
        .Field("rateScreen", &RateUs::rateScreen)
        .Op("RateUsButton", &RateUs::RateUsButton)
        .Op("SetRatePref", &RateUs::SetRatePref);
}
IRON_REGISTER_CLASSES(RegisterRateUs);
