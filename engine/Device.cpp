/*
 * Holds the process-wide state behind the device, input and quality calls, all of it in statics
 * that no lock guards. Key presses pass through two stages: PressKey queues them, and BeginFrame,
 * which Engine::RunFrame calls once per frame, turns the queue into the keys that GetKeyDown
 * reports. Held keys and axes skip the queue, so a change shows at once and stays until it is set
 * again or reset. Requests to the outside go through optional hooks and are also recorded, so they
 * can be observed with no backend installed.
 */
#include "engine/Device.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace iron {

int Device::sleepTimeout = -2;
std::string Device::packageIdentifier = "com.ironmane.steppe";
std::string Device::platform = "Android";
std::function<bool(const std::string&)> Device::urlOpener;
std::function<void()> Device::vibrator;
bool Input::cursorLocked = false;
bool Input::cursorVisible = true;
InputDevice Input::lastDevice = InputDevice::Touch;

namespace {
int vibrations = 0;
std::vector<std::string> opened;
std::map<std::string, float> axes;
// Indexed by the value of Key (Back is 0, Space is 1); another Key needs larger arrays and longer
// loops in BeginFrame and Input::Reset.
bool pending[2] = {false, false};
bool down[2] = {false, false};
std::vector<std::string> pendingNamed, downNamed;
std::vector<std::string> heldNamed;
bool Contains(const std::vector<std::string>& v, const std::string& name) {
    return std::find(v.begin(), v.end(), name) != v.end();
}
int quality = 0;
#if defined(__EMSCRIPTEN__)
int renderScale = QualitySettings::kRenderScaleAuto;
#else
int renderScale = 100;
#endif
}  // namespace

void Device::Vibrate() {
    ++vibrations;
    if (vibrator) vibrator();
}

int Device::Vibrations() {
    return vibrations;
}

bool Device::OpenURL(const std::string& url) {
    std::string lower = url;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    bool web = lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
    bool clean =
        std::none_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
    if (!web || !clean || url.size() <= 8) {
        Log::Write("Refused to open an address that is not a web page: " +
                   (clean ? url : std::string("(control characters)")));
        return false;
    }
    // Recorded before the opener is asked, so TakeOpened also returns addresses the opener failed
    // to open; with no opener the call counts as a success.
    opened.push_back(url);
    return !urlOpener || urlOpener(url);
}

std::vector<std::string> Device::TakeOpened() {
    auto out = std::move(opened);
    opened.clear();
    return out;
}

void Device::Quit() {
    Engine::Get().RequestQuit();
}

// The installed hooks stay in place, so a backend need not set them again after Engine::Reset.
void Device::Reset() {
    vibrations = 0;
    opened.clear();
    sleepTimeout = -2;
}

bool Input::GetKeyDown(Key k) {
    return down[static_cast<int>(k)];
}

float Input::GetAxis(const std::string& name) {
    auto it = axes.find(name);
    return it == axes.end() ? 0.0f : it->second;
}

float Input::AxisLimit(const std::string& name) {
    // The stick's axes and the aim are a share of a full push; the look and the wheel are a
    // frame's movement, and no frame moves a pointer ten thousand pixels.
    if (name == "Horizontal" || name == "Vertical" || name == "Aim") return 1.0f;
    return 1000.0f;
}

void Input::SetAxis(const std::string& name, float value) {
    if (!std::isfinite(value)) {
        // A broken device's NaN would turn every sum it reaches into NaN: the axis is let go.
        static bool told = false;
        if (!told) Log::Write("Input: a non-finite value for the axis " + name + " was refused");
        told = true;
        value = 0.0f;
    }
    float limit = AxisLimit(name);
    // For example, 1.7 on "Horizontal" is stored as 1, and -1500 on an axis with the wide limit as
    // -1000.
    axes[name] = std::clamp(value, -limit, limit);
}
void Input::PressKey(Key k) {
    pending[static_cast<int>(k)] = true;
    // Shortcuts name the space bar like any other key.
    if (k == Key::Space) PressKey(std::string("Space"));
}

bool Input::GetKeyDown(const std::string& name) {
    return Contains(downNamed, name);
}

bool Input::GetKey(const std::string& name) {
    return Contains(heldNamed, name);
}

void Input::PressKey(const std::string& name) {
    // Several presses of one name before the next BeginFrame count as one.
    if (!Contains(pendingNamed, name)) pendingNamed.push_back(name);
}

void Input::SetKeyHeld(const std::string& name, bool held) {
    bool now = Contains(heldNamed, name);
    if (held && !now) heldNamed.push_back(name);
    if (!held && now) heldNamed.erase(std::find(heldNamed.begin(), heldNamed.end(), name));
}

void Input::BeginFrame() {
    // The swap leaves last frame's names in the queue, and the clear drops them; without it they
    // would go down again a frame later.
    downNamed.swap(pendingNamed);
    pendingNamed.clear();
    for (int i = 0; i < 2; ++i) {
        down[i] = pending[i];
        pending[i] = false;
    }
}

void Input::Reset() {
    axes.clear();
    for (int i = 0; i < 2; ++i) pending[i] = down[i] = false;
    pendingNamed.clear();
    downNamed.clear();
    heldNamed.clear();
    cursorLocked = false;
    cursorVisible = true;
    lastDevice = InputDevice::Touch;
}

int QualitySettings::GetRenderScale() {
    return renderScale;
}
void QualitySettings::SetRenderScale(int percent) {
    // Auto is 0 and must bypass the clamp, which would turn it into 25; 10 becomes 25 and 150
    // becomes 100.
    renderScale = percent == kRenderScaleAuto ? kRenderScaleAuto : std::clamp(percent, 25, 100);
}

int QualitySettings::GetQualityLevel() {
    return quality;
}
void QualitySettings::SetQualityLevel(int level) {
    // Six names give levels 0 to 5, so 9 is stored as 5.
    quality = std::clamp(level, 0, static_cast<int>(Names().size()) - 1);
}
const std::vector<std::string>& QualitySettings::Names() {
    static const std::vector<std::string> names = {"Very Low", "Low",       "Medium",
                                                   "High",     "Very High", "Ultra"};
    return names;
}

}  // namespace iron
