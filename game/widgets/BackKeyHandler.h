#pragma once
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Registry.h"
#include "engine/UI.h"

// What the back key (Escape, a phone's back key, a controller's B outside play) does on a screen
// or a dialog: it leaves it the way the screen's own control does, to where the player came
// from. Of all the screens carrying one that are up, the topmost (the one drawn last) answers a
// press, and only that one, so a dialog closes before the screen under it goes.
class BackKeyHandler : public iron::Component {
  public:
    // Pressed as a tap would press it (so not while it is hidden or cannot be pressed).
    iron::Ref<iron::Button> button;
    // Run instead when there is no button (leaving without the button's other effects, such as
    // the rate panel's answer).
    iron::ActionList onBack;
    // How many presses this screen has answered.
    int presses = 0;

    void Update() override { Dispatch(); }

    // Hands this frame's back key, if it went down, to the topmost handler that is up. True when
    // a handler took it (a handler with nothing to press still takes it: a loading screen keeps
    // the key from the screen under it). Every caller in a frame gets the same answer and the
    // press is handled once, whoever asks first.
    static bool Dispatch();
    // The handler a press would reach now, or nullptr.
    static BackKeyHandler* Topmost();

  private:
    void Answer();
};
