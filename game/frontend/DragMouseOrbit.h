#pragma once
#include "engine/Engine.h"

// Orbits the preview camera around a model: a drag turns the view and keeps turning it after
// the finger stops, slowing down smoothly; the scroll wheel (or pinch) moves it nearer or
// farther; a collider between the model and the camera pulls the camera in.
class DragMouseOrbit : public iron::Component {
  public:
    iron::Ref<iron::Object> targetToLook;
    float distance = 5.0f;
    float xSpeed = 120.0f;
    float ySpeed = 120.0f;
    float yMinLimit = -20.0f;
    float yMaxLimit = 80.0f;
    float distanceMin = 0.5f;
    float distanceMax = 15.0f;
    float smoothTime = 2.0f;
    float rotationYAxis = 0.0f;
    float rotationXAxis = 0.0f;
    float velocityX = 0.0f;
    float velocityY = 0.0f;

    void Start() override;
    void LateUpdate() override;
    void SetTarget(iron::Ref<iron::Object> t) { targetToLook = t; }

    // Wraps a pitch once into -360..360, then clamps it to min..max.
    static float ClampAngle(float angle, float min, float max);
};
