#pragma once
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

class MiniMapItem;

// The round map in the corner of the HUD. It centres on its target and shows the map items
// around it as small icons: an item worldRadius metres away sits on the map's rim. With
// rotateWithTarget the map turns so that the target's facing is always up. Icons are interface
// images created under iconRoot (the map's own object unless set), whose rect gives the size.
class MiniMap : public iron::Component {
  public:
    iron::Ref<iron::Object> target;
    float worldRadius = 60.0f;
    bool rotateWithTarget = true;
    // Items beyond the rim: hidden, or pinned to the rim so the player sees which way they are.
    bool clampToBorder = false;
    iron::Ref<iron::Object> iconRoot;

    void SetTarget(iron::Ref<iron::Object> t) { target = t; }
    // Where a world position shows, in reference pixels from the map's centre (x right, y up).
    glm::vec2 MapPosition(const glm::vec3& world) const;
    // The radius of the round map in reference pixels.
    float MapRadius() const;
    iron::Object* IconRoot() const;
    // The map that items join now (the last one switched on), or nullptr.
    static MiniMap* Current();

    void Register(MiniMapItem* item);
    void Unregister(MiniMapItem* item);
    // Moves one item's icon to where its object stands now.
    void Place(MiniMapItem& item) const;

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

  private:
    std::vector<iron::Ref<MiniMapItem>> items_;
};

// Something shown on the minimap: a character, a horse, a waypoint. Its icon is made the first
// time it is shown. It shows itself whenever its object is switched on while a map is there,
// and hides whenever its object is switched off or the character on it dies.
class MiniMapItem : public iron::Component {
  public:
    std::string icon = "marker";  // a sprite name
    glm::vec4 iconColor{1, 0.2f, 0.2f, 1};
    float iconSize = 22.0f;  // reference pixels
    bool visible = false;
    iron::Ref<iron::Object> iconObject;

    // Creates the icon if needed, joins the current map and shows the icon. Does nothing
    // without a map.
    void ShowItem();
    void HideItem();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    iron::Ref<MiniMap> map_;
    size_t deathToken_ = 0;
};
