#pragma once
#include <glm/glm.hpp>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/UI.h"

// Follows a target from behind and above, orbiting with the player's look input (the "Mouse X"
// / "Mouse Y" axes: a drag on the right half of a phone screen, the mouse, the right stick). It
// moves in LateUpdate, after the target has moved for the frame, and eases towards it so that the
// view does not jerk.
class ThirdPersonCamera : public iron::Component {
  public:
    iron::Ref<iron::Object> target;
    float distance = 5.0f;             // from the pivot, along the view
    float height = 1.6f;               // the pivot above the target's feet
    float followSpeed = 10.0f;         // how fast the pivot catches up, per second; 0 snaps
    float xMouseSensitivity = 120.0f;  // degrees per second at full axis
    float yMouseSensitivity = 80.0f;
    float minPitch = -20.0f;
    float maxPitch = 60.0f;
    float yaw = 0.0f;     // degrees about the vertical axis; 0 looks along +z
    float pitch = 15.0f;  // degrees; positive looks down

    // Scales every camera's orbit speed: the sensitivity setting, 1 at the stored default.
    static float sensitivityScale;

    // Starts following T: jumps behind it at once, looking the way it faces.
    void SetTarget(iron::Ref<iron::Object> t);
    glm::vec3 Pivot() const { return pivot_; }
    // The camera that follows O, or nullptr.
    static ThirdPersonCamera* Following(const iron::Object* o);
    // What O's stick is read against: the camera that follows it, else the main camera; nullptr
    // when there is neither (the world's axes).
    static const iron::Object* ViewFor(const iron::Object* o);

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

  private:
    void Place();
    // Where the view stands D behind PIVOT along FORWARD, brought in before walls and kept
    // above the ground.
    glm::vec3 Stand(const glm::vec3& pivot, const glm::vec3& forward, float d) const;
    void LeaveTarget();
    glm::vec3 pivot_{0.0f};
    bool placed_ = false;
    float aimBlend_ = 0;
    float currentDistance_ = -1;
    float baseFov_ = -1;
};

// Turns a sensitivity setting into the cameras' orbit speed: the value divided by
// referenceValue becomes the scale. It follows a settings slider by itself, also while the
// slider's screen is hidden, so the camera has the stored setting from the first frame on; or
// a control calls SetSensitivity with the new value.
class CameraSensitivity : public iron::Component {
  public:
    float referenceValue = 5.0f;
    iron::Ref<iron::Slider> slider;
    void SetSensitivity(float value);
    void LateUpdate() override;

  private:
    float applied_ = -1.0f;
};
