/*
 * Lets a character shoot from the bow it carries and flies each arrow until it hits, sticks or
 * runs out of time. ShooterManager keeps the arrow count and the aiming state, publishes that
 * state to the shared AimView and reads the aim key and the view's line back from it. Shoot turns
 * the body, aims from the turned shoulder, applies assist and scatter, and hands the bow's figures
 * to Arrow::Launch. After that the arrow needs neither bow nor manager: it tests one straight
 * piece of its path per frame.
 */
#include "kits/combat/Bow.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/Audio.h"
#include "engine/Device.h"
#include "engine/Engine.h"
#include "engine/Physics.h"
#include "engine/Random.h"
#include "engine/Registrar.h"
#include "engine/Registry.h"
#include "kits/base/AimView.h"
#include "kits/base/Blows.h"
#include "kits/base/Feedback.h"
#include "kits/base/Health.h"
#include "kits/base/Motion.h"
#include "kits/base/Proportions.h"
#include "kits/character/ThirdPersonController.h"
#include "kits/render/MeshRenderer.h"

// The view state is published first, so listeners already find it up to date. A listener may
// destroy this bow, and the Ref tells whether onBowEnabled still exists to be run.
void BowWeapon::OnEnable() {
    if (auto* shooter = GetObject()->GetComponentInParent<ShooterManager>()) shooter->Publish();
    iron::Ref<BowWeapon> alive(this);
    bowEnabled.Raise(*this);
    if (alive) iron::InvokeActions(onBowEnabled);
}

// Keeps the order of OnEnable: view state, event, then the actions if the bow is still there.
void BowWeapon::OnDisable() {
    if (auto* shooter = GetObject()->GetComponentInParent<ShooterManager>()) shooter->Publish();
    iron::Ref<BowWeapon> alive(this);
    bowDisabled.Raise(*this);
    if (alive) iron::InvokeActions(onBowDisabled);
}

// A count out of range, such as -1, means a full quiver, while 0 stays empty. The view must be
// fetched before Publish, which does nothing without one.
void ShooterManager::Awake() {
    if (arrows < 0 || arrows > maxArrows) arrows = maxArrows;
    view_ = AimView::On(GetObject());
    Publish();
}

namespace {
// A character may carry several bows; the first one that is active and enabled counts as the one
// in hand.
BowWeapon* BowInHand(const iron::Object* o) {
    for (BowWeapon* b : o->GetComponentsInChildren<BowWeapon>(true))
        if (b->IsActiveAndEnabled()) return b;
    return nullptr;
}
}  // namespace

// A bow and a living owner are needed whichever way aiming is switched on. With alwaysAiming it
// works without a view.
bool ShooterManager::IsAiming() const {
    if (!BowInHand(GetObject()) || !Health::Alive(GetObject())) return false;
    return alwaysAiming || (view_ && view_->held);
}

// Copies this component's state into the view. The `held` flag is not written here, since it comes
// from whoever reads the aim key.
void ShooterManager::Publish() {
    if (!view_) return;
    view_->ready = BowInHand(GetObject()) && Health::Alive(GetObject());
    view_->toggled = alwaysAiming;
    view_->distance = aimDistance;
    view_->fieldOfView = aimFieldOfView;
    view_->lastShot = lastShot_;
}

void ShooterManager::ToggleAiming() {
    alwaysAiming = !alwaysAiming;
    // Published at once, so the view's readers need not wait for the next Update.
    Publish();
}

double ShooterManager::SinceShot() const {
    return iron::Time().time - lastShot_;
}

// A negative N takes arrows away. The result stops at both ends: 28 plus 5 with room for 30 gives
// 30.
void ShooterManager::AddArrows(int n) {
    arrows = std::clamp(arrows + n, 0, maxArrows);
}

glm::vec3 ShooterManager::ShotOrigin() const {
    return motion::ShotOrigin(GetObject());
}

