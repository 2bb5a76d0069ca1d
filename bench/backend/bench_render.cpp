// Frame time of the real renderer on a scene like a level: 200 lit primitives and a full
// interface of about 40 widgets with text, at 1280 x 720. Run offscreen on the software
// rasteriser:
//   SDL_VIDEODRIVER=offscreen ./bench_render --benchmark_repetitions=5
// Each frame ends with glFinish so the time is the drawing itself, not just queueing it.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <glm/gtc/matrix_transform.hpp>

#include "backend/Audio.h"
#include "backend/Renderer.h"
#include "backend/SpriteLibrary.h"
#include "backend/Text.h"
#include "backend/Window.h"

using namespace iron::backend;

namespace {

constexpr int kWidth = 1280, kHeight = 720;

struct Gl {
    Window window;
    std::unique_ptr<Renderer> renderer;
};

Gl* SharedGl() {
    static Gl* gl = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        auto* g = new Gl();
        WindowConfig cfg;
        cfg.hidden = true;
        if (!g->window.Open(cfg)) return static_cast<Gl*>(nullptr);
        g->renderer = std::make_unique<Renderer>();
        return g;
    }();
    return gl;
}

RenderFrame LevelLikeFrame(int quality) {
    RenderFrame f;
    f.quality = quality;
    f.fog = {true, {0.55f, 0.7f, 0.88f}, 30, 120};
    f.clearColor = {0.55f, 0.7f, 0.88f, 1};
    f.camera.position = {0, 6, -18};
    f.camera.rotation =
        glm::quatLookAtLH(glm::normalize(glm::vec3(0, -0.3f, 1)), glm::vec3(0, 1, 0));
    MeshDraw ground;
    ground.primitive = Primitive::Plane;
    ground.model = glm::scale(glm::mat4(1), glm::vec3(12, 1, 12));
    ground.material = {{1, 1, 1, 1}, "noise:#6f8f48:#a8c070:8", {12, 12}, false};
    f.meshes.push_back(ground);
    const Primitive kinds[] = {Primitive::Box, Primitive::Sphere, Primitive::Capsule,
                               Primitive::Cylinder, Primitive::Cone};
    const char* textures[] = {"", "wood:#c89a5e:#7a5230", "brick:#a0523a:#d8cfc0",
                              "cloth:#3355aa:#aa8833"};
    for (int i = 0; i < 200; ++i) {
        float x = float(i % 20) * 3.0f - 30.0f, z = float(i / 20) * 4.0f - 5.0f;
        MeshDraw d;
        d.primitive = kinds[i % 5];
        d.model = glm::rotate(glm::translate(glm::mat4(1), {x, 1, z}), float(i) * 0.3f,
                              glm::vec3(0, 1, 0));
        d.material.color = {0.5f + 0.5f * std::sin(float(i)), 0.6f,
                            0.5f + 0.5f * std::cos(float(i)), 1};
        d.material.texture = textures[i % 4];
        f.meshes.push_back(d);
    }
    auto image = [&](PixelRect r, const char* sprite, glm::vec4 c) {
        UiDraw d;
        d.kind = UiKind::Image;
        d.rect = r;
        d.sprite = sprite;
        d.color = c;
        f.ui.push_back(d);
    };
    auto text = [&](PixelRect r, const char* t, float size, TextAlign a) {
        UiDraw d;
        d.kind = UiKind::Text;
        d.rect = r;
        d.text = t;
        d.fontSize = size;
        d.alignment = a;
        f.ui.push_back(d);
    };
    image({0, 0, 1280, 70}, "gradient", {0, 0, 0, 0.5f});
    image({20, 12, 46, 46}, "coin", {1, 1, 1, 1});
    text({76, 12, 200, 46}, "12 500", 30, TextAlign::MiddleLeft);
    text({440, 8, 400, 54}, "Level 7 — The Old Mill", 30, TextAlign::MiddleCenter);
    image({1130, 10, 50, 50}, "sound_on", {1, 1, 1, 1});
    image({1200, 10, 50, 50}, "pause", {1, 1, 1, 1});
    image({40, 100, 420, 190}, "panel", {0.1f, 0.1f, 0.2f, 0.8f});
    text({60, 110, 380, 40}, "OBJECTIVE", 26, TextAlign::UpperLeft);
    text(
        {60, 150, 380, 130},
        "Ride to the old mill before nightfall and capture the three flags guarded by the bandits.",
        22, TextAlign::UpperLeft);
    image({1140, 100, 110, 110}, "ring", {1, 0.8f, 0.2f, 1});
    f.ui.back().fillMethod = FillMethod::Radial360;
    f.ui.back().fillAmount = 0.6f;
    text({1140, 100, 110, 110}, "1:24", 28, TextAlign::MiddleCenter);
    image({1080, 470, 180, 180}, "circle", {0.15f, 0.25f, 0.15f, 0.7f});
    image({1080, 470, 180, 180}, "minimap_frame", {1, 1, 1, 1});
    image({1160, 550, 20, 20}, "player_arrow", {0.3f, 0.7f, 1, 1});
    image({40, 480, 200, 200}, "joystick_base", {1, 1, 1, 0.8f});
    image({95, 535, 90, 90}, "joystick_knob", {1, 1, 1, 0.9f});
    const char* icons[] = {"sword", "bow", "horse", "shield"};
    const char* labels[] = {"Sword", "Bow", "Mount", "Block"};
    for (int i = 0; i < 4; ++i) {
        image({760.0f + i * 90, 600, 80, 80}, "button", {0.15f, 0.18f, 0.25f, 0.85f});
        image({772.0f + i * 90, 606, 56, 56}, icons[i], {1, 1, 1, 1});
        text({760.0f + i * 90, 680, 80, 24}, labels[i], 18, TextAlign::MiddleCenter);
    }
    image({300, 660, 400, 24}, "pill", {0, 0, 0, 0.5f});
    image({302, 662, 396, 20}, "", {0.85f, 0.15f, 0.15f, 1});
    f.ui.back().fillMethod = FillMethod::Horizontal;
    f.ui.back().fillAmount = 0.7f;
    text({300, 630, 400, 28}, "Health 70 / 100", 20, TextAlign::MiddleCenter);
    for (int i = 0; i < 4; ++i) {
        image({480.0f + i * 80, 100, 70, 70}, "star", {1, 0.85f, 0.2f, 1});
    }
    text({480, 175, 320, 30}, "Enemies left: 4", 22, TextAlign::MiddleCenter);
    return f;
}

