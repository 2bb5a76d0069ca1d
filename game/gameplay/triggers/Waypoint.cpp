/*
 * Advances a chain of riding points when an object carrying a FootstepTrigger enters: the next
 * point is revealed, the last one schedules completion, and this point retires.
 */
#include "game/gameplay/triggers/Waypoint.h"

#include "engine/Object.h"
#include "engine/Registrar.h"
#include "engine/Registry.h"
#include "game/gameplay/GameplayContext.h"
#include "game/gameplay/triggers/TriggerLevelRules.h"
#include "game/levelflow/GameStateManager.h"
#include "kits/horse/HorseMount.h"

void Waypoint::OnTriggerEnter(iron::Collider& other) {
    if (!other.GetObject() || !other.GetObject()->GetComponent<FootstepTrigger>()) return;
    // The last point may have no successor, so the link is optional and independent of isLast.
    if (nextWapoint) {
        nextWapoint->SetActive(true);
        if (auto* box = GetComponent<iron::BoxCollider>()) box->SetEnabled(false);
    }
    auto* flow = gameplay::LevelFlow("Waypoint");
    if (isLast && flow) flow->LevelCompleted(gameplay::kLastWaypointDelay);
    if (flow) flow->HorsePointPickSound();
    // Switched off last, and also when there is no level flow, so the chain goes on without the
    // sound.
    GetObject()->SetActive(false);
}

namespace {
void RegisterWaypoint() {
    iron::Registry::Get()
        .Class<Waypoint>("Waypoint")
        .Field("nextWapoint", &Waypoint::nextWapoint)
        .Field("isLast", &Waypoint::isLast);
}
}  // namespace
IRON_REGISTER_CLASSES(RegisterWaypoint);
