#pragma once

// What the death of a level's last registered enemy does, by 0-based level index.
namespace gameplay {

enum class LastEnemyRule {
    CompleteLevel,   // the level completes 4 s later
    ShowLastTask,    // the level's final task trigger appears and waits for the player
    NothingFurther,  // another trigger of the level ends it
    BringMainEnemy,  // the main enemy comes out and must die too
};

struct LastEnemyRow {
    int level;
    LastEnemyRule rule;
};

// Levels not listed complete.
inline constexpr LastEnemyRow kLastEnemyRules[] = {
    {6, LastEnemyRule::ShowLastTask},    {7, LastEnemyRule::ShowLastTask},
    {8, LastEnemyRule::ShowLastTask},    {15, LastEnemyRule::NothingFurther},
    {17, LastEnemyRule::BringMainEnemy}, {18, LastEnemyRule::ShowLastTask},
};

constexpr LastEnemyRule LastEnemyRuleFor(int level) {
    for (const auto& row : kLastEnemyRules)
        if (row.level == level) return row.rule;
    return LastEnemyRule::CompleteLevel;
}

inline constexpr float kCompleteAfterLastEnemy = 4.0f;
inline constexpr float kFailAfterDeath = 3.0f;
inline constexpr float kCompleteAfterMainEnemy = 1.0f;

}  // namespace gameplay
