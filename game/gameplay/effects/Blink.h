#pragma once
#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

// Makes an interface graphic (an image or a label on the same object) flicker faster and
// faster for a moment, then stay visible: an objective marker that catches the eye. Each
// enable draws a new delay and length, so several markers flicker out of step.
class Blink : public iron::Component {
  public:
    iron::Ref<iron::Component> imageToToggle;
    float interval = 1.0f;
    bool defaultState = true;
    float BeforeStart = 0.0f;
    std::string clip;

    void OnEnable() override;
    iron::Routine StartBlinking(float delay);

    // The blink rate (radians of the sine per second of game time) T into the flicker.
    static float Rate(float t);
};
