/*
 * Lets buttons show or hide whatever object they pass in, with a click, and hides the banner at
 * start when an ad service exists.
 */
#include "game/frontend/OnOffManager.h"

#include "engine/Registrar.h"
#include "engine/Registry.h"
#include "game/frontend/MenuSupport.h"
#include "game/services/AdService.h"

void OnOffManager::Start() {
    if (AdService* ads = AdService::Current()) ads->HideAdmobBannerAd();
}

void OnOffManager::SetFasle(iron::Ref<iron::Object> g) {
    // The click comes first: if g holds the click source, PlayClick would find it inactive
    // afterwards and stay silent.
    menu::PlayClick(buttonAudioSource);
    if (g) g->SetActive(false);
}

void OnOffManager::SetActive(iron::Ref<iron::Object> g) {
    menu::PlayClick(buttonAudioSource);
    if (g) g->SetActive(true);
}

static void RegisterOnOffManager() {
    iron::Registry::Get()
        .Class<OnOffManager>("OnOffManager")
        .Field("buttonAudioSource", &OnOffManager::buttonAudioSource)
        .Op("SetFasle", &OnOffManager::SetFasle)
        .Op("SetActive", &OnOffManager::SetActive);
}
IRON_REGISTER_CLASSES(RegisterOnOffManager);
