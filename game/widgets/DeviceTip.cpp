/*
 * Picks one of three tip texts by the input device used last and puts it on a text component.
 * Refresh takes the wording from Current and has to be called again after a change of device, as
 * nothing here watches for one.
 */
#include "game/widgets/DeviceTip.h"

#include "engine/Device.h"
#include "engine/Registrar.h"
#include "engine/Registry.h"

std::string DeviceTip::Current() const {
    const std::string* chosen = &touch;
    switch (iron::Input::lastDevice) {
        case iron::InputDevice::KeyboardMouse:
            chosen = &keyboard;
            break;
        case iron::InputDevice::Gamepad:
            chosen = &gamepad;
            break;
        case iron::InputDevice::Touch:
            break;
    }
    // A device with no wording of its own falls back to the touch text.
    return chosen->empty() ? touch : *chosen;
}

void DeviceTip::Refresh() {
    // The component found is kept in the field, so later calls skip the lookup.
    if (!text) text = GetComponent<iron::Text>();
    if (!text) return;
    std::string wanted = Current();
    // SetText is called only when the wording differs, so repeated calls cost little.
    if (text->text != wanted) text->SetText(wanted);
}

static void RegisterDeviceTip() {
    iron::Registry::Get()
        .Class<DeviceTip>("DeviceTip")
        .Field("text", &DeviceTip::text)
        .Field("touch", &DeviceTip::touch)
        .Field("keyboard", &DeviceTip::keyboard)
        .Field("gamepad", &DeviceTip::gamepad);
}
IRON_REGISTER_CLASSES(RegisterDeviceTip);
