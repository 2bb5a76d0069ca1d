// A small scene and interface through the real backend, to look at what a player would see.
//
//   backend_demo [--screenshot FILE] [--frames N] [--quality Q] [--size WxH] [--sound]
//
// With --screenshot it draws one frame, writes it as PNG and exits. It prints "first frame"
// when the first frame is presented (start-up timing scripts look for that line).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <string>

#include "backend/Audio.h"
#include "backend/Renderer.h"
#include "backend/Window.h"
#include "engine/Log.h"

using namespace iron::backend;

namespace {

// Builds a test scene with a full interface and runs it through window, renderer and sound until
// the player quits, a frame limit is reached or one screenshot is written. Each pass of the loop
// in main polls events, builds a complete RenderFrame from the drawable height and the running
// time, renders it, presents it and waits out the frame. No scene state is kept between frames
// except that time, so equal inputs give equal frames. The window must be open before the renderer
// is constructed, because the renderer needs a current GL context.
glm::mat4 Place(glm::vec3 pos, glm::vec3 scale = glm::vec3(1), float yawDeg = 0) {
    glm::mat4 m = glm::translate(glm::mat4(1), pos);
    m = glm::rotate(m, glm::radians(yawDeg), glm::vec3(0, 1, 0));
    return glm::scale(m, scale);
}

// Builds everything from its arguments, camera path and timer ring included. Only those two depend
// on time; h only sets the interface scale, and quality is passed straight through.
RenderFrame BuildFrame(int h, float time, int quality) {
    RenderFrame f;
    f.quality = quality;
    f.clearColor = {0.55f, 0.7f, 0.88f, 1};
    f.fog = {true, {0.55f, 0.7f, 0.88f}, 25.0f, 90.0f};
    f.light.direction = {-0.5f, -1.0f, 0.6f};
    // In radians: at 0.2 per second a full circle takes about 31 seconds. At time 0 the camera
    // stands at (0, 5, -12).
    float orbit = time * 0.2f;
    f.camera.position = {std::sin(orbit) * -12.0f, 5.0f, -std::cos(orbit) * 12.0f};
    // Aims at a point one unit above the origin. The camera keeps 12 units of horizontal distance,
    // so this vector never becomes parallel to the up vector, which would leave the look rotation
    // undefined.
    glm::vec3 forward = glm::normalize(glm::vec3(0, 1, 0) - f.camera.position);
    f.camera.rotation = glm::quatLookAtLH(forward, glm::vec3(0, 1, 0));

    auto terrain = std::make_shared<HeightField>();
    // The heights below do not depend on time, so this fixed id stands for the same data in every
    // frame. Terrain with other heights should get another id.
    terrain->id = 1;
    terrain->rows = terrain->cols = 65;
    terrain->size = {160, 160};
    // Heights are appended row by row, so the sample for (r, c) lies at index r * 65 + c. The 65
    // samples span 64 cells, each 160 / 64 = 2.5 units wide.
    for (int r = 0; r < 65; ++r)
        for (int c = 0; c < 65; ++c) {
            float x = float(c) / 64.0f, z = float(r) / 64.0f;
            // Distance from the middle as the larger of the two axis offsets, 0 to 0.5, which
            // makes the level area a square and not a circle.
            float edge = std::max(std::abs(x - 0.5f), std::abs(z - 0.5f));
            // The rise starts at 0.2, which is 32 units from the centre, and reaches (0.5 - 0.2) *
            // 40 = 12 units at the border.
            float hill = edge > 0.2f ? (edge - 0.2f) * 40.0f : 0.0f;
            // The comparison counts as 0 or 1 and switches the ripple off within 0.1 of the
            // middle, 16 units each way, so the props near the origin stand on level ground.
            terrain->heights.push_back(hill + 0.6f * std::sin(x * 31.0f) * std::cos(z * 23.0f) *
                                                  (edge > 0.1f));
        }
    // These entries are filled by position: primitive, matrix, material, height field. Reordering
    // the fields of the struct would change or break each of them. The offset of -80 is half the
    // terrain's size.
    f.meshes.push_back({Primitive::Terrain,
                        Place({-80, -0.01f, -80}),
                        {{0.45f, 0.62f, 0.32f, 1}, "noise:#a8c070:#6f8f48:8", {1, 1}, false},
                        terrain});
    f.meshes.push_back({Primitive::Box,
                        Place({0, 0.75f, 0}, {1.5f, 1.5f, 1.5f}, 30),
                        {{1, 1, 1, 1}, "wood:#c89a5e:#7a5230", {1, 1}, false},
                        nullptr});
    f.meshes.push_back({Primitive::Sphere,
                        Place({3, 1, 1}, glm::vec3(2)),
                        {{0.85f, 0.2f, 0.18f, 1}, "", {1, 1}, false},
                        nullptr});
    f.meshes.push_back({Primitive::Capsule,
                        Place({-3, 1, 0.5f}),
                        {{1, 1, 1, 1}, "cloth:#3355aa:#aa8833", {2, 2}, false},
                        nullptr});
    f.meshes.push_back({Primitive::Cylinder,
                        Place({0, 1, 4}, {1, 1, 1}),
                        {{1, 1, 1, 1}, "brick:#a0523a:#d8cfc0", {2, 1}, false},
                        nullptr});
    f.meshes.push_back({Primitive::Cone,
                        Place({-2, 0.75f, -3}, {1.5f, 1.5f, 1.5f}),
                        {{0.95f, 0.8f, 0.2f, 1}, "", {1, 1}, false},
                        nullptr});
    // At y 0.02 it lies 0.03 above the level ground at -0.01, so the two surfaces do not compete
    // for the same depth.
    f.meshes.push_back({Primitive::Plane,
                        Place({5, 0.02f, -3}, {0.3f, 1, 0.3f}),
                        {{1, 1, 1, 1}, "checker:#eeeeee:#333333", {1, 1}, false},
                        nullptr});
    // Twelve pairs on a circle of radius 20, 30 degrees apart. A cylinder and a sphere share x and
    // z, so both must use the same angle.
    for (int i = 0; i < 12; ++i) {
        float a = float(i) / 12.0f * 6.2831f;
        f.meshes.push_back({Primitive::Cylinder,
                            Place({std::cos(a) * 20, 2, std::sin(a) * 20}, {0.6f, 2, 0.6f}),
                            {{0.5f, 0.35f, 0.2f, 1}, "", {1, 1}, false},
                            nullptr});
        f.meshes.push_back({Primitive::Sphere,
                            Place({std::cos(a) * 20, 5, std::sin(a) * 20}, glm::vec3(3)),
                            {{0.2f, 0.5f, 0.2f, 1}, "", {1, 1}, false},
                            nullptr});
    }
    // The only mesh here with an alpha below 1, and the only one that sets the last material flag.
    f.meshes.push_back({Primitive::Sphere,
                        Place({0, 3.2f, 0}, glm::vec3(0.6f)),
                        {{1, 0.9f, 0.4f, 0.5f}, "", {1, 1}, true},
                        nullptr});

    // Height alone decides the scale: at 2560 x 1440 it is 2, and a widget at x 1200 lands at
    // 2400. The layout matches the width exactly only at 16:9.
    float s = float(h) / 720.0f;  // the interface is laid out for 1280 x 720
    auto px = [s](float x, float y, float w, float hh) {
        return PixelRect{x * s, y * s, w * s, hh * s};
    };
    // Returns the widget without adding it, so that callers can set fill fields on it before
    // pushing it. The rectangle must already be scaled by px.
    auto image = [&](PixelRect r, const char* sprite, glm::vec4 c) {
        UiDraw d;
        d.kind = UiKind::Image;
        d.rect = r;
        d.sprite = sprite;
        d.color = c;
        return d;
    };
    // Scales the font size itself but not the rectangle, so pass size in layout units and the
    // rectangle through px.
    auto text = [&](PixelRect r, const std::string& t, float size, TextAlign a, glm::vec4 c,
                    bool bold = false) {
        UiDraw d;
        d.kind = UiKind::Text;
        d.rect = r;
        d.text = t;
        d.fontSize = size * s;
        d.alignment = a;
        d.color = c;
        d.bold = bold;
        return d;
    };
    // Top bar
    f.ui.push_back(image(px(0, 0, 1280, 70), "gradient", {0, 0, 0, 0.55f}));
    f.ui.push_back(image(px(20, 12, 46, 46), "coin", {1, 1, 1, 1}));
    f.ui.push_back(
        text(px(76, 12, 200, 46), "12 500", 30, TextAlign::MiddleLeft, {1, 1, 1, 1}, true));
    f.ui.push_back(text(px(440, 8, 400, 54), "Ironmane — Ærøskøbing", 30, TextAlign::MiddleCenter,
                        {1, 0.95f, 0.8f, 1}, true));
    f.ui.push_back(image(px(1130, 10, 50, 50), "sound_on", {1, 1, 1, 1}));
    f.ui.push_back(image(px(1200, 10, 50, 50), "pause", {1, 1, 1, 1}));
    // Objective panel
    f.ui.push_back(image(px(40, 100, 420, 190), "panel", {0.08f, 0.1f, 0.16f, 0.8f}));
    f.ui.push_back(text(px(60, 110, 380, 40), "OBJECTIVE", 26, TextAlign::UpperLeft,
                        {1, 0.8f, 0.3f, 1}, true));
    f.ui.push_back(text(
        px(60, 150, 380, 130),
        "Ride to the old mill before nightfall and capture the three flags guarded by the bandits.",
        22, TextAlign::UpperLeft, {1, 1, 1, 1}));
    // Timer ring
    UiDraw ring = image(px(1140, 100, 110, 110), "ring", {1, 0.85f, 0.2f, 1});
    ring.fillMethod = FillMethod::Radial360;
    ring.fillOrigin = 2;
    // Swings between 0 and 1 about every 6.3 seconds, starting at 0.5, so a screenshot shows the
    // ring half filled.
    ring.fillAmount = 0.5f + 0.5f * std::sin(time);
    // The dim ring is unfilled by any fraction and goes into the list ahead of the bright one, at
    // the same rectangle, to serve as its track.
    f.ui.push_back(image(px(1140, 100, 110, 110), "ring", {0, 0, 0, 0.35f}));
    f.ui.push_back(ring);
    f.ui.push_back(
        text(px(1140, 100, 110, 110), "1:24", 28, TextAlign::MiddleCenter, {1, 1, 1, 1}, true));
    // Minimap
    f.ui.push_back(image(px(1080, 470, 180, 180), "circle", {0.15f, 0.25f, 0.15f, 0.7f}));
    f.ui.push_back(image(px(1080, 470, 180, 180), "minimap_frame", {0.9f, 0.85f, 0.7f, 1}));
    // Centred on the map: 1160 + 10 = 1170 and 550 + 10 = 560, the same as 1080 + 90 and 470 + 90.
    // Move them together.
    f.ui.push_back(image(px(1160, 550, 20, 20), "player_arrow", {0.3f, 0.7f, 1, 1}));
    f.ui.push_back(image(px(1110, 510, 18, 18), "circle", {1, 0.2f, 0.2f, 1}));
    f.ui.push_back(image(px(1200, 600, 22, 22), "flag", {1, 1, 0.3f, 1}));
    // Joystick and weapon buttons
    f.ui.push_back(image(px(40, 480, 200, 200), "joystick_base", {1, 1, 1, 0.8f}));
    // Shares its centre with the base at (140, 580), the resting position.
    f.ui.push_back(image(px(95, 535, 90, 90), "joystick_knob", {1, 1, 1, 0.9f}));
    const char* icons[] = {"sword", "bow", "horse", "shield"};
    // Buttons are 80 wide at a step of 90, leaving gaps of 10. The icon of 56 is inset by (80 -
    // 56) / 2 = 12 on each side.
    for (int i = 0; i < 4; ++i) {
        f.ui.push_back(
            image(px(760 + i * 90, 620, 80, 80), "button", {0.15f, 0.18f, 0.25f, 0.85f}));
        f.ui.push_back(image(px(772 + i * 90, 632, 56, 56), icons[i], {1, 1, 1, 1}));
    }
    // Health bar
    f.ui.push_back(image(px(300, 660, 400, 24), "pill", {0, 0, 0, 0.5f}));
    // Inset by 2 on each side of the pill, hence 396 x 20 inside 400 x 24.
    UiDraw health = image(px(302, 662, 396, 20), "", {0.85f, 0.15f, 0.15f, 1});
    health.fillMethod = FillMethod::Horizontal;
    health.fillAmount = 0.7f;
    f.ui.push_back(health);
    // A row of icons from the sprite library
    const char* row[] = {"lock",      "star",      "star_outline", "gear",       "music",
                         "music_off", "sound_off", "play",         "arrow_left", "arrow_right",
                         "check",     "close",     "home",         "restart",    "info",
                         "video",     "heart",     "health",       "grenade",    "timer",
                         "crosshair", "marker",    "swipe",        "lock_open"};
    // The count must match the row array. The last icon starts at 40 + 23 * 50 = 1190 and ends at
    // 1230, inside the 1280 layout.
    for (int i = 0; i < 24; ++i)
        f.ui.push_back(image(px(40 + i * 50, 320, 40, 40), row[i], {1, 1, 1, 0.95f}));
    // Mixes accented Latin, Cyrillic, Greek and symbols to exercise glyphs beyond ASCII.
    UiDraw multi = text(px(40, 370, 700, 80), "Ünïcödé: Привет мир · Γειά σου · ¡Hola! € ½ · ★ ♞ ⚔",
                        24, TextAlign::UpperLeft, {1, 1, 1, 1});
    f.ui.push_back(multi);
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    std::string screenshot;
    int frames = 0, quality = 3, width = 1280, height = 720;
    bool sound = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option that needs a value but comes last fails this test and the ones like it, and so
        // ends in the usage message.
        if (a == "--screenshot" && i + 1 < argc)
            screenshot = argv[++i];
        else if (a == "--frames" && i + 1 < argc)
            frames = std::atoi(argv[++i]);
        else if (a == "--quality" && i + 1 < argc)
            quality = std::atoi(argv[++i]);
        else if (a == "--size" && i + 1 < argc)
            std::sscanf(argv[++i], "%dx%d", &width, &height);
        else if (a == "--sound")
            sound = true;
        else {
            std::fprintf(stderr,
                         "usage: backend_demo [--screenshot FILE] [--frames N] [--quality 0-5] "
                         "[--size WxH] [--sound]\n");
            // 2 marks a bad command line; failures while running return 1.
            return 2;
        }
    }
    iron::Log::SetEcho(true);
    Uint64 t0 = SDL_GetPerformanceCounter();
    // Milliseconds since t0, not since the previous call. If the line printed later shows window
    // 40 and renderer 90, the renderer itself took 50.
    auto ms = [&] {
        return double(SDL_GetPerformanceCounter() - t0) * 1000.0 /
               double(SDL_GetPerformanceFrequency());
    };
    // Declared before the renderer so that it is destroyed after it, while the GL context still
    // exists.
    Window window;
    WindowConfig cfg;
    cfg.width = width;
    cfg.height = height;
    if (!window.Open(cfg)) return 1;
    iron::Log::Write("demo: " + window.VideoDriver() + ", " + window.GlDescription());
    double windowMs = ms();
    Renderer renderer;
    if (!renderer.Ok()) return 1;
    double rendererMs = ms();
    Audio audio;
    if (sound) {
        audio.Open();
        audio.PlayMusic(0.5f);
    }
    FramePacer pacer(30);
    float time = 0;
    // A screenshot run draws exactly one frame and ignores --frames. Otherwise zero or less means
    // no limit, and 3 draws frames 0, 1 and 2.
    for (int frame = 0; screenshot.empty() ? (frames <= 0 || frame < frames) : frame < 1; ++frame) {
        const WindowEvents& ev = window.PollEvents();
        if (ev.quitRequested || ev.Pressed(Key::Back)) break;
        if (ev.Pressed(Key::Space) && sound) audio.PlayOneShot("click");
        // Asked for anew in each frame so that a resize takes effect, and in pixels, since window
        // coordinates can be smaller on high-DPI screens.
        glm::ivec2 size = window.DrawableSize();
        renderer.Render(BuildFrame(size.y, time, quality), size.x, size.y);
        // Must come before Present, because swapping leaves the contents of the back buffer
        // undefined.
        if (!screenshot.empty() && !renderer.Screenshot(screenshot)) return 1;
        window.Present();
        if (frame == 0) {
            std::printf(
                "first frame (window %.0f ms, renderer %.0f ms, first frame drawn %.0f ms)\n",
                windowMs, rendererMs, ms());
            // Output to a pipe is buffered, so without the flush a waiting script would see the
            // line only at exit.
            std::fflush(stdout);
        }
        // Adds the measured duration, not a fixed 1/30, so the orbit keeps its speed when frames
        // run late.
        time += float(pacer.Wait());
    }
    const RenderStats& st = renderer.Stats();
    std::printf("draws %d, culled %d, GL draw calls %d, batches %d, interface quads %d\n",
                st.meshDraws, st.culled, st.drawCalls, st.batches, st.uiQuads);
    return 0;
}