void BM_RenderFrame(benchmark::State& state) {
    Gl* gl = SharedGl();
    if (!gl) {
        state.SkipWithError("no GL ES context");
        return;
    }
    RenderFrame frame = LevelLikeFrame(int(state.range(0)));
    // Second argument: 3 the whole frame, 1 the scene alone, 2 the interface alone.
    if (!(state.range(1) & 1)) frame.meshes.clear();
    if (!(state.range(1) & 2)) frame.ui.clear();
    gl->renderer->Render(frame, kWidth, kHeight);  // textures and glyphs made once, as in play
    glFinish();
    // The picture, to set beside another engine's of the same scene (bench/peer_figures.sh -p).
    if (const char* shot = std::getenv("BENCH_RENDER_SCREENSHOT"); shot && *shot)
        gl->renderer->Screenshot(shot);
    for (auto _ : state) {
        gl->renderer->Render(frame, kWidth, kHeight);
        glFinish();
    }
    const RenderStats& s = gl->renderer->Stats();
    state.counters["draws"] = s.meshDraws;
    state.counters["culled"] = s.culled;
    state.counters["gl_calls"] = s.drawCalls;
    state.counters["batches"] = s.batches;
    state.counters["ui_quads"] = s.uiQuads;
    state.counters["widgets"] = double(frame.ui.size());
}
BENCHMARK(BM_RenderFrame)
    ->ArgNames({"quality", "parts"})
    ->Args({0, 3})
    ->Args({2, 3})
    ->Args({2, 1})
    ->Args({3, 3})
    ->Args({5, 3})
    ->Args({0, 1})
    ->Args({3, 1})
    ->Args({3, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same frame with every round primitive at full detail, as an engine without levels of
// detail draws it: bench/peer_figures.sh sets it beside a lean engine's frame of the same scene.
void BM_RenderFrameFullDetail(benchmark::State& state) {
    Gl* gl = SharedGl();
    if (!gl) {
        state.SkipWithError("no GL ES context");
        return;
    }
    gl->renderer->SetLevelOfDetail(false);
    BM_RenderFrame(state);
    gl->renderer->SetLevelOfDetail(true);
}
BENCHMARK(BM_RenderFrameFullDetail)
    ->ArgNames({"quality", "parts"})
    ->Args({2, 3})
    ->Args({2, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The backend's own share of start-up: shaders, primitive meshes and the sprite atlas.
void BM_RendererStartup(benchmark::State& state) {
    if (!SharedGl()) {
        state.SkipWithError("no GL ES context");
        return;
    }
    for (auto _ : state) {
        Renderer r;
        glFinish();
        benchmark::DoNotOptimize(r.Ok());
    }
}
BENCHMARK(BM_RendererStartup)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SpriteAtlas(benchmark::State& state) {
    for (auto _ : state) {
        SpriteLibrary lib;
        benchmark::DoNotOptimize(lib.Atlas().rgba.data());
    }
}
BENCHMARK(BM_SpriteAtlas)->Unit(benchmark::kMillisecond);

void BM_SynthesizeAllClips(benchmark::State& state) {
    for (auto _ : state)
        for (const std::string& name : Audio::ClipNames())
            benchmark::DoNotOptimize(Audio::Synthesize(name));
}
BENCHMARK(BM_SynthesizeAllClips)->Unit(benchmark::kMillisecond);

void BM_MeasureWrappedLabel(benchmark::State& state) {
    const std::string text =
        "Ride to the old mill before nightfall and capture the three flags guarded by the bandits.";
    for (auto _ : state) benchmark::DoNotOptimize(MeasureText(text, 22, 380));
}
BENCHMARK(BM_MeasureWrappedLabel)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
