/*
 * Opens an OpenGL ES 3.0 window through SDL, turns SDL's event queue into one record of input per
 * frame, and paces the frame loop. Open starts SDL, the window and the context, and Close undoes
 * whatever part of that was reached, so a failed Open can call it too. PollEvents refills the
 * shared events_ record: held keys and the mouse position live on from one call to the next, while
 * presses, motion and text start afresh. Present shows the finished frame. The pacer stands apart
 * from the window: Wait sleeps to a running deadline and returns the time the frame took, by a
 * clock and a sleep that can be passed in.
 */
#include "backend/Window.h"

#include <EGL/egl.h>
#include <GLES3/gl3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/Log.h"

namespace iron::backend {
namespace {

// The shortcut name of a key: by position for letters and digits, so they sit in the same place
// on any layout; "" for keys no shortcut uses.
std::string NameOfKey(const SDL_Keysym& k) {
    // SDL numbers the letter scancodes in a row from A to Z, so the offset gives the letter: the
    // key at the D position is 3 past A and yields 'A' + 3 = "D".
    SDL_Scancode sc = k.scancode;
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return std::string(1, static_cast<char>('A' + (sc - SDL_SCANCODE_A)));
    // The digit row runs 1 to 9 and then 0 in SDL's scancodes, so 0 cannot be reached by this sum
    // and has its own case below.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return std::string(1, static_cast<char>('1' + (sc - SDL_SCANCODE_1)));
    switch (sc) {
        case SDL_SCANCODE_0:
            return "0";
        case SDL_SCANCODE_SPACE:
            return "Space";
        case SDL_SCANCODE_LSHIFT:
        case SDL_SCANCODE_RSHIFT:
            return "Shift";
        case SDL_SCANCODE_TAB:
            return "Tab";
        case SDL_SCANCODE_F3:
            return "F3";
        default:
            return "";
    }
}

// Returns nullptr for a button without a shortcut name. The caller must test for that before
// passing it to SetNamed, which takes a std::string and cannot be built from a null pointer.
const char* NameOfButton(uint8_t b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A:
            return "GamepadA";
        case SDL_CONTROLLER_BUTTON_B:
            return "GamepadB";
        case SDL_CONTROLLER_BUTTON_X:
            return "GamepadX";
        case SDL_CONTROLLER_BUTTON_Y:
            return "GamepadY";
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return "GamepadLB";
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return "GamepadRB";
        case SDL_CONTROLLER_BUTTON_START:
            return "GamepadStart";
        default:
            return nullptr;
    }
}

// Turns a reported state into an edge: a name joins namedPressed only when it was not held before,
// so repeating the same state changes nothing. PollEvents relies on this for the triggers, whose
// state it reports on each call. A press and release within one poll leaves the name in
// namedPressed but not in namedHeld, so a quick tap is still seen.
void SetNamed(WindowEvents& ev, const std::string& name, bool down) {
    if (name.empty()) return;
    auto it = std::find(ev.namedHeld.begin(), ev.namedHeld.end(), name);
    bool was = it != ev.namedHeld.end();
    if (down && !was) {
        ev.namedHeld.push_back(name);
        ev.namedPressed.push_back(name);
    }
    if (!down && was) ev.namedHeld.erase(it);
}

// Maps an SDL key to the engine's Key in two passes: the movement keys by scancode, then the rest
// by keysym, which follows the user's layout. When it returns false, out is left unset and must
// not be read.
bool KeyFromEvent(const SDL_KeyboardEvent& e, Key& out) {
    // Movement keys by position, so they sit under the left hand on any layout.
    switch (e.keysym.scancode) {
        case SDL_SCANCODE_W:
            out = Key::W;
            return true;
        case SDL_SCANCODE_A:
            out = Key::A;
            return true;
        case SDL_SCANCODE_S:
            out = Key::S;
            return true;
        case SDL_SCANCODE_D:
            out = Key::D;
            return true;
        case SDL_SCANCODE_UP:
            out = Key::Up;
            return true;
        case SDL_SCANCODE_DOWN:
            out = Key::Down;
            return true;
        case SDL_SCANCODE_LEFT:
            out = Key::Left;
            return true;
        case SDL_SCANCODE_RIGHT:
            out = Key::Right;
            return true;
        default:
            break;
    }
    switch (e.keysym.sym) {
        case SDLK_ESCAPE:
        // Android's back button arrives as this key because Open sets the hint that traps it, so
        // it acts like Escape.
        case SDLK_AC_BACK:
            out = Key::Back;
            return true;
        case SDLK_SPACE:
            out = Key::Space;
            return true;
        case SDLK_F11:
            out = Key::F11;
            return true;
        case SDLK_F12:
            out = Key::F12;
            return true;
        case SDLK_BACKSPACE:
            out = Key::Backspace;
            return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            out = Key::Return;
            return true;
        default:
            return false;
    }
}

// The SDL_VIDEODRIVER hint (or the environment variable of the same name) names DRIVER.
bool DriverRequested(const char* driver) {
    // SDL_GetHint falls back on the environment variable of the hint's name, so one call covers
    // both ways of asking.
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (!asked || !driver) return false;
    std::string list = asked, name = driver;
    auto lower = [](std::string& t) {
        std::transform(t.begin(), t.end(), t.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
    };
    lower(list);
    lower(name);
    // The hint may hold several drivers split by commas, and whole entries are compared, not parts
    // of them. For "wayland,dummy" and the name "dummy", the first round compares characters 0 to
    // 6, then start becomes 8 and the second entry matches. After the last entry start is one past
    // the size, which ends the loop.
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        if (list.compare(start, end - start, name) == 0) return true;
        start = end + 1;
    }
    return false;
}

// A variable that is set but empty counts as unset.
bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

}  // namespace

