#pragma once
// Shared pieces of the backend tests: the headless drivers, and one GL window and renderer for
// the whole test binary.
//
// The window stays open until the process ends, as the game's does: closing it makes EGL unload
// Mesa's driver, and LeakSanitizer then reports its leftovers from an unknown module that no
// suppression can name. Kept open, the driver is named and lsan.supp covers it.
#include <cstdint>

#include "backend/Image.h"
#include "backend/Renderer.h"
#include "backend/Window.h"

namespace iron::backend::test {

// Sets SDL_VIDEODRIVER=offscreen and SDL_AUDIODRIVER=dummy unless the caller chose others.
void UseHeadlessDrivers();

struct Gl {
    Window* window = nullptr;
    Renderer* renderer = nullptr;
};
// Opens the window and renderer on first use; nullptr members when there is no GL at all.
Gl& SharedGl();

// Renders the frame at width x height and reads it back.
Image RenderAndRead(const RenderFrame& frame, int width, int height);

struct Rgb {
    int r, g, b;
};
inline Rgb PixelAt(const Image& img, int x, int y) {
    const uint8_t* p = img.At(x, y);
    return {p[0], p[1], p[2]};
}
inline int Luma(const Rgb& c) {
    return (c.r * 299 + c.g * 587 + c.b * 114) / 1000;
}

}  // namespace iron::backend::test
