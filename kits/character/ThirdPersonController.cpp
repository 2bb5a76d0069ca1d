/*
 * Runs a player's body one frame at a time: Update reads the input, works out the guard, fixes one
 * movement mode and runs that mode's step. On foot, in the air and in water the step moves the
 * body across the ground in Cross, then Settle finds its height and applies the finished pose;
 * climbing and riding take their own path. Attack and Dodge mainly write clock times and flags,
 * which later frames compare with the engine's time: a swing started by Attack deals its damage in
 * ResolveSwing. Those times are absolute, so a pause for one body is made by moving them along
 * with the clock.
 */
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
#include "kits/base/Feedback.h"
#include "kits/base/Hands.h"
#include "kits/base/Health.h"
#include "kits/base/Motion.h"
#include "kits/base/Targeting.h"
#include "kits/character/Climbing.h"
#include "kits/character/Swimming.h"
#include "kits/character/ThirdPersonCamera.h"

namespace {
// The blow lands this far through a swing: after the wind-up, before the follow-through.
constexpr float kHitMoment = 0.4f;
}  // namespace

// Binds the limbs before an Update applies a pose to them.
void ThirdPersonController::Awake() {
    limbs_.Bind(GetObject());
}

// Without a Health there is nothing to subscribe to, and no hit staggers the character. A further
// hit restarts the hold instead of adding to it: with hitStagger 0.3, hits at 10.0 and 10.2 hold
// until 10.5.
void ThirdPersonController::OnEnable() {
    if (auto* h = GetComponent<Health>())
        damagedToken_ = h->onDamaged.Subscribe([this](Health&, float) {
            // In the saddle a hit does not hold the rider back.
            if (!mountedOn) staggerUntil_ = iron::Time().time + hitStagger;
        });
}

// Undoes OnEnable. A token of 0 stands for "not subscribed", so it is cleared to keep a second
// call from unsubscribing again.
void ThirdPersonController::OnDisable() {
    if (auto* h = GetComponent<Health>(); h && damagedToken_)
        h->onDamaged.Unsubscribe(damagedToken_);
    damagedToken_ = 0;
    // Update no longer refreshes this while the component is off, so whoever reads it would go on
    // seeing the last frame's movement.
    isMoving = false;
}

Hands* ThirdPersonController::HandsHeld() const {
    return GetComponent<Hands>();
}

// Hands, when present, replace the built-in weapon altogether; the multiplier counts for both. The
// built-in 2.2 with a multiplier of 1.5 reaches 3.3.
float ThirdPersonController::SwingReach() const {
    const Hands* hands = HandsHeld();
    return (hands ? hands->MeleeSwing().reach : attackRange) * rangeMultiplier;
}

// The arc is not scaled by any multiplier, unlike reach and damage.
float ThirdPersonController::SwingArc() const {
    const Hands* hands = HandsHeld();
    return hands ? hands->MeleeSwing().arc : attackArc;
}

float ThirdPersonController::SwingDamage() const {
    const Hands* hands = HandsHeld();
    return (hands ? hands->MeleeSwing().damage : attackDamage) * damageMultiplier;
}

// This length is also the wait between two swings. It is asked for anew at each call, so a swing
// under way is measured by what the hands report at that moment.
float ThirdPersonController::SwingTime() const {
    const Hands* hands = HandsHeld();
    return hands ? hands->MeleeSwing().time : attackCooldown;
}

// 0.24 s into a swing of 0.6 s gives 0.4. The -1 covers a finished swing, the far-off start value
// before the first one, and a length of zero, which would otherwise divide by zero.
float ThirdPersonController::SwingPhase() const {
    float t = SwingTime();
    double since = iron::Time().time - swingStart_;
    if (t <= 0 || since < 0 || since >= t) return -1;
    return static_cast<float>(since / t);
}

