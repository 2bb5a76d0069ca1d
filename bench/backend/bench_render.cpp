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
#include "backend/ReferenceScene.h"
#include "backend/Renderer.h"
#include "backend/SpriteLibrary.h"
#include "backend/Text.h"
#include "backend/Window.h"

using namespace iron::backend;

namespace {

// Measures the renderer on a fixed scene, and separately its construction, the sprite atlas, clip
// synthesis and text measuring. The two benchmarks that draw or build a renderer share one hidden
// window through SharedGl, which opens it on first use and leaves its context current; they report
// an error when that fails. The other three work without asking for a context. The scene is built
// before timing starts, so only rendering it is measured.
constexpr int kWidth = 1280, kHeight = 720;

// The renderer is held by pointer because it can be made only after the window has opened. Member
// order matters too: the renderer would be destroyed first, ahead of the context.
struct Gl {
    Window window;
    std::unique_ptr<Renderer> renderer;
};

Gl* SharedGl() {
    // Runs once, and the result is kept even when it is null, so a failed open is not tried again.
    // The object is never deleted, which keeps GL teardown out of static destruction.
    static Gl* gl = [] {
        // The final 0 keeps a value already set by the caller. This has to precede Open, where SDL
        // picks its driver and a memory-only driver counts only if the variable asked for it.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        auto* g = new Gl();
        WindowConfig cfg;
        cfg.hidden = true;
        // The cast gives this return the same type as the one below, which the lambda's deduced
        // return type requires.
        if (!g->window.Open(cfg)) return static_cast<Gl*>(nullptr);
        g->renderer = std::make_unique<Renderer>();
        return g;
    }();
    return gl;
}

void BM_RenderFrame(benchmark::State& state) {
    Gl* gl = SharedGl();
    if (!gl) {
        state.SkipWithError("no GL ES context");
        return;
    }
    RenderFrame frame = ReferenceScene(int(state.range(0)));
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
// The whole frame with the 3D scene at a share of the window (percent), scaled up.
void BM_RenderFrameAtScale(benchmark::State& state) {
    Gl* gl = SharedGl();
    if (!gl) {
        state.SkipWithError("no GL ES context");
        return;
    }
    RenderFrame frame = ReferenceScene(int(state.range(0)));
    gl->renderer->SetRenderScale(float(state.range(1)) / 100.0f);
    gl->renderer->Render(frame, kWidth, kHeight);
    glFinish();
    for (auto _ : state) {
        gl->renderer->Render(frame, kWidth, kHeight);
        glFinish();
    }
    state.counters["scene_width"] = gl->renderer->Stats().sceneWidth;
    gl->renderer->SetRenderScale(1.0f);
}
BENCHMARK(BM_RenderFrameAtScale)
    ->ArgNames({"quality", "scale"})
    ->ArgsProduct({{0, 3}, {100, 75, 50}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The backend's own share of start-up: shaders, primitive meshes and the sprite atlas.
void BM_RendererStartup(benchmark::State& state) {
    // Called only for its side effect of making a context current; the shared renderer is not
    // used.
    if (!SharedGl()) {
        state.SkipWithError("no GL ES context");
        return;
    }
    for (auto _ : state) {
        // Lives for one iteration, so its destruction is timed along with its construction.
        Renderer r;
        glFinish();
        benchmark::DoNotOptimize(r.Ok());
    }
}
BENCHMARK(BM_RendererStartup)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SpriteAtlas(benchmark::State& state) {
    // A new library for each iteration, so atlas work is counted whether it happens in the
    // constructor or in Atlas().
    for (auto _ : state) {
        SpriteLibrary lib;
        benchmark::DoNotOptimize(lib.Atlas().rgba.data());
    }
}
BENCHMARK(BM_SpriteAtlas)->Unit(benchmark::kMillisecond);

// One iteration goes through the whole list of names, so the time is a total and grows with each
// clip added. No Audio object is created.
void BM_SynthesizeAllClips(benchmark::State& state) {
    for (auto _ : state)
        for (const std::string& name : Audio::ClipNames())
            benchmark::DoNotOptimize(Audio::Synthesize(name));
}
BENCHMARK(BM_SynthesizeAllClips)->Unit(benchmark::kMillisecond);

void BM_MeasureWrappedLabel(benchmark::State& state) {
    const std::string text =
        "Ride to the old mill before nightfall and capture the three flags guarded by the bandits.";
    // The same text, font size and width as the objective label in the scene above.
    for (auto _ : state) benchmark::DoNotOptimize(MeasureText(text, 22, 380));
}
BENCHMARK(BM_MeasureWrappedLabel)->Unit(benchmark::kMicrosecond);

}  // namespace

// Defines main, so it has to stay outside the unnamed namespace.
BENCHMARK_MAIN();
