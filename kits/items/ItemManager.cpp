/*
 * Reads and writes item entries as JSON, supplies a built-in item list, and tracks what a
 * character holds in its two equip areas. Equip requests go through AutoEquipItem, which checks
 * them and calls Put at once or after a delay. Put clears whatever conflicts, records the index in
 * current_, creates the model and then tells the listeners; UnequipCurrentItem undoes this. Both
 * bring the bow components into line through SyncBow before listeners run. Items are addressed by
 * their position in the list, so Awake has to fill it before Start equips from it.
 */
#include "kits/items/ItemManager.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Registrar.h"
#include "engine/Registry.h"
#include "kits/combat/Bow.h"
#include "kits/render/MeshRenderer.h"

namespace iron {

// Starts from a default entry, so a key left out of the JSON keeps the default from ItemEntry and
// nothing survives from the old value of v. An unknown key is an error rather than ignored, which
// catches misspelt fields.
void Codec<ItemEntry>::Read(ItemEntry& v, const json& j, FieldContext& ctx) {
    if (!j.is_object()) throw FieldError("expected an item object");
    v = ItemEntry{};
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        try {
            if (k == "name")
                Codec<std::string>::Read(v.name, *it, ctx);
            else if (k == "kind")
                Codec<std::string>::Read(v.kind, *it, ctx);
            else if (k == "damage")
                Codec<float>::Read(v.damage, *it, ctx);
            else if (k == "reach")
                Codec<float>::Read(v.reach, *it, ctx);
            else if (k == "arc")
                Codec<float>::Read(v.arc, *it, ctx);
            else if (k == "swingTime")
                Codec<float>::Read(v.swingTime, *it, ctx);
            else if (k == "blockFraction")
                Codec<float>::Read(v.blockFraction, *it, ctx);
            else if (k == "mesh")
                Codec<std::string>::Read(v.mesh, *it, ctx);
            else if (k == "size")
                Codec<glm::vec3>::Read(v.size, *it, ctx);
            else if (k == "color")
                Codec<glm::vec4>::Read(v.color, *it, ctx);
            else
                throw FieldError("unknown item field");
        } catch (const FieldError& e) {
            // Puts the key in front of the message, so a misspelt "damge" reports: "damge":
            // unknown item field.
            throw FieldError("\"" + k + "\": " + e.what());
        }
    }
    // Checked after the loop because keys may come in any order and a missing kind has its default
    // by then. The rest of the code compares these exact strings.
    if (v.kind != "melee" && v.kind != "bow" && v.kind != "shield")
        throw FieldError("\"kind\": expected \"melee\", \"bow\" or \"shield\"");
    if (v.swingTime <= 0) throw FieldError("\"swingTime\": expected more than 0");
}

// Uses the same keys as Read, which rejects any other, so a new field has to be added to both.
json Codec<ItemEntry>::Write(const ItemEntry& v) {
    return json{{"name", v.name},
                {"kind", v.kind},
                {"damage", Codec<float>::Write(v.damage)},
                {"reach", Codec<float>::Write(v.reach)},
                {"arc", Codec<float>::Write(v.arc)},
                {"swingTime", Codec<float>::Write(v.swingTime)},
                {"blockFraction", Codec<float>::Write(v.blockFraction)},
                {"mesh", v.mesh},
                {"size", Codec<glm::vec3>::Write(v.size)},
                {"color", Codec<glm::vec4>::Write(v.color)}};
}

}  // namespace iron

