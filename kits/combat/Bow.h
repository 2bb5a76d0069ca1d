#pragma once
#include <glm/glm.hpp>

#include "engine/Component.h"
#include "engine/Content.h"
#include "engine/Event.h"
#include "engine/Ref.h"
#include "kits/base/AimView.h"

// The bow in hand. The item manager switches it on while the bow is equipped and off
// otherwise; content hears of both (the HUD's zoom button follows them).
class BowWeapon : public iron::Component {
  public:
    float arrowSpeed = 40.0f;   // metres per second as it leaves the string
    float arrowGravity = 9.8f;  // metres per second squared
    float damage = 30.0f;
    float drawTime = 0.6f;  // seconds between two shots
    iron::ActionList onBowEnabled;
    iron::ActionList onBowDisabled;
    iron::Event<BowWeapon&> bowEnabled;
    iron::Event<BowWeapon&> bowDisabled;

    void OnEnable() override;
    void OnDisable() override;
};

// Shooting for the one who holds the bow: the arrow stock, aiming and the shot itself. While
// aiming (alwaysAiming, or the aim key held, as the character's controller read it this frame)
// the camera that follows the shooter moves in and narrows, the crosshair shows and arrows fly
// where the camera looks. Shooter and camera meet only in the character's AimView: the shooter
// writes whether and how it aims, the camera where it looks from.
class ShooterManager : public iron::Component {
  public:
    bool alwaysAiming = false;
    int arrows = -1;  // below 0 in content: starts with maxArrows
    int maxArrows = 20;
    float aimFieldOfView = 35.0f;       // the camera's vertical degrees while aiming
    float aimDistance = 2.8f;           // the camera's distance while aiming
    iron::Ref<iron::Object> crosshair;  // shown only while aiming with the bow in hand
    iron::ActionList onShot;
    iron::Event<ShooterManager&> shot;

    // Looses one arrow from the enabled bow. False without a bow in hand, without arrows, while
    // dead or too soon after the last shot.
    bool Shoot();
    // Whether the shooter aims now (bow in hand and alwaysAiming or the aim key held).
    bool IsAiming() const;
    void AddArrows(int n);
    // The zoom control: flips alwaysAiming.
    void ToggleAiming();
    // Writes the shooter's part of the character's AimView (each frame, and at once when the
    // bow or the zoom changes).
    void Publish();
    // Seconds since the last shot (large before the first).
    double SinceShot() const;

    void Awake() override;
    void Update() override;

    // Where shots go: the shooter's own direction when nobody watches or it does not aim;
    // while it aims, from the shot's start to what the middle of the view meets (the
    // crosshair), since the view looks over the shoulder, beside where the arrow leaves.
    glm::vec3 AimDirection() const;
    // Where an arrow leaves: the shoulder, half a metre ahead.
    glm::vec3 ShotOrigin() const;
    // How far out the view's middle is taken when it meets nothing.
    float aimReach = 50.0f;

  private:
    double lastShot_ = -1e9;
    iron::Ref<AimView> view_;
};

// A flying arrow: falls under gravity, tests the line it travels each step against the solid
// colliders and the characters, and stops at the first thing on that line. A character of
// another team takes its damage and the arrow vanishes; anything else keeps it stuck for a
// while.
class Arrow : public iron::Component {
  public:
    float speed = 40.0f;
    float gravity = 9.8f;
    float damage = 30.0f;
    int team = 0;
    float lifeTime = 8.0f;   // gone after this long in flight
    float stuckTime = 4.0f;  // stays stuck this long
    glm::vec3 velocity{0.0f};
    iron::Ref<iron::Object> shooter;  // never hit by its own arrow
    bool stuck = false;
    iron::Ref<iron::Object> hitObject;  // what it struck, once it did

    // Makes an arrow object at FROM flying along DIR.
    static Arrow* Launch(const glm::vec3& from, const glm::vec3& dir, float speed, float gravity,
                         float damage, int team, iron::Object* shooter);

    void Start() override;
    void Update() override;

  private:
    double born_ = 0;
    bool started_ = false;
};