// Without a watched view, or when not aiming, the shot goes level along the body's facing.
// Otherwise it runs from the shoulder to the point the middle of the view meets.
glm::vec3 ShooterManager::AimDirection() const {
    const iron::Object* self = GetObject();
    if (!view_ || !view_->watched || !IsAiming()) return motion::PlanarForward(self);
    glm::vec3 eye = view_->eye;
    glm::vec3 f = glm::normalize(view_->forward);
    // Arrows parallel to the view would land a shoulder's width beside the crosshair at every
    // distance: aim them at what the view's middle meets instead. What lies between the eye and
    // the shooter does not count: the line is followed from level with the shooter on.
    float nearest = glm::length(self->Position() + glm::vec3(0, body::kShoulderHeight, 0) - eye);
    // With the eye 5 from the shoulder and an aimReach of 60, the ray starts 5 along the view and
    // covers 55; a hit after 10 puts the aim point at 15. The extra 1 keeps the ray from vanishing
    // when the eye is farther off than aimReach.
    float reach = std::max(aimReach, nearest + 1.0f);
    iron::RaycastHit hit;
    if (iron::Physics::Raycast(eye + f * nearest, f, hit, reach - nearest, false, self))
        reach = nearest + hit.distance;
    glm::vec3 to = eye + f * reach - ShotOrigin();
    // An aim point at the shoulder or behind it would send the arrow nowhere or backwards, so the
    // view's own direction is used.
    if (glm::length(to) < 1e-3f || glm::dot(to, f) <= 0) return f;
    return glm::normalize(to);
}

// Nothing changes until the checks for bow, arrows, life and draw time have passed, so a refused
// shot costs no arrow.
bool ShooterManager::Shoot() {
    BowWeapon* bow = BowInHand(GetObject());
    if (!bow || arrows <= 0) return false;
    auto* health = GetComponent<Health>();
    if (health && health->isDead) return false;
    double now = iron::Time().time;
    if (now - lastShot_ < bow->drawTime) return false;
    lastShot_ = now;
    // Written here as well as in Publish, so the view shows the shot in this very frame.
    if (view_) view_->lastShot = now;
    --arrows;
    iron::Object* self = GetObject();
    // The body turns to the shot first: the arrow leaves from the shoulder it turned to, aimed
    // from there (aimed from the shoulder before the turn, a shot at a raider close by to the
    // side flew past him).
    motion::TurnTowards(self, AimDirection(), 0, 0);
    glm::vec3 dir = AimDirection();
    if (float cone = AssistCone(); cone > 0) {
        // The opponent nearest the aim, within the cone and in the open, draws the shot.
        glm::vec3 origin = ShotOrigin();
        const Health* own = health;
        // Starts at the edge of the cone and shrinks to each better candidate, so the smallest
        // angle wins.
        float best = glm::radians(cone);
        glm::vec3 onto(0.0f);
        for (Health* h : Health::All()) {
            // A shooter without Health has no team, and then nobody is left out as a friend.
            if (h->isDead || (own && h->team == own->team) || !h->GetObject()->ActiveInHierarchy())
                continue;
            // Measured to a point 1 above the target's position rather than to its feet.
            glm::vec3 to = h->GetObject()->Position() + glm::vec3(0, 1.0f, 0) - origin;
            float len = glm::length(to);
            // The lower limit also keeps the division by len below well away from zero.
            if (len < 1.0f || len > aimReach) continue;
            // Rounding can push the product of two unit vectors just past 1, where acos gives NaN;
            // the clamp prevents that.
            float a = std::acos(std::clamp(glm::dot(to / len, glm::normalize(dir)), -1.0f, 1.0f));
            if (a >= best) continue;
            iron::RaycastHit wall;
            // A collider that belongs to something with Health does not count as cover; anything
            // else in between rules the candidate out.
            if (iron::Physics::Linecast(origin, origin + to, wall) && wall.collider &&
                !wall.collider->GetObject()->GetComponentInParent<Health>())
                continue;
            best = a;
            onto = to / len;
        }
        // A zero vector means no candidate was found, and the aim stays as it was.
        if (glm::length(onto) > 0) {
            // Sideways only: the height the player gave the shot (held over for the drop) stays.
            float have = std::atan2(dir.x, dir.z), want = std::atan2(onto.x, onto.z);
            // The remainder picks the short way round: from 170 to -170 degrees is -340, which
            // becomes 20. An assistStrength of 0.5 then turns the shot by 10.
            float turn = std::remainder(want - have, 2.0f * glm::pi<float>()) * assistStrength;
            dir = glm::angleAxis(turn, glm::vec3(0, 1, 0)) * dir;
        }
    }
    float accuracy = 1.0f, range = 1.0f, damageScale = 1.0f;
    if (auto* ctl = self->GetComponent<ThirdPersonController>()) {
        accuracy = ctl->accuracy;
        range = ctl->rangeMultiplier;
        damageScale = ctl->damageMultiplier;
    }
    // A less sure hand scatters the shot by up to a few degrees.
    float spread = glm::radians(std::clamp(1.0f - accuracy, 0.0f, 1.0f) * 6.0f);
    // An accuracy of 0.5 allows up to 3 degrees either way, drawn separately for yaw and pitch; 1
    // or more gives no scatter.
    if (spread > 0) {
        float yawOff = (iron::Random::Range(0.0f, 1.0f) * 2 - 1) * spread;
        float pitchOff = (iron::Random::Range(0.0f, 1.0f) * 2 - 1) * spread;
        // For a shot straight up or down the cross product is zero and cannot be normalised; the
        // tiny vector added avoids that.
        glm::vec3 right = glm::normalize(glm::cross(dir, glm::vec3(0, 1, 0)) + glm::vec3(1e-6f));
        dir = glm::angleAxis(yawOff, glm::vec3(0, 1, 0)) * glm::angleAxis(pitchOff, right) * dir;
    }
    // The facing follows the shot.
    motion::TurnTowards(self, dir, 0, 0);
    // Taken after the last turn, because the shoulder moves with the body.
    glm::vec3 from = ShotOrigin();
    // The range multiplier scales the arrow's speed, not a distance. The figures are copied into
    // the arrow, so changing the bow later does not alter one in flight.
    Arrow::Launch(from, dir, bow->arrowSpeed * range, bow->arrowGravity, bow->damage * damageScale,
                  health ? health->team : 0, self);
    iron::AudioSource::PlayClipAtPoint("arrow", from, 0.8f);
    // A listener to the shot may destroy the shooter, so the actions are run just if it is still
    // there.
    iron::Ref<ShooterManager> alive(this);
    shot.Raise(*this);
    if (alive) iron::InvokeActions(onShot);
    return true;
}

