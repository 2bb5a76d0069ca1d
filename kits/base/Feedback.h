#pragma once
#include <glm/glm.hpp>
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Ref.h"

namespace iron {
class Object;
}
class Health;

// What tells a player a blow landed, was blocked or missed: a short hit-stop of attacker and
// victim, a flash on the struck body, a knock back, a burst of dust or sparks and a sound of its
// own for each outcome. The hit-stop holds only the two bodies (their AI and controller skip
// those frames and push their own timers on); the game's clock and time scale run on, so level
// timers and delayed calls keep their times.
namespace combat {

enum class Outcome { Hit, Blocked, Missed };

// Seconds a landed melee blow holds attacker and victim (a blocked one: less).
constexpr float kHitStop = 0.06f;
constexpr float kBlockStop = 0.035f;

// Holds O still for SECONDS of game time from now (a longer hold already running stays).
void HitStop(iron::Object* o, float seconds);
// Whether O is held by a hit-stop now.
bool Stopped(const iron::Object* o);
// Forgets every hold and evasion (a new scene, tests).
void ClearHitStops();
// O slips blows for SECONDS from now (a dodge): melee blows and arrows pass it by.
void Evade(iron::Object* o, float seconds);
bool Evading(const iron::Object* o);
// O holds its guard up (the block control) or lets it down; blows from its front are turned
// aside while it is up (see AfterBlock).
void Guard(iron::Object* o, bool up);
bool Guarding(const iron::Object* o);
// Shakes the camera that shows now, by STRENGTH metres, fading over a moment (the player
// struck).
void ShakeCamera(float strength);

// A blow from ATTACKER at VICTIM has landed (or been blocked): the hit-stop of both, the
// flash, knock-back and burst on the victim, and the sound. DAMAGE is what it took.
// HOLDATTACKER false: an arrow's shooter, far away, is not held.
void Landed(iron::Object* attacker, Health& victim, float damage, Outcome outcome,
            bool holdAttacker = true);
// A swing that met nobody: its own whoosh.
void Missed(iron::Object* attacker);
// Plays CLIP at P with one of its pitch variants ("hit", "hit2", "hit3"), so that a run of
// blows never sounds the same twice.
void PlayVaried(const std::string& clip, const glm::vec3& p, float volume);

// Raised for every landed or blocked blow: the HUD's damage numbers, the camera's shake.
struct Blow {
    iron::Object* attacker;
    Health* victim;
    float damage;
    Outcome outcome;
    glm::vec3 at;  // where it struck (the victim's chest)
};
iron::Event<const Blow&>& OnBlow();

}  // namespace combat

// The shake of the camera it is on: an offset on top of where the camera placed itself, gone
// within a quarter of a second.
class CameraShake : public iron::Component {
  public:
    float strength = 0;
    void Kick(float s);
    void LateUpdate() override;

  private:
    glm::vec3 applied_{0.0f};
    long long frame_ = -1;
};

// The struck body's reaction, added to a character the first time it is hit: it flashes
// white, is knocked back a little and, once dead and laid down, fades out before its body is
// removed. Its state is what an animated model shows.
class HitReaction : public iron::Component {
  public:
    float flashTime = 0.12f;  // seconds of the white flash
    float knockback = 0.45f;  // metres a landed blow pushes the body back
    float knockTime = 0.15f;  // over this many seconds
    float fadeAfter = 1.2f;   // seconds after death before the body starts to fade
    float fadeTime = 1.0f;    // and how long the fade takes
    bool flashing = false;

    // A blow from FROM (a world position) landed now; BLOCKED: no knock-back, sparks.
    void Struck(const glm::vec3& from, bool blocked);

    void Update() override;

  private:
    void Tint(float amount, float alpha);
    double flashUntil_ = -1;
    double knockUntil_ = -1;
    glm::vec3 knockDir_{0.0f};
    double deadSince_ = -1;
    bool colorsKept_ = false;
    std::vector<std::pair<iron::Ref<iron::Object>, glm::vec4>> colors_;
};
