#pragma once
#include <string>

#include "engine/Engine.h"
#include "engine/UI.h"

// A tip about the controls, worded for the device the player last used: a phone's touch, a
// keyboard and mouse, or a game controller. It follows a change of device while it shows. A
// wording left empty falls back on the touch one.
class DeviceTip : public iron::Component {
  public:
    // The label; its own object's when unset.
    iron::Ref<iron::Text> text;
    std::string touch;
    std::string keyboard;
    std::string gamepad;

    void OnEnable() override { Refresh(); }
    void Update() override { Refresh(); }
    // The wording for the device last used.
    std::string Current() const;

  private:
    void Refresh();
};
