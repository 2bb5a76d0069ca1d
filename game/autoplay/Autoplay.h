#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <random>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "game/autoplay/HumanLimits.h"
#include "game/autoplay/NavGrid.h"
#include "game/gameplay/hud/PlayerUIManager.h"

namespace iron {
class Object;
class Component;
}  // namespace iron
class Health;

// A player that plays one level of the gameplay scene through the player's own controls: the
// movement and look axes, and the HUD's buttons pressed the way a tap presses them. It reads the
// world the way a player's eyes do (where the player, the enemies, the horses and the current
// goal are) and walks a planned path over the level's walkable ground. It never kills,
// triggers or moves anything itself.
class AutoplayBot {
  public:
    enum class Outcome { Playing, Completed, Failed, Timeout };

    // STANDSTILL: presses play, then never touches a control again (a level that can be lost
    // must be lost this way). SKILL: perfect eyes and hands, or a person's (see HumanLimits.h).
    AutoplayBot(int level, uint64_t seed, bool standStill,
                autoplay::Skill skill = autoplay::Skill::Expert);

    // Reads the world and sets the controls for the next frame; call once before each frame.
    void Tick();
    Outcome Result() const { return outcome_; }
    bool Done() const { return outcome_ != Outcome::Playing; }
    // Game seconds and frames since play was pressed.
    double Seconds() const { return seconds_; }
    long Frames() const { return frames_; }
    // Game seconds the bot gives the level before it calls it a timeout.
    double Budget() const { return budget_; }
    // A line for the log when something unexpected held the bot up (empty when nothing did).
    const std::string& Trouble() const { return trouble_; }

    static const char* Name(Outcome o);

    // The opponent to turn to from FROM: the nearest living character not on OWN's side (any,
    // without OWN) but for those in LEFTBE; one on another floor (3 m up or down) counts as
    // 20 m farther, since the way to it is long. DISTANCE: how near it counts as.
    struct Foe {
        iron::Object* who = nullptr;
        float distance = 1e9f;
    };
    static Foe NearestFoe(glm::vec3 from, const Health* own,
                          const std::vector<iron::Object*>& leftBe = {});
    // What the level placed inside a wall, one line each (checked once, just after spawning).
    const std::vector<std::string>& Layout() const { return layout_; }

  private:
    void BeforePlay();
    void Play();
    void Aim(iron::Object* player);
    void Watch();
    void Fight(iron::Object* self, iron::Object* enemy, glm::vec3 at, bool bow);
    void Go(iron::Object* self, glm::vec3 target, float arrive);
    void Steer(glm::vec3 dir, float speed);
    // One of the HUD's controls, as PlayerUIManager holds it.
    using HudControl = iron::Ref<iron::Object> PlayerUIManager::*;
    bool Press(HudControl control, double minGap = 0.3);
    bool PressObject(iron::Object* o);
    static iron::Object* Hud(HudControl control);
    void Release();
    void CheckLayout();
    void Trace();
    bool trace_ = false;
    std::vector<std::string> layout_;

    int level_;
    bool still_;
    autoplay::Limits limits_;
    autoplay::DelayedSight sight_;
    autoplay::Hand hand_;
    std::mt19937 rng_;
    Outcome outcome_ = Outcome::Playing;
    bool started_ = false;
    double seconds_ = 0;
    long frames_ = 0;
    double budget_ = 240;
    double now_ = 0;  // game seconds since play, for the bot's own timers
    double beforePlay_ = 0;
    std::string trouble_;

    // Path following.
    NavGrid grid_;
    std::vector<glm::vec2> path_;
    size_t pathAt_ = 0;
    glm::vec3 pathGoal_{1e9f};
    double replanAt_ = -1;
    bool unreachable_ = false;
    // A lever (action volume) on the way to a barred goal.
    iron::Ref<iron::Object> lever_;
    double leverSince_ = 0;
    double leverCooldown_ = 0;
    // Stuck detection.
    glm::vec3 lastPos_{1e9f};
    double lastMoveCheck_ = 0;
    double wiggleUntil_ = -1;
    float wiggleSign_ = 1;
    std::vector<std::pair<HudControl, double>> pressed_;
    // The characters as the player knows them (a reaction time late for a person): where and
    // how fast.
    struct Seen {
        iron::Ref<iron::Object> who;
        glm::vec3 at{0.0f};
        glm::vec3 velocity{0.0f};
    };
    std::vector<Seen> seen_;
    // The lowest health the player was left with (for the level's report).
    float lowestHealth_ = 1e9f;

  public:
    float LowestHealth() const { return lowestHealth_ > 1e8f ? 0.0f : lowestHealth_; }

  private:
    // On a bow stand: the raider aimed at, whether the way to it is open, and since when.
    iron::Ref<iron::Object> aimTarget_;
    bool aimClear_ = false;
    double aimChosenAt_ = -1e9;
    // A person looking round for raiders it cannot see: which way, and until when.
    float scanSign_ = 1;
    double scanTurnAt_ = 0;
    // Opponents the bot found no way to, and until when it leaves them be.
    std::vector<std::pair<iron::Ref<iron::Object>, double>> unreachableFoes_;
};

// Plays LEVEL (0-based) in the running game from loading the gameplay scene to its outcome, a
// frame of 1/30 s at a time. The game must be started (classes, store, content).
struct AutoplayReport {
    int level = 0;
    std::string result;
    double seconds = 0;
    long frames = 0;
    // The novice's line also gives its skill and the lowest health it was left with.
    autoplay::Skill skill = autoplay::Skill::Expert;
    float lowestHealth = 0;
    std::string JsonLine() const;
};
AutoplayReport PlayLevel(int level, uint64_t seed, bool standStill,
                         autoplay::Skill skill = autoplay::Skill::Expert);
