#pragma once
#include <string>

// How a completed run scores on the results screen, from its figures and the level's marks.
namespace stars {

struct Run {
    float seconds = 0;  // of play, pauses left out
    int enemiesDefeated = 0;
    float healthLeft = 0;  // share of the player's health, 0 to 1
};

struct Marks {
    float seconds = 60;   // finish within this
    int enemies = 0;      // defeat at least this many
    float health = 0.5f;  // keep at least this share
};

// Which of the three marks the run reached, in the order time, enemies, health.
struct Reached {
    bool time = false, enemies = false, health = false;
    int Count() const { return int(time) + int(enemies) + int(health); }
};
Reached Check(const Run& run, const Marks& marks);

// One star for any completed run, two when two marks are reached, three when all are.
int For(const Run& run, const Marks& marks);

// "1:05" for 65 seconds (whole seconds, rounded up: 64.2 s reads 1:05).
std::string Clock(float seconds);

}  // namespace stars
