#pragma once
#include <glm/glm.hpp>
#include <string>
#include <vector>

// One frame of what the player asks for, from every device at once. The window, a controller,
// the on-screen stick and the console all write the same named axes and held keys; the
// controller reads them once a frame, through the bindings below, into this plain struct, and
// its movement modes, the camera and the bow go by what it says rather than by the devices.
// The HUD's buttons that are held (run) join it in the controller; its taps (attack, jump,
// act, mount) are the controller's operations and act at once.
struct PlayerInput {
    glm::vec2 move{0.0f};  // the stick: x to the right, y forward, each -1..1
    glm::vec2 look{0.0f};  // the view's turn: x to the right, y up (the way a drag goes)
    bool run = false;
    bool aim = false;
};

// What a binding feeds.
enum class InputAction { MoveX, MoveY, LookX, LookY, Run, Aim };

// One source of an action: a named axis (an axis action takes its value; a button action is on
// above half way), or a key or button by name (an axis action reads 1 while it is held).
struct InputBinding {
    enum class Source { Axis, Key };
    InputAction action;
    Source source;
    std::string name;
};

// The game's bindings, the one place that names the devices' axes and keys. The movement and
// look axes come already merged from every device (the window maps WASD and the arrows, the
// controller's sticks and the on-screen stick onto them). A table is all ReadInput needs, so
// keys the player binds anew are another table, and a binding that also names its device can
// tell which device spoke last.
const std::vector<InputBinding>& DefaultBindings();

// Reads every binding once: an axis action takes the strongest of its sources, a button action
// is on while any of its sources is.
PlayerInput ReadInput(const std::vector<InputBinding>& bindings = DefaultBindings());