// True for SDL's two memory-only drivers, unless the user asked for that driver by name. A null
// driver gives false.
bool Window::DrawsNowhere(const char* driver) {
    if (!driver) return false;
    std::string d = driver;
    std::transform(d.begin(), d.end(), d.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return (d == "offscreen" || d == "dummy") && !DriverRequested(driver);
}

Window::~Window() {
    Close();
}

bool Window::Open(const WindowConfig& config) {
    // Opening an open window succeeds and changes nothing: the new config is not applied.
    if (window_) return true;
    config_ = config;
    // The hints come before SDL's video starts, since some of them are read only then. With
    // mouse-to-touch events off, a mouse click does not also arrive as a finger and is not
    // reported twice.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    // With no display server named anywhere only a console's own screen (KMS/DRM) can show a
    // window: trying Wayland there only makes its library print about XDG_RUNTIME_DIR.
#if defined(__EMSCRIPTEN__)
    bool noDisplay = false;  // the page's canvas is the display
#else
    bool noDisplay = !EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY");
#endif
    // Taken before the kmsdrm hint is set below, as that hint would otherwise look like a request
    // by the user. The failure branch uses the value again.
    bool driverAsked = EnvSet("SDL_VIDEODRIVER") || SDL_GetHint(SDL_HINT_VIDEODRIVER) != nullptr;
    // XDG_RUNTIME_DIR is where Wayland's default socket lives, so when it is set a compositor may
    // still be found without WAYLAND_DISPLAY, and SDL is left to choose.
    if (noDisplay && !driverAsked && !EnvSet("XDG_RUNTIME_DIR"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "kmsdrm");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Write(std::string("window: SDL video does not start: ") + SDL_GetError());
        if (noDisplay && !driverAsked)
            SDL_SetError("no display (DISPLAY and WAYLAND_DISPLAY are unset)");
        // No Close is needed here: sdlStarted_ is still false and nothing has been created.
        return false;
    }
    sdlStarted_ = true;
    // SDL falls back on a driver that draws into memory; a player would wait for a window
    // that never shows. Only an explicit SDL_VIDEODRIVER (tests, screenshots) may use it.
    if (DrawsNowhere(SDL_GetCurrentVideoDriver())) {
        // The text is built before Close, because SDL has no current driver to name once video has
        // shut down. The error is set after Close, so that nothing in the shutdown can replace it,
        // and through "%s", so that a percent sign in the text is not read as a format.
        std::string why = std::string("no display (SDL found only its ") +
                          SDL_GetCurrentVideoDriver() + " driver" +
                          (noDisplay ? "; DISPLAY and WAYLAND_DISPLAY are unset)" : ")");
        Log::Write("window: " + why);
        Close();
        SDL_SetError("%s", why.c_str());
        return false;
    }
    // SDL uses these attributes when it creates the window as well as the context, so they must be
    // set before both. The reset first drops values left by an earlier window.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (config.hidden) flags |= SDL_WINDOW_HIDDEN;
    // A width or height of zero or less becomes 1.
    window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               std::max(config.width, 1), std::max(config.height, 1), flags);
    if (!window_) {
        // Logged before Close, whose SDL calls may overwrite the error text. The context branch
        // below keeps the same order.
        Log::Write(std::string("window: cannot open a window: ") + SDL_GetError());
        Close();
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        Log::Write(std::string("window: no OpenGL ES 3.0 context: ") + SDL_GetError());
        Close();
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    // Failing to turn vsync on is passed over in silence; only failing to turn it off is logged,
    // since frames then stay tied to the display.
    if (SDL_GL_SetSwapInterval(config.vsync ? 1 : 0) != 0 && !config.vsync)
        Log::Write(std::string("window: cannot switch vsync off: ") + SDL_GetError());
    // SDL turns text input on by default on desktops; it stays off until a field asks for it.
    SDL_StopTextInput();
    textInput_ = false;
    // Starts from an empty record, so keys held when an earlier window closed do not stay held in
    // this one. The sizes are filled in at once for callers that read them before the first poll.
    events_ = {};
    events_.windowSize = WindowSize();
    events_.drawableSize = DrawableSize();
    return true;
}

// Works from any stage of Open and can be called again, as each handle is cleared once released.
// The order matters: the context goes before the window it was made for, and both before the SDL
// video subsystem.
void Window::Close() {
    if (controller_) {
        SDL_GameControllerClose(controller_);
        controller_ = nullptr;
    }
    if (context_) {
        SDL_GL_DeleteContext(context_);
        context_ = nullptr;
    }
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    // SDL counts the starts of each subsystem, so the flag keeps this quit paired with the one
    // successful start in Open.
    if (sdlStarted_) {
        if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        sdlStarted_ = false;
    }
}

void Window::StartControllers() {
    // Needs an open window, and does nothing if the controller subsystem already runs, so repeated
    // calls do not raise SDL's count beyond the single quit in Close.
    if (!window_ || SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
    // Controllers are optional: a machine without them still plays.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Log::Write(std::string("window: no game controller support: ") + SDL_GetError());
        return;
    }
    // Stops at the first controller that opens; just one is used at a time. One plugged in later
    // arrives as an event in PollEvents.
    for (int i = 0; i < SDL_NumJoysticks() && !controller_; ++i) OpenController(i);
}

// Takes a device index, as SDL_GameControllerOpen does, not the instance id that stays with a
// joystick once opened. Plain joysticks without a controller mapping are skipped.
void Window::OpenController(int index) {
    if (!SDL_IsGameController(index)) return;
    controller_ = SDL_GameControllerOpen(index);
    if (controller_)
        Log::Write(std::string("window: game controller ") + SDL_GameControllerName(controller_));
}

// Call once per frame. The returned reference is to events_, so the next call overwrites what it
// shows. Events are drained first; the movement axis, sticks, triggers and sizes are then worked
// out from the resulting state.
const WindowEvents& Window::PollEvents() {
    WindowEvents& ev = events_;
    // Per-frame parts start empty; held keys and positions carry over.
    bool held[int(Key::Count)];
    // The reset below wipes the whole record, so a new field that must last from frame to frame
    // has to be saved here and put back as well.
    std::copy(std::begin(ev.keysHeld), std::end(ev.keysHeld), held);
    glm::vec2 mouse = ev.mouse;
    bool aHeld = ev.controllerAHeld;
    std::vector<std::string> namedHeld = std::move(ev.namedHeld);
    ev = {};
    ev.namedHeld = std::move(namedHeld);
    std::copy(std::begin(held), std::end(held), ev.keysHeld);
    ev.mouse = mouse;
    ev.controllerAHeld = aHeld;

    // Read once for the whole queue; finger positions below are scaled by it.
    glm::ivec2 windowSize = WindowSize();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
            case SDL_APP_TERMINATING:
                ev.quitRequested = true;
                break;
            case SDL_APP_WILLENTERBACKGROUND:
            case SDL_APP_DIDENTERBACKGROUND:
                ev.enteredBackground = true;
                break;
            case SDL_APP_WILLENTERFOREGROUND:
            case SDL_APP_DIDENTERFOREGROUND:
                ev.enteredForeground = true;
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE:
                        ev.quitRequested = true;
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        ev.minimized = true;
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                        ev.restored = true;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        ev.focusLost = true;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        ev.focusGained = true;
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED:
                        ev.resized = true;
                        break;
                    default:
                        break;
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                Key k;
                bool down = e.type == SDL_KEYDOWN;
                // Auto-repeats count here, so holding backspace keeps deleting. The key presses
                // below leave repeats out.
                if (down && e.key.keysym.sym == SDLK_BACKSPACE && textInput_) ++ev.backspaces;
                // Comes before the mapping to Key, because keys such as the digits have a shortcut
                // name but no Key, and the next line leaves the case for them.
                if (!e.key.repeat) SetNamed(ev, NameOfKey(e.key.keysym), down);
                if (!KeyFromEvent(e.key, k)) break;
                if (down && !e.key.repeat) {
                    // Pressed, released and held are kept apart: a tap that goes down and up
                    // within one poll sets both pressed and released and leaves held false. Code
                    // that looks only at held would miss it.
                    ev.keysPressed[int(k)] = true;
                    if (k == Key::Return) ev.returnPressed = true;
                    if (k == Key::F11 && config_.f11TogglesFullscreen)
                        SetFullscreen(!IsFullscreen());
                }
                if (!down) ev.keysReleased[int(k)] = true;
                ev.keysHeld[int(k)] = down;
                break;
            }
            case SDL_TEXTINPUT:
                // Appended, since several text events can arrive in one poll.
                if (textInput_) ev.textInput += e.text.text;
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // SDL also makes mouse events out of touches and marks them with this id. The
                // finger cases already report those touches, so they are dropped here and in the
                // motion case.
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                if (e.button.button == SDL_BUTTON_RIGHT)
                    SetNamed(ev, "MouseRight", e.type == SDL_MOUSEBUTTONDOWN);
                ev.pointers.push_back({e.type == SDL_MOUSEBUTTONDOWN ? PointerEvent::Kind::Down
                                                                     : PointerEvent::Kind::Up,
                                       PointerEvent::Source::Mouse, e.button.button,
                                       float(e.button.x), float(e.button.y), 0, 0});
                ev.mouse = {float(e.button.x), float(e.button.y)};
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                ev.pointers.push_back({PointerEvent::Kind::Move, PointerEvent::Source::Mouse, 0,
                                       float(e.motion.x), float(e.motion.y), float(e.motion.xrel),
                                       float(e.motion.yrel)});
                ev.mouse = {float(e.motion.x), float(e.motion.y)};
                // Motions are summed, so several events in one poll add up to the full movement.
                // The drag sum below takes only those made with a mouse button down.
                ev.mouseMotion += glm::vec2(float(e.motion.xrel), float(e.motion.yrel));
                if (e.motion.state != 0)
                    ev.mouseDrag += glm::vec2(float(e.motion.xrel), float(e.motion.yrel));
                break;
            case SDL_MOUSEWHEEL: {
                // With flipped ("natural") scrolling SDL reports the opposite sign, and the factor
                // of -1 turns it back, so the wheel's values mean the same on either setting.
                float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                ev.wheel += glm::vec2(e.wheel.preciseX, e.wheel.preciseY) * flip;
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: {
                // Touch positions come normalised to the window; hand them out like the mouse's.
                PointerEvent::Kind kind = e.type == SDL_FINGERDOWN ? PointerEvent::Kind::Down
                                          : e.type == SDL_FINGERUP ? PointerEvent::Kind::Up
                                                                   : PointerEvent::Kind::Move;
                // A touch at 0.5 across a window 800 wide becomes x = 400. The movement deltas are
                // scaled in the same way.
                float w = float(windowSize.x), h = float(windowSize.y);
                ev.pointers.push_back({kind, PointerEvent::Source::Touch,
                                       int64_t(e.tfinger.fingerId), e.tfinger.x * w,
                                       e.tfinger.y * h, e.tfinger.dx * w, e.tfinger.dy * h});
                break;
            }
            case SDL_CONTROLLERDEVICEADDED:
                // For an added device, which is a device index, as OpenController expects. For a
                // removed one, below, it is the instance id, so that case compares it with the id
                // of the open controller. The two must not be swapped.
                if (!controller_) OpenController(e.cdevice.which);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                if (controller_ && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(
                                       controller_)) == e.cdevice.which) {
                    SDL_GameControllerClose(controller_);
                    controller_ = nullptr;
                }
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP: {
                bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
                if (const char* name = NameOfButton(e.cbutton.button)) SetNamed(ev, name, down);
                if (e.cbutton.button == SDL_CONTROLLER_BUTTON_A) {
                    if (down) ev.controllerAPressed = true;
                    ev.controllerAHeld = down;
                }
                // B also acts as the Back key, as a press only: the key's held and released states
                // are not touched.
                if (e.cbutton.button == SDL_CONTROLLER_BUTTON_B && down)
                    ev.keysPressed[int(Key::Back)] = true;
                break;
            }
            default:
                break;
        }
    }

    // Keys that mean the same direction do not add up and opposite ones cancel: D with Right gives
    // 2, clamped to 1, and D with A gives 0. Two directions together give (1, 1), which is longer
    // than 1.
    auto held1 = [&](Key k) { return ev.keysHeld[int(k)] ? 1.0f : 0.0f; };
    ev.moveAxis = {
        std::clamp(held1(Key::D) + held1(Key::Right) - held1(Key::A) - held1(Key::Left), -1.0f,
                   1.0f),
        std::clamp(held1(Key::W) + held1(Key::Up) - held1(Key::S) - held1(Key::Down), -1.0f, 1.0f)};
    if (controller_) {
        ev.controllerConnected = true;
        // SDL's stick y grows downwards; it is negated so that up is positive, as it is for the
        // keys in moveAxis.
        glm::vec2 stick(
            float(SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTX)) / 32767.0f,
            -float(SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTY)) / 32767.0f);
        // The dead zone is measured on the stick's length, not on each axis, so the direction is
        // kept. A push of 0.6 gives (0.6 - 0.2) / 0.8 = 0.5, and anything past full length is held
        // at 1. The test against the dead zone also keeps a centred stick from being divided by a
        // length of zero.
        float len = glm::length(stick);
        const float dead = 0.2f;
        // Rescaled past the dead zone so a gentle push still starts from zero.
        ev.controllerStick =
            len <= dead ? glm::vec2(0) : stick / len * std::min((len - dead) / (1.0f - dead), 1.0f);
        glm::vec2 look(
            float(SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_RIGHTX)) / 32767.0f,
            -float(SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_RIGHTY)) / 32767.0f);
        float lookLen = glm::length(look);
        ev.controllerLook = lookLen <= dead
                                ? glm::vec2(0)
                                : look / lookLen * std::min((lookLen - dead) / (1.0f - dead), 1.0f);
        // The triggers are axes: past half way they count as pressed.
        SetNamed(ev, "GamepadLT",
                 SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > 16000);
        // Reported on each poll, but SetNamed notes only the change, so a trigger held down counts
        // as one press.
        SetNamed(ev, "GamepadRT",
                 SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > 16000);
    }
    // Read after the events, so a resize handled in this poll already shows in the sizes returned.
    ev.windowSize = WindowSize();
    ev.drawableSize = DrawableSize();
    return ev;
}

