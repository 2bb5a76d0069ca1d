// Taps, keys and typing through the real event queue, as a player's reach the game.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "IntegrationSupport.h"
#include "engine/Device.h"
#include "engine/Engine.h"
#include "sdk/AdPlatform.h"

namespace ironmane::real::test {
namespace {

// Queues SDL events for the shared window and checks what controls, keys, axes and the engine's
// clock make of them. A pushed event waits in the queue until a frame runs, so the tests push, run
// frames and then look. Taps are judged against what the last frame showed, so a frame must also
// run between building the controls and the first tap. Input state lives outside the interface
// objects, which is why SetUp starts from a fresh world with no leftover events.
class InputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!SharedWindow()) GTEST_SKIP() << "no GL on this machine";
        FreshWorld();
    }
    void TearDown() override { sdk::AdPlatform::SetCurrent(nullptr); }

    // A button at (500, 300) 200 x 100 with a label, counting its presses.
    iron::Button* MakeButton(iron::Object* parent, int& presses) {
        iron::Object* o = MakeRect(parent, "Button", 500, 300, 200, 100);
        AddImage(o, {0.8f, 0.5f, 0.2f, 1}, "button");
        auto* b = o->AddComponent<iron::Button>();
        // The listener holds a reference to the caller's counter, so the counter must outlive
        // every press of this button.
        b->listeners.push_back([&presses] { ++presses; });
        // The label covers the whole button, so a tap aimed at the button meets the label first
        // and must still count for its parent.
        iron::Object* label = MakeRect(o, "Label", 0, 0, 200, 100);
        label->AddComponent<iron::Text>()->text = "Go";
        return b;
    }
};

