/*
 * Disables the object's box collider; without one, nothing happens.
 */
#include "game/gameplay/triggers/TagTrigger.h"

void TagTrigger::SwitchOffVolume() {
    if (auto* box = GetComponent<iron::BoxCollider>()) box->SetEnabled(false);
}
