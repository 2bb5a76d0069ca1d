/*
 * Keeps icons on a HUD map in step with objects in the world. An enabled map adds itself to a
 * shared list, and MiniMapItem::ShowItem joins the latest one, creates the icon under that map's
 * root and registers for updates. From then on the map's LateUpdate calls Place for each
 * registered item, which turns its world position into an icon position and decides whether it
 * shows. Hiding an item keeps both icon and registration, so showing it again is cheap.
 */
#include "kits/minimap/MiniMap.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Registrar.h"
#include "engine/Registry.h"
#include "engine/UI.h"
#include "kits/base/Health.h"
#include "kits/base/Motion.h"

namespace {
// In the order the maps were enabled. It holds plain pointers, so OnDisable must take each map out
// again.
std::vector<MiniMap*>& LiveMiniMaps() {
    static std::vector<MiniMap*> v;
    return v;
}
}  // namespace

MiniMap* MiniMap::Current() {
    return LiveMiniMaps().empty() ? nullptr : LiveMiniMaps().back();
}

void MiniMap::OnEnable() {
    LiveMiniMaps().push_back(this);
}

void MiniMap::OnDisable() {
    auto& v = LiveMiniMaps();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

iron::Object* MiniMap::IconRoot() const {
    return iconRoot ? iconRoot.get() : GetObject();
}

float MiniMap::MapRadius() const {
    iron::ScreenRect r = IconRoot()->ScreenRectangle();
    // The shorter side decides, so the circle fits: a 200 by 160 rectangle gives 80.
    return std::min(r.w, r.h) * 0.5f;
}

glm::vec2 MiniMap::MapPosition(const glm::vec3& world) const {
    // Without a target or a usable radius everything maps to the centre, which also avoids
    // dividing by zero below.
    if (!target || worldRadius <= 0) return glm::vec2(0);
    glm::vec3 d = world - target->Position();
    glm::vec2 local(d.x, d.z);
    if (rotateWithTarget) {
        glm::vec3 fwd = motion::PlanarForward(target.get());
        // The facing turned a quarter to the right on the ground: facing +z gives +x. For a target
        // facing +x, an object 30 metres further along +x becomes (0, 30), straight up; with
        // worldRadius 60 and a map radius of 100 it shows at (0, 50).
        glm::vec3 right(fwd.z, 0, -fwd.x);
        local = glm::vec2(glm::dot(d, right), glm::dot(d, fwd));
    }
    return local * (MapRadius() / worldRadius);
}

void MiniMap::Register(MiniMapItem* item) {
    // ShowItem may run many times for one item, so a second entry is refused here.
    for (auto& r : items_)
        if (r.get() == item) return;
    items_.push_back(item);
}

// Sweeps out references to destroyed items along with the one asked for.
void MiniMap::Unregister(MiniMapItem* item) {
    items_.erase(
        std::remove_if(items_.begin(), items_.end(),
                       [item](const iron::Ref<MiniMapItem>& r) { return !r || r.get() == item; }),
        items_.end());
}

// Visibility is worked out afresh on each call from the item's flag, the target and the distance,
// so an icon hidden beyond the rim returns by itself once in range.
void MiniMap::Place(MiniMapItem& item) const {
    iron::Object* icon = item.iconObject.get();
    if (!icon) return;
    bool show = item.visible && target;
    glm::vec2 p(0);
    if (show) {
        p = MapPosition(item.GetObject()->Position());
        float rim = MapRadius();
        float len = glm::length(p);
        if (len > rim) {
            if (clampToBorder)
                p *= rim / len;
            else
                show = false;
        }
    }
    if (icon->rect) icon->rect->pos = p;
    icon->SetActive(show);
}

void MiniMap::LateUpdate() {
    // Dead references go first because the loop below dereferences every entry.
    items_.erase(std::remove_if(items_.begin(), items_.end(),
                                [](const iron::Ref<MiniMapItem>& r) { return !r; }),
                 items_.end());
    for (auto& item : items_) Place(*item);
}

void MiniMapItem::ShowItem() {
    MiniMap* map = MiniMap::Current();
    if (!map) return;
    iron::Object* root = map->IconRoot();
    if (iconObject && iconObject->Parent() != root) {
        // It joined another map before; its icon belongs there.
        iron::Engine::Get().Destroy(iconObject.get());
        iconObject = nullptr;
    }
    if (!iconObject) {
        iron::Object* made = iron::Engine::Get().CreateObject(GetObject()->Name() + " icon", root);
        made->rect = iron::RectLayout{
            {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {iconSize, iconSize}};
        auto* image = made->AddComponent<iron::Image>();
        image->sprite = icon.empty() ? "marker" : icon;
        image->color = iconColor;
        image->raycastTarget = false;
        iconObject = made;
    }
    // Leaves the former map before joining the new one, so that two maps do not both move the same
    // icon.
    if (map_ && map_.get() != map) map_->Unregister(this);
    map_ = map;
    map->Register(this);
    // Has to precede Place, which reads the flag and hides the icon while it is false.
    visible = true;
    map->Place(*this);
}

void MiniMapItem::HideItem() {
    visible = false;
    if (iconObject) iconObject->SetActive(false);
}

void MiniMapItem::OnEnable() {
    // A character's icon goes with its death: the body lies on, off the map.
    deathToken_ = Health::onAnyDeath.Subscribe([this](Health& h) {
        // The event reports every death, so it is filtered down to the Health on this same object.
        if (h.GetObject() == GetObject()) HideItem();
    });
    if (MiniMap::Current()) ShowItem();
}

void MiniMapItem::OnDisable() {
    // The subscribed lambda holds this, so the subscription must not outlast the enabled state.
    Health::onAnyDeath.Unsubscribe(deathToken_);
    deathToken_ = 0;
    HideItem();
}

void MiniMapItem::OnDestroy() {
    if (map_) map_->Unregister(this);
    // The icon hangs under the map's root, not under this object, so it has to be destroyed
    // separately.
    if (iconObject) iron::Engine::Get().Destroy(iconObject.get());
}

namespace {
void RegisterMiniMap() {
    auto& r = iron::Registry::Get();
    r.Class<MiniMap>("MiniMap")
        .Field("target", &MiniMap::target)
        .Field("worldRadius", &MiniMap::worldRadius, iron::must::Positive{})
        .Field("rotateWithTarget", &MiniMap::rotateWithTarget)
        .Field("clampToBorder", &MiniMap::clampToBorder)
        .Field("iconRoot", &MiniMap::iconRoot)
        .Op("SetTarget", &MiniMap::SetTarget);
    r.Class<MiniMapItem>("MiniMapItem")
        .Field("icon", &MiniMapItem::icon)
        .Field("iconColor", &MiniMapItem::iconColor)
        .Field("iconSize", &MiniMapItem::iconSize, iron::must::Positive{})
        .Field("visible", &MiniMapItem::visible)
        .Field("iconObject", &MiniMapItem::iconObject)
        .Op("ShowItem", &MiniMapItem::ShowItem)
        .Op("HideItem", &MiniMapItem::HideItem);
}
}  // namespace
IRON_REGISTER_CLASSES(RegisterMiniMap);
