#pragma once
#include <array>
#include <initializer_list>

#include "game/gameplay/hud/PlayerUIManager.h"

// The HUD's layout by 0-based level index: which weapon buttons a level offers and which
// weapon it hands the player, and which buttons of the on-foot panel it shows.
namespace gameplay {

// Weapon button slots: 3 is the short sword's button, 4 the bow's.
inline constexpr int kWeaponSlots = 5;
// Levels laid out by the tables; any other index shows every weapon button and leaves the
// on-foot panel alone.
inline constexpr int kLaidOutLevels = 20;

using Weapon = PlayerUIManager::CurrentlyEquipedWeapon;

struct WeaponRow {
    std::initializer_list<int> levels;
    std::initializer_list<int> slots;
    Weapon startingWeapon;  // equipped 0.5 s after spawn; None: nothing is
};

inline const WeaponRow kWeaponRows[] = {
    {{0, 1, 8}, {}, Weapon::None},
    {{2, 5}, {3}, Weapon::ShortSword},
    {{3, 6, 11, 13, 16, 17}, {4}, Weapon::Bow},
    {{4, 9, 12}, {0, 2}, Weapon::ShortKatana},
    {{7}, {1, 2}, Weapon::Axe},
    {{10}, {0, 1, 2}, Weapon::ShortKatana},
    {{14, 15}, {0, 1, 2, 3}, Weapon::None},
    {{18, 19}, {0, 1, 2, 3}, Weapon::ShortKatana},
};
inline constexpr float kStartingWeaponDelay = 0.5f;

// The row of LEVEL, or nullptr outside the laid-out levels.
inline const WeaponRow* WeaponRowFor(int level) {
    for (const auto& row : kWeaponRows)
        for (int l : row.levels)
            if (l == level) return &row;
    return nullptr;
}

enum class Shown { Keep, On, Off };

// Columns of the on-foot panel, in the order the table sets them.
enum FootButton { kCombat, kCombat2, kJump, kZoom, kMount, kDisMount, kJoystick, kFootButtons };
using FootRow = std::array<Shown, kFootButtons>;

namespace foot_cells {
inline constexpr Shown on = Shown::On, off = Shown::Off, keep = Shown::Keep;
// clang-format off
inline constexpr std::array<FootRow, kLaidOutLevels> kFootRows = {{
    //  combat combat2 jump zoom mount dismount joystick
    {{  off,   off,    off, off, off,  off,     keep}},  // 0
    {{  off,   off,    on,  off, on,   on,      on }},  // 1
    {{  on,    off,    on,  off, off,  off,     on }},  // 2
    {{  on,    on,     off, off, off,  off,     off }},  // 3
    {{  on,    on,     on,  on,  off,  off,     on }},  // 4
    {{  on,    off,    on,  on,  off,  off,     on }},  // 5
    {{  on,    off,    on,  off, off,  off,     on }},  // 6
    {{  on,    off,    on,  off, off,  off,     on }},  // 7
    {{  on,    on,     on,  off, on,   on,      on }},  // 8
    {{  on,    off,    on,  on,  off,  off,     on }},  // 9
    {{  on,    on,     on,  off, off,  off,     on }},  // 10
    {{  on,    on,     off, off, off,  off,     off }},  // 11
    {{  on,    off,    on,  on,  off,  off,     on }},  // 12
    {{  on,    off,    off, on,  off,  off,     on }},  // 13
    {{  on,    on,     on,  off, on,   on,      on }},  // 14
    {{  on,    on,     on,  off, on,   on,      on }},  // 15
    {{  on,    off,    off, off, off,  off,     off }},  // 16
    {{  on,    off,    on,  off, off,  off,     on }},  // 17
    {{  on,    off,    on,  on,  off,  off,     on }},  // 18
    {{  on,    off,    on,  off, off,  off,     on }},  // 19
}};
// The bow stand of the last stand: the combat button alone.
inline constexpr FootRow kBowStandRow = {{on, off, off, off, off, off, off}};
// clang-format on
}  // namespace foot_cells
using foot_cells::kBowStandRow;
using foot_cells::kFootRows;

// Seconds the weapon buttons stay locked after a weapon change.
inline constexpr float kWeaponButtonsLock = 1.3f;

}  // namespace gameplay
