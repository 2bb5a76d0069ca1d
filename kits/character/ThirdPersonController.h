#pragma once
#include <cmath>
#include <glm/glm.hpp>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "kits/base/Rig.h"
#include "kits/character/PlayerInput.h"
#include "kits/character/Rideable.h"

class Hands;
class Health;

// The player's character. Each frame it reads the player's input once (PlayerInput: the
// "Horizontal" / "Vertical" axes of the on-screen joystick, WASD, a controller's stick and the
// console's `axis`, running, aiming, the HUD's run button) and moves in one mode:
//   - Walk: on the ground, relative to the camera that looks at it, turning to face where it
//     walks; runs while "Run" is held; follows the terrain and the tops of solid boxes, and
//     walking into a climbable face starts a climb;
//   - Air: falling or jumping, steered the same way;
//   - Swim: floating in deep water, slower;
//   - Climb: up, down and sideways on a climbable face;
//   - Ride: the stick goes to the mount it sits on, which carries it.
// It never passes through solid colliders. Attack swings the melee weapon in its Hands (or
// shoots with the bow); a hit staggers it for a moment on foot; at death it falls over. It
// needs a Health on the same object.
class ThirdPersonController : public iron::Component {
  public:
    enum class MovementMode { Walk, Air, Swim, Climb, Ride };

    float moveSpeed = 4.0f;    // metres per second at full stick
    float runSpeed = 6.5f;     // while running
    float turnSpeed = 540.0f;  // degrees per second
    // The built-in weapon when the character has no item manager.
    float attackRange = 2.2f;
    float attackDamage = 34.0f;
    float attackCooldown = 0.6f;  // seconds between two strikes
    float attackArc = 120.0f;     // degrees
    float jumpSpeed = 5.5f;       // upward metres per second at take-off
    float gravity = 20.0f;        // metres per second squared
    float radius = 0.35f;         // the body, for collisions
    float height = 1.8f;
    float stepHeight = 0.45f;  // ledges up to this high are walked onto
    float hitStagger = 0.3f;   // seconds a hit holds it back
    // What a chosen character brings: damage, the bow's accuracy, reach and arrow range.
    float damageMultiplier = 1.0f;
    float accuracy = 1.0f;
    float rangeMultiplier = 1.0f;
    bool isMoving = false;
    bool isRunning = false;
    bool isGrounded = true;
    bool isAttacking = false;
    float verticalSpeed = 0.0f;
    iron::Ref<Rideable> mountedOn;  // set by the mount while riding

    // Starts a swing (the blow lands at the swing's moment on whoever is in its reach and arc
    // then), or shoots with the bow in hand. False while dead, staggered, swimming or climbing,
    // or when the last swing is not over.
    bool Attack();
    // Leaves the ground; false in the air, in water, climbing or dead.
    bool Jump();
    // Runs the action of the action or ladder trigger it stands in; false outside any.
    bool DoAction();
    // Mounts the nearest free horse within its reach; false when there is none.
    bool MountNearestHorse();
    // Gets off the horse it rides; false when it is on foot.
    bool Dismount();
    // The mount control: gets off when riding, else onto the nearest horse in reach.
    bool ToggleMount();
    // Puts the character at P at once, standing still and facing YAW degrees (0: +z) (tools,
    // bots, a level's checkpoint).
    void WarpTo(glm::vec3 p, float yawDegrees);
    // Holds running on or off (a HUD button); the "Run" axis also runs.
    void Run(bool on);

    // The current swing's reach, arc, damage and length (item in hand, fists, or built-in).
    float SwingReach() const;
    float SwingArc() const;
    float SwingDamage() const;
    float SwingTime() const;
    // 0..1 through the swing in progress, -1 when none (for the pose).
    float SwingPhase() const;

    // The mode it moves in now (the next frame runs this one unless something changes first).
    MovementMode Mode() const;
    // What the player asked for, as read at the start of this frame.
    const PlayerInput& Input() const { return input_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    // How a mode crosses the ground: the share of its speed and the highest step it takes.
    struct Gait {
        float speedFactor = 1.0f;
        float stepHeight = 0.45f;
        bool walking = false;  // its feet on the ground: footsteps, and a wall may be climbed
    };
    Hands* HandsHeld() const;
    void ReadFrameInput();
    void ResolveSwing();
    rig::Pose UpperPose(const Health* health) const;
    // The modes, one a frame.
    void WalkStep(rig::Pose& pose, float dt);
    void AirStep(rig::Pose& pose, float dt);
    void SwimStep(rig::Pose& pose, float dt);
    void ClimbStep(rig::Pose& pose, float dt);
    void RideStep(float dt);
    // What the ground modes share: crossing by the stick (false when that started a climb,
    // which takes over at once) and then the feet's height (floating in deep water, which any
    // of them may walk or fall into; on the ground while walking; else falling).
    bool Cross(const Gait& gait, rig::Pose& pose, float dt);
    void Settle(float bodyStep, rig::Pose& pose, float dt);
    PlayerInput input_;
    double lastAttack_ = -1e9;
    double swingStart_ = -1e9;
    bool swingPending_ = false;
    bool runHeld_ = false;
    double staggerUntil_ = -1;
    size_t damagedToken_ = 0;
    rig::Limbs limbs_;
    float baseline_ = NAN;
    float stride_ = 0;
};
