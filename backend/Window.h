#pragma once
// The SDL2 window with an OpenGL ES 3.0 context, its events gathered into one plain struct per
// frame, and frame pacing. Mapping pixels to the interface's reference screen is the caller's
// job: events carry raw window coordinates together with the window and drawable sizes.
//
// Runs headless with SDL_VIDEODRIVER=offscreen: SDL's offscreen driver makes an EGL context on
// Mesa (llvmpipe) with no display server.
#include <SDL2/SDL.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace iron::backend {

struct WindowConfig {
    std::string title = "Ironmane";
    int width = 1280;
    int height = 720;
    bool fullscreen = false;  // desktop fullscreen
    bool resizable = true;
    bool hidden = false;
    bool vsync = false;
    // F11 switches fullscreen inside PollEvents, before the caller sees the key.
    bool f11TogglesFullscreen = true;
};

enum class Key : uint8_t {
    Back,  // Escape, the phone's back key, or a controller's B
    Space,
    F11,
    F12,
    W,
    A,
    S,
    D,
    Up,
    Down,
    Left,
    Right,
    Backspace,
    Return,
    Count
};

struct PointerEvent {
    enum class Kind : uint8_t { Down, Up, Move } kind = Kind::Move;
    enum class Source : uint8_t { Mouse, Touch } source = Source::Mouse;
    int64_t id = 0;        // mouse button (1 left, 2 middle, 3 right; 0 for a move) or finger id
    float x = 0, y = 0;    // window coordinates, origin top left
    float dx = 0, dy = 0;  // motion since the previous event of this pointer
};

// Everything that happened since the last PollEvents, plus what is held down now.
struct WindowEvents {
    bool quitRequested = false;
    bool minimized = false;          // the window went to the taskbar this frame
    bool restored = false;           // it came back
    bool enteredBackground = false;  // the app is going to or is in the background
    bool enteredForeground = false;
    bool focusLost = false;
    bool focusGained = false;
    bool resized = false;
    glm::ivec2 windowSize{0};    // in window coordinates (points on high-DPI screens)
    glm::ivec2 drawableSize{0};  // in pixels, what the renderer draws

    std::vector<PointerEvent> pointers;      // in order; touch-made mouse events are left out
    bool keysPressed[int(Key::Count)] = {};  // went down this frame (repeats excluded)
    bool keysReleased[int(Key::Count)] = {};
    bool keysHeld[int(Key::Count)] = {};
    bool Pressed(Key k) const { return keysPressed[int(k)]; }
    bool Held(Key k) const { return keysHeld[int(k)]; }

    glm::vec2 mouse{0};        // last mouse position, window coordinates
    glm::vec2 mouseDrag{0};    // motion while any mouse button is held, summed over the frame
    glm::vec2 mouseMotion{0};  // all mouse motion over the frame
    glm::vec2 wheel{0};        // wheel steps, +y away from the user

    std::string textInput;  // UTF-8 typed this frame, when text input is on
    int backspaces = 0;     // Backspace presses, repeats included, while text input is on
    bool returnPressed = false;

    // Every key and button by name, for shortcuts: letters "A".."Z", digits "0".."9", "Space",
    // "Shift", "Tab", "MouseLeft", "MouseRight", "GamepadA/B/X/Y", "GamepadLB/RB/LT/RT",
    // "GamepadStart". Pressed: went down this frame; held: down now.
    std::vector<std::string> namedPressed;
    std::vector<std::string> namedHeld;
    // A controller's right stick (x right, y up, dead zone applied): the look stick.
    glm::vec2 controllerLook{0};

    // WASD and the arrow keys as an axis pair: x right, y forward (-1..1).
    glm::vec2 moveAxis{0};
    // The first game controller: left stick (x right, y forward, dead zone applied) and A.
    bool controllerConnected = false;
    glm::vec2 controllerStick{0};
    bool controllerAPressed = false;
    bool controllerAHeld = false;
};

class Window {
  public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Initialises SDL video and events, opens the window and makes the GL ES 3.0 context
    // current. False with a log line naming SDL's reason. Game controllers wait for
    // StartControllers.
    // A driver that draws only into memory (offscreen, dummy) counts as no display unless
    // SDL_VIDEODRIVER asked for it; SDL_GetError() then says so.
    bool Open(const WindowConfig& config = {});
    static bool DrawsNowhere(const char* driver);
    bool IsOpen() const { return window_ != nullptr; }
    void Close();
    // Game controllers: looking for them (a scan of the system's input devices) takes a few
    // milliseconds that the first frame does not need, so the game asks once it is on screen.
    // Controllers plugged in later arrive as events; calling again does nothing.
    void StartControllers();

    // Gathers the events since the last call.
    const WindowEvents& PollEvents();
    const WindowEvents& Events() const { return events_; }
    // Shows the drawn frame.
    void Present();

    void SetFullscreen(bool on);
    bool IsFullscreen() const;
    void SetTitle(const std::string& title);
    void StartTextInput();
    void StopTextInput();
    bool TextInputActive() const { return textInput_; }

    glm::ivec2 WindowSize() const;
    glm::ivec2 DrawableSize() const;
    // Drawable pixels per window coordinate (2 on a typical high-DPI screen).
    float PixelScale() const;
    std::string VideoDriver() const;
    // "OpenGL ES 3.2 Mesa ... | llvmpipe ..." for logs and reports.
    std::string GlDescription() const;
    SDL_Window* Native() const { return window_; }

  private:
    void OpenController(int index);
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    SDL_GameController* controller_ = nullptr;
    WindowEvents events_;
    WindowConfig config_;
    bool textInput_ = false;
    bool sdlStarted_ = false;
};

// Holds frames to a target rate: call Wait() once a frame, after presenting. It sleeps the rest
// of the frame and returns the unscaled duration of the frame just ended, in seconds. Deadlines
// advance by whole periods so the average rate holds even when one frame sleeps short; after a
// stall of more than a period the schedule restarts from now instead of rushing to catch up.
class FramePacer {
  public:
    using Clock = std::function<double()>;  // seconds, monotonic
    using Sleep = std::function<void(double seconds)>;
    // targetFps <= 0: no pacing, Wait() only measures.
    explicit FramePacer(double targetFps = 30.0, Clock clock = {}, Sleep sleep = {});
    void SetTargetFps(double fps);
    double TargetFps() const { return fps_; }
    double Wait();
    double LastStep() const { return lastStep_; }

    // How the default sleep waits for a deadline: the OS sleep wakes late by a varying amount
    // (timer slack, a busy scheduler), so it sleeps to within kCoarseMargin of the end, then in
    // halves of what is left while more than kSpinLimit is left, and yields only the last
    // stretch. A yield loop over the whole margin kept the main thread on a core that the
    // rasteriser's threads could use.
    static constexpr double kCoarseMargin = 0.001;
    static constexpr double kSpinLimit = 0.0002;
    using Yield = std::function<void()>;
    static void SleepUntil(double end, const Clock& clock, const Sleep& osSleep,
                           const Yield& yield);

  private:
    double fps_;
    Clock clock_;
    Sleep sleep_;
    double deadline_ = -1;
    double lastTime_ = -1;
    double lastStep_ = 0;
};

}  // namespace iron::backend