TEST_F(InputTest, TapReachesOnlyTheTopmostPressableButton) {
    struct Case {
        const char* name;
        // Runs once the button exists, so whatever it adds to the same canvas comes later in the
        // tree and lies on top of the button.
        std::function<void(iron::Object* canvas, iron::Button* button)> arrange;
        glm::vec2 down, up;
        int presses;
    };
    const glm::vec2 centre{600, 350};
    const Case cases[] = {
        {"a tap at its centre", [](iron::Object*, iron::Button*) {}, centre, centre, 1},
        {"a tap on its label", [](iron::Object*, iron::Button*) {}, {520, 310}, {520, 310}, 1},
        {"a tap beside it", [](iron::Object*, iron::Button*) {}, {480, 350}, {480, 350}, 0},
        {"a tap just above it", [](iron::Object*, iron::Button*) {}, {600, 290}, {600, 290}, 0},
        {"not interactable", [](iron::Object*, iron::Button* b) { b->SetInteractable(false); },
         centre, centre, 0},
        {"under a dim layer",
         [](iron::Object* canvas, iron::Button*) {
             AddImage(MakeRect(canvas, "Dim", 0, 0, 1280, 720), {0, 0, 0, 0.5f});
         },
         centre, centre, 0},
        {"under an image that lets taps through",
         [](iron::Object* canvas, iron::Button*) {
             AddImage(MakeRect(canvas, "Glow", 0, 0, 1280, 720), {1, 1, 1, 0.2f})->raycastTarget =
                 false;
         },
         centre, centre, 1},
        {"under a canvas that sorts above, though earlier in the tree",
         [](iron::Object*, iron::Button*) {
             // Made after the button's canvas, so it comes later in tree order; sorted first.
             iron::Object* low = MakeCanvas(-1, "Low");
             AddImage(MakeRect(low, "Panel", 0, 0, 1280, 720), {0.2f, 0.2f, 0.2f, 1});
         },
         centre, centre, 1},
        {"under a canvas that sorts above it",
         [](iron::Object*, iron::Button*) {
             // Order 5 beats the default 0 of the button's canvas, and the panel's 400 to 800 by
             // 250 to 450 covers the button's 500 to 700 by 300 to 400 completely.
             iron::Object* high = MakeCanvas(5, "High");
             AddImage(MakeRect(high, "Panel", 400, 250, 400, 200), {0.2f, 0.2f, 0.2f, 1});
         },
         centre, centre, 0},
        {"released off the button", [](iron::Object*, iron::Button*) {}, centre, {900, 600}, 0},
        {"pressed beside it, released on it",
         [](iron::Object*, iron::Button*) {},
         {900, 600},
         centre,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the previous case's canvases along with its button, whose listener refers to a
        // counter that has gone out of scope.
        FreshWorld();
        int presses = 0;
        iron::Object* canvas = MakeCanvas();
        iron::Button* button = MakeButton(canvas, presses);
        c.arrange(canvas, button);
        Frames(1);  // the taps land on what the last frame showed
        PushMouse(c.down, true);
        // A frame between down and up makes this a press held across frames, unlike Tap, which
        // sends both into one.
        Frames(1);
        PushMouse(c.up, false);
        Frames(1);
        EXPECT_EQ(presses, c.presses);
    }
}

TEST_F(InputTest, HeldButtonLooksPressedUntilReleased) {
    int presses = 0;
    iron::Object* canvas = MakeCanvas();
    AddImage(MakeRect(canvas, "Back", 0, 0, 1280, 720), {0, 0, 0, 1});
    // The label is emptied so that its letters do not cover the sampled centre and the pixel shows
    // the button itself.
    MakeButton(canvas, presses)->GetObject()->FindChild("Label")->GetComponent<iron::Text>()->text =
        "";
    Frames(1);
    int normal = Luma(PixelAt(Capture(), {600, 350}));
    PushMouse({600, 350}, true);
    Frames(1);
    int held = Luma(PixelAt(Capture(), {600, 350}));
    EXPECT_LT(held, normal);
    PushMouse({600, 350}, false);
    // The window's fixed step is 1/30 s, so ten frames are a third of a second of game time
    // however fast the machine is.
    Frames(10);  // past the release's short flash
    EXPECT_EQ(Luma(PixelAt(Capture(), {600, 350})), normal);
    EXPECT_EQ(presses, 1);
}

TEST_F(InputTest, ToggleSliderAndInputFieldAnswerTaps) {
    iron::Object* canvas = MakeCanvas();
    iron::Object* row = MakeRect(canvas, "Sound", 100, 100, 300, 60);
    auto* toggle = row->AddComponent<iron::Toggle>();
    iron::Object* box = MakeRect(row, "Box", 0, 0, 60, 60);
    AddImage(box, {0.3f, 0.3f, 0.3f, 1}, "panel");
    iron::Object* check = MakeRect(box, "Check", 10, 10, 40, 40);
    // The mark spans (110, 110) to (150, 150), so the later tap at (130, 130) falls on it; it
    // takes no taps itself and leaves that one to what lies beneath.
    AddImage(check, {1, 0.8f, 0.2f, 1}, "check")->raycastTarget = false;
    toggle->graphic = check;
    toggle->SetIsOnWithoutNotify(false);

    iron::Object* bar = MakeRect(canvas, "Sensitivity", 100, 300, 600, 40);
    AddImage(bar, {0.2f, 0.2f, 0.3f, 1}, "pill");
    auto* slider = bar->AddComponent<iron::Slider>();
    slider->minValue = 1;
    slider->maxValue = 10;
    slider->SetValueWithoutNotify(5);

    iron::Object* input = MakeRect(canvas, "Input", 100, 450, 500, 70);
    AddImage(input, {0.05f, 0.05f, 0.1f, 1}, "panel");
    auto* field = input->AddComponent<iron::InputField>();
    iron::Object* textObj = MakeRect(input, "Text", 10, 0, 480, 70);
    auto* text = textObj->AddComponent<iron::Text>();
    field->textComponent = text;
    Frames(1);

    // The toggle's label area, right of its box: the whole row answers.
    Tap({300, 130});
    EXPECT_TRUE(toggle->isOn);
    EXPECT_TRUE(check->ActiveSelf());
    Tap({130, 130});
    EXPECT_FALSE(toggle->isOn);
    EXPECT_FALSE(check->ActiveSelf());

    float left = 0, width = 0;
    // The taps are placed at fractions of the span UiBridge reports, not of the bar's own rect, so
    // the expected values hold whatever inset the span has.
    UiBridge::SliderSpan(bar->ScreenRectangle(), left, width);
    Tap({left + width * 0.25f, 320});
    // A quarter of the way from 1 to 10 is 1 + 9 * 0.25 = 3.25. The tolerance covers the rounding
    // of taps to whole window pixels, each two reference units wide.
    EXPECT_NEAR(slider->value, 1 + 9 * 0.25f, 0.2f);
    // A drag carries the value along; past the end it stops at the maximum.
    PushMouse({left, 320}, true);
    // Press and move wait in the queue together and one frame handles them in order; half way
    // along gives 1 + 9 * 0.5 = 5.5.
    PushMouseMove({left + width * 0.5f, 320}, {10, 0}, true);
    Frames(1);
    EXPECT_NEAR(slider->value, 5.5f, 0.2f);
    // The bar ends at x = 700, so the pointer has left it here; the slider must keep the drag it
    // began and clamp the value.
    PushMouseMove({1200, 320}, {10, 0}, true);
    PushMouse({1200, 320}, false);
    Frames(1);
    EXPECT_FLOAT_EQ(slider->value, 10.0f);

    // Typing: UTF-8 in, Backspace takes one code point (not one byte), Return ends the edit
    // and submits it (a form's OK); a tap elsewhere ends it without submitting.
    // What is submitted is copied into a second, hidden field.
    iron::Object* echoObj = MakeRect(canvas, "Echo", 0, 0, 10, 10);
    auto* echo = echoObj->AddComponent<iron::InputField>();
    echoObj->SetActive(false);
    iron::ActionBinding copy;
    copy.target = echoObj;
    copy.component = "InputField";
    copy.operation = "SetText";
    // With dynamic set, SetText is given the submitted text itself, which is how echo comes to
    // hold "Zo" further down.
    copy.dynamic = true;
    field->onSubmit.push_back(copy);
    Tap({300, 485});
    ASSERT_TRUE(field->focused);
    EXPECT_TRUE(SharedWindow()->Window().TextInputActive());
    // C3 AB are the two bytes of one code point: the field holds four bytes, and the single
    // Backspace below must bring it down to two.
    PushText("Zo\xC3\xAB");  // "Zoë"
    // Only the key is sent, with no text event for it, so the field's text must not change; and
    // while the field is being edited the key must not reach the game.
    PushKey(SDLK_SPACE, SDL_SCANCODE_SPACE, true);
    PushKey(SDLK_SPACE, SDL_SCANCODE_SPACE, false);
    Frames(1);
    EXPECT_EQ(field->text, "Zo\xC3\xAB");
    EXPECT_EQ(text->text, "Zo\xC3\xAB");
    EXPECT_FALSE(iron::Input::GetKeyDown(iron::Key::Space)) << "typing is not the space key";
    PushKey(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, true);
    PushKey(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, false);
    Frames(1);
    EXPECT_EQ(field->text, "Zo");
    PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN, true);
    PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN, false);
    Frames(1);
    EXPECT_FALSE(field->focused);
    EXPECT_FALSE(SharedWindow()->Window().TextInputActive());
    EXPECT_EQ(echo->text, "Zo");
    // Emptied so that a second submit, from the edit that follows, would show up as new text here.
    echo->SetTextWithoutNotify("");

    // A tap elsewhere also ends an edit.
    Tap({300, 485});
    ASSERT_TRUE(field->focused);
    Tap({1000, 650});
    EXPECT_FALSE(field->focused);
    EXPECT_EQ(echo->text, "") << "only Return submits";
}

