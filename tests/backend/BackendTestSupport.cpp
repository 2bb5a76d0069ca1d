/*
 * Selects SDL's headless drivers during static initialisation, then opens one small hidden window
 * with its renderer the first time a test needs them. Later renders share both, and each is read
 * back straight after drawing.
 */
#include "BackendTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace iron::backend::test {

void UseHeadlessDrivers() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

namespace {
// Before any test touches SDL, also when the binary is run by hand.
const bool kHeadless = (UseHeadlessDrivers(), true);
}  // namespace

Gl& SharedGl() {
    static Gl gl = [] {
        Gl g;
        auto* w = new Window();
        WindowConfig cfg;
        cfg.width = 320;
        cfg.height = 240;
        cfg.hidden = true;
        if (!w->Open(cfg)) return g;
        g.window = w;
        g.renderer = new Renderer();
        return g;
    }();
    return gl;
}

Image RenderAndRead(const RenderFrame& frame, int width, int height) {
    Gl& gl = SharedGl();
    // Without a renderer the caller gets an empty image, which it must check for.
    if (!gl.renderer) return {};
    gl.renderer->Render(frame, width, height);
    return gl.renderer->ReadPixels();
}

}  // namespace iron::backend::test
