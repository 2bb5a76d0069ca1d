#include "game/levelflow/LevelStars.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace stars {

Reached Check(const Run& run, const Marks& marks) {
    Reached r;
    r.time = run.seconds <= marks.seconds;
    r.enemies = run.enemiesDefeated >= marks.enemies;
    // A hair under the mark still reaches it: shares are figures of float hit points.
    r.health = run.healthLeft + 1e-4f >= marks.health;
    return r;
}

int For(const Run& run, const Marks& marks) {
    return std::max(1, Check(run, marks).Count());
}

std::string Clock(float seconds) {
    int whole = static_cast<int>(std::ceil(std::max(seconds, 0.0f) - 1e-3f));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d:%02d", whole / 60, whole % 60);
    return buf;
}

}  // namespace stars