// Starts a swing without dealing damage; ResolveSwing does that in a later step. Each refusal
// returns before the swing's state is touched, so a refused call leaves a swing under way as it
// was. With a bow in hand Loose takes over and its answer is passed on.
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
    if (isBlocking || now < dodgeUntil_) return false;
    // The blow goes to the best opponent in front (the locked one while it is in reach), and
    // the body turns to it before the blow lands.
    iron::Object* self = GetObject();
    // A character without Health fights as team 0, here and again when the blow lands.
    int team = health ? health->team : 0;
    Health* to = nullptr;
    iron::Object* locked = combat::LockedTarget(self);
    // The locked target gets one step of grace beyond the reach. If it has no Health, `to` stays
    // null and the search below runs as if nothing were locked.
    if (locked && motion::FlatDistance(locked->Position(), self->Position()) <=
                      SwingReach() + combat::TargetRules{}.step)
        to = locked->GetComponent<Health>();
    // In the saddle no target is sought yet: ResolveSwing looks to both sides when the blow lands.
    if (!to && !mountedOn) to = combat::BestTarget(self, team, SwingReach(), attackTarget.get());
    // With nobody found, attackTarget keeps its earlier value, and ResolveSwing still turns to
    // that one if it is near enough.
    if (to) {
        attackTarget = to->GetObject();
        faceUntil_ = now + kTurnToTarget;
    }
    // Cooldown, pose and hit moment are all measured from this one time.
    swingStart_ = now;
    lastAttack_ = now;
    swingPending_ = true;
    isAttacking = true;
    iron::AudioSource::PlayClipAtPoint("swing", GetObject()->Position(), 0.7f);
    return true;
}

// Called each frame a swing may land, and deals the blow once. Reach, arc and damage are read at
// that moment, not at the start of the swing.
void ThirdPersonController::ResolveSwing() {
    if (!swingPending_) return;
    double since = iron::Time().time - swingStart_;
    float t = SwingTime();
    if (since >= t) isAttacking = false;
    // A swing of 0.6 s lands at 0.24 s, or in the first frame after that. A long frame that
    // overruns the whole swing still delivers the blow.
    if (since < t * kHitMoment) return;
    // Cleared before the strike and before the death check, so a swing is used up whether it
    // strikes or not.
    swingPending_ = false;
    auto* health = GetComponent<Health>();
    if (health && health->isDead) return;
    iron::Object* self = GetObject();
    int team = health ? health->team : 0;
    // From the saddle the blow goes to whichever side the nearest opponent is on: the rider
    // leans to it for the blow, the horse keeps its way.
    glm::quat facing = self->Rotation();
    bool leaned = false;
    // The cone of 360 degrees lets the search take in both sides and the back. The rotation was
    // saved above because the lean lasts just for the strike.
    if (mountedOn) {
        combat::TargetRules round;
        round.cone = 360.0f;
        round.step = 0.5f;
        if (Health* side = combat::BestTarget(self, team, SwingReach(), nullptr, round)) {
            // Zero for rate and time asks for the whole turn at once rather than a share of it.
            motion::TurnTowards(self, side->GetObject()->Position() - self->Position(), 0, 0);
            leaned = true;
        }
    } else if (attackTarget) {
        // The turn to the target is done by the blow at the latest.
        glm::vec3 to = attackTarget->Position() - self->Position();
        // Measured flat, ignoring height, with 1.5 of slack: a reach of 2.2 turns the body to a
        // target up to 3.7 away. One that has got farther off leaves the facing alone.
        if (glm::length(glm::vec2(to.x, to.z)) <= SwingReach() + 1.5f)
            motion::TurnTowards(self, to, 0, 0);
    }
    int hits = combat::StrikeArc(self, team, SwingReach(), SwingArc(), SwingDamage());
    // Must follow StrikeArc, which strikes with the rider leaning to the side.
    if (leaned) self->SetRotation(facing);
    if (hits == 0) combat::Missed(self);
}

// Gives the take-off speed and leaves the movement to Settle. With 5.5 upward against a gravity of
// 20 the jump peaks at about 0.75 m after some 0.28 s.
bool ThirdPersonController::Jump() {
    auto* health = GetComponent<Health>();
    if ((health && health->isDead) || !isGrounded || mountedOn) return false;
    if (auto* climb = GetComponent<ClimbAction>(); climb && climb->isClimbing) return false;
    if (auto* swim = GetComponent<SwimAction>(); swim && swim->isSwimming) return false;
    verticalSpeed = jumpSpeed;
    // Cleared here rather than in the next step, so that a second call before the next Update is
    // refused and Mode answers Air at once.
    isGrounded = false;
    return true;
}

