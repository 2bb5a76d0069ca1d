#pragma once
#include <glm/glm.hpp>

#include "engine/Component.h"
#include "engine/Ref.h"

// Something a character rides (the horse, kits/horse). The rider's controller knows only this:
// it mounts the nearest free one in reach, hands it the stick each frame of its ride mode, gets
// off, and asks whether it may fight from the seat. The mount seats the rider as a child of its
// own object, so the rider goes wherever it goes.
class Rideable : public iron::Component {
  public:
    // Seats R; false when this one is taken or R cannot get on (see the mount's own rules).
    virtual bool MountRider(iron::Ref<iron::Object> r) = 0;
    // Puts the rider down; false when nobody rides.
    virtual bool Dismount() = 0;
    // Whether someone rides it now.
    virtual bool Taken() const = 0;
    // How close a rider must stand to get on.
    virtual float Reach() const = 0;
    // Whether the rider may swing and shoot from the seat.
    virtual bool RiderMayFight() const = 0;
    // One frame of the ride: the rider's stick, already turned to the view (flat, at most 1
    // long), for DT seconds.
    virtual void Ride(const glm::vec3& stick, float dt) = 0;

    // The free mount nearest to POS whose reach includes POS, or nullptr.
    static Rideable* NearestFree(const glm::vec3& pos);
};
