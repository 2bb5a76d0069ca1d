#include "kits/character/ThirdPersonController.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Registrar.h"
#include "engine/Registry.h"
#include "kits/actions/Actions.h"
#include "kits/base/AimView.h"
#include "kits/base/Blows.h"
#include "kits/base/Hands.h"
#include "kits/base/Health.h"
#include "kits/base/Motion.h"
#include "kits/character/Climbing.h"
#include "kits/character/Swimming.h"
#include "kits/character/ThirdPersonCamera.h"

namespace {
// The blow lands this far through a swing: after the wind-up, before the follow-through.
constexpr float kHitMoment = 0.4f;
}  // namespace

void ThirdPersonController::Awake() {
    limbs_.Bind(GetObject());
}

void ThirdPersonController::OnEnable() {
    if (auto* h = GetComponent<Health>())
        damagedToken_ = h->onDamaged.Subscribe([this](Health&, float) {
            // In the saddle a hit does not hold the rider back.
            if (!mountedOn) staggerUntil_ = iron::Time().time + hitStagger;
        });
}

void ThirdPersonController::OnDisable() {
    if (auto* h = GetComponent<Health>(); h && damagedToken_)
        h->onDamaged.Unsubscribe(damagedToken_);
    damagedToken_ = 0;
    isMoving = false;
}

Hands* ThirdPersonController::HandsHeld() const {
    return GetComponent<Hands>();
}

float ThirdPersonController::SwingReach() const {
    const Hands* hands = HandsHeld();
    return (hands ? hands->MeleeSwing().reach : attackRange) * rangeMultiplier;
}

float ThirdPersonController::SwingArc() const {
    const Hands* hands = HandsHeld();
    return hands ? hands->MeleeSwing().arc : attackArc;
}

float ThirdPersonController::SwingDamage() const {
    const Hands* hands = HandsHeld();
    return (hands ? hands->MeleeSwing().damage : attackDamage) * damageMultiplier;
}

float ThirdPersonController::SwingTime() const {
    const Hands* hands = HandsHeld();
    return hands ? hands->MeleeSwing().time : attackCooldown;
}

float ThirdPersonController::SwingPhase() const {
    float t = SwingTime();
    double since = iron::Time().time - swingStart_;
    if (t <= 0 || since < 0 || since >= t) return -1;
    return static_cast<float>(since / t);
}

bool ThirdPersonController::Attack() {
    auto* health = GetComponent<Health>();
    if (health && health->isDead) return false;
    if (mountedOn && !mountedOn->RiderMayFight()) return false;
    if (auto* climb = GetComponent<ClimbAction>(); climb && climb->isClimbing) return false;
    if (auto* swim = GetComponent<SwimAction>(); swim && swim->isSwimming) return false;
    if (Hands* hands = HandsHeld(); hands && hands->HasBow()) return hands->Loose();
    double now = iron::Time().time;
    if (now < staggerUntil_) return false;
    if (now - swingStart_ < SwingTime()) return false;
    swingStart_ = now;
    lastAttack_ = now;
    swingPending_ = true;
    isAttacking = true;
    iron::AudioSource::PlayClipAtPoint("swing", GetObject()->Position(), 0.7f);
    return true;
}

void ThirdPersonController::ResolveSwing() {
    if (!swingPending_) return;
    double since = iron::Time().time - swingStart_;
    float t = SwingTime();
    if (since >= t) isAttacking = false;
    if (since < t * kHitMoment) return;
    swingPending_ = false;
    auto* health = GetComponent<Health>();
    if (health && health->isDead) return;
    int hits = combat::StrikeArc(GetObject(), health ? health->team : 0, SwingReach(), SwingArc(),
                                 SwingDamage());
    if (hits > 0) iron::AudioSource::PlayClipAtPoint("hit", GetObject()->Position(), 1.0f);
}

