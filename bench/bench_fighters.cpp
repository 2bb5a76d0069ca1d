// The kits' fighting at scale: 30 raiders (a third of them archers) against the player and a
// companion on a floor with a few walls, every character moving, planning round walls,
// swinging and shooting. One iteration is one headless frame at 30 frames a second. Nobody
// dies (hit points are topped up), so every frame is a fighting frame.
#include <benchmark/benchmark.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/Device.h"
#include "engine/Engine.h"
#include "engine/Physics.h"
#include "engine/Registrar.h"
#include "kits/ai/CompanionAI.h"
#include "kits/ai/EnemyAI.h"
#include "kits/base/Health.h"
#include "kits/character/ThirdPersonController.h"
#include "kits/items/ItemManager.h"

namespace {

iron::Object* Character(const char* name, glm::vec3 pos, int team, float hp) {
    iron::Object* o = iron::Engine::Get().CreateObject(name);
    o->SetPosition(pos);
    auto* h = o->AddComponent<Health>();
    h->team = team;
    h->maxHealth = hp;
    auto* c = o->AddComponent<iron::CapsuleCollider>();
    c->radius = 0.35f;
    c->height = 1.8f;
    c->center = {0, 0.9f, 0};
    for (const char* limb : {"LegL", "LegR", "ArmL", "ArmR", "Body", "Head"})
        iron::Engine::Get().CreateObject(limb, o)->localScale = glm::vec3(0.2f, 0.4f, 0.2f);
    return o;
}

void Box(glm::vec3 pos, glm::vec3 size) {
    iron::Object* o = iron::Engine::Get().CreateObject("Box");
    o->SetPosition(pos);
    o->AddComponent<iron::BoxCollider>()->size = size;
}

void BM_FightingFrame(benchmark::State& state) {
    iron::Registrar::RunAll();
    iron::Engine::Reset();
    Box({0, -0.5f, 0}, {80, 1, 80});
    Box({-6, 1.5f, 0}, {0.6f, 3, 10});
    Box({6, 1.5f, 4}, {0.6f, 3, 10});
    Box({0, 1.5f, 10}, {12, 3, 0.6f});
    iron::Object* player = Character("Player", {0, 0, 0}, 0, 1e9f);
    player->SetTag("Player");
    player->AddComponent<ThirdPersonController>();
    player->AddComponent<ItemManager>()->startItems = {3, 6};
    iron::Object* companion = Character("Companion", {2, 0, -2}, 0, 1e9f);
    companion->AddComponent<CompanionAI>();
    std::vector<Health*> all{player->GetComponent<Health>(), companion->GetComponent<Health>()};
    for (int i = 0; i < 30; ++i) {
        float a = i * 0.2094f, r = 8.0f + (i % 5) * 3.0f;
        iron::Object* e = Character("Raider", {std::cos(a) * r, 0, std::sin(a) * r}, 1, 1e9f);
        auto* ai = e->AddComponent<EnemyAI>();
        ai->maxDetectDistance = 40;
        ai->distanceToLostTarget = 60;
        if (i % 3 == 0) ai->attackRange = 12;
        all.push_back(e->GetComponent<Health>());
    }
    iron::Input::SetAxis("Horizontal", 0.3f);
    iron::Input::SetAxis("Vertical", 0.5f);
    auto* controller = player->GetComponent<ThirdPersonController>();
    // A few seconds in, so that every raider has closed in and the fight is on.
    for (int i = 0; i < 90; ++i) iron::Engine::Get().RunFrame(1.0 / 30.0);
    long frame = 0;
    for (auto _ : state) {
        if (++frame % 10 == 0) controller->Attack();
        iron::Engine::Get().RunFrame(1.0 / 30.0);
        state.PauseTiming();
        for (Health* h : all) h->currentHealth = h->maxHealth;
        state.ResumeTiming();
    }
    int busy = 0;
    for (EnemyAI* ai : iron::Engine::Get().FindObjectsOfType<EnemyAI>())
        busy += ai->currentTarget ? 1 : 0;
    state.counters["raiders_fighting"] = busy;
    iron::Input::SetAxis("Horizontal", 0);
    iron::Input::SetAxis("Vertical", 0);
    iron::Engine::Reset();
}
BENCHMARK(BM_FightingFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
