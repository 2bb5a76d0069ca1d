#pragma once
// The player's hands: taps and clicks reach the topmost control under them, keys become the
// engine's keys and axes, typing goes to the focused input field, a controller moves and
// presses. Runs once a frame, before the game's frame, on what the previous frame showed.
//
// Axes: "Horizontal"/"Vertical" follow WASD, the arrow keys and a controller's left stick (the
// larger of the two); "Mouse X"/"Mouse Y" are a drag outside the interface (mouse or finger), a
// tenth of a reference pixel per unit, per frame, +y up; "Mouse ScrollWheel" is a tenth per
// wheel step. The router writes an axis only when its own reading changes, so a value the
// console holds (`axis`) stays until the player touches that input.
//
// A controller's A button presses the first button in draw order that a tap at its centre
// would reach (so a dialog's first button, not one under its dim layer); B is the back key.
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <string>
#include <vector>

#include "app/real/AdOverlay.h"
#include "app/real/UiBridge.h"
#include "backend/Window.h"
#include "engine/Ref.h"
#include "engine/UI.h"

namespace ironmane::real {

namespace backend = iron::backend;

// One pointer (a mouse button or a finger) as the hooks see it.
struct PointerContact {
    int64_t key = 0;
    glm::vec2 reference{0};       // where it is, reference pixels
    glm::vec2 delta{0};           // motion since its last report, reference pixels
    iron::Object* hit = nullptr;  // the topmost tap target under it when it went down
};

class InputRouter {
  public:
    // On-screen sticks and drag areas plug in here. When a pointer goes down, each handler's
    // down is asked in the order added; the first that answers true owns that pointer until it
    // is released: it gets the moves and the release, and neither the interface nor the camera
    // sees it.
    struct PointerHandler {
        std::function<bool(const PointerContact&)> down;
        std::function<void(const PointerContact&)> move;
        std::function<void(const PointerContact&)> up;
    };
    void AddPointerHandler(PointerHandler handler);

    // window: for text input on and off. nowUnscaled: the engine's unscaled time.
    void Process(const backend::WindowEvents& ev, const UiView& view, const UiBridge& ui,
                 AdOverlay& overlay, backend::Window& window);
    // Lets go of every pointer (focus lost, the game paused): no control stays pressed and no
    // drag keeps turning the camera.
    void ReleaseAll();
    // The axes it wrote go back to 0.
    void ZeroAxes();

    iron::InputField* Focused() const { return focused_.get(); }
    // F12 went down since the last call.
    bool TakeScreenshotRequest();

  private:
    enum class Owner { Overlay, Control, Blocked, Camera, Handler };
    struct Contact {
        Owner owner = Owner::Blocked;
        iron::Ref<iron::Selectable> control;
        size_t handler = 0;
        iron::Object* hit = nullptr;
        glm::vec2 last{0};
    };
    void Down(int64_t key, bool primary, glm::vec2 drawable, const UiView& view, const UiBridge& ui,
              AdOverlay& overlay, backend::Window& window);
    void Move(int64_t key, glm::vec2 drawable, glm::vec2 deltaDrawable, const UiView& view);
    void Up(int64_t key, glm::vec2 drawable, const UiView& view, const UiBridge& ui,
            backend::Window& window);
    void Focus(iron::InputField* field, backend::Window& window);
    void Unfocus(bool endEdit, backend::Window& window);
    void Type(const backend::WindowEvents& ev, backend::Window& window);
    void PressFirstButton(const UiBridge& ui);
    // Which device the player used this frame, for the tips (iron::Input::lastDevice).
    void NoteDevice(const backend::WindowEvents& ev);
    void WriteAxis(const std::string& name, float value);

    std::map<int64_t, Contact> contacts_;
    std::vector<PointerHandler> handlers_;
    iron::Ref<iron::InputField> focused_;
    glm::vec2 cameraDrag_{0};
    std::map<std::string, float> written_;
    bool screenshot_ = false;
};

}  // namespace ironmane::real