bool ThirdPersonController::Jump() {
    auto* health = GetComponent<Health>();
    if ((health && health->isDead) || !isGrounded || mountedOn) return false;
    if (auto* climb = GetComponent<ClimbAction>(); climb && climb->isClimbing) return false;
    if (auto* swim = GetComponent<SwimAction>(); swim && swim->isSwimming) return false;
    verticalSpeed = jumpSpeed;
    isGrounded = false;
    return true;
}

bool ThirdPersonController::DoAction() {
    auto* health = GetComponent<Health>();
    if (health && health->isDead) return false;
    PlayerZone* zone = PlayerZone::Holding(GetObject());
    return zone && zone->ActFor(GetObject());
}

void ThirdPersonController::WarpTo(glm::vec3 p, float yawDegrees) {
    if (mountedOn) Dismount();
    if (auto* climb = GetComponent<ClimbAction>(); climb && climb->isClimbing) climb->EndClimb();
    GetObject()->SetPosition(p);
    GetObject()->SetRotation(glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0, 1, 0)));
    verticalSpeed = 0;
    isGrounded = false;
    baseline_ = NAN;
}

bool ThirdPersonController::ToggleMount() {
    return mountedOn ? Dismount() : MountNearestHorse();
}

void ThirdPersonController::Run(bool on) {
    runHeld_ = on;
}

bool ThirdPersonController::MountNearestHorse() {
    if (mountedOn) return false;
    if (auto* climb = GetComponent<ClimbAction>(); climb && climb->isClimbing) return false;
    Rideable* mount = Rideable::NearestFree(GetObject()->Position());
    return mount && mount->MountRider(GetObject());
}

bool ThirdPersonController::Dismount() {
    if (!mountedOn) return false;
    return mountedOn->Dismount();
}

ThirdPersonController::MovementMode ThirdPersonController::Mode() const {
    if (mountedOn) return MovementMode::Ride;
    if (auto* climb = GetComponent<ClimbAction>(); climb && climb->isClimbing)
        return MovementMode::Climb;
    if (auto* swim = GetComponent<SwimAction>(); swim && swim->isSwimming)
        return MovementMode::Swim;
    return isGrounded ? MovementMode::Walk : MovementMode::Air;
}

void ThirdPersonController::ReadFrameInput() {
    input_ = ReadInput();
    input_.run = input_.run || runHeld_;
    // The aim key reaches the weapon through the character's view state.
    if (auto* view = GetComponent<AimView>()) view->held = input_.aim;
}

void ThirdPersonController::Update() {
    ReadFrameInput();
    auto* health = GetComponent<Health>();
    if (health && health->isDead) {
        isMoving = false;
        isAttacking = false;
        swingPending_ = false;
        return;
    }
    float dt = iron::Time().deltaTime;
    if (dt <= 0) return;
    MovementMode mode = Mode();
    if (mode == MovementMode::Ride) {
        RideStep(dt);
        return;
    }
    ResolveSwing();
    rig::Pose pose = UpperPose(health);
    switch (mode) {
        case MovementMode::Climb:
            ClimbStep(pose, dt);
            break;
        case MovementMode::Swim:
            SwimStep(pose, dt);
            break;
        case MovementMode::Air:
            AirStep(pose, dt);
            break;
        default:
            WalkStep(pose, dt);
            break;
    }
}

rig::Pose ThirdPersonController::UpperPose(const Health* health) const {
    rig::Pose pose;
    double now = iron::Time().time;
    float flinch = health && health->lastHitTime >= 0
                       ? static_cast<float>(1.0 - (now - health->lastHitTime) / 0.35)
                       : 0.0f;
    pose.flinch = std::max(0.0f, flinch);
    pose.swing = SwingPhase();
    if (const Hands* hands = HandsHeld(); hands && hands->HasBow()) {
        const auto* view = GetComponent<AimView>();
        double since = view ? view->SinceShot() : 1e9;
        if (since < 0.6 || (view && view->Aiming()))
            pose.draw = since < 0.6 ? static_cast<float>(0.85 + since / 0.6 * 0.15) : 0.85f;
    }
    return pose;
}

