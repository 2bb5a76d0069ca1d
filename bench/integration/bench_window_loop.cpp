// Frame time of the game's whole window loop at 1280 x 720 on a scene like a level: 200 lit
// primitives on a ground plane with fog, a camera that moves every frame, and a full interface
// (top bar, objective panel, a grid of buttons with labels, a slider, toggles, a radial timer,
// a minimap) built as scene objects, so every frame walks the scene and the canvas as the game
// does. Offscreen on the software rasteriser:
//   SDL_VIDEODRIVER=offscreen ./bench_window_loop --benchmark_repetitions=5
// The counters give the median and the 95th percentile of single frames, and the share of frames
// that drew the shadow map. BM_Bridges measures
// the copying from the scene alone (no drawing), to show what the loop adds to the renderer.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "app/real/GameWindow.h"
#include "app/real/SceneBridge.h"
#include "app/real/UiBridge.h"
#include "engine/Device.h"
#include "engine/Engine.h"
#include "engine/Registrar.h"
#include "engine/UI.h"
#include "kits/render/Camera.h"
#include "kits/render/Light.h"
#include "kits/render/MeshRenderer.h"

namespace real = ironmane::real;

namespace {

// Builds a synthetic level in the global engine and times how long it takes to show or to copy.
// WindowLoop sets up the window's renderer, builds the world, draws a few untimed frames, then
// times each further frame and hands the list to Report. BM_Bridges needs no window: it runs the
// two bridges over the same world into a frame of its own. The window is opened once, on first
// use, and shared by the windowed benchmarks; a failed open is kept as null and makes them skip.
real::GameWindow* SharedWindow() {
    static real::GameWindow* w = [] {
        // The final 0 leaves a driver already set in the environment alone, so a run can still
        // choose another.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        auto* win = new real::GameWindow();
        real::GameWindowConfig cfg;
        cfg.hidden = true;
        cfg.audio = false;
        cfg.pace = false;
        cfg.fixedStep = 1.0 / 30.0;
        if (!win->Open(cfg)) return static_cast<real::GameWindow*>(nullptr);
        return win;
    }();
    return w;
}

// Moves its object along a circle, so the view changes every frame as in play.
struct Orbit : iron::Component {
    void Update() override {
        t += iron::Time().deltaTime * 0.3f;
        iron::Object* o = GetObject();
        o->SetPosition({std::sin(t) * 4.0f, 6.0f, -18.0f + std::cos(t) * 2.0f});
        // The heading stays fixed and only the position changes: x runs from -4 to 4 and z from
        // -20 to -16, at height 6.
        o->SetRotation(glm::quatLookAtLH(glm::normalize(glm::vec3(0, -0.3f, 1)), {0, 1, 0}));
    }
    float t = 0;
};

// Places a child by its top-left corner with y growing downwards. Anchor and pivot both sit at the
// parent's top-left (0, 1), and y is negated because the layout's own y grows upwards: y = 100
// becomes pos.y = -100. A 34-unit square at (7, 7) in a 48-unit box thus keeps a margin of 7 on
// each side.
iron::Object* Rect(iron::Object* parent, float x, float y, float w, float h) {
    iron::Object* o = iron::Engine::Get().CreateObject("Widget", parent);
    iron::RectLayout r;
    r.anchorMin = r.anchorMax = {0, 1};
    r.pivot = {0, 1};
    r.pos = {x, -y};
    r.size = {w, h};
    o->rect = r;
    return o;
}
iron::Image* Img(iron::Object* o, const char* sprite, glm::vec4 c) {
    auto* i = o->AddComponent<iron::Image>();
    i->sprite = sprite;
    i->color = c;
    return i;
}
iron::Text* Label(iron::Object* o, const char* text, int size, iron::TextAnchor a) {
    auto* t = o->AddComponent<iron::Text>();
    t->text = text;
    t->fontSize = size;
    t->alignment = a;
    return t;
}

// Starts from an empty engine on each call, so object pointers kept from an earlier call must not
// be used after it.
void BuildLevelLikeWorld() {
    iron::Registrar::RunAll();
    iron::Engine::Reset();
    // Taken after Reset, which makes a new engine; a reference fetched earlier would refer to the
    // old one.
    auto& e = iron::Engine::Get();
    iron::Object* cam = e.CreateObject("Camera");
    cam->AddComponent<Camera>()->clearColor = {0.55f, 0.7f, 0.88f, 1};
    cam->AddComponent<Orbit>();
    iron::Object* sun = e.CreateObject("Sun");
    sun->SetRotation(glm::quatLookAtLH(glm::normalize(glm::vec3(-0.5f, -1, 0.6f)), {0, 1, 0}));
    sun->AddComponent<Light>();
    auto* rs = e.CreateObject("RenderSettings")->AddComponent<RenderSettings>();
    rs->fog = true;
    rs->fogColor = {0.55f, 0.7f, 0.88f, 1};
    // The camera stays near z = -18 and the props reach z = 31, so the back rows lie beyond the
    // fog's start.
    rs->fogStart = 30;
    rs->fogEnd = 120;

    iron::Object* ground = e.CreateObject("Ground");
    ground->localScale = {12, 1, 12};
    auto* g = ground->AddComponent<MeshRenderer>();
    g->mesh = "plane";
    g->texture = "noise:#6f8f48:#a8c070:8";
    g->tiling = {12, 12};
    const char* kinds[] = {"box", "sphere", "capsule", "cylinder", "cone"};
    const char* textures[] = {"", "wood:#c89a5e:#7a5230", "brick:#a0523a:#d8cfc0",
                              "cloth:#3355aa:#aa8833"};
    for (int i = 0; i < 200; ++i) {
        iron::Object* o = e.CreateObject("Prop");
        // Ten rows of twenty, 3 units apart across and 4 in depth: prop 47 is column 7 of row 2,
        // at x = -9 and z = 3.
        o->SetPosition({float(i % 20) * 3.0f - 30.0f, 1, float(i / 20) * 4.0f - 5.0f});
        o->SetRotation(glm::angleAxis(float(i) * 0.3f, glm::vec3(0, 1, 0)));
        auto* m = o->AddComponent<MeshRenderer>();
        // Five meshes against four textures give 20 combinations, so each row holds every pairing
        // once and a column repeats the same one from front to back.
        m->mesh = kinds[i % 5];
        m->texture = textures[i % 4];
        // Halving the sine and cosine and adding 0.5 keeps red and blue within 0 to 1 while the
        // tint varies from prop to prop.
        m->color = {0.5f + 0.5f * std::sin(float(i)), 0.6f, 0.5f + 0.5f * std::cos(float(i)), 1};
    }

    iron::Object* canvas = e.CreateObject("Canvas");
    // With the anchors on opposite corners the canvas stretches over the whole view, so a size of
    // 0 means no extra, not an empty canvas.
    iron::RectLayout full;
    full.anchorMin = {0, 0};
    full.anchorMax = {1, 1};
    full.size = {0, 0};
    canvas->rect = full;
    canvas->AddComponent<iron::Canvas>();
    using A = iron::TextAnchor;
    Img(Rect(canvas, 0, 0, 1280, 70), "gradient", {0, 0, 0, 0.55f});
    Img(Rect(canvas, 20, 12, 46, 46), "coin", {1, 1, 1, 1});
    Label(Rect(canvas, 76, 12, 200, 46), "12 500", 30, A::MiddleLeft)->bold = true;
    Label(Rect(canvas, 440, 8, 400, 54), "Mission No. 7", 30, A::MiddleCenter)->bold = true;
    Img(Rect(canvas, 1200, 10, 50, 50), "pause", {1, 1, 1, 1});
    iron::Object* panel = Rect(canvas, 40, 100, 420, 190);
    Img(panel, "panel", {0.08f, 0.1f, 0.16f, 0.8f});
    Label(Rect(panel, 20, 10, 380, 40), "OBJECTIVE", 26, A::UpperLeft)->bold = true;
    Label(Rect(panel, 20, 50, 380, 130),
          "Ride to the old mill before nightfall and capture the three flags guarded by the "
          "raiders.",
          22, A::UpperLeft);
    iron::Object* timer = Rect(canvas, 1140, 100, 110, 110);
    Img(timer, "ring", {0, 0, 0, 0.35f});
    // Shares the dim ring's rectangle and shows 0.6 of the circle, 216 degrees.
    iron::Image* ring = Img(Rect(timer, 0, 0, 110, 110), "ring", {1, 0.85f, 0.2f, 1});
    ring->fillMethod = iron::Image::FillMethod::Radial360;
    ring->SetFillAmount(0.6f);
    Label(Rect(timer, 0, 0, 110, 110), "1:24", 28, A::MiddleCenter)->bold = true;
    iron::Object* map = Rect(canvas, 1080, 470, 180, 180);
    Img(map, "circle", {0.15f, 0.25f, 0.15f, 0.7f});
    Img(Rect(map, 0, 0, 180, 180), "minimap_frame", {0.9f, 0.85f, 0.7f, 1});
    for (int i = 0; i < 8; ++i)
        Img(Rect(map, 20.0f + float(i) * 18, 40.0f + float(i % 3) * 30, 18, 18), "marker",
            {1, 0.2f, 0.2f, 1});
    const char* icons[] = {"sword", "bow", "horse", "shield", "health", "grenade"};
    // Two rows of six: button 7 is column 1 of row 1, at (612, 630). The last row ends at y = 714,
    // just inside the 720 high view.
    for (int i = 0; i < 12; ++i) {
        iron::Object* b =
            Rect(canvas, 520.0f + float(i % 6) * 92, 540.0f + float(i / 6) * 90, 84, 84);
        Img(b, "button", {0.15f, 0.18f, 0.25f, 0.85f});
        b->AddComponent<iron::Button>();
        // The icon takes no pointer hits, which leaves them to the button beneath it.
        Img(Rect(b, 14, 8, 56, 50), icons[i % 6], {1, 1, 1, 1})->raycastTarget = false;
        Label(Rect(b, 0, 56, 84, 26), "Weapon", 16, A::MiddleCenter);
    }
    iron::Object* slider = Rect(canvas, 40, 330, 420, 36);
    Img(slider, "pill", {0.2f, 0.25f, 0.3f, 1});
    slider->AddComponent<iron::Slider>()->SetValueWithoutNotify(0.4f);
    for (int i = 0; i < 3; ++i) {
        iron::Object* row = Rect(canvas, 40, 390.0f + float(i) * 56, 300, 48);
        auto* t = row->AddComponent<iron::Toggle>();
        iron::Object* box = Rect(row, 0, 0, 48, 48);
        Img(box, "panel", {0.17f, 0.23f, 0.3f, 1});
        iron::Object* check = Rect(box, 7, 7, 34, 34);
        Img(check, "check", {0.94f, 0.7f, 0.16f, 1});
        t->graphic = check;
        // The middle toggle is off and the other two are on, so both states are present.
        t->SetIsOnWithoutNotify(i != 1);
        Label(Rect(row, 62, 0, 238, 48), "Sound Effects", 24, A::MiddleLeft);
    }
    Img(Rect(canvas, 40, 480, 200, 200), "joystick_base", {1, 1, 1, 0.8f});
    Img(Rect(canvas, 95, 535, 90, 90), "joystick_knob", {1, 1, 1, 0.9f});
}

// Sorts the caller's list in place, so the order of the frames is lost afterwards. With 200 frames
// the median is entry 100 and the 95th percentile entry 190. An empty list adds no counters.
void Report(benchmark::State& state, std::vector<double>& ms) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p95_ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
}