bool ThirdPersonController::DoAction() {
    auto* health = GetComponent<Health>();
    if (health && health->isDead) return false;
    PlayerZone* zone = PlayerZone::Holding(GetObject());
    return zone && zone->ActFor(GetObject());
}

// The mount and the climb are let go before the new place is written, so the character does not
// arrive still tied to either.
void ThirdPersonController::WarpTo(glm::vec3 p, float yawDegrees) {
    if (mountedOn) Dismount();
    if (auto* climb = GetComponent<ClimbAction>(); climb && climb->isClimbing) climb->EndClimb();
    GetObject()->SetPosition(p);
    GetObject()->SetRotation(glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0, 1, 0)));
    verticalSpeed = 0;
    // Starting as if in the air lets the next Settle find the ground at the new place and land on
    // it.
    isGrounded = false;
    // The remembered ground height belongs to the old place. NAN makes Settle take the new height
    // if it finds no ground there.
    baseline_ = NAN;
}

bool ThirdPersonController::ToggleMount() {
    return mountedOn ? Dismount() : MountNearestHorse();
}

// Kept apart from input_, which is overwritten each frame; ReadFrameInput joins the two.
void ThirdPersonController::Run(bool on) {
    runHeld_ = on;
}

bool ThirdPersonController::MountNearestHorse() {
    if (mountedOn) return false;
    if (auto* climb = GetComponent<ClimbAction>(); climb && climb->isClimbing) return false;
    Rideable* mount = Rideable::NearestFree(GetObject()->Position());
    return mount && mount->MountRider(GetObject());
}

// The mount decides whether the rider may get off, so this can be false in the saddle too.
bool ThirdPersonController::Dismount() {
    if (!mountedOn) return false;
    return mountedOn->Dismount();
}

// The order matters: climbing and swimming both keep isGrounded false, so they have to be tested
// before it or they would read as Air.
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

