#include "kits/horse/HorseMount.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Registrar.h"
#include "engine/Registry.h"
#include "kits/base/Health.h"
#include "kits/base/Motion.h"
#include "kits/character/ThirdPersonController.h"

iron::Event<HorseMount&> HorseMount::onAnyMounted;
iron::Event<HorseMount&> HorseMount::onAnyDismounted;

bool HorseMount::MountRider(iron::Ref<iron::Object> r) {
    if (!r || isMounted || !IsActiveAndEnabled()) return false;
    auto* controller = r->GetComponent<ThirdPersonController>();
    if (!controller || controller->mountedOn) return false;
    if (auto* health = r->GetComponent<Health>(); health && health->isDead) return false;
    if (motion::FlatDistance(r->Position(), GetObject()->Position()) > mountDistance) return false;
    rider = r;
    isMounted = true;
    controller->mountedOn = this;
    controller->isMoving = false;
    // The rider goes wherever the horse goes, as a child of it, until it gets off.
    r->SetParent(GetObject());
    Seat();
    iron::Ref<HorseMount> alive(this);
    mounted.Raise(*this);
    if (alive) onAnyMounted.Raise(*this);
    if (alive) iron::InvokeActions(onMounted);
    return true;
}

bool HorseMount::Mount() {
    iron::Object* best = nullptr;
    float bestDist = mountDistance;
    for (iron::Object* o : iron::Engine::Get().FindObjectsWithTag("Player")) {
        if (!o->ActiveInHierarchy() || !o->GetComponent<ThirdPersonController>()) continue;
        float d = motion::FlatDistance(o->Position(), GetObject()->Position());
        // The search starts at mountDistance and accepts equality, matching MountRider, which
        // refuses only what is farther.
        if (d <= bestDist) {
            best = o;
            bestDist = d;
        }
    }
    return best && MountRider(best);
}

bool HorseMount::Dismount() {
    if (!isMounted) return false;
    iron::Object* r = rider.get();
    isMounted = false;
    isMoving = false;
    rider = nullptr;
    // A horse destroyed with its rider on takes the rider along (the scene's end, mostly): it
    // is set down only from a horse that stays.
    if (r && !r->IsDestroyed() && !GetObject()->IsDestroyed()) {
        r->SetParent(nullptr);
        // Off on the left side, facing the way the horse faces.
        glm::vec3 side = -GetObject()->Right();
        side.y = 0;
        glm::vec3 p = GetObject()->Position() + glm::normalize(side) * 1.2f;
        r->SetPosition(p);
        motion::MoveOnGround(r, glm::vec3(0));
        r->SetRotation(GetObject()->Rotation());
        if (auto* controller = r->GetComponent<ThirdPersonController>())
            controller->mountedOn = nullptr;
    }
    iron::Ref<HorseMount> alive(this);
    dismounted.Raise(*this);
    if (alive) onAnyDismounted.Raise(*this);
    if (alive) iron::InvokeActions(onDismounted);
    return true;
}

void HorseMount::Update() {
    if (!isMounted) return;
    iron::Object* r = rider.get();
    auto* health = r ? r->GetComponent<Health>() : nullptr;
    // A rider that is gone or dead falls off; the horse stays.
    if (!r || !r->ActiveInHierarchy() || (health && health->isDead)) Dismount();
}

void HorseMount::Ride(const glm::vec3& stick, float dt) {
    if (!isMounted) return;
    isMoving = glm::length(stick) > 0.01f;
    if (isMoving && dt > 0) {
        motion::TurnTowards(GetObject(), stick, turnSpeed, dt);
        // A horse is long: its body is wider than a rider's, and it steps over more. (Its rider
        // rides below it in the hierarchy, so the horse never bumps into it.)
        motion::Body body{0.6f, 1.6f, 0.6f};
        motion::MoveBody(GetObject(), stick * moveSpeed * dt, body);
        float before = gait_;
        gait_ += glm::length(stick) * moveSpeed * dt;
        if (std::floor(before / 1.4f) != std::floor(gait_ / 1.4f))
            iron::AudioSource::PlayClipAtPoint("hoof", GetObject()->Position(), 0.4f);
    }
    Seat();
}

void HorseMount::OnDisable() {
    // A horse that leaves the scene does not carry the rider off with it.
    if (isMounted) Dismount();
}

void HorseMount::Seat() {
    iron::Object* r = rider.get();
    if (!r) return;
    iron::Object* self = GetObject();
    // The offset turns with the horse, so on a slope the seat leans with its back.
    r->SetPosition(self->Position() + self->Rotation() * seatOffset);
    r->SetRotation(self->Rotation());
}

namespace {
void RegisterHorseMount() {
    auto& r = iron::Registry::Get();
    r.Class<HorseMount>("HorseMount")
        .Field("moveSpeed", &HorseMount::moveSpeed, iron::must::NotNegative{})
        .Field("turnSpeed", &HorseMount::turnSpeed, iron::must::NotNegative{})
        .Field("mountDistance", &HorseMount::mountDistance, iron::must::Positive{})
        .Field("seatOffset", &HorseMount::seatOffset)
        .Field("isMounted", &HorseMount::isMounted)
        .Field("rider", &HorseMount::rider)
        .Field("isMoving", &HorseMount::isMoving)
        .Field("allowRiderCombat", &HorseMount::allowRiderCombat)
        .Field("onMounted", &HorseMount::onMounted)
        .Field("onDismounted", &HorseMount::onDismounted)
        .Op("Mount", &HorseMount::Mount)
        .Op("MountRider", &HorseMount::MountRider)
        .Op("Dismount", &HorseMount::Dismount);
    r.Class<FootstepTrigger>("FootstepTrigger");
}
}  // namespace
IRON_REGISTER_CLASSES(RegisterHorseMount);
