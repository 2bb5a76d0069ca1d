/*
 * Lets characters climb, swim and use marked places. Climbables, waters and zones enter a list for
 * their type when enabled and leave it when disabled, and the searches walk those lists. Climbing
 * and swimming switch a flag first and then tell listeners and scene actions, so both see the new
 * state. Zones watch for a living player each frame, and the trigger and ladder kinds act only for
 * the occupant found that way.
 */
#include "kits/actions/Actions.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Physics.h"
#include "kits/character/Health.h"
#include "kits/character/Motion.h"
#include "kits/character/ThirdPersonController.h"

namespace {
// One list for each type T, in the order of joining, created on first use. It holds plain
// pointers, so an object must leave before it is destroyed.
template <class T>
std::vector<T*>& LiveList() {
    static std::vector<T*> v;
    return v;
}
template <class T>
void Join(T* t) {
    LiveList<T>().push_back(t);
}
template <class T>
void Leave(T* t) {
    auto& v = LiveList<T>();
    // Removing an object that is not in the list does nothing.
    v.erase(std::remove(v.begin(), v.end(), t), v.end());
}

// The object's own box: its first collider, or a 2 m cube around it.
void Bounds(const iron::Object* o, glm::vec3& lo, glm::vec3& hi) {
    if (auto* c = o->GetComponent<iron::Collider>()) {
        glm::vec3 ctr = c->WorldCenter(), h = c->WorldHalfExtents();
        lo = ctr - h;
        hi = ctr + h;
        return;
    }
    lo = o->Position() - glm::vec3(1);
    hi = o->Position() + glm::vec3(1);
}

bool Alive(const iron::Object* o) {
    auto* h = o->GetComponent<Health>();
    // An object without Health counts as alive, so scenery and test objects can climb and swim.
    return !h || !h->isDead;
}
}  // namespace

// Climbable ------------------------------------------------------------------------------------

const std::vector<Climbable*>& Climbable::All() {
    return LiveList<Climbable>();
}
void Climbable::OnEnable() {
    Join(this);
}
void Climbable::OnDisable() {
    Leave(this);
}
iron::Collider* Climbable::Body() const {
    return GetComponent<iron::Collider>();
}
float Climbable::Top() const {
    if (topHeight != 0) return topHeight;
    glm::vec3 lo, hi;
    Bounds(GetObject(), lo, hi);
    return hi.y;
}

// ClimbAction ----------------------------------------------------------------------------------

namespace {
// How far the face of C is from P in plan, and the outward direction there.
float FaceDistance(const Climbable* c, const glm::vec3& p, glm::vec3* outward) {
    glm::vec3 lo, hi;
    Bounds(c->GetObject(), lo, hi);
    // The nearest point of the box in plan. With x from 0 to 2 and a point at x = 3 level with the
    // box in z, it lies at x = 2: distance 1, outward +x.
    glm::vec2 q = glm::clamp(glm::vec2(p.x, p.z), glm::vec2(lo.x, lo.z), glm::vec2(hi.x, hi.z));
    glm::vec2 d = glm::vec2(p.x, p.z) - q;
    float len = glm::length(d);
    // Inside the box or on its edge there is no direction to measure, so a fixed one is given
    // instead of dividing by zero.
    if (outward) *outward = len > 1e-5f ? glm::vec3(d.x / len, 0, d.y / len) : glm::vec3(0, 0, -1);
    return len;
}
}  // namespace

bool ClimbAction::StartClimb() {
    glm::vec3 p = GetObject()->Position();
    Climbable* best = nullptr;
    float bestDist = 1.2f;
    for (Climbable* c : Climbable::All()) {
        float d = FaceDistance(c, p, nullptr);
        // Shrinking bestDist leaves the nearest wall; on a tie the later one in the list wins.
        // Feet within 0.2 of the top are too high to begin.
        if (d <= bestDist && p.y < c->Top() - 0.2f) {
            best = c;
            bestDist = d;
        }
    }
    return best && ClimbOn(best);
}