// Built on the first call and shared afterwards. Positions are part of the contract: EquipItem
// looks for the shield at index 6, so inserting an entry before it would break the pairing.
const std::vector<ItemEntry>& ItemList::Defaults() {
    // Leaves kind, mesh and blockFraction at their ItemEntry defaults; the shield and the bow
    // below start from this helper and then override what differs.
    auto melee = [](const char* name, float dmg, float reach, float arc, float swing,
                    glm::vec3 size, glm::vec4 color) {
        ItemEntry e;
        e.name = name;
        e.damage = dmg;
        e.reach = reach;
        e.arc = arc;
        e.swingTime = swing;
        e.size = size;
        e.color = color;
        return e;
    };
    static const std::vector<ItemEntry> list = [&] {
        glm::vec4 steel(0.79f, 0.81f, 0.84f, 1), wood(0.42f, 0.29f, 0.12f, 1);
        std::vector<ItemEntry> v;
        v.push_back(melee("axe", 30, 1.7f, 100, 0.8f, {0.08f, 0.85f, 0.25f}, steel));
        v.push_back(melee("short katana", 22, 1.9f, 110, 0.5f, {0.05f, 0.95f, 0.08f}, steel));
        v.push_back(melee("club", 14, 1.5f, 90, 0.6f, {0.1f, 0.8f, 0.1f}, wood));
        v.push_back(melee("short sword", 20, 1.7f, 100, 0.55f, {0.06f, 0.8f, 0.1f}, steel));
        v.push_back(melee("spear", 24, 2.6f, 40, 0.75f, {0.05f, 1.6f, 0.05f}, wood));
        v.push_back(melee("mace", 26, 1.6f, 90, 0.8f, {0.1f, 0.8f, 0.1f}, steel));
        // Index 6. Damage, reach and arc are 0 as it is not swung, but swingTime is still 1
        // because Codec::Read refuses 0.
        ItemEntry shield =
            melee("shield", 0, 0, 0, 1, {0.6f, 0.04f, 0.6f}, {0.54f, 0.17f, 0.17f, 1});
        shield.kind = "shield";
        shield.mesh = "cylinder";
        shield.blockFraction = 0.7f;
        v.push_back(shield);
        // With an arc of 140 this passes the 130 degree limit in EquipItem and so is held without
        // the shield.
        v.push_back(melee("great sword", 40, 2.3f, 140, 1.0f, {0.08f, 1.3f, 0.14f}, steel));
        v.push_back(melee("dagger", 12, 1.2f, 70, 0.35f, {0.04f, 0.45f, 0.06f}, steel));
        v.push_back(melee("hammer", 34, 1.6f, 90, 0.95f, {0.12f, 0.9f, 0.12f}, wood));
        ItemEntry bow = melee("bow", 30, 0, 0, 0.6f, {0.05f, 1.1f, 0.05f}, wood);
        bow.kind = "bow";
        v.push_back(bow);
        return v;
    }();
    return list;
}

void ItemManager::Awake() {
    // A list set on the component wins over the asset, and the asset over the defaults. The
    // entries are copied, so later lookups use this component's own list.
    if (items.empty()) items = itemList ? itemList->items : ItemList::Defaults();
    for (const std::string& name : hideChildren)
        if (iron::Object* c = GetObject()->FindChild(name)) c->SetActive(false);
}

void ItemManager::Start() {
    for (int item : startItems) {
        // The range is checked here as well as in AutoEquipItem, because the next line already
        // reads the entry's kind.
        if (item < 0 || static_cast<size_t>(item) >= items.size()) continue;
        // Order matters, since a later item displaces one it conflicts with. With the default
        // list, {3, 6} gives short sword and shield, while {3, 10} ends with the bow alone.
        AutoEquipItem(item, items[static_cast<size_t>(item)].kind == "melee" ? 0 : 1, true, true);
    }
    // Needed even when startItems is empty: it switches off bow components that begin enabled with
    // no bow in hand.
    SyncBow();
}

void ItemManager::EquipItem(int item) {
    // Both areas are emptied first, so an invalid index such as -1 leaves the fists. It also means
    // that choosing the item already held builds its model anew.
    UnequipCurrentItem(0, true);
    UnequipCurrentItem(1, true);
    if (item < 0 || static_cast<size_t>(item) >= items.size()) return;
    const ItemEntry& e = items[static_cast<size_t>(item)];
    AutoEquipItem(item, e.kind == "melee" ? 0 : 1, true, false);
    constexpr size_t kShield = 6;
    // There is no two-handed flag; the width of the swing decides. The short katana at 110 brings
    // the shield along, the great sword at 140 does not.
    bool twoHanded = e.arc >= 130.0f;
    if (e.kind == "melee" && !twoHanded && items.size() > kShield &&
        items[kShield].kind == "shield")
        AutoEquipItem(static_cast<int>(kShield), 1, true, true);
}

void ItemManager::OnDestroy() {
    for (auto& m : model_)
        if (m) iron::Engine::Get().Destroy(m.get());
}

int ItemManager::CurrentItem(int area) const {
    return area >= 0 && area < kAreas ? current_[area] : -1;
}

// Checks the index against the list again, so callers get nullptr both for an empty area and for
// an index the list no longer covers.
const ItemEntry* ItemManager::Equipped(int area) const {
    int i = CurrentItem(area);
    return i >= 0 && static_cast<size_t>(i) < items.size() ? &items[static_cast<size_t>(i)]
                                                           : nullptr;
}

bool ItemManager::HasBow() const {
    const ItemEntry* e = Equipped(1);
    return e && e->kind == "bow";
}

