#pragma once
#include <glm/glm.hpp>

#include "engine/Component.h"
#include "engine/Content.h"
#include "engine/Event.h"
#include "engine/Ref.h"
#include "kits/character/Rideable.h"

// A horse the player rides. Mounting seats the rider (a child of the horse while it rides); the
// rider's controller then rides: it hands the horse its stick, relative to the camera, and the
// horse moves with it, faster than on foot, carrying the rider along.
class HorseMount : public Rideable {
  public:
    float moveSpeed = 9.0f;
    float turnSpeed = 240.0f;
    float mountDistance = 3.0f;              // how close the rider must stand to get on
    glm::vec3 seatOffset{0.0f, 1.1f, 0.0f};  // the saddle, in the horse's own axes
    bool isMounted = false;
    iron::Ref<iron::Object> rider;
    bool isMoving = false;
    bool allowRiderCombat = true;  // the rider may swing and shoot from the saddle
    // Bound in content (the riding controls of the HUD, mission rules).
    iron::ActionList onMounted;
    iron::ActionList onDismounted;

    // This horse's own listeners, then everyone's; raised before the content's actions.
    iron::Event<HorseMount&> mounted;
    iron::Event<HorseMount&> dismounted;
    static iron::Event<HorseMount&> onAnyMounted;
    static iron::Event<HorseMount&> onAnyDismounted;

    // Seats R (an object with a ThirdPersonController, standing within mountDistance). False
    // when the horse is taken, R cannot ride, rides already, is dead or stands too far away.
    bool MountRider(iron::Ref<iron::Object> r) override;
    // Mounts the player-tagged rider nearest to the horse, if one is in reach.
    bool Mount();
    // Puts the rider down beside the horse. False when nobody rides.
    bool Dismount() override;
    bool Taken() const override { return isMounted; }
    float Reach() const override { return mountDistance; }
    bool RiderMayFight() const override { return allowRiderCombat; }
    void Ride(const glm::vec3& stick, float dt) override;

    void Update() override;
    void OnDisable() override;

  private:
    void Seat();
    float gait_ = 0;
};

// Marks the colliders on a horse's hooves: mission volumes that only a ridden horse may
// trigger look for this component on whatever enters them.
class FootstepTrigger : public iron::Component {};
