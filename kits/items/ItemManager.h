#pragma once
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Content.h"
#include "engine/Event.h"
#include "engine/Ref.h"
#include "kits/base/Hands.h"

// One thing a character can hold. Melee weapons go to area 0; the bow and the shield to
// area 1. The hand model is a primitive mesh of the given size and colour.
struct ItemEntry {
    std::string name;
    std::string kind = "melee";  // "melee", "bow" or "shield"
    float damage = 10.0f;
    float reach = 1.6f;          // metres in front of the holder
    float arc = 90.0f;           // degrees, the whole sweep of a swing
    float swingTime = 0.6f;      // seconds from the start of a swing to the next one
    float blockFraction = 0.0f;  // shield: share of a blow from the front that it stops
    std::string mesh = "box";
    glm::vec3 size{0.06f, 0.9f, 0.1f};
    glm::vec4 color{0.79f, 0.81f, 0.84f, 1.0f};
};

namespace iron {
template <>
struct Codec<ItemEntry> {
    static void Read(ItemEntry& v, const json& j, FieldContext& ctx);
    static json Write(const ItemEntry& v);
};
}  // namespace iron

// The item list as a data asset (content/data/ItemList.json): entries in a fixed order, which
// game code addresses by position.
class ItemList : public iron::DataAsset {
  public:
    std::vector<ItemEntry> items;
    // The list the kit falls back on when no asset is given: the same positions as the file.
    static const std::vector<ItemEntry>& Defaults();
};

// What a character holds, by equip area. Equipping an item shows its model in the hand (the
// child named by handBone, or offHandBone for area 1) and, for the bow, switches on the bow
// component; unequipping takes both away. A bow needs both hands, so it leaves with a melee
// weapon equipped into area 0 and the other way round. It is the character's Hands: how its
// swing goes, whether it draws a bow (looses through the ShooterManager) and how much a shield
// blocks.
class ItemManager : public iron::Component, public Hands {
  public:
    static constexpr int kAreas = 2;

    std::vector<ItemEntry> items;       // empty in content: taken from itemList
    iron::AssetRef<ItemList> itemList;  // usually "ItemList"
    std::string handBone = "ArmR";      // child that carries area 0's model
    std::string offHandBone = "ArmL";   // child that carries area 1's model
    // Children the template draws as fixed gear (a sword at the belt); hidden while the manager
    // decides what is in hand.
    std::vector<std::string> hideChildren;
    float equipTime = 0.35f;  // the drawing motion when it is not skipped
    // Fists: what a swing with nothing in area 0 does.
    float unarmedDamage = 5.0f;
    float unarmedReach = 1.3f;
    float unarmedArc = 90.0f;
    float unarmedSwingTime = 0.5f;
    std::vector<int> startItems;  // equipped at the start, in order, without animation
    iron::ActionList onEquipped;
    iron::ActionList onUnequipped;

    // This character's own listeners (area, item).
    iron::Event<ItemManager&, int, int> equipped;
    iron::Event<ItemManager&, int, int> unequipped;

    // Equips entry ITEM into AREA. immediate: in hand now, else after equipTime; skipAnimation:
    // no drawing motion. An item out of range, an unknown area or an item of the wrong kind for
    // the area is refused with a log line.
    void AutoEquipItem(int item, int area, bool immediate, bool skipAnimation);
    // For a weapon control: empties both hands and equips ITEM into its own area at once (-1:
    // fists only); a one-handed melee weapon takes the shield (position 6) along when the list
    // has one.
    void EquipItem(int item);
    // Takes AREA's item away (nothing when empty).
    void UnequipCurrentItem(int area, bool skipAnimation);
    // The entry in AREA, -1 when empty.
    int CurrentItem(int area) const;
    const ItemEntry* Equipped(int area) const;
    bool HasBow() const override;
    // The shield's share of a blow that comes from the front, 0 without a shield.
    float BlockFraction() const override;
    // The melee weapon in area 0, or the fists.
    Swing MeleeSwing() const override;
    // Shoots with the bow in hand (the character's ShooterManager).
    bool Loose() override;
    // Seconds since the last equip motion began (for the drawing pose); large when none.
    double SinceDraw() const;

    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

  private:
    iron::Object* Bone(int area) const;
    void PlaceModels();
    void Put(int item, int area, bool skipAnimation);
    void SyncBow();
    int current_[kAreas] = {-1, -1};
    iron::Ref<iron::Object> model_[kAreas];
    double drawStart_ = -1e9;
};