bool ClimbAction::ClimbOn(Climbable* on) {
    if (!on || isClimbing || !Alive(GetObject())) return false;
    auto* ctl = GetComponent<ThirdPersonController>();
    if (ctl && ctl->mountedOn) return false;
    surface = on;
    isClimbing = true;
    // Face the wall, hands on it.
    glm::vec3 out;
    iron::Object* self = GetObject();
    float body = ctl ? ctl->radius : 0.35f;
    FaceDistance(on, self->Position(), &out);
    motion::TurnTowards(self, -out, 0, 0);
    glm::vec3 lo, hi;
    Bounds(on->GetObject(), lo, hi);
    glm::vec3 p = self->Position();
    glm::vec2 q = glm::clamp(glm::vec2(p.x, p.z), glm::vec2(lo.x, lo.z), glm::vec2(hi.x, hi.z));
    // Keeps the height and sets the body just clear of the face, so a radius of 0.35 stands 0.40
    // away.
    self->SetPosition(glm::vec3(q.x, p.y, q.y) + out * (body + 0.05f));
    // A listener may destroy this component, so the reference is tested before its members are
    // touched again.
    iron::Ref<ClimbAction> alive(this);
    startClimb.Raise(*this);
    if (alive) iron::InvokeActions(onStartClimb);
    return true;
}

bool ClimbAction::EndClimb() {
    if (!isClimbing) return false;
    isClimbing = false;
    // Cleared before the event, so a listener already finds the climber free.
    surface = nullptr;
    iron::Ref<ClimbAction> alive(this);
    endClimb.Raise(*this);
    if (alive) iron::InvokeActions(onEndClimb);
    return true;
}

void ClimbAction::PushedInto(iron::Collider* collider) {
    if (isClimbing || !collider) return;
    auto* c = collider->GetObject()->GetComponent<Climbable>();
    if (!c || !c->IsActiveAndEnabled()) return;
    // Someone who has just climbed over stands at the top height; without this test, pushing on
    // would start the climb again.
    if (GetObject()->Position().y >= c->Top() - 0.2f) return;
    ClimbOn(c);
}

void ClimbAction::Climb(float h, float v, float dt) {
    Climbable* c = surface.get();
    iron::Object* self = GetObject();
    // The wall may have been removed or disabled since the last frame, or the climber may have
    // died.
    if (!c || !c->IsActiveAndEnabled() || !Alive(self)) {
        EndClimb();
        return;
    }
    glm::vec3 p = self->Position();
    glm::vec3 right = self->Right();
    right.y = 0;
    if (glm::length(right) > 1e-4f) right = glm::normalize(right);
    // Sideways movement runs at 0.6 of the climbing speed.
    p += right * h * climbSpeed * 0.6f * dt;
    p.y += v * climbSpeed * dt;
    float top = c->Top();
    float ground = motion::Support(p, motion::Body{}, self);
    // NaN means no ground was found; a very low value keeps the descent going.
    if (std::isnan(ground)) ground = -1e9f;
    if (p.y >= top) {
        // Over the top edge and onto it.
        glm::vec3 fwd = motion::PlanarForward(self);
        p.y = top;
        // From 0.40 outside the face, 0.6 forward ends 0.2 inside the edge, on top of the wall.
        p += fwd * 0.6f;
        self->SetPosition(p);
        EndClimb();
        return;
    }
    // Only a descent ends at the ground; otherwise a climb begun while standing there would end at
    // once.
    if (v < 0 && p.y <= ground) {
        p.y = ground;
        self->SetPosition(p);
        EndClimb();
        return;
    }
    self->SetPosition(p);
}

void ClimbAction::OnDisable() {
    // Dropping out of the scene mid-climb still ends the climb for whoever listens.
    if (isClimbing) EndClimb();
}

// WaterVolume ----------------------------------------------------------------------------------

const std::vector<WaterVolume*>& WaterVolume::All() {
    return LiveList<WaterVolume>();
}
void WaterVolume::OnEnable() {
    Join(this);
}
void WaterVolume::OnDisable() {
    Leave(this);
}
float WaterVolume::Surface() const {
    if (surfaceHeight != 0) return surfaceHeight;
    glm::vec3 lo, hi;
    Bounds(GetObject(), lo, hi);
    return hi.y;
}
bool WaterVolume::Contains(const glm::vec3& p) const {
    glm::vec3 lo, hi;
    Bounds(GetObject(), lo, hi);
    // Feet up to 0.05 above the surface or 2 below the box still count as in the water.
    return p.x >= lo.x && p.x <= hi.x && p.z >= lo.z && p.z <= hi.z && p.y <= Surface() + 0.05f &&
           p.y >= lo.y - 2.0f;
}
WaterVolume* WaterVolume::At(const glm::vec3& p) {
    for (WaterVolume* w : All())
        if (w->Contains(p)) return w;
    return nullptr;
}

