#include "kits/controls/Controls.h"

#include <algorithm>

#include "engine/Device.h"
#include "engine/Object.h"
#include "engine/Registrar.h"
#include "engine/Registry.h"
#include "engine/UI.h"

namespace {
std::vector<VirtualJoystick*>& LiveJoysticks() {
    static std::vector<VirtualJoystick*> v;
    return v;
}
iron::Ref<VirtualJoystick>& Dragged() {
    static iron::Ref<VirtualJoystick> d;
    return d;
}
// The finger that went down on a stick, while it stays down: where the stick it took was, and
// where it is now. A stick that leaves under a held finger (the HUD swapping the walking panel
// for the swimming one) hands the finger to a stick shown in its place.
struct HeldFinger {
    bool down = false;
    glm::vec2 stickCentre{0.0f};
    glm::vec2 at{0.0f};
};
HeldFinger& Finger() {
    static HeldFinger f;
    return f;
}
bool Below(const iron::Object* o, const iron::Object* root) {
    for (; o; o = o->Parent())
        if (o == root) return true;
    return false;
}
}  // namespace

void VirtualJoystick::OnEnable() {
    LiveJoysticks().push_back(this);
    HandOver();
}

void VirtualJoystick::OnDisable() {
    auto& v = LiveJoysticks();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    if (dragging) EndDrag();
    HandOver();
}

void VirtualJoystick::HandOver() {
    HeldFinger& f = Finger();
    VirtualJoystick* current = Dragged().get();
    if (!f.down || (current && current->dragging && current->IsActiveAndEnabled())) return;
    auto& v = LiveJoysticks();
    for (auto it = v.rbegin(); it != v.rend(); ++it) {
        VirtualJoystick* j = *it;
        iron::Object* o = j->GetObject();
        if (!j->IsActiveAndEnabled() || !o->rect) continue;
        if (!o->ScreenRectangle().Contains(f.stickCentre)) continue;
        Dragged() = j;
        j->BeginDrag(f.at);
        return;
    }
}

bool VirtualJoystick::PointerDown(glm::vec2 ref, const iron::Object* hit) {
    // The topmost joystick under the pointer; the most recently shown wins a tie.
    auto& v = LiveJoysticks();
    for (auto it = v.rbegin(); it != v.rend(); ++it) {
        VirtualJoystick* j = *it;
        iron::Object* o = j->GetObject();
        if (!j->IsActiveAndEnabled() || !o->rect) continue;
        bool over = hit ? Below(hit, o) : o->ScreenRectangle().Contains(ref);
        if (!over) continue;
        j->BeginDrag(ref);
        Dragged() = j;
        Finger() = {true, j->origin_, ref};
        return true;
    }
    return false;
}

void VirtualJoystick::PointerMove(glm::vec2 ref) {
    if (Finger().down) Finger().at = ref;
    if (VirtualJoystick* j = Dragged().get()) j->Drag(ref);
}

void VirtualJoystick::PointerUp() {
    Finger().down = false;
    if (VirtualJoystick* j = Dragged().get()) j->EndDrag();
    Dragged() = nullptr;
}

void VirtualJoystick::BeginDrag(glm::vec2 ref) {
    iron::Object* o = GetObject();
    // The stick's centre is the middle of its image, so a touch off-centre already steers.
    origin_ = o->rect ? o->ScreenRectangle().Center() : ref;
    dragging = true;
    if (knob && !knobSaved_ && knob->rect) {
        knobRest_ = glm::vec3(knob->rect->pos, 0);
        knobSaved_ = true;
    }
    Drag(ref);
}

void VirtualJoystick::Drag(glm::vec2 ref) {
    if (!dragging) return;
    glm::vec2 d = ref - origin_;
    float r = std::max(1.0f, radius);
    if (glm::length(d) > r) d = glm::normalize(d) * r;
    glm::vec2 axes = d / r;
    // Screen y grows downward; pushing up walks forward.
    iron::Input::SetAxis(axisX, axes.x);
    iron::Input::SetAxis(axisY, -axes.y);
    if (knob && knob->rect) knob->rect->pos = glm::vec2(knobRest_) + glm::vec2(d.x, -d.y);
}

void VirtualJoystick::EndDrag() {
    if (!dragging) return;
    dragging = false;
    iron::Input::SetAxis(axisX, 0);
    iron::Input::SetAxis(axisY, 0);
    if (knob && knob->rect && knobSaved_) knob->rect->pos = glm::vec2(knobRest_);
}

void KeyShortcut::Update() {
    bool down = (!key.empty() && iron::Input::GetKeyDown(key)) ||
                (!altKey.empty() && iron::Input::GetKeyDown(altKey));
    if (!down) return;
    auto* button = GetComponent<iron::Button>();
    if (button && button->Click()) ++presses;
}

namespace {
void RegisterControls() {
    auto& r = iron::Registry::Get();
    r.Class<VirtualJoystick>("VirtualJoystick")
        .Field("radius", &VirtualJoystick::radius, iron::must::Positive{})
        .Field("axisX", &VirtualJoystick::axisX)
        .Field("axisY", &VirtualJoystick::axisY)
        .Field("knob", &VirtualJoystick::knob)
        .Field("dragging", &VirtualJoystick::dragging);
    r.Class<KeyShortcut>("KeyShortcut")
        .Field("key", &KeyShortcut::key)
        .Field("altKey", &KeyShortcut::altKey)
        .Field("presses", &KeyShortcut::presses);
}
}  // namespace
IRON_REGISTER_CLASSES(RegisterControls);
