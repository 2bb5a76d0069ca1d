/*
 * Ties an object to its minimap marker and to the level's enemy tracking. Awake finds the marker
 * that ActivateItem and HideFromMap act on, and Start hands enemies and companions to
 * EnemyManager. The game-start subscription runs from OnEnable to OnDisable, so a disabled object
 * does not react to it.
 */
#include "game/gameplay/minimap/MiniMapActivator.h"

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Registrar.h"
#include "engine/Registry.h"
#include "game/gameplay/enemies/EnemyManager.h"
#include "game/levelflow/GameStateManager.h"
#include "kits/minimap/MiniMap.h"

void MiniMapActivator::Awake() {
    // Replaces any value set through the registered field with the marker found on this object.
    miniMap = GetComponent<MiniMapItem>();
}

void MiniMapActivator::Start() {
    // Horses and waypoints stop here: they have a marker but are not tracked.
    if (npcType != NPCType::Enemy && npcType != NPCType::Companion) return;
    if (!EnemyManager::instance) {
        iron::Log::Write("MiniMapActivator " + GetObject()->Path() +
                         ": there is no EnemyManager to register with");
        return;
    }
    if (npcType == NPCType::Enemy)
        EnemyManager::instance->AddEnemy(GetObject());
    else
        EnemyManager::instance->AddCompanion(GetObject());
}

void MiniMapActivator::OnEnable() {
    subscription_ = GameStateManager::onGameStart.Subscribe([this] { ActivateItem(); });
}

// The handler captures a plain this, so it must be removed before the component goes away.
void MiniMapActivator::OnDisable() {
    GameStateManager::onGameStart.Unsubscribe(subscription_);
    subscription_ = 0;
}

void MiniMapActivator::ActivateItem() {
    if (miniMap)
        miniMap->ShowItem();
    else
        iron::Log::Write("MiniMapActivator " + GetObject()->Path() + " has no MiniMapItem to show");
}

void MiniMapActivator::HideFromMap() {
    if (miniMap)
        miniMap->HideItem();
    else
        iron::Log::Write("MiniMapActivator " + GetObject()->Path() + " has no MiniMapItem to hide");
}

namespace {
void RegisterMiniMapActivator() {
    iron::Registry::Get()
        .Class<MiniMapActivator>("MiniMapActivator")
        .Field("miniMap", &MiniMapActivator::miniMap)
        .Field("npcType", &MiniMapActivator::npcType)
        .Op("ActivateItem", &MiniMapActivator::ActivateItem)
        .Op("HideFromMap", &MiniMapActivator::HideFromMap);
}
}  // namespace
IRON_REGISTER_CLASSES(RegisterMiniMapActivator);
