/*
 * Hands a configured set of detection values to an enemy AI when the tag trigger fires, then
 * retires the trigger. The values are copied once at that moment, so later changes to this
 * component's fields do not reach the AI.
 */
#include "game/gameplay/enemies/vActiveEnemyFromStealth.h"

#include "engine/Log.h"
#include "engine/Registrar.h"
#include "engine/Registry.h"
#include "kits/ai/EnemyAI.h"

void vActiveEnemyFromStealth::OnTagEnter(iron::Object&) {
    // Optional: a missing stealth trigger is passed over without a log line.
    if (stealthTrigger) stealthTrigger->SetActive(false);
    if (characterAI) {
        characterAI->fieldOfView = static_cast<float>(fieldOfView);
        characterAI->maxDetectDistance = maxDetectDistance;
        characterAI->minDetectDistance = minDetectDistance;
        characterAI->distanceToLostTarget = distanceToLostTarget;
    } else {
        iron::Log::Write("vActiveEnemyFromStealth " + GetObject()->Path() +
                         " has no characterAI to wake");
    }
    // Runs even when there was no AI to wake, so the volume is spent either way until something
    // activates it again.
    GetObject()->SetActive(false);
}

namespace {
void RegisterStealth() {
    using V = vActiveEnemyFromStealth;
    iron::Registry::Get()
        .Class<V>("vActiveEnemyFromStealth")
        .Field("stealthTrigger", &V::stealthTrigger)
        .Field("fieldOfView", &V::fieldOfView)
        .Field("maxDetectDistance", &V::maxDetectDistance)
        .Field("minDetectDistance", &V::minDetectDistance)
        .Field("distanceToLostTarget", &V::distanceToLostTarget)
        .Field("characterAI", &V::characterAI);
}
}  // namespace
IRON_REGISTER_CLASSES(RegisterStealth);
