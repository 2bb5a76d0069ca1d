/*
 * Keeps one hidden game window for the process and helps tests build interface objects, queue SDL
 * events and read pixels back. Callers give positions in reference coordinates, and ToWindow
 * converts them for events and pixel checks alike. The push functions only fill SDL's queue, so
 * the game notices nothing until Frames runs. FreshWorld must come before any object is made,
 * because it resets the engine while the window stays open.
 */
#include "IntegrationSupport.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/Device.h"
#include "engine/Engine.h"
#include "engine/Registrar.h"
#include "sdk/AdPlatform.h"

namespace ironmane::real::test {

namespace {
// Before anything touches SDL, also when the binary is run by hand.
const bool kHeadless = [] {
    // The final 0 keeps a value already set in the environment, so a run can still choose another
    // driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();
}  // namespace

GameWindow* SharedWindow() {
    // Opened on the first call only. A failed Open leaves nullptr for good, so it is not tried
    // again and later callers skip as well.
    static GameWindow* shared = [] {
        auto* w = new GameWindow();
        GameWindowConfig cfg;
        cfg.width = kWindowWidth;
        cfg.height = kWindowHeight;
        cfg.hidden = true;
        cfg.audio = false;  // the sound tests open their own mixer
        cfg.pace = false;
        cfg.fixedStep = 1.0 / 30.0;
        if (!w->Open(cfg)) {
            delete w;
            return static_cast<GameWindow*>(nullptr);
        }
        // Let the rasteriser's threads finish before the leak check looks.
        std::atexit([] { glFinish(); });
        return w;
    }();
    return shared;
}

void FreshWorld() {
    (void)kHeadless;
    iron::Registrar::RunAll();
    iron::Engine::Reset();
    sdk::AdPlatform::SetCurrent(nullptr);
    // Events left in the queue by an earlier test would otherwise be handled in the new world's
    // first frame.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    if (GameWindow* w = SharedWindow()) {
        w->Input().ReleaseAll();
        w->Input().ZeroAxes();
        if (w->Window().TextInputActive()) w->Window().StopTextInput();
    }
}

iron::Object* MakeCanvas(int sortOrder, const std::string& name) {
    iron::Object* o = iron::Engine::Get().CreateObject(name);
    iron::RectLayout r;
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    r.size = {0, 0};
    o->rect = r;
    o->AddComponent<iron::Canvas>()->sortOrder = sortOrder;
    return o;
}

iron::Object* MakeRect(iron::Object* parent, const std::string& name, float x, float y, float w,
                       float h) {
    iron::Object* o = iron::Engine::Get().CreateObject(name, parent);
    iron::RectLayout r;
    // Anchor and pivot both sit at the top left, in a space where y points up. Callers count y
    // downwards, so it is negated below: y = 300 becomes -300.
    r.anchorMin = r.anchorMax = {0, 1};
    r.pivot = {0, 1};
    r.pos = {x, -y};
    r.size = {w, h};
    o->rect = r;
    return o;
}

iron::Image* AddImage(iron::Object* o, glm::vec4 color, const std::string& sprite) {
    auto* img = o->AddComponent<iron::Image>();
    img->color = color;
    img->sprite = sprite;
    return img;
}

void Frames(int n) {
    for (int i = 0; i < n; ++i) SharedWindow()->Frame();
}

glm::vec2 ToWindow(glm::vec2 reference) {
    UiView view = UiView::Fit({kWindowWidth, kWindowHeight});
    // In this window (600, 350) becomes (0, 20) + (600, 350) * 0.5 = (300, 195).
    return view.offset + reference * view.scale;
}

void PushMouse(glm::vec2 reference, bool down) {
    glm::vec2 p = ToWindow(reference);
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.which = 0;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = int(p.x);
    e.button.y = int(p.y);
    SDL_PushEvent(&e);
}

void PushMouseMove(glm::vec2 reference, glm::vec2 deltaWindow, bool held) {
    glm::vec2 p = ToWindow(reference);
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEMOTION;
    e.motion.which = 0;
    e.motion.state = held ? SDL_BUTTON_LMASK : 0;
    e.motion.x = int(p.x);
    e.motion.y = int(p.y);
    // The delta is already in window pixels, with y downwards, so unlike the position it is not
    // converted.
    e.motion.xrel = int(deltaWindow.x);
    e.motion.yrel = int(deltaWindow.y);
    SDL_PushEvent(&e);
}

void Tap(glm::vec2 reference) {
    PushMouse(reference, true);
    PushMouse(reference, false);
    Frames(1);
}

void PushKey(SDL_Keycode key, SDL_Scancode scancode, bool down) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = scancode;
    SDL_PushEvent(&e);
}

void PushText(const std::string& utf8) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, utf8.c_str(), sizeof e.text.text - 1);
    SDL_PushEvent(&e);
}

backend::Image Capture() {
    return SharedWindow()->Capture();
}

Rgb PixelAt(const backend::Image& img, glm::vec2 reference) {
    glm::vec2 p = ToWindow(reference);
    // A point on the far edge would fall just past the image: x = 1280 gives 640, which is clamped
    // to 639.
    int x = std::clamp(int(p.x), 0, img.width - 1), y = std::clamp(int(p.y), 0, img.height - 1);
    const uint8_t* px = img.At(x, y);
    return {px[0], px[1], px[2]};
}

}  // namespace ironmane::real::test
