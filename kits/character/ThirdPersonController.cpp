#include "kits/character/ThirdPersonController.h"

#include "engine/Device.h"
#include "engine/Engine.h"
#include "kits/character/Health.h"
#include "kits/character/Motion.h"
#include "kits/character/ThirdPersonCamera.h"
#include "kits/horse/HorseMount.h"
#include "kits/render/Camera.h"

void ThirdPersonController::Update() {
    auto* health = GetComponent<Health>();
    if (health && health->isDead) {
        isMoving = false;
        return;
    }
    float dt = iron::Time().deltaTime;
    float h = iron::Input::GetAxis("Horizontal"), v = iron::Input::GetAxis("Vertical");
    const iron::Object* viewer = nullptr;
    if (auto* cam = ThirdPersonCamera::Following(GetObject()))
        viewer = cam->GetObject();
    else if (auto* main = Camera::Main())
        viewer = main->GetObject();
    glm::vec3 dir = motion::ViewRelative(h, v, viewer);
    isMoving = glm::length(dir) > 0.01f;
    if (!isMoving || dt <= 0) return;
    motion::TurnTowards(GetObject(), dir, turnSpeed, dt);
    motion::MoveOnGround(GetObject(), dir * moveSpeed * dt);
}

bool ThirdPersonController::Attack() {
    auto* health = GetComponent<Health>();
    if (health && health->isDead) return false;
    double now = iron::Time().time;
    if (now - lastAttack_ < attackCooldown) return false;
    lastAttack_ = now;
    iron::Object* self = GetObject();
    glm::vec3 pos = self->Position(), fwd = motion::PlanarForward(self);
    Health* best = nullptr;
    float bestDist = attackRange;
    for (Health* other : Health::All()) {
        if (other->isDead || other->GetObject() == self) continue;
        if (health && other->team == health->team) continue;
        glm::vec3 to = other->GetObject()->Position() - pos;
        float d = motion::FlatDistance(pos, other->GetObject()->Position());
        // Within reach and roughly in front; someone standing on top of us counts too.
        bool inFront = d < 0.5f || glm::dot(glm::normalize(glm::vec3(to.x, 0, to.z)), fwd) > 0.3f;
        if (d <= bestDist && inFront) {
            best = other;
            bestDist = d;
        }
    }
    if (!best) return false;
    best->TakeDamage(attackDamage);
    return true;
}

bool ThirdPersonController::MountNearestHorse() {
    if (mountedOn) return false;
    HorseMount* horse = HorseMount::NearestFree(GetObject()->Position());
    return horse && horse->MountRider(GetObject());
}

bool ThirdPersonController::Dismount() {
    if (!mountedOn) return false;
    return mountedOn->Dismount();
}
