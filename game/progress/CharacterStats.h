#pragma once
#include <string>

// What each buyable character brings, in percent, as the character screen shows it and as a
// level plays it: damage, accuracy, range and the arrow stock.
struct CharacterStats {
    int damage, accuracy, range, arrows;
};

constexpr int kCharacterCount = 5;
constexpr CharacterStats kCharacterStats[kCharacterCount] = {
    {50, 55, 60, 45}, {55, 60, 65, 50}, {60, 65, 70, 55}, {65, 75, 75, 65}, {70, 75, 80, 67},
};

// The stats of character INDEX, or nullptr out of range.
inline const CharacterStats* StatsOfCharacter(int index) {
    return index >= 0 && index < kCharacterCount ? &kCharacterStats[index] : nullptr;
}

inline std::string PercentText(int value) {
    return std::to_string(value) + " %";
}
