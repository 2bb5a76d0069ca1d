#pragma once

// What the mission triggers do in particular levels, by 0-based level index. Levels not
// listed take the first rule of each enumeration.
namespace gameplay {

enum class TaskRule {
    CompleteLevel,    // completion 1 s later; the task stays armed
    RemoveNextStage,  // the next-stage object and the task switch off
    OpenNextStage,    // the next-stage object switches on, the task off
};
enum class SecondTaskRule {
    CompleteLevel,  // completion 2 s later, then the task switches off
    BowStand,       // the HUD switches to the bow alone, then the task switches off
};

struct TaskRow {
    int level;
    TaskRule rule;
};
struct SecondTaskRow {
    int level;
    SecondTaskRule rule;
};

inline constexpr TaskRow kLevelTaskRules[] = {
    {1, TaskRule::RemoveNextStage},
    {8, TaskRule::OpenNextStage},
    {19, TaskRule::OpenNextStage},
};
inline constexpr SecondTaskRow kLevelSecondTaskRules[] = {
    {19, SecondTaskRule::BowStand},
};
// The level whose flag group is hidden from the start.
inline constexpr int kLevelWithoutFlags = 19;
// The level whose task volumes ring their completion sound.
inline constexpr int kLevelWithTaskAudio = 6;

constexpr TaskRule LevelTaskRuleFor(int level) {
    for (const auto& row : kLevelTaskRules)
        if (row.level == level) return row.rule;
    return TaskRule::CompleteLevel;
}
constexpr SecondTaskRule LevelSecondTaskRuleFor(int level) {
    for (const auto& row : kLevelSecondTaskRules)
        if (row.level == level) return row.rule;
    return SecondTaskRule::CompleteLevel;
}

// Delays, in seconds of game time, from entering a volume to the outcome.
inline constexpr float kFlagCompleteDelay = 1.0f;
inline constexpr float kTaskCompleteDelay = 1.0f;
inline constexpr float kSecondTaskCompleteDelay = 2.0f;
inline constexpr float kFinishPointDelay = 2.0f;
inline constexpr float kLastWaypointDelay = 2.0f;
inline constexpr float kDoorOpenCompleteDelay = 5.0f;
inline constexpr float kDoorVolumeLifetime = 3.0f;
inline constexpr float kForbiddenObjectFailDelay = 1.0f;

}  // namespace gameplay
