/*
 * Finds the object the mission asks for next and keeps a beacon standing on it. While play runs,
 * LateUpdate searches the active scene at intervals: Collect walks the object tree and lists each
 * active trigger volume that carries a known goal component, and Find picks one by kind, then by
 * distance. The result is kept in static members, so other code can ask Target without holding the
 * component. Between searches, Target drops a goal that has been switched off.
 */
#include "game/levels/CurrentGoal.h"

#include <vector>

#include "engine/Engine.h"
#include "engine/Physics.h"
#include "engine/Registrar.h"
#include "game/gameplay/triggers/DoorOpen.h"
#include "game/gameplay/triggers/FinishPoint.h"
#include "game/gameplay/triggers/LevelFlag.h"
#include "game/gameplay/triggers/LevelTask.h"
#include "game/gameplay/triggers/Waypoint.h"
#include "game/levelflow/GameStateManager.h"

namespace {

using Kind = CurrentGoal::Kind;

template <class Trigger>
bool IsA(const iron::Component* c) {
    return dynamic_cast<const Trigger*>(c) != nullptr;
}

// One row ties a goal kind to its type test and its printable name. A new kind needs a row here,
// or Collect never lists it and KindName gives "-".
struct GoalTrigger {
    Kind kind;
    bool (*is)(const iron::Component*);
    const char* name;
};
// In the order of Kind.
const GoalTrigger kGoalTriggers[] = {
    {Kind::Waypoint, &IsA<Waypoint>, "Waypoint"},
    {Kind::LevelSecondTask, &IsA<LevelSecondTask>, "LevelSecondTask"},
    {Kind::LevelTask, &IsA<LevelTask>, "LevelTask"},
    {Kind::LevelFlag, &IsA<LevelFlag>, "LevelFlag"},
    {Kind::DoorOpen, &IsA<DoorOpen>, "DoorOpen"},
    {Kind::FinishPoint, &IsA<FinishPoint>, "FinishPoint"},
};

void Collect(iron::Object* o, std::vector<std::pair<Kind, iron::Object*>>& out) {
    // An inactive object ends the walk here, so its whole branch is left out.
    if (!o->ActiveInHierarchy()) return;
    // A goal is a place to step into: a task component without a volume of its own (one that
    // only lends its operations to a lever) is none.
    bool volume = false;
    for (const auto& c : o->Components())
        if (auto* col = dynamic_cast<iron::Collider*>(c.get());
            col && col->isTrigger && col->Enabled())
            volume = true;
    // The volume and the goal component must sit on the same object; a collider on a child does
    // not count. A component that matches two rows yields two candidates, and Find settles on the
    // lower kind.
    for (const auto& c : o->Components()) {
        if (!volume) break;
        if (!c->Enabled()) continue;
        for (const GoalTrigger& g : kGoalTriggers)
            if (g.is(c.get())) out.push_back({g.kind, o});
    }
    for (const auto& ch : o->Children()) Collect(ch.get(), out);
}

}  // namespace

const char* CurrentGoal::KindName(Kind kind) {
    for (const GoalTrigger& g : kGoalTriggers)
        if (g.kind == kind) return g.name;
    return "-";
}

iron::Object* CurrentGoal::Find(const glm::vec3& from, Kind* kind) {
    std::vector<std::pair<Kind, iron::Object*>> found;
    if (iron::Scene* s = iron::Engine::Get().ActiveScene())
        for (const auto& root : s->Roots()) Collect(root.get(), found);
    iron::Object* best = nullptr;
    Kind bestKind = Kind::None;
    float bestDist = 1e30f;
    for (auto [k, o] : found) {
        // A flag already taken is no goal, even while its component is still being removed.
        if (k == Kind::LevelFlag && !o->CompareTag("Flag")) continue;
        glm::vec3 d = o->Position() - from;
        // Height is left out and the distance stays squared, which is enough for comparing:
        // offsets of (3, 4) and (6, 0) give 25 and 36.
        float dist = d.x * d.x + d.z * d.z;
        // Kind goes before distance, so the order of the enum decides: a LevelTask 50 units away
        // beats a LevelFlag 2 units away. On an exact tie the one found first stays.
        if (!best || k < bestKind || (k == bestKind && dist < bestDist)) {
            best = o;
            bestKind = k;
            bestDist = dist;
        }
    }
    if (kind) *kind = bestKind;
    return best;
}

iron::Object* CurrentGoal::Target(Kind* kind) {
    iron::Object* o = target_.get();
    // The stored goal may have been switched off since the last search, and it is then reported as
    // none.
    if (o && !o->ActiveInHierarchy()) o = nullptr;
    if (kind) *kind = o ? kind_ : Kind::None;
    return o;
}

void CurrentGoal::LateUpdate() {
    GameStateManager* gsm = GameStateManager::instance.get();
    iron::Object* player = gsm ? gsm->player.get() : nullptr;
    bool playing = player && GameStateManager::isGameRunning;
    double now = iron::Time().unscaledTime;
    // nextSearch_ starts at -1, so the first frame of play searches at once. Walking the whole
    // scene every frame would be wasteful, so a new goal can show up to searchInterval late.
    // Unscaled time keeps the interval independent of the time scale.
    if (playing && now >= nextSearch_) {
        nextSearch_ = now + searchInterval;
        target_ = Find(player->Position(), &kind_);
    }
    iron::Object* goal = playing ? Target() : nullptr;
    if (beacon) {
        // The beacon is switched only when its state has to change, but it is moved every frame,
        // so it follows a goal that moves.
        if (beacon->ActiveSelf() != (goal != nullptr)) beacon->SetActive(goal != nullptr);
        if (goal) beacon->SetPosition(goal->Position());
    }
}

void CurrentGoal::OnDisable() {
    // The target is static and would outlive this component, so it is cleared for Target to report
    // no goal.
    target_ = nullptr;
}

static void RegisterCurrentGoal() {
    iron::Registry::Get()
        .Class<CurrentGoal>("CurrentGoal")
        .Field("beacon", &CurrentGoal::beacon)
        .Field("searchInterval", &CurrentGoal::searchInterval);
}
IRON_REGISTER_CLASSES(RegisterCurrentGoal);