// SwimAction -----------------------------------------------------------------------------------

float SwimAction::Check(const glm::vec3& feet, float ground) {
    WaterVolume* w = WaterVolume::At(feet);
    if (!w || !Alive(GetObject())) {
        Set(false);
        return NAN;
    }
    float surface = w->Surface();
    // Measured from the ground and not from the feet, so a floating swimmer does not seem to be in
    // shallow water.
    float depth = surface - ground;
    // A little give, so that swimming over a sill does not flicker on and off.
    bool deep = depth > (isSwimming ? wadeDepth - 0.1f : wadeDepth);
    Set(deep);
    // The height for the feet, never under the ground: surface 5 and floatDepth 1.5 give 3.5, but
    // ground at 4 gives 4. NaN means not swimming.
    return deep ? std::max(ground, surface - floatDepth) : NAN;
}

void SwimAction::Set(bool on) {
    // Repeated checks with the same answer raise nothing, so each change is reported once.
    if (on == isSwimming) return;
    isSwimming = on;
    iron::Ref<SwimAction> alive(this);
    if (on) {
        startSwim.Raise(*this);
        if (alive) iron::InvokeActions(onStartSwim);
    } else {
        endSwim.Raise(*this);
        if (alive) iron::InvokeActions(onEndSwim);
    }
}

void SwimAction::OnDisable() {
    Set(false);
}

// PlayerZone, ActionTrigger, LadderAction ------------------------------------------------------

bool PlayerZone::Contains(const glm::vec3& p) const {
    glm::vec3 lo, hi;
    Bounds(GetObject(), lo, hi);
    // The feet may stand a little under a volume drawn on the ground.
    return p.x >= lo.x && p.x <= hi.x && p.z >= lo.z && p.z <= hi.z && p.y + 1.0f >= lo.y &&
           p.y <= hi.y;
}

PlayerZone* PlayerZone::Holding(const iron::Object* o) {
    auto& v = LiveList<PlayerZone>();
    // Walks from the newest entry back.
    for (auto it = v.rbegin(); it != v.rend(); ++it)
        if ((*it)->inside_ && (*it)->occupant_.get() == o) return *it;
    return nullptr;
}

bool PlayerZone::ActFor(iron::Object*) {
    // A plain zone has no action, so it declines.
    return false;
}

void PlayerZone::OnEnable() {
    Join(this);
}

void PlayerZone::OnDisable() {
    // Leaves the list and clears its occupant before telling anyone, so a listener cannot find
    // this zone still holding the player.
    Leave(this);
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
        // The first living object tagged Player inside the box becomes the occupant.
        if (h->isDead || !o->CompareTag("Player")) continue;
        if (Contains(o->Position())) {
            who = o;
            break;
        }
    }
    bool now = who != nullptr;
    if (now == inside_) return;
    inside_ = now;
    occupant_ = who;
    // Entries move the zone to the end, so the one entered last answers the action first.
    Leave(this);
    Join(this);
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
    if (alive) iron::InvokeActions(onAction);
    // Disabled last, so the actions run while the zone still holds its player.
    if (alive && oneShot) SetEnabled(false);
    return true;
}

bool ActionTrigger::DoAction() {
    return inside_ && ActFor(occupant_.get());
}

bool LadderAction::ActFor(iron::Object* o) {
    if (!inside_ || occupant_.get() != o || !ladder) return false;
    auto* climb = o->GetComponent<ClimbAction>();
    auto* on = ladder->GetComponent<Climbable>();
    // False when the climber is already climbing, mounted or dead, as ClimbOn decides.
    return climb && on && climb->ClimbOn(on);
}

bool LadderAction::DoAction() {
    return inside_ && ActFor(occupant_.get());
}
