/*
 * Equips fixed positions of the kit's item list into a melee or an off-hand area. The public
 * operations check the list's length, then equip at once; the one-handed melee weapons also start
 * a coroutine that adds the shield later. Registration attaches these functions to the existing
 * ItemManager class.
 */
#include "game/gameplay/hud/ItemManagerOps.h"

#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Registrar.h"
#include "engine/Registry.h"
#include "engine/Routine.h"
#include "game/gameplay/hud/KitHud.h"

namespace ItemManagerOps {

namespace {

// A list too short for the game's positions is a content fault: say so once per call and
// equip nothing rather than reach past its end.
bool ListReaches(ItemManager& m) {
    // One length serves all weapons: a list of 10 items is refused even for the axe at position 0,
    // because the bow at 10 needs 11.
    if (static_cast<int>(m.items.size()) >= kItemsNeeded) return true;
    iron::Log::Write("ItemManager on " + m.GetObject()->Path() + " holds " +
                     std::to_string(m.items.size()) + " items; the game's weapons need " +
                     std::to_string(kItemsNeeded));
    return false;
}

void EquipInto(ItemManager& m, int item, int area) {
    m.AutoEquipItem(item, area, true, false);
}

iron::Routine ShieldAfterDelay(iron::Ref<ItemManager> m) {
    co_await iron::WaitForSeconds{kShieldDelay};
    // Both the manager and its list are checked after the wait, since either may have changed
    // during the half second.
    if (m && ListReaches(*m)) EquipInto(*m, kShield, kOffHandArea);
}

void MeleeWithShield(ItemManager& m, int item) {
    // Returning here also skips the shield, so a short list logs one line for the call rather than
    // a second after the delay.
    if (!ListReaches(m)) return;
    EquipInto(m, item, kMeleeArea);
    EquipSheild(m);
}

}  // namespace

void EquipAxe(ItemManager& m) {
    MeleeWithShield(m, kAxe);
}
void EquipShortKatana(ItemManager& m) {
    MeleeWithShield(m, kShortKatana);
}
void EquipShortSword(ItemManager& m) {
    MeleeWithShield(m, kShortSword);
}
void EquipGreatSword(ItemManager& m) {
    // Takes the melee area without starting the shield routine; whatever the off hand holds is not
    // touched here.
    if (ListReaches(m)) EquipInto(m, kGreatSword, kMeleeArea);
}
void EquipBow(ItemManager& m) {
    if (ListReaches(m)) EquipInto(m, kBow, kOffHandArea);
}
void EquipSheild(ItemManager& m) {
    // The routine runs on the item manager itself, and the list is not checked until the delay is
    // over.
    m.StartCoroutine(ShieldAfterDelay(&m));
}
void UnEquip_Custom(ItemManager& m) {
    // Clears both areas, so a melee weapon with its shield and a bow are handled by the same call.
    m.UnequipCurrentItem(kMeleeArea, true);
    m.UnequipCurrentItem(kOffHandArea, true);
}
void PickRandomWeapon(ItemManager& m) {
    // Draws among four weapons, with the bow taking whatever is not 0, 1 or 2. The great sword is
    // not in the draw.
    switch (iron::Random::Range(0, 4)) {
        case 0:
            EquipAxe(m);
            break;
        case 1:
            EquipShortSword(m);
            break;
        case 2:
            EquipShortKatana(m);
            break;
        default:
            EquipBow(m);
            break;
    }
}

}  // namespace ItemManagerOps

namespace {
void RegisterItemManagerOps() {
    namespace ops = ItemManagerOps;
    iron::Registry::Get()
        .Extend<ItemManager>("ItemManager")
        .Op("EquipAxe", &ops::EquipAxe)
        .Op("EquipShortKatana", &ops::EquipShortKatana)
        .Op("EquipShortSword", &ops::EquipShortSword)
        .Op("EquipGreatSword", &ops::EquipGreatSword)
        .Op("EquipBow", &ops::EquipBow)
        .Op("EquipSheild", &ops::EquipSheild)
        .Op("UnEquip_Custom", &ops::UnEquip_Custom)
        .Op("PickRandomWeapon", &ops::PickRandomWeapon);
}
}  // namespace
IRON_REGISTER_EXTENSIONS(RegisterItemManagerOps);
