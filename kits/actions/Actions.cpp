/*
 * Polls, once per Update, whether a living player-tagged character stands in a volume, and raises
 * events and action lists when the answer changes. Enabled zones share one list whose order
 * decides which zone answers first in Holding. ActFor runs a trigger's action only for the
 * occupant recorded by Update, and DoAction passes that same occupant to it.
 */
#include "kits/actions/Actions.h"

#include <algorithm>

#include "engine/Registrar.h"
#include "engine/Registry.h"
#include "kits/base/Health.h"
#include "kits/base/Motion.h"

namespace {
// Holds raw pointers, so OnDisable has to take a zone out again.
std::vector<PlayerZone*>& LiveZones() {
    static std::vector<PlayerZone*> v;
    return v;
}
void Leave(PlayerZone* z) {
    auto& v = LiveZones();
    v.erase(std::remove(v.begin(), v.end(), z), v.end());
}
}  // namespace

// PlayerZone, ActionTrigger ------------------------------------------------------

bool PlayerZone::Contains(const glm::vec3& p) const {
    glm::vec3 lo, hi;
    // With lo.y at 0, feet at -0.8 still count because -0.8 + 1.0 is above 0, but feet at -1.2 do
    // not. The top has no such slack.
    motion::OwnBox(GetObject(), lo, hi);
    // The feet may stand a little under a volume drawn on the ground.
    return p.x >= lo.x && p.x <= hi.x && p.z >= lo.z && p.z <= hi.z && p.y + 1.0f >= lo.y &&
           p.y <= hi.y;
}

PlayerZone* PlayerZone::Holding(const iron::Object* o) {
    auto& v = LiveZones();
    for (auto it = v.rbegin(); it != v.rend(); ++it)
        if ((*it)->inside_ && (*it)->occupant_.get() == o) return *it;
    return nullptr;
}

bool PlayerZone::ActFor(iron::Object*) {
    return false;
}

void PlayerZone::OnEnable() {
    LiveZones().push_back(this);
}

void PlayerZone::OnDisable() {
    Leave(this);
    // State is cleared before the event, so listeners already see the zone as empty. The Ref
    // notices if a listener destroys the zone, in which case onPlayerExit is not touched.
    if (inside_) {
        inside_ = false;
        occupant_ = nullptr;
        iron::Ref<PlayerZone> alive(this);
        playerExited.Raise(*this);
        if (alive) iron::InvokeActions(onPlayerExit);
    }
}

void PlayerZone::Update() {
    iron::Object* who = nullptr;
    for (Health* h : Health::All()) {
        iron::Object* o = h->GetObject();
        // A dead player counts as outside, so dying in the zone raises the exit.
        if (h->isDead || !o->CompareTag("Player")) continue;
        if (Contains(o->Position())) {
            who = o;
            break;
        }
    }
    bool now = who != nullptr;
    // Only a change goes further; standing still inside raises nothing.
    if (now == inside_) return;
    inside_ = now;
    occupant_ = who;
    // Entries move the zone to the end, so the one entered last answers the action first.
    Leave(this);
    LiveZones().push_back(this);
    iron::Ref<PlayerZone> alive(this);
    if (now) {
        playerEntered.Raise(*this);
        if (alive) iron::InvokeActions(onPlayerEnter);
    } else {
        playerExited.Raise(*this);
        if (alive) iron::InvokeActions(onPlayerExit);
    }
}

bool ActionTrigger::ActFor(iron::Object* o) {
    if (!inside_ || occupant_.get() != o || !IsActiveAndEnabled()) return false;
    iron::Ref<ActionTrigger> alive(this);
    action.Raise(*this);
    // Tested again before oneShot too, since onAction itself may destroy the trigger.
    if (alive) iron::InvokeActions(onAction);
    if (alive && oneShot) SetEnabled(false);
    return true;
}

bool ActionTrigger::DoAction() {
    return inside_ && ActFor(occupant_.get());
}

namespace {
void RegisterActions() {
    auto& r = iron::Registry::Get();
    r.Class<PlayerZone>("PlayerZone")
        .Field("onPlayerEnter", &PlayerZone::onPlayerEnter)
        .Field("onPlayerExit", &PlayerZone::onPlayerExit);
    r.Class<ActionTrigger>("ActionTrigger", "PlayerZone")
        .Field("actionName", &ActionTrigger::actionName)
        .Field("oneShot", &ActionTrigger::oneShot)
        .Field("onAction", &ActionTrigger::onAction)
        .Op("DoAction", &ActionTrigger::DoAction);
}
}  // namespace
IRON_REGISTER_CLASSES(RegisterActions);
