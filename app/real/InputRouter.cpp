#include "app/real/InputRouter.h"

#include <algorithm>
#include <cmath>

#include "engine/Device.h"
#include "engine/Engine.h"

namespace ironmane::real {
namespace {

// While a pointer is down on a button its pressed look holds; the release sets the short flash
// that Button::Click gives.
constexpr double kHeld = 1e300;
// At 0.1, a drag of 20 reference pixels in one frame gives 2.0 on the mouse axis, which is not
// clamped as the movement axes are.
constexpr float kAxisPerPixel = 0.1f;
constexpr float kAxisPerWheelStep = 0.1f;
constexpr float kLookPerStick = 1.0f;

// Mouse buttons and fingers share one map, so bit 62 is flipped for touches: button 1 and finger 1
// get different keys. Process tests key >> 62 to pick out the mouse contacts.
int64_t KeyOf(const backend::PointerEvent& p) {
    return p.source == backend::PointerEvent::Source::Touch ? (p.id ^ (int64_t(1) << 62)) : p.id;
}

// The pointer is measured against the span the handle's centre travels, the same one UiBridge
// draws with. With left 20, width 200 and values 0 to 10, a pointer at 70 gives t = 0.25 and the
// value 2.5; beyond the ends, t clamps to 0 or 1.
void SetSliderFrom(iron::Slider& s, float referenceX) {
    iron::Object* o = s.GetObject();
    if (!o || !o->rect) return;
    float left = 0, width = 1;
    UiBridge::SliderSpan(o->ScreenRectangle(), left, width);
    float t = std::clamp((referenceX - left) / width, 0.0f, 1.0f);
    s.SetValue(s.minValue + t * (s.maxValue - s.minValue));
}

// Compares by size but keeps the sign: -0.8 wins over 0.5. On a tie the first argument wins.
float Larger(float a, float b) {
    return std::abs(a) >= std::abs(b) ? a : b;
}

}  // namespace

// Contacts remember a handler by its index in this list, so removing or reordering entries while a
// pointer is down would send its moves to another handler.
void InputRouter::AddPointerHandler(PointerHandler handler) {
    handlers_.push_back(std::move(handler));
}

bool InputRouter::TakeScreenshotRequest() {
    bool r = screenshot_;
    screenshot_ = false;
    return r;
}

// A name not written yet counts as 0, so an idle input leaves the axis alone. Readings of 0, 0.5,
// 0.5 and 0 cause two writes: 0.5, then 0.
void InputRouter::WriteAxis(const std::string& name, float value) {
    auto it = written_.find(name);
    float before = it == written_.end() ? 0.0f : it->second;
    if (value == before) return;
    written_[name] = value;
    iron::Input::SetAxis(name, value);
}

// Axes last written as 0 are skipped. The remembered values become 0 too, so an input still held
// afterwards counts as a change and is sent again.
void InputRouter::ZeroAxes() {
    for (auto& [name, value] : written_) {
        if (value != 0.0f) iron::Input::SetAxis(name, 0.0f);
        value = 0.0f;
    }
}

// Nothing is clicked here: buttons lose their held look, and handlers get an up at the last known
// position with no motion and a null hit.
void InputRouter::ReleaseAll() {
    for (auto& [key, c] : contacts_) {
        // A time below kHeld is the flash of a finished click and is left to run out.
        if (auto* b = dynamic_cast<iron::Button*>(c.control.get()); b && b->pressedUntil >= kHeld)
            b->pressedUntil = -1;
        if (c.owner == Owner::Handler && c.handler < handlers_.size() && handlers_[c.handler].up)
            handlers_[c.handler].up({key, c.last, {0, 0}, nullptr});
    }
    // With its entry gone, a pointer that is still down does nothing more until it is pressed
    // again.
    contacts_.clear();
    cameraDrag_ = {0, 0};
}

// Tapping the field already being edited returns early, so its edit is not ended and begun again.
void InputRouter::Focus(iron::InputField* field, backend::Window& window) {
    if (focused_.get() == field) return;
    Unfocus(true, window);
    focused_ = field;
    field->focused = true;
    window.StartTextInput();
}

// focused_ is cleared before EndEdit, so the actions it runs meet a router with no focused field.
// endEdit is false when the field has already left its edit or gone.
void InputRouter::Unfocus(bool endEdit, backend::Window& window) {
    iron::InputField* f = focused_.get();
    focused_ = nullptr;
    if (window.TextInputActive()) window.StopTextInput();
    if (!f) return;
    if (endEdit && f->focused)
        f->EndEdit();
    else
        f->focused = false;
}

void InputRouter::Process(const backend::WindowEvents& ev, const UiView& view, const UiBridge& ui,
                          AdOverlay& overlay, backend::Window& window) {
    // The field may have gone, or the game may have ended its edit itself.
    if (focused_.WasSet() && (!focused_ || !focused_->IsActiveAndEnabled() || !focused_->focused))
        Unfocus(false, window);

    // A field the game put the cursor in (the name prompt's) takes the typing, as if tapped.
    if (iron::InputField* asked = iron::InputField::TakeFocusRequest();
        asked && asked->IsActiveAndEnabled() && asked->focused)
        Focus(asked, window);

    if (ev.focusLost) ReleaseAll();
    if (ev.Pressed(backend::Key::F12)) screenshot_ = true;
    NoteDevice(ev);

    glm::vec2 toDrawable(1.0f);
    if (ev.windowSize.x > 0 && ev.windowSize.y > 0)
        toDrawable = glm::vec2(ev.drawableSize) / glm::vec2(ev.windowSize);

    if (overlay.Blocking() || AdOverlay::FullScreenShowing()) {
        // The ad owns the screen: the game sees no keys, axes or taps, and nothing it held
        // stays pressed.
        if (!contacts_.empty()) {
            ReleaseAll();
        }
        if (focused_) Unfocus(true, window);
        ZeroAxes();
        for (const backend::PointerEvent& p : ev.pointers) {
            if (p.kind == backend::PointerEvent::Kind::Down)
                overlay.Tap(glm::vec2(p.x, p.y) * toDrawable);
        }
        return;
    }

    cameraDrag_ = {0, 0};
    for (const backend::PointerEvent& p : ev.pointers) {
        glm::vec2 at = glm::vec2(p.x, p.y) * toDrawable;
        switch (p.kind) {
            case backend::PointerEvent::Kind::Down:
                Down(KeyOf(p), p.source == backend::PointerEvent::Source::Touch || p.id == 1, at,
                     view, ui, overlay, window);
                break;
            case backend::PointerEvent::Kind::Move:
                if (p.source == backend::PointerEvent::Source::Mouse) {
                    // Mouse motion is not per button: it moves every held button.
                    for (auto& [key, c] : contacts_)
                        if ((key >> 62) == 0)
                            Move(key, at, glm::vec2(p.dx, p.dy) * toDrawable, view);
                } else {
                    Move(KeyOf(p), at, glm::vec2(p.dx, p.dy) * toDrawable, view);
                }
                break;
            case backend::PointerEvent::Kind::Up:
                Up(KeyOf(p), at, view, ui, window);
                break;
        }
        // A tap may have opened an ad (a rewarded-video button): the rest waits for it.
        if (AdOverlay::FullScreenShowing()) break;
    }

    bool typing = focused_.get() != nullptr;
    if (typing) Type(ev, window);
    if (ev.Pressed(backend::Key::Back)) {
        // The back key first closes the keyboard, as on a phone.
        if (typing)
            Unfocus(true, window);
        else
            iron::Input::PressKey(iron::Key::Back);
    }
    if (!typing && ev.Pressed(backend::Key::Space)) iron::Input::PressKey(iron::Key::Space);

    glm::vec2 move = typing ? glm::vec2(0) : ev.moveAxis;
    glm::vec2 stick = ev.controllerConnected ? ev.controllerStick : glm::vec2(0);
    WriteAxis("Horizontal", std::clamp(Larger(move.x, stick.x), -1.0f, 1.0f));
    WriteAxis("Vertical", std::clamp(Larger(move.y, stick.y), -1.0f, 1.0f));
    // A controller's right stick looks around like a drag of a few pixels a frame.
    glm::vec2 look = ev.controllerConnected ? ev.controllerLook * kLookPerStick : glm::vec2(0);
    WriteAxis("Mouse X", cameraDrag_.x * kAxisPerPixel + look.x);
    WriteAxis("Mouse Y", -cameraDrag_.y * kAxisPerPixel + look.y);
    WriteAxis("Mouse ScrollWheel", ev.wheel.y * kAxisPerWheelStep);

    if (ev.controllerAPressed) PressFirstButton(ui);
}

// Later checks override earlier ones: the controller wins over keys, and keys over a pointer
// press. A frame without input keeps the last device.
void InputRouter::NoteDevice(const backend::WindowEvents& ev) {
    using iron::InputDevice;
    InputDevice& last = iron::Input::lastDevice;
    for (const backend::PointerEvent& p : ev.pointers)
        if (p.kind == backend::PointerEvent::Kind::Down)
            last = p.source == backend::PointerEvent::Source::Touch ? InputDevice::Touch
                                                                    : InputDevice::KeyboardMouse;
    bool key = ev.moveAxis != glm::vec2(0) || !ev.textInput.empty();
    for (bool pressed : ev.keysPressed) key = key || pressed;
    bool pad =
        ev.controllerConnected && (ev.controllerStick != glm::vec2(0) ||
                                   ev.controllerLook != glm::vec2(0) || ev.controllerAPressed);
    // Names starting with "Mouse" count as neither key nor controller, since mouse presses are
    // taken from the pointer events above.
    for (const std::string& name : ev.namedPressed) {
        bool gamepad = name.rfind("Gamepad", 0) == 0;
        pad = pad || gamepad;
        key = key || (!gamepad && name.rfind("Mouse", 0) != 0);
    }
    if (key) last = InputDevice::KeyboardMouse;
    if (pad) last = InputDevice::Gamepad;
}

// The owner is settled here and kept until release: a finger that went down on a banner or a
// disabled button does not start turning the camera when it slides off.
void InputRouter::Down(int64_t key, bool primary, glm::vec2 drawable, const UiView& view,
                       const UiBridge& ui, AdOverlay& overlay, backend::Window& window) {
    glm::vec2 ref = view.ToReference(drawable);
    Contact c;
    c.last = ref;
    if (overlay.Covers(drawable)) {
        // A banner takes its own taps (on a phone they open the advertiser).
        c.owner = Owner::Overlay;
        overlay.Tap(drawable);
        contacts_[key] = c;
        return;
    }
    // This points into the bridge's target list and holds only until the next UiBridge::Build
    // clears it.
    const HitTarget* hit = ui.HitAt(ref);
    // A tap anywhere but on the field being edited ends the edit. Its actions may change the
    // interface, so what lies under the tap is read afterwards, through its references.
    if (focused_ && (!hit || hit->control.get() != focused_.get())) Unfocus(true, window);
    c.hit = hit ? hit->object.get() : nullptr;
    iron::Selectable* control = hit ? hit->control.get() : nullptr;

    // Handlers are asked before the controls, for any mouse button, and with a null hit when
    // nothing lies under the pointer.
    for (size_t i = 0; i < handlers_.size(); ++i) {
        if (handlers_[i].down && handlers_[i].down({key, ref, {0, 0}, c.hit})) {
            c.owner = Owner::Handler;
            c.handler = i;
            contacts_[key] = c;
            return;
        }
    }
    // Only a pointer on no target at all drags the camera; an image without a control is enough to
    // block it.
    if (!hit) {
        c.owner = Owner::Camera;
    } else if (!primary || !control || !control->CanBePressed()) {
        c.owner = Owner::Blocked;
    } else {
        c.owner = Owner::Control;
        c.control = control;
        if (auto* b = dynamic_cast<iron::Button*>(control)) b->pressedUntil = kHeld;
        // A slider jumps to the pointer on the press itself, while toggles and fields wait for the
        // release.
        if (auto* s = dynamic_cast<iron::Slider*>(control)) SetSliderFrom(*s, ref.x);
    }
    contacts_[key] = c;
}

void InputRouter::Move(int64_t key, glm::vec2 drawable, glm::vec2 deltaDrawable,
                       const UiView& view) {
    auto it = contacts_.find(key);
    if (it == contacts_.end()) return;
    Contact& c = it->second;
    glm::vec2 ref = view.ToReference(drawable);
    // A difference needs the scale but not the offset: 30 drawable pixels at scale 1.5 are 20
    // reference pixels.
    glm::vec2 delta = deltaDrawable / view.scale;
    c.last = ref;
    switch (c.owner) {
        case Owner::Camera:
            // Summed, because one frame can bring several moves, from several pointers.
            cameraDrag_ += delta;
            break;
        case Owner::Control:
            if (auto* s = dynamic_cast<iron::Slider*>(c.control.get()); s && s->CanBePressed())
                SetSliderFrom(*s, ref.x);
            break;
        case Owner::Handler:
            if (c.handler < handlers_.size() && handlers_[c.handler].move)
                handlers_[c.handler].move({key, ref, delta, c.hit});
            break;
        default:
            break;
    }
}

void InputRouter::Up(int64_t key, glm::vec2 drawable, const UiView& view, const UiBridge& ui,
                     backend::Window& window) {
    auto it = contacts_.find(key);
    if (it == contacts_.end()) return;
    Contact c = it->second;
    // Erased before any handler or click runs, so the code they start finds this pointer already
    // let go.
    contacts_.erase(it);
    glm::vec2 ref = view.ToReference(drawable);
    if (c.owner == Owner::Handler) {
        if (c.handler < handlers_.size() && handlers_[c.handler].up)
            handlers_[c.handler].up({key, ref, ref - c.last, c.hit});
        return;
    }
    if (c.owner != Owner::Control) return;
    iron::Selectable* control = c.control.get();
    if (!control) return;
    auto* button = dynamic_cast<iron::Button*>(control);
    // Done before the checks below, or a cancelled press would leave the button looking held.
    if (button) button->pressedUntil = -1;
    // A press counts where it was let go over the same control, as players expect: sliding off
    // a button cancels it.
    const HitTarget* hit = ui.HitAt(ref);
    // Controls are compared, not objects, so letting go over a button's label still counts. The
    // control is asked again because it may have been disabled during the press.
    if (!hit || hit->control.get() != control || !control->CanBePressed()) return;
    if (button) {
        button->Click();
    } else if (auto* t = dynamic_cast<iron::Toggle*>(control)) {
        t->SetIsOn(!t->isOn);
    } else if (auto* f = dynamic_cast<iron::InputField*>(control)) {
        Focus(f, window);
    }
}

void InputRouter::Type(const backend::WindowEvents& ev, backend::Window& window) {
    // Each change fires the field's actions, which may hide or destroy it: look again after
    // every one.
    if (!ev.textInput.empty() && focused_) focused_->SetText(focused_->text + ev.textInput);
    for (int i = 0; i < ev.backspaces && focused_ && !focused_->text.empty(); ++i) {
        // Counted in characters, so one backspace takes a whole multi-byte letter. The loop's test
        // for empty text keeps n - 1 from wrapping below zero.
        size_t n = iron::Utf8Length(focused_->text);
        focused_->SetText(iron::Utf8Prefix(focused_->text, n - 1));
    }
    if (ev.returnPressed && focused_) {
        // Return confirms, as the form's OK would: the edit ends first, then the field's
        // submit actions run (they may hide the field).
        iron::Ref<iron::InputField> field = focused_;
        // This clears focused_, hence the separate reference; it is tested again below because
        // ending the edit may have destroyed or hidden the field.
        Unfocus(true, window);
        if (field && field->IsActiveAndEnabled()) field->Submit();
    }
}

void InputRouter::PressFirstButton(const UiBridge& ui) {
    for (const HitTarget& t : ui.Targets()) {
        auto* b = dynamic_cast<iron::Button*>(t.control.get());
        // A button's children add targets that also carry the button as their control. They are
        // skipped, so the centre tested is the button's own.
        if (!b || !b->CanBePressed() || t.object.get() != b->GetObject()) continue;
        const HitTarget* top = ui.HitAt(t.rect.Center());
        if (top && top->control.get() == b) {
            b->Click();
            return;
        }
    }
}

}  // namespace ironmane::real
