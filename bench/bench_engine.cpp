// One headless frame of a scene with N active objects, each with a per-frame component, and N
// pending delayed calls (far enough away that they stay pending).
#include <benchmark/benchmark.h>

#include "engine/Engine.h"
#include "engine/Registrar.h"

namespace {

class Spinner : public iron::Component {
  public:
    float angle = 0;
    void Update() override { angle += iron::Time().deltaTime * 90.0f; }
};

void BM_HeadlessFrame(benchmark::State& state) {
    iron::Registrar::RunAll();
    iron::Engine::Reset();
    auto& e = iron::Engine::Get();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        iron::Object* o = e.CreateObject("Obj" + std::to_string(i));
        auto* s = o->AddComponent<Spinner>();
        s->Invoke("Later", 1e9 + i, [] {});
    }
    e.RunFrame(1.0 / 30.0);  // Start for everything
    for (auto _ : state) e.RunFrame(1.0 / 30.0);
    state.counters["objects"] = n;
    state.counters["pending_calls"] = static_cast<double>(e.PendingInvokeCount());
    iron::Engine::Reset();
}

}  // namespace

BENCHMARK(BM_HeadlessFrame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
