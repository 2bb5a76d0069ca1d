#pragma once

class ItemManager;

// The game's equip operations on the kit's item manager, by the positions of the item list:
// 0 axe, 1 short katana, 3 short sword, 6 shield, 7 great sword, 10 bow. Melee weapons go to
// area 0, the bow and the shield to area 1. Registered on "ItemManager" so content and the
// console reach them like the kit's own operations.
namespace ItemManagerOps {

inline constexpr int kAxe = 0, kShortKatana = 1, kShortSword = 3, kShield = 6, kGreatSword = 7,
                     kBow = 10;
// The item list must reach the bow's position.
inline constexpr int kItemsNeeded = 11;
inline constexpr int kMeleeArea = 0, kOffHandArea = 1;
inline constexpr float kShieldDelay = 0.5f;

void EquipAxe(ItemManager& m);
void EquipShortKatana(ItemManager& m);
void EquipShortSword(ItemManager& m);
void EquipGreatSword(ItemManager& m);
void EquipBow(ItemManager& m);
// Starts the routine that hands the shield half a second later.
void EquipSheild(ItemManager& m);
void UnEquip_Custom(ItemManager& m);
void PickRandomWeapon(ItemManager& m);

}  // namespace ItemManagerOps
