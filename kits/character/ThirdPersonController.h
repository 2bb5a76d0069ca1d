#pragma once
#include <glm/glm.hpp>

#include "engine/Component.h"
#include "engine/Ref.h"

class Health;
class HorseMount;

// The player on foot: walks with the "Horizontal" / "Vertical" axes (the on-screen joystick),
// relative to the camera that looks at it, turns to face where it walks and strikes the nearest
// opponent in front of it. While it rides, the horse moves it and this controller is switched
// off. It needs a Health on the same object.
class ThirdPersonController : public iron::Component {
  public:
    float moveSpeed = 4.0f;    // metres per second at full stick
    float turnSpeed = 540.0f;  // degrees per second
    float attackRange = 2.2f;
    float attackDamage = 34.0f;
    float attackCooldown = 0.6f;  // seconds between two strikes
    bool isMoving = false;
    iron::Ref<HorseMount> mountedOn;  // set by the horse while riding

    // One strike at the nearest living opponent within reach and in front. False when the
    // strike found nobody or came too soon after the last one.
    bool Attack();
    // Mounts the nearest free horse within its reach; false when there is none.
    bool MountNearestHorse();
    // Gets off the horse it rides; false when it is on foot.
    bool Dismount();

    void Update() override;

  private:
    double lastAttack_ = -1e9;
};