// A negative aimAssist leaves the choice to the device last used; zero switches the help off and a
// positive value is the cone in degrees.
float ShooterManager::AssistCone() const {
    if (aimAssist >= 0) return aimAssist;
    return iron::Input::lastDevice == iron::InputDevice::Touch ? kTouchAssist : 0.0f;
}

// Publishing every frame catches what changes without a call to this component, such as the
// owner's death. The crosshair is touched just when its state has to change.
void ShooterManager::Update() {
    Publish();
    if (crosshair) {
        bool show = IsAiming();
        if (crosshair->ActiveSelf() != show) crosshair->SetActive(show);
    }
}

// DIR need not be of unit length: (0, 0, 2) at speed 40 flies at 40. One too short to give a
// direction becomes +z.
Arrow* Arrow::Launch(const glm::vec3& from, const glm::vec3& dir, float speed, float gravity,
                     float damage, int team, iron::Object* shooter) {
    iron::Object* o = iron::Engine::Get().CreateObject("Arrow");
    o->SetPosition(from);
    o->localScale = glm::vec3(0.04f, 0.04f, 0.7f);
    auto* mr = o->AddComponent<MeshRenderer>();
    mr->mesh = "box";
    mr->color = glm::vec4(0.35f, 0.24f, 0.12f, 1);
    auto* a = o->AddComponent<Arrow>();
    a->speed = speed;
    a->gravity = gravity;
    a->damage = damage;
    a->team = team;
    a->shooter = shooter;
    float len = glm::length(dir);
    a->velocity = (len > 1e-5f ? dir / len : glm::vec3(0, 0, 1)) * speed;
    o->LookAt(from + a->velocity);
    return a;
}

// An arrow that did not get a velocity from Launch flies along its own facing.
void Arrow::Start() {
    born_ = iron::Time().time;
    started_ = true;
    if (glm::length(velocity) < 1e-5f) velocity = GetObject()->Forward() * speed;
}

