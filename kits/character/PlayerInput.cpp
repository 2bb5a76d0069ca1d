/*
 * Turns device readings into one PlayerInput by walking a table of bindings. Each reading becomes
 * a number first, then is merged into the field its action names, so several bindings can feed the
 * same action and their order matters only for ties.
 */
#include "kits/character/PlayerInput.h"

#include <cmath>

#include "engine/Device.h"

const std::vector<InputBinding>& DefaultBindings() {
    using A = InputAction;
    using S = InputBinding::Source;
    static const std::vector<InputBinding> bindings = {
        {A::MoveX, S::Axis, "Horizontal"}, {A::MoveY, S::Axis, "Vertical"},
        {A::LookX, S::Axis, "Mouse X"},    {A::LookY, S::Axis, "Mouse Y"},
        {A::Run, S::Axis, "Run"},          {A::Run, S::Key, "Shift"},
        {A::Aim, S::Key, "MouseRight"},    {A::Aim, S::Key, "GamepadLT"},
        {A::Aim, S::Axis, "Aim"},
    };
    return bindings;
}

namespace {
// The stronger of two axis readings (two devices pushing at once: the one pushed further).
float Stronger(float a, float b) {
    // Compares sizes but keeps the sign: 0.4 and -0.9 give -0.9. On a tie, such as 1 and -1, the
    // earlier binding wins.
    return std::abs(b) > std::abs(a) ? b : a;
}
}  // namespace

PlayerInput ReadInput(const std::vector<InputBinding>& bindings) {
    PlayerInput in;
    for (const InputBinding& b : bindings) {
        // A held key reads 1, so a key bound to a movement or look action can push only the
        // positive way.
        float value = b.source == InputBinding::Source::Axis
                          ? iron::Input::GetAxis(b.name)
                          : (iron::Input::GetKey(b.name) ? 1.0f : 0.0f);
        switch (b.action) {
            case InputAction::MoveX:
                in.move.x = Stronger(in.move.x, value);
                break;
            case InputAction::MoveY:
                in.move.y = Stronger(in.move.y, value);
                break;
            case InputAction::LookX:
                in.look.x = Stronger(in.look.x, value);
                break;
            case InputAction::LookY:
                in.look.y = Stronger(in.look.y, value);
                break;
            case InputAction::Run:
                // An axis must pass half way: 0.5 is still off.
                in.run = in.run || value > 0.5f;
                break;
            case InputAction::Aim:
                in.aim = in.aim || value > 0.5f;
                break;
        }
    }
    return in;
}
