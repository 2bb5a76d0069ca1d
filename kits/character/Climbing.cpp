/*
 * Lets a character scale the sides of box-shaped surfaces. Enabled Climbables sit in one shared
 * list that StartClimb searches, while a push against a collider or a ladder's action names the
 * surface directly; all these ways meet in ClimbOn, which makes the checks and sets the state.
 * Climb then moves the character frame by frame and calls EndClimb at the top, at the ground or
 * when the surface is lost. isClimbing and surface are set before listeners are told.
 */
#include "kits/character/Climbing.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Physics.h"
#include "engine/Registrar.h"
#include "engine/Registry.h"
#include "kits/base/Health.h"
#include "kits/base/Motion.h"
#include "kits/character/ThirdPersonController.h"

namespace {
// A static inside a function is built on the first call, so the list exists whatever order the
// program's files are initialised in.
std::vector<Climbable*>& LiveClimbables() {
    static std::vector<Climbable*> v;
    return v;
}
}  // namespace

// Climbable ------------------------------------------------------------------------------------

const std::vector<Climbable*>& Climbable::All() {
    return LiveClimbables();
}
void Climbable::OnEnable() {
    LiveClimbables().push_back(this);
}
void Climbable::OnDisable() {
    auto& v = LiveClimbables();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}
iron::Collider* Climbable::Body() const {
    return GetComponent<iron::Collider>();
}
float Climbable::Top() const {
    if (topHeight != 0) return topHeight;
    glm::vec3 lo, hi;
    motion::OwnBox(GetObject(), lo, hi);
    return hi.y;
}

// ClimbAction ----------------------------------------------------------------------------------

namespace {
// How far the face of C is from P in plan, and the outward direction there.
float FaceDistance(const Climbable* c, const glm::vec3& p, glm::vec3* outward) {
    glm::vec3 lo, hi;
    motion::OwnBox(c->GetObject(), lo, hi);
    // The nearest point of the box's footprint. With x from 0 to 4 and z from 0 to 1, a point at x
    // 2, z -1 gives x 2, z 0, so the distance is 1 and outward is -z.
    glm::vec2 q = glm::clamp(glm::vec2(p.x, p.z), glm::vec2(lo.x, lo.z), glm::vec2(hi.x, hi.z));
    glm::vec2 d = glm::vec2(p.x, p.z) - q;
    float len = glm::length(d);
    // Within the footprint the length is 0 and gives no direction to divide out, so -z is used.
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
        // bestDist starts as the reach (1.2 in plan) and shrinks to the best so far. The 0.2
        // margin keeps a character that has just stepped onto the top from climbing again.
        if (d <= bestDist && p.y < c->Top() - 0.2f) {
            best = c;
            bestDist = d;
        }
    }
    // Called after the loop because listeners of the climb may enable or disable Climbables, which
    // changes the list being walked.
    return best && ClimbOn(best);
}

bool ClimbAction::ClimbOn(Climbable* on) {
    if (!on || isClimbing || !Health::Alive(GetObject())) return false;
    auto* ctl = GetComponent<ThirdPersonController>();
    if (ctl && ctl->mountedOn) return false;
    surface = on;
    isClimbing = true;
    // Face the wall, hands on it.
    glm::vec3 out;
    iron::Object* self = GetObject();
    float body = ctl ? ctl->radius : 0.35f;
    FaceDistance(on, self->Position(), &out);
    // A rate of 0 makes the whole turn in this one call.
    motion::TurnTowards(self, -out, 0, 0);
    glm::vec3 lo, hi;
    motion::OwnBox(on->GetObject(), lo, hi);
    glm::vec3 p = self->Position();
    glm::vec2 q = glm::clamp(glm::vec2(p.x, p.z), glm::vec2(lo.x, lo.z), glm::vec2(hi.x, hi.z));
    // The height is kept; only the plan position moves. With a radius of 0.35 the character hangs
    // 0.4 out from the face.
    self->SetPosition(glm::vec3(q.x, p.y, q.y) + out * (body + 0.05f));
    // A listener may destroy this component. The reference is checked before the action list,
    // which is a member, is read.
    iron::Ref<ClimbAction> alive(this);
    startClimb.Raise(*this);
    if (alive) iron::InvokeActions(onStartClimb);
    return true;
}

bool ClimbAction::EndClimb() {
    if (!isClimbing) return false;
    // Cleared before the events, so a listener that calls EndClimb again gets false instead of a
    // second round of events.
    isClimbing = false;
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
    if (GetObject()->Position().y >= c->Top() - 0.2f) return;
    ClimbOn(c);
}

void ClimbAction::Climb(float h, float v, float dt) {
    Climbable* c = surface.get();
    iron::Object* self = GetObject();
    if (!c || !c->IsActiveAndEnabled() || !Health::Alive(self)) {
        EndClimb();
        return;
    }
    glm::vec3 p = self->Position();
    glm::vec3 right = self->Right();
    right.y = 0;
    if (glm::length(right) > 1e-4f) right = glm::normalize(right);
    // Sideways goes at 0.6 of the climbing speed: at climbSpeed 2 that is 1.2 a second against 2
    // upwards.
    p += right * h * climbSpeed * 0.6f * dt;
    p.y += v * climbSpeed * dt;
    float top = c->Top();
    float ground = motion::Support(p, motion::Body{}, self);
    // NaN means nothing was found to stand on; a height this low keeps the descent from ending
    // there.
    if (std::isnan(ground)) ground = -1e9f;
    if (p.y >= top) {
        // Over the top edge and onto it.
        glm::vec3 fwd = motion::PlanarForward(self);
        p.y = top;
        // ClimbOn left the character facing the wall, so forward leads over the edge. From 0.4
        // out, a step of 0.6 lands 0.2 inside it.
        p += fwd * 0.6f;
        self->SetPosition(p);
        EndClimb();
        return;
    }
    // Only a downward push lets go here. A climb usually begins with the feet on the ground, and
    // without the test on v it would end in its first frame.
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

// LadderAction ---------------------------------------------------------------------------------

bool LadderAction::ActFor(iron::Object* o) {
    // Acts only for the character now in the zone, and the Climbable must be on the ladder object
    // itself.
    if (!inside_ || occupant_.get() != o || !ladder) return false;
    auto* climb = o->GetComponent<ClimbAction>();
    auto* on = ladder->GetComponent<Climbable>();
    return climb && on && climb->ClimbOn(on);
}

bool LadderAction::DoAction() {
    return inside_ && ActFor(occupant_.get());
}

namespace {
void RegisterClimbing() {
    auto& r = iron::Registry::Get();
    r.Class<Climbable>("Climbable").Field("topHeight", &Climbable::topHeight);
    r.Class<ClimbAction>("ClimbAction")
        .Field("isClimbing", &ClimbAction::isClimbing)
        .Field("climbSpeed", &ClimbAction::climbSpeed, iron::must::NotNegative{})
        .Field("autoClimb", &ClimbAction::autoClimb)
        .Field("onStartClimb", &ClimbAction::onStartClimb)
        .Field("onEndClimb", &ClimbAction::onEndClimb)
        .Field("surface", &ClimbAction::surface)
        .Op("StartClimb", &ClimbAction::StartClimb)
        .Op("EndClimb", &ClimbAction::EndClimb);
    r.Class<LadderAction>("LadderAction", "PlayerZone")
        .Field("ladder", &LadderAction::ladder)
        .Op("DoAction", &LadderAction::DoAction);
}
}  // namespace
IRON_REGISTER_CLASSES(RegisterClimbing);