TEST_F(InputTest, KeysBecomeTheGamesKeysAndAxes) {
    MakeCanvas();
    Frames(1);
    PushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, true);
    PushKey(SDLK_w, SDL_SCANCODE_W, true);
    PushKey(SDLK_LEFT, SDL_SCANCODE_LEFT, true);
    Frames(1);
    EXPECT_TRUE(iron::Input::GetKeyDown(iron::Key::Back));
    // The axes do not ramp up: one frame with the key down gives the full 1 or -1, and one frame
    // after its release gives 0.
    EXPECT_FLOAT_EQ(iron::Input::GetAxis("Vertical"), 1.0f);
    EXPECT_FLOAT_EQ(iron::Input::GetAxis("Horizontal"), -1.0f);
    PushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, false);
    PushKey(SDLK_w, SDL_SCANCODE_W, false);
    PushKey(SDLK_LEFT, SDL_SCANCODE_LEFT, false);
    Frames(1);
    EXPECT_FALSE(iron::Input::GetKeyDown(iron::Key::Back)) << "a key is down for one frame";
    EXPECT_FLOAT_EQ(iron::Input::GetAxis("Vertical"), 0.0f);
    EXPECT_FLOAT_EQ(iron::Input::GetAxis("Horizontal"), 0.0f);

    // A value the console holds stays until the player touches that input.
    iron::Input::SetAxis("Horizontal", 0.5f);
    // Several idle frames, so that input handling which wrote 0 whenever no key is held would be
    // caught.
    Frames(3);
    EXPECT_FLOAT_EQ(iron::Input::GetAxis("Horizontal"), 0.5f);

    // A drag outside the interface turns the camera for the frames it moves in, +y up.
    PushMouse({640, 360}, true);
    // SDL counts y downwards, so a relative motion of -5 goes up and must come out as a positive
    // "Mouse Y".
    PushMouseMove({660, 350}, {10, -5}, true);
    Frames(1);
    EXPECT_GT(iron::Input::GetAxis("Mouse X"), 0.0f);
    EXPECT_GT(iron::Input::GetAxis("Mouse Y"), 0.0f);
    // The button is still held but nothing moves, so the axis must fall back to 0 rather than keep
    // the last motion.
    Frames(1);
    EXPECT_FLOAT_EQ(iron::Input::GetAxis("Mouse X"), 0.0f);
    PushMouse({660, 350}, false);
    Frames(1);
}