Hands::Swing ItemManager::MeleeSwing() const {
    // The braces fill Swing by position, in the order reach, arc, damage, swing time.
    if (const ItemEntry* e = Equipped(0)) return {e->reach, e->arc, e->damage, e->swingTime};
    return {unarmedReach, unarmedArc, unarmedDamage, unarmedSwingTime};
}

bool ItemManager::Loose() {
    if (!HasBow()) return false;
    auto* shooter = GetComponent<ShooterManager>();
    return shooter && shooter->Shoot();
}

float ItemManager::BlockFraction() const {
    const ItemEntry* e = Equipped(1);
    // The kind is tested too, so a blockFraction given to a bow has no effect.
    return e && e->kind == "shield" ? e->blockFraction : 0.0f;
}

double ItemManager::SinceDraw() const {
    return iron::Time().time - drawStart_;
}

// The area is checked first because it later indexes current_ and model_, then the item, then
// whether the two match: melee goes to 0, any other kind to 1. A refused request changes nothing.
void ItemManager::AutoEquipItem(int item, int area, bool immediate, bool skipAnimation) {
    if (area < 0 || area >= kAreas) {
        iron::Log::Write("ItemManager: no equip area " + std::to_string(area));
        return;
    }
    if (item < 0 || static_cast<size_t>(item) >= items.size()) {
        iron::Log::Write("ItemManager: no item " + std::to_string(item) + " in a list of " +
                         std::to_string(items.size()));
        return;
    }
    const ItemEntry& e = items[static_cast<size_t>(item)];
    bool rightArea = e.kind == "melee" ? area == 0 : area == 1;
    if (!rightArea) {
        iron::Log::Write("ItemManager: " + e.name + " does not go into area " +
                         std::to_string(area));
        return;
    }
    if (immediate || equipTime <= 0) {
        Put(item, area, skipAnimation);
        return;
    }
    // The timer is named after the area, which lets UnequipCurrentItem cancel a pending equip by
    // the same name.
    Invoke("Equip" + std::to_string(area), equipTime,
           [this, item, area, skipAnimation] { Put(item, area, skipAnimation); });
}

// Expects an area and item that AutoEquipItem has already checked. Anything displaced goes through
// UnequipCurrentItem, so its listeners hear of it before those of the new item.
void ItemManager::Put(int item, int area, bool skipAnimation) {
    // Equipping what is already in hand does nothing, and raises no event, as long as its model
    // still exists.
    if (current_[area] == item && model_[area]) return;
    if (current_[area] >= 0) UnequipCurrentItem(area, true);
    const ItemEntry& e = items[static_cast<size_t>(item)];
    // Two hands for the bow: it and a melee weapon do not go together.
    if (e.kind == "bow" && current_[0] >= 0) UnequipCurrentItem(0, true);
    // Only a bow has to leave area 1 for a melee weapon; a shield stays.
    if (e.kind == "melee" && HasBow()) UnequipCurrentItem(1, true);

    // Set before PlaceModels and SyncBow, which both find the entry through current_.
    current_[area] = item;
    iron::Object* model = iron::Engine::Get().CreateObject("Item_" + e.name, GetObject());
    auto* mr = model->AddComponent<MeshRenderer>();
    mr->mesh = e.mesh;
    mr->color = e.color;
    model->localScale = e.size;
    model_[area] = model;
    if (!skipAnimation) drawStart_ = iron::Time().time;
    // Places the new model right away instead of leaving it at the character's origin until the
    // next LateUpdate.
    PlaceModels();
    SyncBow();
    // A listener may destroy this component. The reference then tests false, and onEquipped, a
    // member, is not touched.
    iron::Ref<ItemManager> alive(this);
    equipped.Raise(*this, area, item);
    if (alive) iron::InvokeActions(onEquipped, item);
}

// Looks for the bone under the character first, then under a child named "Body". May return
// nullptr, for which PlaceModels has a fallback.
iron::Object* ItemManager::Bone(int area) const {
    iron::Object* self = GetObject();
    const std::string& name = area == 0 ? handBone : offHandBone;
    iron::Object* bone = self->FindChild(name);
    if (!bone)
        if (iron::Object* body = self->FindChild("Body")) bone = body->FindChild(name);
    return bone;
}

void ItemManager::LateUpdate() {
    PlaceModels();
}