void Window::Present() {
    if (!window_) return;
    // A window's swap hands the frame to the rasteriser; an offscreen one (tests, benchmarks,
    // screenshots) swaps nothing, and Mesa's software rasteriser then holds frame after frame
    // until something needs the pixels or a texture they use: a new glyph's upload stalled for
    // the last hundred frames at once, and frame timings left the drawing out.
    glFlush();
    SDL_GL_SwapWindow(window_);
}

void Window::SetFullscreen(bool on) {
    if (!window_) return;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        Log::Write(std::string("window: cannot switch fullscreen: ") + SDL_GetError());
}

bool Window::IsFullscreen() const {
    // SDL's desktop fullscreen flag includes the bit of plain fullscreen, so this test is true for
    // either kind.
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void Window::SetTitle(const std::string& title) {
    if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

void Window::StartTextInput() {
    SDL_StartTextInput();
    // The flag decides whether PollEvents collects typed text and counts backspaces, so text input
    // has to be switched through these two methods and not by calling SDL directly.
    textInput_ = true;
}

void Window::StopTextInput() {
    SDL_StopTextInput();
    textInput_ = false;
}

glm::ivec2 Window::WindowSize() const {
    glm::ivec2 s(0);
    if (window_) SDL_GetWindowSize(window_, &s.x, &s.y);
    return s;
}

glm::ivec2 Window::DrawableSize() const {
    glm::ivec2 s(0);
    if (window_) SDL_GL_GetDrawableSize(window_, &s.x, &s.y);
    return s;
}

float Window::PixelScale() const {
    glm::ivec2 w = WindowSize(), d = DrawableSize();
    // Drawable pixels per window unit, by width: 1600 pixels over a window 800 wide give 2.
    // Without a window the width is 0 and the scale is 1.
    return w.x > 0 ? float(d.x) / float(w.x) : 1.0f;
}

std::string Window::VideoDriver() const {
    const char* d = SDL_GetCurrentVideoDriver();
    return d ? d : "";
}

std::string Window::GlDescription() const {
    // The GL strings below are read from the context current on the calling thread; a string GL
    // does not give is shown as "?".
    if (!context_) return "";
    auto str = [](GLenum e) {
        const GLubyte* s = glGetString(e);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    // Asking EGL by name also keeps libEGL a real dependency: SDL loads it at run time and
    // unloads it at exit, and Mesa's driver memory then looks leaked to LeakSanitizer.
    EGLDisplay display = eglGetCurrentDisplay();
    const char* egl = display != EGL_NO_DISPLAY ? eglQueryString(display, EGL_VERSION) : nullptr;
    return str(GL_VERSION) + " | " + str(GL_RENDERER) + (egl ? std::string(" | EGL ") + egl : "");
}

// ---------------------------------------------------------------------------------------------

FramePacer::FramePacer(double targetFps, Clock clock, Sleep sleep)
    : fps_(targetFps), clock_(std::move(clock)), sleep_(std::move(sleep)) {
    // The clock is settled first because the default sleep copies it. The copy, rather than a use
    // of this object, keeps that sleep valid if the pacer is copied or moved.
    if (!clock_) {
        clock_ = [] {
            using namespace std::chrono;
            return duration<double>(steady_clock::now().time_since_epoch()).count();
        };
    }
    // The default sleep waits until the clock itself reaches the end time. A clock passed in that
    // stands still therefore needs its own sleep passed in too, or the wait would not end.
    if (!sleep_) {
        Clock c = clock_;
        sleep_ = [c](double seconds) {
            SleepUntil(
                c() + seconds, c,
                [](double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); },
                [] { std::this_thread::yield(); });
        };
    }
}

void FramePacer::SleepUntil(double end, const Clock& clock, const Sleep& osSleep,
                            const Yield& yield) {
    // Sleeps in three stages because an OS sleep may run late. The first long sleep stops
    // kCoarseMargin short of the end. Each later one asks for half of what is left, so it can
    // overrun by as much as it asked for and still not pass the end. The last stretch, below
    // kSpinLimit, is spent yielding. An end already past returns at once.
    double left = end - clock();
    if (left > kCoarseMargin) {
        osSleep(left - kCoarseMargin);
        left = end - clock();
    }
    while (left > kSpinLimit) {
        osSleep(left / 2);
        left = end - clock();
    }
    while (clock() < end) yield();
}

void FramePacer::SetTargetFps(double fps) {
    fps_ = fps;
    // A negative deadline means there is no schedule: the next Wait starts a new one from the end
    // of the last frame, rather than carrying on in steps of the old rate.
    deadline_ = -1;
}

// Returns the seconds from the end of the previous Wait to the end of this one, sleep included. A
// rate that is zero, negative or not finite turns off the pacing, and the time is still measured.
double FramePacer::Wait() {
    double now = clock_();
    // On the first call there is no earlier frame, so the step covers just this wait.
    if (lastTime_ < 0) lastTime_ = now;
    if (fps_ > 0 && std::isfinite(fps_)) {
        double period = 1.0 / fps_;
        if (deadline_ < 0) deadline_ = lastTime_;
        // The deadline moves by whole periods and not from the time of waking, so late wake-ups do
        // not add up. At 50 fps with a deadline of 10.00, the next is 10.02. A frame ready at
        // 10.03 does not sleep and the one after aims for 10.04, catching up. One ready at 10.10
        // is past 10.04, so the schedule restarts at 10.10 instead of rushing through the missed
        // frames.
        deadline_ += period;
        if (now > deadline_ + period) deadline_ = now;  // a stall: start again from here
        if (deadline_ > now) sleep_(deadline_ - now);
    }
    // The clock is read again so that the step includes the real length of the sleep, with any
    // overrun.
    double t = clock_();
    lastStep_ = t - lastTime_;
    lastTime_ = t;
    return lastStep_;
}

}  // namespace iron::backend