TEST_F(InputTest, TheDeviceLastUsedIsKnownToTheGame) {
    using D = iron::InputDevice;
    MakeCanvas();
    Frames(1);
    iron::Input::lastDevice = D::Touch;
    Frames(1);
    EXPECT_EQ(iron::Input::lastDevice, D::Touch) << "nothing touched, nothing changes";
    PushKey(SDLK_d, SDL_SCANCODE_D, true);
    Frames(1);
    // This release stays queued until the next Frames call, where it comes before the finger
    // events pushed after it, so touch is still the last device used in that frame.
    PushKey(SDLK_d, SDL_SCANCODE_D, false);
    EXPECT_EQ(iron::Input::lastDevice, D::KeyboardMouse);
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 7;
    // Finger positions are fractions of the window from 0 to 1, not pixels as in mouse events.
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.5f;
    SDL_PushEvent(&e);
    // SDL_PushEvent copies the event into the queue, so the same struct can be changed and pushed
    // again.
    e.type = SDL_FINGERUP;
    SDL_PushEvent(&e);
    Frames(1);
    EXPECT_EQ(iron::Input::lastDevice, D::Touch);
    Tap({640, 360});
    EXPECT_EQ(iron::Input::lastDevice, D::KeyboardMouse) << "a mouse click";
}

TEST_F(InputTest, ControllerAPressesTheFirstButtonATapCouldReach) {
    int under = 0, dialog = 0, later = 0;
    iron::Object* canvas = MakeCanvas();
    auto button = [&](const char* name, float x, int& count) {
        iron::Object* o = MakeRect(canvas, name, x, 300, 200, 100);
        AddImage(o, {0.8f, 0.5f, 0.2f, 1});
        o->AddComponent<iron::Button>()->listeners.push_back([&count] { ++count; });
        return o;
    };
    // The order of creation is the stacking order: this button ends up below the dim layer, while
    // the next two lie above it. Of those two the one made first, "Ok", must get the press.
    button("Under", 100, under);
    AddImage(MakeRect(canvas, "Dim", 0, 0, 1280, 720), {0, 0, 0, 0.6f});
    button("Ok", 500, dialog);
    button("Cancel", 800, later);
    Frames(1);
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    e.cbutton.state = SDL_PRESSED;
    SDL_PushEvent(&e);
    e.type = SDL_CONTROLLERBUTTONUP;
    e.cbutton.state = SDL_RELEASED;
    SDL_PushEvent(&e);
    Frames(1);
    EXPECT_EQ(under, 0) << "covered by the dim layer";
    EXPECT_EQ(dialog, 1);
    EXPECT_EQ(later, 0);
}

TEST_F(InputTest, InTheBackgroundTheGameWaits) {
    MakeCanvas();
    Frames(1);
    auto& e = iron::Engine::Get();
    auto push = [](Uint32 type) {
        SDL_Event ev;
        SDL_zero(ev);
        ev.type = type;
        SDL_PushEvent(&ev);
    };
    push(SDL_APP_WILLENTERBACKGROUND);
    Frames(1);
    ASSERT_TRUE(SharedWindow()->InBackground());
    // Read after the background frame has run, so the checks below compare against a clock that
    // should already be standing still.
    long long frames = e.time.frameCount;
    double time = e.time.unscaledTime;
    Frames(2);
    EXPECT_EQ(e.time.frameCount, frames) << "no game frames run in the background";
    EXPECT_EQ(e.time.unscaledTime, time);
    // The console's own frames still run, so a script never hangs on a hidden window.
    SharedWindow()->Frame(true);
    EXPECT_EQ(e.time.frameCount, frames + 1);
    push(SDL_APP_DIDENTERFOREGROUND);
    // The foreground event is handled before the loop decides whether to run the game, so this
    // same frame counts: one from the forced frame and one from here make frames + 2.
    Frames(1);
    EXPECT_FALSE(SharedWindow()->InBackground());
    EXPECT_EQ(e.time.frameCount, frames + 2);
}

// The shared window is opened unpaced: its frames must not wait for the pacer's default rate,
// neither from the first frame nor after a stay in the background.
TEST_F(InputTest, UnpacedWindowHoldsNoFrameRate) {
    MakeCanvas();
    Frames(1);
    // Zero means no rate is held. It is checked again after the return to the foreground, where
    // pacing could be set a second time.
    EXPECT_EQ(SharedWindow()->PacedFps(), 0.0);
    SDL_Event ev;
    SDL_zero(ev);
    ev.type = SDL_APP_WILLENTERBACKGROUND;
    SDL_PushEvent(&ev);
    Frames(1);
    ev.type = SDL_APP_DIDENTERFOREGROUND;
    SDL_PushEvent(&ev);
    Frames(2);
    EXPECT_EQ(SharedWindow()->PacedFps(), 0.0);
}

}  // namespace
}  // namespace ironmane::real::test
