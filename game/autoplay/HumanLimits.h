#pragma once
#include <deque>
#include <glm/glm.hpp>
#include <random>
#include <string>
#include <vector>

#include "engine/Ref.h"

namespace iron {
class Object;
}

// What holds a person back, for the bot that plays like one: it sees the world a reaction time
// late, sweeps the stick and turns the view no faster than a thumb or a mouse hand does (and
// never quite steadily), and presses a button only a few times a second.
namespace autoplay {

enum class Skill {
    Expert,  // perfect eyes and hands: sees everything at once, aims in one frame
    Novice,  // a person new to the game
};
// "expert" or "novice"; false for anything else.
bool ParseSkill(const std::string& text, Skill& out);
const char* SkillName(Skill s);

struct Limits {
    double reaction = 0.0;    // seconds from something happening on screen to acting on it
    float stickTurnRate = 0;  // degrees a second the stick's direction can sweep; 0: no limit
    float aimTurnRate = 0;    // degrees a second the view turns under a mouse or thumb; 0: none
    float aimNoise = 0;       // degrees of unsteadiness in the aim
    double pressGap = 0;      // seconds at least between two presses of one button
    bool screenOnly = false;  // knows only what the view and the minimap show
    static Limits For(Skill s);
};

// One opponent (or friend) as the player saw it at one moment.
struct Sighting {
    iron::Ref<iron::Object> who;
    glm::vec3 at{0.0f};
    bool dead = false;
};

// The world as the player knows it: what it saw, handed on REACTION seconds later. Anything
// new (a raider stepping into view, one that starts to run, one that falls) reaches the bot's
// decisions only that much later.
class DelayedSight {
  public:
    explicit DelayedSight(double reaction = 0) : reaction_(reaction) {}
    void SetReaction(double seconds) { reaction_ = seconds; }
    double Reaction() const { return reaction_; }
    // What the eyes take in at NOW (seconds, rising).
    void Observe(double now, std::vector<Sighting> seen);
    // The newest view that is at least the reaction time old at the last Observe; empty before
    // any is.
    const std::vector<Sighting>& Known() const { return known_; }

  private:
    double reaction_;
    std::deque<std::pair<double, std::vector<Sighting>>> frames_;
    std::vector<Sighting> known_;
};

// A hand on a stick or a mouse: the direction it holds follows the wanted one at a limited
// rate, and the aim wanders a little about where it is meant to be.
class Hand {
  public:
    explicit Hand(const Limits& l, uint32_t seed = 1) : limits_(l), rng_(seed) {}
    // The flat direction the stick points after DT seconds of sweeping towards WANTED.
    glm::vec3 Stick(glm::vec3 wanted, float dt);
    // How far the view may turn this frame (degrees) towards an error of WANTED degrees.
    float AimStep(float wanted, float dt) const;
    // The aim's wander now, yaw and pitch in degrees; moves slowly and stays within the noise.
    glm::vec2 Wander(float dt);
    // Whether a button pressed last at LAST (seconds) may be pressed again at NOW.
    bool MayPress(double last, double now, double minGap) const;
    const Limits& Get() const { return limits_; }

  private:
    Limits limits_;
    std::mt19937 rng_;
    glm::vec3 stick_{0, 0, 0};
    glm::vec2 wander_{0, 0};
};

// Whether a person playing would see O: in the view (in front of the camera, inside its
// picture, not behind a wall) or on the minimap round the player.
bool OnScreenOrMap(const iron::Object* player, const iron::Object* o);

}  // namespace autoplay
