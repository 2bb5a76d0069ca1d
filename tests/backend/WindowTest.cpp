/*
 * Puts made-up SDL events into the queue and checks what PollEvents turns them into: controller
 * state, game keys, text, pointers and lifecycle flags. Each PollEvents call stands for one frame:
 * presses and flags belong to that frame, while held keys carry over to the next. The tests share
 * one window, so each starts by draining the queue, and keys or text input left on at the end of
 * one could show up in another.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "BackendTestSupport.h"

namespace iron::backend {
namespace {

// The window is borrowed from the shared test support and not destroyed here. Push and Key only
// queue an event; the window learns of it at the next PollEvents.
class WindowEventsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window_ = test::SharedGl().window;
        // Skipping in SetUp also skips the test body, so the tests use window_ without checking it
        // for null.
        if (!window_) GTEST_SKIP() << "no window here";
        window_->PollEvents();  // start from a quiet queue
    }
    // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
    // number on error. A failed ASSERT leaves only this helper; the calling test runs on.
    void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    // sym is what the key types and code is where it sits; both are passed so that a test can make
    // them disagree. Press and release differ only by type, since the event's state field stays 0.
    void Key(SDL_EventType type, SDL_Keycode sym, SDL_Scancode code, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = code;
        e.key.repeat = repeat;
        e.key.windowID = SDL_GetWindowID(window_->Native());
        Push(e);
    }
    Window* window_ = nullptr;
};

// Controllers are looked for only once the game asks (after its first frame): one plugged in
// before that is found then, one plugged in later arrives as an event, and either one's stick
// and buttons reach the frame's events. SDL's virtual controller stands in for a real one.
TEST_F(WindowEventsTest, ControllersAreFoundOnceAskedForWhenEverTheyWerePluggedIn) {
    // Returns the device index, which opening and detaching take. ASSERT cannot be used in a
    // function that returns a value, so the callers check the index again before using it.
    auto attach = [] {
        int index =
            SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                      SDL_CONTROLLER_BUTTON_MAX, 0);
        EXPECT_GE(index, 0) << SDL_GetError();
        return index;
    };
    // Gives the window up to 20 frames to report the controller and stops at the first that does.
    // Whatever else those frames carried is dropped.
    auto pollUntilConnected = [&] {
        for (int i = 0; i < 20; ++i)
            if (window_->PollEvents().controllerConnected) return true;
        return false;
    };
    // Plugged in before the game asks: the joystick layer is up (as on a machine where
    // something else started it), but the window has not looked.
    // An offscreen window never has the keyboard's focus, and SDL drops a controller's input
    // while no window of the game has it.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // Matched by SDL_QuitSubSystem at the end of the test; SDL counts the starts of a subsystem.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    int before = attach();
    ASSERT_GE(before, 0);
    SDL_Joystick* stick = SDL_JoystickOpen(before);  // the test's hand on it
    ASSERT_NE(stick, nullptr) << SDL_GetError();
    EXPECT_FALSE(window_->PollEvents().controllerConnected) << "not looked for yet";
    window_->StartControllers();
    EXPECT_TRUE(pollUntilConnected()) << "found when the game asks";
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
    // SDL's vertical axis grows downwards, so -32767 is the stick pushed fully up. The frame's y
    // must come out near +1, that is, with its sign turned.
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, -32767);
    bool pressed = false;
    float forward = 0;
    // The button and the stick may show in different frames, so both are gathered over five: a
    // value seen once is not lost when a later frame lacks it.
    for (int i = 0; i < 5; ++i) {
        const WindowEvents& ev = window_->PollEvents();
        pressed = pressed || ev.controllerAPressed;
        forward = std::max(forward, ev.controllerStick.y);
    }
    EXPECT_TRUE(pressed) << "A pressed";
    EXPECT_GT(forward, 0.9f) << "the stick pushed forward";
    // Button and stick go back to rest before the controller is closed, so no input is left over
    // for the checks that follow.
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 0);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, 0);
    window_->PollEvents();
    SDL_JoystickClose(stick);
    SDL_JoystickDetachVirtual(before);
    // The polling is all in the condition: it ends at the first frame without a controller, or
    // after 20. The check below polls once more, so the controller must also stay gone.
    for (int i = 0; i < 20 && window_->PollEvents().controllerConnected; ++i) {
    }
    EXPECT_FALSE(window_->PollEvents().controllerConnected) << "unplugged";

    // Plugged in later: an event, handled by the next frames.
    int later = attach();
    ASSERT_GE(later, 0);
    EXPECT_TRUE(pollUntilConnected()) << "a controller plugged in later";
    SDL_JoystickDetachVirtual(later);
    for (int i = 0; i < 20 && window_->PollEvents().controllerConnected; ++i) {
    }
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

TEST_F(WindowEventsTest, OffscreenWindowHasAGlContextAndItsSizes) {
    EXPECT_EQ(window_->VideoDriver(), "offscreen");
    EXPECT_NE(window_->GlDescription().find("OpenGL ES 3"), std::string::npos)
        << window_->GlDescription();
    const WindowEvents& ev = window_->PollEvents();
    // Window and drawable have the same size, hence a pixel scale of 1. The touch positions in the
    // pointer test also rest on 320 by 240.
    EXPECT_EQ(ev.windowSize, glm::ivec2(320, 240));
    EXPECT_EQ(ev.drawableSize, glm::ivec2(320, 240));
    EXPECT_FLOAT_EQ(window_->PixelScale(), 1.0f);
}

TEST_F(WindowEventsTest, KeysMapToGameKeysWithPressHoldAndRelease) {
    struct Case {
        SDL_Keycode sym;
        SDL_Scancode code;
        // The namespace is needed because a plain Key finds the fixture's helper function here.
        // Before :: only types and namespaces are looked up, so Key::Back below does without it.
        backend::Key key;
    } cases[] = {
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, Key::Back},
        {SDLK_AC_BACK, SDL_SCANCODE_AC_BACK, Key::Back},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, Key::Space},
        {SDLK_F12, SDL_SCANCODE_F12, Key::F12},
        // Movement keys go by position: a French keyboard's Z sits where W is.
        {SDLK_z, SDL_SCANCODE_W, Key::W},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, Key::Left},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, Key::Return},
    };
    for (const Case& c : cases) {
        Key(SDL_KEYDOWN, c.sym, c.code);
        // PollEvents returns a reference, so each frame's result is read before the next poll.
        const WindowEvents& down = window_->PollEvents();
        EXPECT_TRUE(down.Pressed(c.key)) << int(c.key);
        EXPECT_TRUE(down.Held(c.key)) << int(c.key);
        Key(SDL_KEYDOWN, c.sym, c.code, true);
        const WindowEvents& repeat = window_->PollEvents();
        EXPECT_FALSE(repeat.Pressed(c.key)) << "a key repeat is not a new press";
        EXPECT_TRUE(repeat.Held(c.key)) << "held across frames";
        Key(SDL_KEYUP, c.sym, c.code);
        const WindowEvents& up = window_->PollEvents();
        EXPECT_TRUE(up.keysReleased[int(c.key)]);
        EXPECT_FALSE(up.Held(c.key));
    }
    // WASD and arrows together make one movement axis.
    Key(SDL_KEYDOWN, SDLK_d, SDL_SCANCODE_D);
    Key(SDL_KEYDOWN, SDLK_UP, SDL_SCANCODE_UP);
    // D gives +1 on x and the up arrow +1 on y. The sum is not scaled to length 1.
    EXPECT_EQ(window_->PollEvents().moveAxis, glm::vec2(1, 1));
    // A joins D, which is still held: -1 and +1 cancel on x, while y keeps its 1.
    Key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A);
    EXPECT_EQ(window_->PollEvents().moveAxis, glm::vec2(0, 1));
    // The releases carry no sym, so the scancode alone must be enough to let these keys go.
    for (SDL_Scancode s : {SDL_SCANCODE_D, SDL_SCANCODE_UP, SDL_SCANCODE_A}) Key(SDL_KEYUP, 0, s);
    EXPECT_EQ(window_->PollEvents().moveAxis, glm::vec2(0, 0));
}

TEST_F(WindowEventsTest, TextArrivesOnlyWhileTextInputIsOn) {
    // Queues one text event, then a backspace press and one repeat of it, which makes 1 + 1 = 2
    // backspaces when text input is on. SDL_strlcpy cuts text that is too long for the event's
    // fixed buffer and still ends it with a zero.
    auto typeText = [&](const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
        Push(e);
        Key(SDL_KEYDOWN, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE);
        Key(SDL_KEYDOWN, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, true);
    };
    // Turned off explicitly, as the shared window may come from another test with it on. The text
    // event goes straight into the queue, so ignoring it is up to the window.
    window_->StopTextInput();
    typeText("x");
    const WindowEvents& off = window_->PollEvents();
    EXPECT_EQ(off.textInput, "");
    EXPECT_EQ(off.backspaces, 0);
    window_->StartTextInput();
    EXPECT_TRUE(window_->TextInputActive());
    typeText("Zoë ⚔");
    const WindowEvents& on = window_->PollEvents();
    EXPECT_EQ(on.textInput, "Zoë ⚔");
    EXPECT_EQ(on.backspaces, 2) << "repeats delete too";
    window_->StopTextInput();
    Key(SDL_KEYUP, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE);
    window_->PollEvents();
}

TEST_F(WindowEventsTest, MouseAndTouchArriveAsPointersInWindowCoordinates) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 30;
    e.button.y = 40;
    Push(e);
    // SDL_Event is a union, so fields left from the last event would show through in the next one
    // unless it is cleared.
    e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 35;
    e.motion.y = 38;
    e.motion.xrel = 5;
    e.motion.yrel = -2;
    // Marks the left button as held during the motion, which makes it a drag.
    e.motion.state = SDL_BUTTON_LMASK;
    Push(e);
    e = {};
    e.type = SDL_MOUSEMOTION;  // made up by SDL from a touch: the touch itself reports it
    e.motion.which = SDL_TOUCH_MOUSEID;
    e.motion.xrel = 50;
    Push(e);
    e = {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseY = 1.5f;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    Push(e);
    e = {};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 7;
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.25f;
    Push(e);
    const WindowEvents& ev = window_->PollEvents();
    // Five events, one poll, three pointers: the button press, the real motion and the finger. The
    // wheel and the motion made from a touch add none.
    ASSERT_EQ(ev.pointers.size(), 3u);
    EXPECT_EQ(ev.pointers[0].kind, PointerEvent::Kind::Down);
    EXPECT_EQ(ev.pointers[0].id, SDL_BUTTON_LEFT);
    EXPECT_EQ(ev.pointers[0].x, 30);
    EXPECT_EQ(ev.pointers[1].kind, PointerEvent::Kind::Move);
    // Had the motion made from a touch counted, x would be 5 + 50 = 55.
    EXPECT_EQ(ev.mouseDrag, glm::vec2(5, -2));
    EXPECT_EQ(ev.mouse, glm::vec2(35, 38));
    EXPECT_EQ(ev.wheel.y, 1.5f);
    const PointerEvent& touch = ev.pointers[2];
    EXPECT_EQ(touch.source, PointerEvent::Source::Touch);
    EXPECT_EQ(touch.id, 7);
    // Fingers arrive as fractions of the window: 0.5 * 320 = 160 and 0.25 * 240 = 60.
    EXPECT_FLOAT_EQ(touch.x, 160);
    EXPECT_FLOAT_EQ(touch.y, 60);
    // Motion without a button is not a drag.
    e = {};
    // The press above was never followed by a release, so the empty button state of this motion
    // has to decide that it is no drag.
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = 9;
    Push(e);
    const WindowEvents& hover = window_->PollEvents();
    EXPECT_EQ(hover.mouseDrag, glm::vec2(0));
    EXPECT_EQ(hover.mouseMotion, glm::vec2(9, 0));
}

TEST_F(WindowEventsTest, LifecycleEventsRaiseTheirFlagsForOneFrame) {
    // flag points to the WindowEvents field the event should raise. windowEvent matters only in
    // the SDL_WINDOWEVENT rows and is 0 in the others.
    struct Case {
        Uint32 type;
        Uint8 windowEvent;
        bool WindowEvents::*flag;
    } cases[] = {
        {SDL_QUIT, 0, &WindowEvents::quitRequested},
        {SDL_APP_WILLENTERBACKGROUND, 0, &WindowEvents::enteredBackground},
        {SDL_APP_DIDENTERFOREGROUND, 0, &WindowEvents::enteredForeground},
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED, &WindowEvents::minimized},
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED, &WindowEvents::restored},
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_SIZE_CHANGED, &WindowEvents::resized},
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_CLOSE, &WindowEvents::quitRequested},
    };
    for (const Case& c : cases) {
        SDL_Event e{};
        e.type = c.type;
        e.window.event = c.windowEvent;
        e.window.windowID = SDL_GetWindowID(window_->Native());
        Push(e);
        // Each check polls anew: the first frame carries the flag, and the second, with nothing
        // more pushed, must have dropped it.
        EXPECT_TRUE(window_->PollEvents().*c.flag) << c.type << "/" << int(c.windowEvent);
        EXPECT_FALSE(window_->PollEvents().*c.flag) << "only in the frame it happened";
    }
}

}  // namespace
}  // namespace iron::backend
