#pragma once
#include "engine/Component.h"
#include "engine/Physics.h"

// One point of a chain ridden on horseback: only a horse's hooves set it off. Reaching it
// reveals the next point; the last one completes the level.
class Waypoint : public iron::Component {
  public:
    iron::Ref<iron::Object> nextWapoint;
    bool isLast = false;
    void OnTriggerEnter(iron::Collider& other) override;
};
