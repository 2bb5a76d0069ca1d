#include "game/levels/CurrentGoal.h"

#include <vector>

#include "engine/Engine.h"
#include "engine/Physics.h"
#include "engine/Registrar.h"
#include "game/levelflow/GameStateManager.h"

namespace {

// In the order the mission asks for them: a stage that is open wins over a later one.
const char* const kGoalClasses[] = {"Waypoint",  "LevelSecondTask", "LevelTask",
                                    "LevelFlag", "DoorOpen",        "FinishPoint"};

void Collect(iron::Object* o, std::vector<std::pair<int, iron::Object*>>& out) {
    if (!o->ActiveInHierarchy()) return;
    // A goal is a place to step into: a task component without a volume of its own (one that
    // only lends its operations to a lever) is none.
    bool volume = false;
    for (const auto& c : o->Components())
        if (auto* col = dynamic_cast<iron::Collider*>(c.get());
            col && col->isTrigger && col->Enabled())
            volume = true;
    for (const auto& c : o->Components()) {
        if (!volume) break;
        if (!c->Enabled()) continue;
        const std::string& name = c->ClassName();
        for (int k = 0; k < static_cast<int>(std::size(kGoalClasses)); ++k)
            if (name == kGoalClasses[k]) out.push_back({k, o});
    }
    for (const auto& ch : o->Children()) Collect(ch.get(), out);
}

}  // namespace

iron::Object* CurrentGoal::Find(const glm::vec3& from, std::string* kind) {
    std::vector<std::pair<int, iron::Object*>> found;
    if (iron::Scene* s = iron::Engine::Get().ActiveScene())
        for (const auto& root : s->Roots()) Collect(root.get(), found);
    iron::Object* best = nullptr;
    int bestRank = 1 << 20;
    float bestDist = 1e30f;
    for (auto [rank, o] : found) {
        // A flag already taken is no goal, even while its component is still being removed.
        if (kGoalClasses[rank] == std::string("LevelFlag") && !o->CompareTag("Flag")) continue;
        glm::vec3 d = o->Position() - from;
        float dist = d.x * d.x + d.z * d.z;
        if (rank < bestRank || (rank == bestRank && dist < bestDist)) {
            best = o;
            bestRank = rank;
            bestDist = dist;
        }
    }
    if (kind) *kind = best ? kGoalClasses[bestRank] : "";
    return best;
}

iron::Object* CurrentGoal::Target(std::string* kind) {
    iron::Object* o = target_.get();
    if (o && !o->ActiveInHierarchy()) o = nullptr;
    if (kind) *kind = o ? kind_ : "";
    return o;
}

void CurrentGoal::LateUpdate() {
    GameStateManager* gsm = GameStateManager::instance.get();
    iron::Object* player = gsm ? gsm->player.get() : nullptr;
    bool playing = player && GameStateManager::isGameRunning;
    double now = iron::Time().unscaledTime;
    if (playing && now >= nextSearch_) {
        nextSearch_ = now + searchInterval;
        target_ = Find(player->Position(), &kind_);
    }
    iron::Object* goal = playing ? Target() : nullptr;
    if (beacon) {
        if (beacon->ActiveSelf() != (goal != nullptr)) beacon->SetActive(goal != nullptr);
        if (goal) beacon->SetPosition(goal->Position());
    }
}

void CurrentGoal::OnDisable() {
    target_ = nullptr;
}

static void RegisterCurrentGoal() {
    iron::Registry::Get()
        .Class<CurrentGoal>("CurrentGoal")
        .Field("beacon", &CurrentGoal::beacon)
        .Field("searchInterval", &CurrentGoal::searchInterval);
}
IRON_REGISTER_CLASSES(RegisterCurrentGoal);
