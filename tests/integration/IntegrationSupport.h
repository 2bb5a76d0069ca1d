#pragma once
// One offscreen game window for the whole test binary (it stays open until the process ends,
// as the game's does), worlds built in code, and taps and keys sent through SDL's own event
// queue so they take the same path as a player's.
//
// The window is 640x400: not the reference screen's shape, so every tap and every pixel check
// also goes through the fit-and-centre mapping (scale 0.5, 20 pixels of bar above and below).
#include <SDL2/SDL.h>

#include <glm/glm.hpp>
#include <string>

#include "app/real/GameWindow.h"
#include "backend/Image.h"
#include "engine/Object.h"
#include "engine/UI.h"

namespace ironmane::real::test {

constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 400;

// nullptr when this machine has no GL at all.
GameWindow* SharedWindow();

// A fresh engine with every class registered, no ad platform, no leftover input.
void FreshWorld();

// A full-screen canvas root.
iron::Object* MakeCanvas(int sortOrder = 0, const std::string& name = "Canvas");
// An interface object at x, y (top left, reference pixels) of size w x h inside a full-screen
// parent.
iron::Object* MakeRect(iron::Object* parent, const std::string& name, float x, float y, float w,
                       float h);
iron::Image* AddImage(iron::Object* o, glm::vec4 color, const std::string& sprite = "white");

// Runs frames of the window loop.
void Frames(int n = 1);

// Drawable pixel of a reference point, and window coordinates (the same here: no high-DPI).
glm::vec2 ToWindow(glm::vec2 reference);
void PushMouse(glm::vec2 reference, bool down);
void PushMouseMove(glm::vec2 reference, glm::vec2 deltaWindow, bool held);
// A left click at a reference point: down and up, handled in one frame.
void Tap(glm::vec2 reference);
void PushKey(SDL_Keycode key, SDL_Scancode scancode, bool down);
void PushText(const std::string& utf8);

// The current frame, and a pixel of it at a reference point.
backend::Image Capture();
struct Rgb {
    int r, g, b;
};
Rgb PixelAt(const backend::Image& img, glm::vec2 reference);
inline int Luma(Rgb c) {
    return (c.r * 299 + c.g * 587 + c.b * 114) / 1000;
}

}  // namespace ironmane::real::test
