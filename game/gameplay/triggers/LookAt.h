#pragma once
#include "engine/Component.h"
#include "engine/Ref.h"

// Keeps its object facing a target (forward axis at it, world up kept up) while looking.
class LookAt : public iron::Component {
  public:
    iron::Ref<iron::Object> lookObject;
    bool startLooking = true;
    void SetLookObject(iron::Ref<iron::Object> target);
    void StartLook();
    void StoptLook();
    void Update() override;
};