void ItemManager::PlaceModels() {
    // The models hang under the character itself, not under the arms: the arms are scaled
    // unevenly, which would bend a turned blade. Each frame they take the hand's place.
    iron::Object* self = GetObject();
    for (int area = 0; area < kAreas; ++area) {
        iron::Object* model = model_[area].get();
        const ItemEntry* e = Equipped(area);
        if (!model || !e) continue;
        iron::Object* bone = Bone(area);
        glm::quat armRot = bone ? bone->Rotation() : self->Rotation();
        // The hand is a point 0.95 down the bone's own y axis, taken through its world matrix so
        // that the arm's scale counts. Without a bone it is a fixed spot beside the character, 0.4
        // to the right for area 0 and to the left for area 1.
        glm::vec3 hand =
            bone ? glm::vec3(bone->WorldMatrix() * glm::vec4(0, -0.95f, 0, 1))
                 : self->Position() + self->Rotation() * glm::vec3(area ? -0.4f : 0.4f, 1.0f, 0.3f);
        glm::quat rot;
        glm::vec3 centre;
        if (e->kind == "shield") {
            glm::vec3 forearm =
                bone ? glm::vec3(bone->WorldMatrix() * glm::vec4(0, -0.4f, 0, 1)) : hand;
            // The quarter turn about z lays the disc's thin y axis along the arm's x axis, so its
            // flat face lies against the forearm.
            rot = armRot * glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
            centre = forearm + armRot * glm::vec3(-0.08f, 0, 0.05f);
        } else if (e->kind == "bow") {
            rot = armRot * glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0));
            centre = hand;
        } else {
            // Held in the fist, the blade forward and up.
            rot = armRot * glm::angleAxis(glm::radians(70.0f), glm::vec3(1, 0, 0));
            // A model is positioned by its centre, so it moves half its length along the blade to
            // keep the lower end in the fist: 0.8 for the spear, whose size.y is 1.6.
            centre = hand + rot * glm::vec3(0, e->size.y * 0.5f, 0);
        }
        model->SetPosition(centre);
        model->SetRotation(rot);
    }
}

void ItemManager::UnequipCurrentItem(int area, bool skipAnimation) {
    if (area < 0 || area >= kAreas) return;
    // Comes before the empty check, so an equip still waiting on its timer is dropped even when
    // the area holds nothing yet.
    CancelInvoke("Equip" + std::to_string(area));
    int item = current_[area];
    if (item < 0) return;
    // Cleared before SyncBow and the event, so HasBow and the listeners already see the area
    // empty; the old index lives on in item.
    current_[area] = -1;
    if (model_[area]) iron::Engine::Get().Destroy(model_[area].get());
    model_[area] = nullptr;
    if (!skipAnimation) drawStart_ = iron::Time().time;
    SyncBow();
    iron::Ref<ItemManager> alive(this);
    unequipped.Raise(*this, area, item);
    if (alive) iron::InvokeActions(onUnequipped, item);
}

// Keeps each BowWeapon on the character enabled exactly while a bow is in area 1. Has to run after
// every change to current_.
void ItemManager::SyncBow() {
    bool want = HasBow();
    for (BowWeapon* bow : GetObject()->GetComponentsInChildren<BowWeapon>(true))
        if (bow->Enabled() != want) bow->SetEnabled(want);
}

namespace {
void RegisterItemManager() {
    auto& r = iron::Registry::Get();
    r.Asset<ItemList>("ItemList").Field("items", &ItemList::items);
    r.Class<ItemManager>("ItemManager")
        .Field("items", &ItemManager::items)
        .Field("itemList", &ItemManager::itemList)
        .Field("handBone", &ItemManager::handBone)
        .Field("offHandBone", &ItemManager::offHandBone)
        .Field("hideChildren", &ItemManager::hideChildren)
        .Field("equipTime", &ItemManager::equipTime)
        .Field("unarmedDamage", &ItemManager::unarmedDamage, iron::must::NotNegative{})
        .Field("unarmedReach", &ItemManager::unarmedReach, iron::must::Positive{})
        .Field("unarmedArc", &ItemManager::unarmedArc)
        .Field("unarmedSwingTime", &ItemManager::unarmedSwingTime, iron::must::Positive{})
        .Field("onEquipped", &ItemManager::onEquipped)
        .Field("onUnequipped", &ItemManager::onUnequipped)
        .Field("startItems", &ItemManager::startItems)
        .Op("AutoEquipItem", &ItemManager::AutoEquipItem)
        .Op("EquipItem", &ItemManager::EquipItem)
        .Op("UnequipCurrentItem", &ItemManager::UnequipCurrentItem);
}
}  // namespace
IRON_REGISTER_CLASSES(RegisterItemManager);