void ThirdPersonController::WalkStep(rig::Pose& pose, float dt) {
    if (!Cross(Gait{1.0f, stepHeight, true}, pose, dt)) return;
    Settle(stepHeight, pose, dt);
}

void ThirdPersonController::AirStep(rig::Pose& pose, float dt) {
    Cross(Gait{1.0f, stepHeight, false}, pose, dt);
    Settle(stepHeight, pose, dt);
}

void ThirdPersonController::SwimStep(rig::Pose& pose, float dt) {
    auto* swim = GetComponent<SwimAction>();
    // A swimmer pulls itself up onto a bank as high as the water is deep.
    float step = std::max(stepHeight, swim->floatDepth + 0.3f);
    Cross(Gait{swim->swimSpeedFactor, step, false}, pose, dt);
    Settle(step, pose, dt);
}

void ThirdPersonController::ClimbStep(rig::Pose& pose, float dt) {
    float h = input_.move.x, v = input_.move.y;
    isMoving = std::abs(h) + std::abs(v) > 0.01f;
    GetComponent<ClimbAction>()->Climb(h, v, dt);
    verticalSpeed = 0;
    isGrounded = false;
    stride_ += (std::abs(v) + std::abs(h)) * dt * 6.0f;
    pose.climb = stride_;
    limbs_.Apply(pose);
}

void ThirdPersonController::RideStep(float dt) {
    isMoving = false;
    iron::Object* self = GetObject();
    glm::vec3 stick =
        motion::ViewRelative(input_.move.x, input_.move.y, ThirdPersonCamera::ViewFor(self));
    mountedOn->Ride(stick, dt);
    // Weapons from the saddle: the swing runs on where the mount allows it.
    if (!mountedOn || !mountedOn->RiderMayFight()) return;
    ResolveSwing();
    rig::Pose pose;
    pose.swing = SwingPhase();
    limbs_.Apply(pose);
}

bool ThirdPersonController::Cross(const Gait& gait, rig::Pose& pose, float dt) {
    iron::Object* self = GetObject();
    const iron::Object* viewer = ThirdPersonCamera::ViewFor(self);
    glm::vec3 dir = motion::ViewRelative(input_.move.x, input_.move.y, viewer);
    isMoving = glm::length(dir) > 0.01f;
    isRunning = isMoving && input_.run;
    float speed = (isRunning ? runSpeed : moveSpeed) * gait.speedFactor;
    if (iron::Time().time < staggerUntil_) speed *= 0.25f;
    const auto* view = GetComponent<AimView>();
    if (view && view->Aiming() && viewer) {
        // Aiming faces where the view looks and steps sideways instead of turning.
        motion::TurnTowards(self, motion::PlanarForward(viewer), turnSpeed, dt);
        speed *= 0.6f;
    } else if (isMoving) {
        motion::TurnTowards(self, dir, turnSpeed, dt);
    }
    pose.speed = isMoving ? glm::length(dir) * speed / std::max(0.1f, runSpeed) : 0.0f;
    if (!isMoving) return true;
    motion::Body body{radius, height, gait.stepHeight};
    iron::Collider* blocker = motion::Slide(self, dir * speed * dt, body);
    auto* climb = GetComponent<ClimbAction>();
    if (gait.walking && blocker && climb && climb->autoClimb) climb->PushedInto(blocker);
    if (climb && climb->isClimbing) return false;
    float before = stride_;
    stride_ += glm::length(dir) * speed * dt * 2.2f;
    // A footstep at each half cycle of the stride.
    if (gait.walking &&
        std::floor(before / glm::pi<float>()) != std::floor(stride_ / glm::pi<float>()))
        iron::AudioSource::PlayClipAtPoint("footstep", self->Position(), 0.35f);
    return true;
}

