#pragma once
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

// The on-screen stick: a drag that starts on its object writes the two axes (the same axes the
// keys, a controller's stick and the console's `axis` write), full at radius reference pixels
// from where the drag began. Up on the screen is forward. knob, when set, follows the finger.
class VirtualJoystick : public iron::Component {
  public:
    float radius = 90.0f;
    std::string axisX = "Horizontal";
    std::string axisY = "Vertical";
    iron::Ref<iron::Object> knob;
    bool dragging = false;

    // The window's pointer hooks: a pointer that goes down at REF (reference pixels) over HIT
    // is taken by the active joystick it falls on; false when none takes it.
    static bool PointerDown(glm::vec2 ref, const iron::Object* hit);
    static void PointerMove(glm::vec2 ref);
    static void PointerUp();

    void BeginDrag(glm::vec2 ref);
    void Drag(glm::vec2 ref);
    void EndDrag();

    void OnEnable() override;
    void OnDisable() override;

  private:
    // Gives a finger held down on a stick that has gone to the live stick now under the place
    // where that one was, so a thumb kept still across a change of panels keeps steering.
    static void HandOver();
    glm::vec2 origin_{0.0f};
    glm::vec3 knobRest_{0.0f};
    bool knobSaved_ = false;
};

// Gives a HUD button a key: when KEY (or a second name, altKey) goes down, the button is
// pressed through the same path a tap takes, so only while it is shown and interactable.
// Names: letters "A".."Z", digits "0".."9", "Space", "Shift", "Tab", "MouseLeft", "MouseRight",
// "GamepadA", "GamepadB", "GamepadX", "GamepadY", "GamepadLB", "GamepadRB", "GamepadLT",
// "GamepadRT", "GamepadStart", "GamepadRS" (the right stick pressed in).
class KeyShortcut : public iron::Component {
  public:
    std::string key;
    std::string altKey;
    int presses = 0;  // how many times the key pressed the button
    void Update() override;
};