// The input is read before the returns for death, a stopped clock and a hit stop, so Input() is
// current even in frames without movement.
void ThirdPersonController::Update() {
    ReadFrameInput();
    auto* health = GetComponent<Health>();
    // Repeated every frame while dead. Dropping swingPending_ keeps a blow begun before death from
    // landing afterwards.
    if (health && health->isDead) {
        isMoving = false;
        isAttacking = false;
        swingPending_ = false;
        isBlocking = false;
        combat::Guard(GetObject(), false);
        return;
    }
    float dt = iron::Time().deltaTime;
    if (dt <= 0) return;
    // A landed blow holds the striker for a moment; its swing and stagger wait with it.
    if (combat::Stopped(GetObject())) {
        // The clock has gone on by dt, so moving each time by dt freezes what is measured from it:
        // a swing 0.1 s old is still 0.1 s old in the next frame.
        swingStart_ += dt;
        staggerUntil_ += dt;
        dodgeUntil_ += dt;
        return;
    }
    // The guard: the block control held (the aim keys without a bow in hand), never in a dodge.
    double now = iron::Time().time;
    const Hands* held = HandsHeld();
    bool bowHeld = held && held->HasBow();
    isDodging = now < dodgeUntil_;
    // Worked out before the mode's step, because Cross slows a blocking character and UpperPose
    // shows the guard. With a bow in hand the aim key means aiming and raises no guard.
    isBlocking = !bowHeld && !isDodging && !mountedOn &&
                 (blockHeld_ || input_.aim || iron::Input::GetAxis("Block") > 0.5f);
    combat::Guard(GetObject(), isBlocking);
    // Fixed for the whole frame. Landing or entering water in the step shows in the mode of the
    // next one.
    MovementMode mode = Mode();
    // Riding leaves before ResolveSwing because RideStep first asks the mount whether its rider
    // may fight.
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

// Collects what the upper body shows, whatever the mode; the step then adds its own values and
// applies the pose.
rig::Pose ThirdPersonController::UpperPose(const Health* health) const {
    rig::Pose pose;
    double now = iron::Time().time;
    // Fades from 1 to 0 over 0.35 s: 0.07 s after a hit it is 0.8. The negative result later on is
    // cut to 0 below, and a negative lastHitTime counts as never hit.
    float flinch = health && health->lastHitTime >= 0
                       ? static_cast<float>(1.0 - (now - health->lastHitTime) / 0.35)
                       : 0.0f;
    pose.flinch = std::max(0.0f, flinch);
    pose.swing = SwingPhase();
    pose.guard = isBlocking && pose.swing < 0;
    // Runs from 1 at the start of a dodge down to 0. The floor of 0.05 keeps a dodgeTime of zero
    // from dividing by zero.
    if (isDodging)
        pose.dodge = static_cast<float>((dodgeUntil_ - now) /
                                        std::max(0.05, static_cast<double>(dodgeTime)));
    if (const Hands* hands = HandsHeld(); hands && hands->HasBow()) {
        const auto* view = GetComponent<AimView>();
        // Without a view the last shot counts as long ago. For 0.6 s after a shot the draw rises
        // from 0.85 towards 1, reaching 0.925 at 0.3 s; beyond that, aiming holds it at 0.85.
        double since = view ? view->SinceShot() : 1e9;
        if (since < 0.6 || (view && view->Aiming()))
            pose.draw = since < 0.6 ? static_cast<float>(0.85 + since / 0.6 * 0.15) : 0.85f;
    }
    return pose;
}

// When Cross has started a climb, Settle must not run: it could put the body back on the ground in
// the same frame.
void ThirdPersonController::WalkStep(rig::Pose& pose, float dt) {
    if (!Cross(Gait{1.0f, stepHeight, true}, pose, dt)) return;
    Settle(stepHeight, pose, dt);
}

// The result of Cross needs no check: this mode is not entered while climbing, and a gait that is
// not walking cannot start a climb there.
void ThirdPersonController::AirStep(rig::Pose& pose, float dt) {
    Cross(Gait{1.0f, stepHeight, false}, pose, dt);
    Settle(stepHeight, pose, dt);
}

// The SwimAction is used without a null check because Mode answers Swim just when there is one and
// it is swimming. A floatDepth of 1.2 gives a step of 1.5.
void ThirdPersonController::SwimStep(rig::Pose& pose, float dt) {
    auto* swim = GetComponent<SwimAction>();
    // A swimmer pulls itself up onto a bank as high as the water is deep.
    float step = std::max(stepHeight, swim->floatDepth + 0.3f);
    Cross(Gait{swim->swimSpeedFactor, step, false}, pose, dt);
    Settle(step, pose, dt);
}

// Skips Cross and Settle, as ClimbAction moves the body. Vertical speed and ground are reset each
// frame, so letting go begins a fall from rest.
void ThirdPersonController::ClimbStep(rig::Pose& pose, float dt) {
    float h = input_.move.x, v = input_.move.y;
    isMoving = std::abs(h) + std::abs(v) > 0.01f;
    GetComponent<ClimbAction>()->Climb(h, v, dt);
    verticalSpeed = 0;
    isGrounded = false;
    // Advances with the stick, not with the distance covered: half a second at full stick upwards
    // adds 3.
    stride_ += (std::abs(v) + std::abs(h)) * dt * 6.0f;
    pose.climb = stride_;
    limbs_.Apply(pose);
}

// The rider does not move by itself, so the stick's direction goes to the mount and the pose
// carries nothing but the swing.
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

// Moves and turns the body on the level; height is left to Settle. The length of dir carries how
// far the stick is pushed, so half a push gives half the speed.
bool ThirdPersonController::Cross(const Gait& gait, rig::Pose& pose, float dt) {
    iron::Object* self = GetObject();
    const iron::Object* viewer = ThirdPersonCamera::ViewFor(self);
    glm::vec3 dir = motion::ViewRelative(input_.move.x, input_.move.y, viewer);
    isMoving = glm::length(dir) > 0.01f;
    isRunning = isMoving && input_.run;
    float speed = (isRunning ? runSpeed : moveSpeed) * gait.speedFactor;
    double now = iron::Time().time;
    // The slowdowns multiply: walking at 4 while staggered and blocking leaves 4 * 0.25 * 0.5 =
    // 0.5.
    if (now < staggerUntil_) speed *= 0.25f;
    if (isBlocking) speed *= 0.5f;
    bool dodging = now < dodgeUntil_;
    // Replaces direction and speed instead of scaling them, so stagger and guard do not shorten a
    // dodge. A distance of 3 in 0.3 s makes 10 per second.
    if (dodging) {
        dir = dodgeDir_;
        speed = dodgeDistance / std::max(0.05f, dodgeTime);
        isMoving = true;
    }
    const auto* view = GetComponent<AimView>();
    iron::Object* locked = combat::LockedTarget(self);
    // One source of facing wins per frame, in this order: the aim, a fresh attack, the lock, the
    // walking direction. The last two are left out in a dodge, which keeps the facing it had.
    if (view && view->Aiming() && viewer) {
        // Aiming faces where the view looks and steps sideways instead of turning.
        motion::TurnTowards(self, motion::PlanarForward(viewer), turnSpeed, dt);
        speed *= 0.6f;
    } else if (now < faceUntil_ && attackTarget) {
        // An attack turns to its target at once: the whole turn within kTurnToTarget.
        glm::vec3 to = attackTarget->Position() - self->Position();
        // 180 degrees is the largest turn there can be, so this rate completes any turn in time; a
        // faster turnSpeed is kept.
        motion::TurnTowards(self, to, std::max(turnSpeed, 180.0f / kTurnToTarget), dt);
    } else if (locked && !dodging) {
        // Locked on: the body keeps facing the target and steps round it.
        motion::TurnTowards(self, locked->Position() - self->Position(), turnSpeed, dt);
    } else if (isMoving && !dodging) {
        motion::TurnTowards(self, dir, turnSpeed, dt);
    }
    // A share of running speed: walking at 4 with a runSpeed of 6.5 gives about 0.62. It is set
    // before the return below so that standing still shows as 0.
    pose.speed = isMoving ? glm::length(dir) * speed / std::max(0.1f, runSpeed) : 0.0f;
    if (!isMoving) return true;
    motion::Body body{radius, height, gait.stepHeight};
    iron::Collider* blocker = motion::Slide(self, dir * speed * dt, body);
    auto* climb = GetComponent<ClimbAction>();
    // PushedInto may start a climb, which is why isClimbing is read after it.
    if (gait.walking && blocker && climb && climb->autoClimb) climb->PushedInto(blocker);
    if (climb && climb->isClimbing) return false;
    float before = stride_;
    // 2.2 per metre makes a half cycle, pi, about 1.43 m long. Going from 3.1 to 3.2 passes pi,
    // the floor changes from 0 to 1, and a step sounds.
    stride_ += glm::length(dir) * speed * dt * 2.2f;
    // A footstep at each half cycle of the stride.
    if (gait.walking &&
        std::floor(before / glm::pi<float>()) != std::floor(stride_ / glm::pi<float>()))
        iron::AudioSource::PlayClipAtPoint("footstep", self->Position(), 0.35f);
    return true;
}

// Sets the height in one of three ways, floating, following the ground or falling, then writes the
// position and applies the pose. It comes after Cross because the ground is looked up where the
// body now stands.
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
    // Asked on land and in the air as well, which is how walking or falling into deep water turns
    // into swimming. NAN means not floating.
    float floatAt = swim ? swim->Check(p, ground) : NAN;
    if (!std::isnan(floatAt)) {
        // Closes a share of the gap each frame, a tenth at 60 frames a second. The limit of 1
        // keeps a long frame from overshooting.
        p.y += (floatAt - p.y) * std::min(1.0f, dt * 6.0f);
        if (p.y < ground) p.y = ground;
        verticalSpeed = 0;
        isGrounded = false;
        // A drop greater than stepHeight fails this test and becomes a fall; so does a fresh jump,
        // by its upward speed.
        pose.swimming = true;
    } else if (isGrounded && verticalSpeed <= 0 && p.y - ground <= stepHeight) {
        // Walking: the feet follow the ground up and down slopes and steps.
        p.y = ground;
        verticalSpeed = 0;
    } else {
        // Speed changes before position: from rest, 0.02 s at a gravity of 20 gives -0.4 and a
        // drop of 0.008.
        verticalSpeed -= gravity * dt;
        p.y += verticalSpeed * dt;
        isGrounded = false;
        // A long frame may carry the feet below the ground, so they are put back on it.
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

// Stays on until called with false. Update turns it into isBlocking, so riding, a dodge or a bow
// in hand can overrule it.
void ThirdPersonController::Block(bool on) {
    blockHeld_ = on;
}

// Fixes the direction and the end time; Cross carries out the movement in the frames that follow.
bool ThirdPersonController::Dodge() {
    auto* health = GetComponent<Health>();
    if ((health && health->isDead) || mountedOn || !isGrounded) return false;
    if (auto* climb = GetComponent<ClimbAction>(); climb && climb->isClimbing) return false;
    if (auto* swim = GetComponent<SwimAction>(); swim && swim->isSwimming) return false;
    double now = iron::Time().time;
    // Counted from the start of one dodge to the start of the next, so dodgeCooldown includes the
    // dodge itself.
    if (now - lastDodge_ < dodgeCooldown) return false;
    iron::Object* self = GetObject();
    glm::vec3 dir =
        motion::ViewRelative(iron::Input::GetAxis("Horizontal"), iron::Input::GetAxis("Vertical"),
                             ThirdPersonCamera::ViewFor(self));
    // A stick near its centre gives no clear direction, so the dodge goes straight back.
    // Normalising then makes a slight push cover as much ground as a full one.
    if (glm::length(dir) < 0.2f) dir = -motion::PlanarForward(self);
    dodgeDir_ = glm::normalize(glm::vec3(dir.x, 0, dir.z));
    lastDodge_ = now;
    dodgeUntil_ = now + dodgeTime;
    isDodging = true;
    // The dodge breaks off a swing that has not landed yet.
    swingPending_ = false;
    isAttacking = false;
    // How long blows pass by is dodgeEvade, separate from dodgeTime, the length of the movement.
    combat::Evade(self, dodgeEvade);
    iron::AudioSource::PlayClipAtPoint("swing", self->Position(), 0.4f);
    return true;
}

namespace {
// The strings are the names by which the registry knows these members, so renaming one changes
// what its users must ask for. The must rules state the range a field accepts, such as a radius
// above zero.
void RegisterThirdPersonController() {
    auto& r = iron::Registry::Get();
    r.Class<ThirdPersonController>("ThirdPersonController")
        .Field("moveSpeed", &ThirdPersonController::moveSpeed, iron::must::NotNegative{})
        .Field("turnSpeed", &ThirdPersonController::turnSpeed, iron::must::NotNegative{})
        .Field("attackRange", &ThirdPersonController::attackRange, iron::must::Positive{})
        .Field("attackDamage", &ThirdPersonController::attackDamage, iron::must::NotNegative{})
        .Field("attackCooldown", &ThirdPersonController::attackCooldown)
        .Field("attackArc", &ThirdPersonController::attackArc)
        .Field("runSpeed", &ThirdPersonController::runSpeed, iron::must::NotNegative{})
        .Field("jumpSpeed", &ThirdPersonController::jumpSpeed, iron::must::NotNegative{})
        .Field("gravity", &ThirdPersonController::gravity)
        .Field("radius", &ThirdPersonController::radius, iron::must::Positive{})
        .Field("height", &ThirdPersonController::height, iron::must::Positive{})
        .Field("stepHeight", &ThirdPersonController::stepHeight, iron::must::NotNegative{})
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
        .Field("isBlocking", &ThirdPersonController::isBlocking)
        .Field("isDodging", &ThirdPersonController::isDodging)
        .Field("dodgeDistance", &ThirdPersonController::dodgeDistance)
        .Field("dodgeTime", &ThirdPersonController::dodgeTime)
        .Field("dodgeEvade", &ThirdPersonController::dodgeEvade)
        .Field("dodgeCooldown", &ThirdPersonController::dodgeCooldown)
        .Field("attackTarget", &ThirdPersonController::attackTarget)
        .Op("Dodge", &ThirdPersonController::Dodge)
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
