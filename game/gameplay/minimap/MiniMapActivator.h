#pragma once
#include <cstddef>

#include "engine/Component.h"
#include "engine/Ref.h"

class MiniMapItem;

// On every character, horse and waypoint shown on the minimap: shows the marker when play
// begins, and registers enemies and companions with the level's enemy tracking at its first
// frame (which is how a level learns which enemies must fall).
class MiniMapActivator : public iron::Component {
  public:
    enum class NPCType { Companion = 0, Enemy = 1, Horse = 2, Waypoint = 3 };
    iron::Ref<MiniMapItem> miniMap;
    NPCType npcType = NPCType::Enemy;

    void ActivateItem();
    void HideFromMap();

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    size_t subscription_ = 0;
};