void WindowLoop(benchmark::State& state, bool cacheShadows) {
    real::GameWindow* w = SharedWindow();
    if (!w) {
        state.SkipWithError("no GL");
        return;
    }
    // The renderer belongs to the shared window and the quality level is global, so both outlast a
    // run and are set again at the start of each.
    w->Renderer().SetShadowCaching(cacheShadows);
    iron::QualitySettings::SetQualityLevel(int(state.range(0)));
    BuildLevelLikeWorld();
    for (int i = 0; i < 5; ++i) w->Frame();  // textures made, glyphs rasterised
    std::vector<double> ms;
    int shadowMaps = 0;
    for (auto _ : state) {
        // The library reports an average over the iterations; a clock around each frame is what
        // makes the median and percentile possible.
        auto t0 = std::chrono::steady_clock::now();
        w->Frame();
        // The frame is drawn, not just queued.
        glFinish();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count());
        shadowMaps += w->Renderer().Stats().shadowMapsDrawn;
    }
    // 10 maps over 40 frames give 0.25. The check avoids dividing by zero when no frame was timed.
    if (!ms.empty()) state.counters["shadow_map_share"] = double(shadowMaps) / double(ms.size());
    Report(state, ms);
    // Both counts describe the last frame drawn, not an average.
    state.counters["meshes"] = double(w->LastFrame().meshes.size());
    state.counters["widgets"] = double(w->LastFrame().ui.size());
}
void BM_WindowLoop(benchmark::State& state) {
    WindowLoop(state, true);
}
// The same with the shadow map drawn every frame, as before it was kept while nothing moved.
void BM_WindowLoopShadowsEveryFrame(benchmark::State& state) {
    WindowLoop(state, false);
}
BENCHMARK(BM_WindowLoop)->Arg(0)->Arg(2)->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond);
// Runs at quality 3 only, so compare it with BM_WindowLoop/3.
BENCHMARK(BM_WindowLoopShadowsEveryFrame)->Arg(3)->Unit(benchmark::kMillisecond);

// No engine frame runs here, so Orbit never moves the camera and each pass copies the same
// standing world.
void BM_Bridges(benchmark::State& state) {
    BuildLevelLikeWorld();
    real::SceneBridge scene;
    real::UiBridge ui;
    real::UiView view = real::UiView::Fit({1280, 720});
    iron::backend::RenderFrame frame;
    for (auto _ : state) {
        scene.Build(frame);
        // The interface bridge receives only this list, so it is emptied before each pass to keep
        // earlier widgets out. Clearing keeps the memory already reserved, which later passes
        // reuse.
        frame.ui.clear();
        ui.Build(view, 0.0, frame.ui);
        benchmark::DoNotOptimize(frame.ui.data());
    }
}
BENCHMARK(BM_Bridges)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
