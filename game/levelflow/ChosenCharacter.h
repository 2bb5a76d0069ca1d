#pragma once

namespace iron {
class Object;
}

// The character and skin chosen on the character screen, brought into a level: the player's
// controller takes the character's damage, accuracy and range, its shooter the arrow stock, and
// its body the skin's cloth. Out-of-range choices play the first character with its first skin.
void ApplyChosenCharacter(iron::Object* player, int character, int skin);