void ThirdPersonController::Settle(float bodyStep, rig::Pose& pose, float dt) {
    iron::Object* self = GetObject();
    glm::vec3 p = self->Position();
    float ground = motion::Support(p, motion::Body{radius, height, bodyStep}, self);
    if (std::isnan(ground)) {
        // Nothing to stand on anywhere (an empty test world): the last ground holds.
        if (std::isnan(baseline_)) baseline_ = p.y;
        ground = baseline_;
    }
    auto* swim = GetComponent<SwimAction>();
    float floatAt = swim ? swim->Check(p, ground) : NAN;
    if (!std::isnan(floatAt)) {
        p.y += (floatAt - p.y) * std::min(1.0f, dt * 6.0f);
        if (p.y < ground) p.y = ground;
        verticalSpeed = 0;
        isGrounded = false;
        pose.swimming = true;
    } else if (isGrounded && verticalSpeed <= 0 && p.y - ground <= stepHeight) {
        // Walking: the feet follow the ground up and down slopes and steps.
        p.y = ground;
        verticalSpeed = 0;
    } else {
        verticalSpeed -= gravity * dt;
        p.y += verticalSpeed * dt;
        isGrounded = false;
        if (p.y <= ground) {
            p.y = ground;
            verticalSpeed = 0;
            isGrounded = true;
        }
    }
    if (isGrounded) baseline_ = ground;
    self->SetPosition(p);
    pose.stride = stride_;
    limbs_.Apply(pose);
}

namespace {
void RegisterThirdPersonController() {
    auto& r = iron::Registry::Get();
    r.Class<ThirdPersonController>("ThirdPersonController")
        .Field("moveSpeed", &ThirdPersonController::moveSpeed)
        .Field("turnSpeed", &ThirdPersonController::turnSpeed)
        .Field("attackRange", &ThirdPersonController::attackRange)
        .Field("attackDamage", &ThirdPersonController::attackDamage)
        .Field("attackCooldown", &ThirdPersonController::attackCooldown)
        .Field("attackArc", &ThirdPersonController::attackArc)
        .Field("runSpeed", &ThirdPersonController::runSpeed)
        .Field("jumpSpeed", &ThirdPersonController::jumpSpeed)
        .Field("gravity", &ThirdPersonController::gravity)
        .Field("radius", &ThirdPersonController::radius)
        .Field("height", &ThirdPersonController::height)
        .Field("stepHeight", &ThirdPersonController::stepHeight)
        .Field("hitStagger", &ThirdPersonController::hitStagger)
        .Field("damageMultiplier", &ThirdPersonController::damageMultiplier)
        .Field("accuracy", &ThirdPersonController::accuracy)
        .Field("rangeMultiplier", &ThirdPersonController::rangeMultiplier)
        .Field("isMoving", &ThirdPersonController::isMoving)
        .Field("isRunning", &ThirdPersonController::isRunning)
        .Field("isGrounded", &ThirdPersonController::isGrounded)
        .Field("isAttacking", &ThirdPersonController::isAttacking)
        .Field("verticalSpeed", &ThirdPersonController::verticalSpeed)
        .Field("mountedOn", &ThirdPersonController::mountedOn)
        .Op("Attack", &ThirdPersonController::Attack)
        .Op("Jump", &ThirdPersonController::Jump)
        .Op("DoAction", &ThirdPersonController::DoAction)
        .Op("Run", &ThirdPersonController::Run)
        .Op("ToggleMount", &ThirdPersonController::ToggleMount)
        .Op("WarpTo", &ThirdPersonController::WarpTo)
        .Op("MountNearestHorse", &ThirdPersonController::MountNearestHorse)
        .Op("Dismount", &ThirdPersonController::Dismount);
}
}  // namespace
IRON_REGISTER_CLASSES(RegisterThirdPersonController);