// Tests the whole stretch covered in this frame, not just its end: at 40 per second a frame of
// 0.02 s covers 0.8, enough to jump over a thin wall.
void Arrow::Update() {
    float dt = iron::Time().deltaTime;
    if (dt <= 0) return;
    iron::Object* self = GetObject();
    if (stuck) return;
    // Comes after the stuck test, so lifeTime limits the flight and stuckTime the stay in the
    // ground or wall.
    if (iron::Time().time - born_ > lifeTime) {
        iron::Engine::Get().Destroy(self);
        return;
    }
    glm::vec3 from = self->Position();
    velocity.y -= gravity * dt;
    glm::vec3 to = from + velocity * dt;
    glm::vec3 seg = to - from;
    float len = glm::length(seg);
    // Too short a step has no direction to cast along, and dividing by its length would fail.
    if (len < 1e-6f) return;
    glm::vec3 dir = seg / len;
    // The first thing on the line this step, past its own shooter: a solid collider or a
    // character's body.
    iron::RaycastHit hit;
    bool struck = iron::Physics::Raycast(from, dir, hit, len, false, shooter.get());
    iron::Collider* first = struck ? hit.collider : nullptr;
    // Without a hit this is the whole step, so `at` below is either the point struck or the step's
    // end.
    float best = struck ? hit.distance : len;
    // One in a dodge's first moment is passed by.
    if (Health* on = first ? first->GetObject()->GetComponentInParent<Health>() : nullptr;
        on && combat::Evading(on->GetObject())) {
        first = nullptr;
        best = len;
    }
    // The ground stops it too.
    glm::vec3 at = from + dir * best;
    float ground = motion::Support(at, motion::Body{0.01f, 0.1f, 0.0f}, nullptr);
    // The ground counts just when no collider was struck. A NaN height means there is none below,
    // and the arrow flies on.
    if (!first && !std::isnan(ground) && to.y <= ground) {
        self->SetPosition(glm::vec3(to.x, ground, to.z));
        stuck = true;
        Invoke("Vanish", stuckTime, [this] { iron::Engine::Get().Destroy(GetObject()); });
        return;
    }
    if (!first) {
        self->SetPosition(to);
        self->LookAt(to + velocity);
        return;
    }
    self->SetPosition(at);
    hitObject = first->GetObject();
    Health* h = first->GetObject()->GetComponentInParent<Health>();
    if (h && !h->isDead && h->team != team) {
        // The block is judged from where the shooter stands now, or from the start of this step if
        // the shooter is gone.
        glm::vec3 origin = shooter ? shooter->Position() : from;
        float took = combat::AfterBlock(*h, origin, damage);
        // The damage may destroy the target, so it is looked at again just while the Ref still
        // holds.
        iron::Ref<Health> struck(h);
        h->TakeDamageFrom(took, shooter.get());
        // Less damage than was sent means a guard took some: 17 out of 34 is Blocked. The small
        // margin keeps rounding from counting as a block.
        if (struck)
            combat::Landed(shooter.get(), *h, took,
                           took < damage - 1e-4f ? combat::Outcome::Blocked : combat::Outcome::Hit,
                           false);
        iron::Engine::Get().Destroy(self);
        return;
    }
    stuck = true;
    if (h) {
        // A friend or a body: the arrow drops away.
        iron::Engine::Get().Destroy(self);
        return;
    }
    // Nothing with Health was struck, so the arrow stays where it hit until stuckTime is over.
    Invoke("Vanish", stuckTime, [this] { iron::Engine::Get().Destroy(GetObject()); });
}

namespace {
// Makes the three classes known by name. The must rules bound the values that flight and timing
// rest on, such as a drawTime above zero.
void RegisterBow() {
    auto& r = iron::Registry::Get();
    r.Class<ShooterManager>("ShooterManager")
        .Field("alwaysAiming", &ShooterManager::alwaysAiming)
        .Field("arrows", &ShooterManager::arrows)
        .Field("maxArrows", &ShooterManager::maxArrows)
        .Field("aimFieldOfView", &ShooterManager::aimFieldOfView)
        .Field("aimDistance", &ShooterManager::aimDistance)
        .Field("aimReach", &ShooterManager::aimReach)
        .Field("aimAssist", &ShooterManager::aimAssist)
        .Field("assistStrength", &ShooterManager::assistStrength)
        .Field("crosshair", &ShooterManager::crosshair)
        .Field("onShot", &ShooterManager::onShot)
        .Op("Shoot", &ShooterManager::Shoot)
        .Op("AddArrows", &ShooterManager::AddArrows)
        .Op("ToggleAiming", &ShooterManager::ToggleAiming);
    r.Class<BowWeapon>("BowWeapon")
        .Field("arrowSpeed", &BowWeapon::arrowSpeed, iron::must::NotNegative{})
        .Field("arrowGravity", &BowWeapon::arrowGravity)
        .Field("damage", &BowWeapon::damage, iron::must::NotNegative{})
        .Field("drawTime", &BowWeapon::drawTime, iron::must::Positive{})
        .Field("onBowEnabled", &BowWeapon::onBowEnabled)
        .Field("onBowDisabled", &BowWeapon::onBowDisabled);
    r.Class<Arrow>("Arrow")
        .Field("speed", &Arrow::speed, iron::must::NotNegative{})
        .Field("gravity", &Arrow::gravity)
        .Field("damage", &Arrow::damage, iron::must::NotNegative{})
        .Field("team", &Arrow::team)
        .Field("lifeTime", &Arrow::lifeTime, iron::must::Positive{})
        .Field("stuckTime", &Arrow::stuckTime)
        .Field("velocity", &Arrow::velocity)
        .Field("stuck", &Arrow::stuck)
        .Field("hitObject", &Arrow::hitObject);
}
}  // namespace
IRON_REGISTER_CLASSES(RegisterBow);
