#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace iron {

// Device and application services the game asks for.
class Device {
  public:
    static constexpr int NeverSleep = -1;
    static int sleepTimeout;
    static std::string packageIdentifier;
    static std::string platform;

    static void Vibrate();
    static int Vibrations();
    // Opens an http or https address outside the game; anything else is refused and logged.
    // False when it was refused or nothing could open it.
    static bool OpenURL(const std::string& url);
    static std::vector<std::string> TakeOpened();
    static void Quit();

    // The backend's hooks (SDL_OpenURL, the vibration motor).
    // urlOpener answers whether something opened the page.
    static std::function<bool(const std::string&)> urlOpener;
    static std::function<void()> vibrator;
    static void Reset();
};

enum class Key { Back, Space };

// What the player's hands were last on; tips name that device's controls.
enum class InputDevice { Touch, KeyboardMouse, Gamepad };

// Input as the game reads it: key-down events for one frame and named virtual axes.
class Input {
  public:
    static bool GetKeyDown(Key k);
    static float GetAxis(const std::string& name);
    // Held within the axis's range (AxisLimit either way); a value that is not a finite number
    // is refused, and the axis reads 0.
    static void SetAxis(const std::string& name, float value);
    static float AxisLimit(const std::string& name);
    // The key goes down in the next frame.
    static void PressKey(Key k);
    // Keys and buttons by name ("J", "Space", "1", "MouseLeft", "GamepadA", "GamepadRT"...):
    // a press goes down in the next frame, as with PressKey; held is what the device holds now.
    static bool GetKeyDown(const std::string& name);
    static bool GetKey(const std::string& name);
    static void PressKey(const std::string& name);
    static void SetKeyHeld(const std::string& name, bool held);
    // Called by the engine at the start of each frame.
    static void BeginFrame();
    static bool cursorLocked;
    static bool cursorVisible;
    // Set by the backend from the last real input; a phone's touch until then.
    static InputDevice lastDevice;
    static void Reset();
};

class QualitySettings {
  public:
    static int GetQualityLevel();
    static void SetQualityLevel(int level);
    static const std::vector<std::string>& Names();
    // The 3D scene's resolution in percent of the window's: 100, 75, 50, or 0 for "auto",
    // which holds the frame near 30 per second by moving it in steps. "auto" unless told
    // otherwise in the browser, 100 elsewhere.
    static constexpr int kRenderScaleAuto = 0;
    static int GetRenderScale();
    static void SetRenderScale(int percent);
};

}  // namespace iron
