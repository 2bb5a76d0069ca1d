/*
 * Turns the object towards its target once per Update while a target is set and looking is
 * switched on. The setters just store state, so a change shows at the next Update, and stopping
 * leaves the last rotation in place.
 */
#include "game/gameplay/triggers/LookAt.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/Object.h"
#include "engine/Registrar.h"
#include "engine/Registry.h"

void LookAt::SetLookObject(iron::Ref<iron::Object> target) {
    lookObject = target;
}
void LookAt::StartLook() {
    startLooking = true;
}
void LookAt::StoptLook() {
    startLooking = false;
}

void LookAt::Update() {
    if (!lookObject || !startLooking) return;
    glm::vec3 to = lookObject->Position() - GetObject()->Position();
    // Squared length, so this means closer than 0.0001 units: there is no usable direction, and
    // normalizing a zero vector would give NaN.
    if (glm::dot(to, to) < 1e-8f) return;
    glm::vec3 forward = glm::normalize(to);
    glm::vec3 up{0, 1, 0};
    // Straight up or down: any heading will do, keep the current one.
    if (std::abs(glm::dot(forward, up)) > 0.9999f) return;
    // Objects look along +z.
    GetObject()->SetRotation(glm::quatLookAtLH(forward, up));
}

namespace {
void RegisterLookAt() {
    iron::Registry::Get()
        .Class<LookAt>("LookAt")
        .Field("lookObject", &LookAt::lookObject)
        .Field("startLooking", &LookAt::startLooking)
        .Op("SetLookObject", &LookAt::SetLookObject)
        .Op("StartLook", &LookAt::StartLook)
        .Op("StoptLook", &LookAt::StoptLook);
}
}  // namespace
IRON_REGISTER_CLASSES(RegisterLookAt);
