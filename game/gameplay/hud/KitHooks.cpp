// The HUD's hooks on the kit's classes. Content binds each kit notification to the hook of the
// same object (HorseMount.onMounted -> HorseMount.ShowMountedUI, ClimbAction.onStartClimb ->
// ClimbAction.Event_StartClimb, ...), and the hook tells the scene's HUD.
#include "engine/Log.h"
#include "engine/Registrar.h"
#include "engine/Registry.h"
#include "game/gameplay/hud/KitHud.h"
#include "game/gameplay/hud/PlayerUIManager.h"

namespace {

// The HUD of the scene, or nullptr with one line saying which hook found none.
PlayerUIManager* Hud(const char* hook) {
    if (PlayerUIManager::instance) return PlayerUIManager::instance.get();
    iron::Log::Write(std::string(hook) + ": there is no PlayerUIManager in the scene");
    return nullptr;
}
// Climbing, swimming and the bow happen in scenes without a HUD too (the character preview):
// there they say nothing.
PlayerUIManager* QuietHud() {
    return PlayerUIManager::instance.get();
}

void ShowMountedUI(HorseMount&) {
    if (auto* hud = Hud("ShowMountedUI")) hud->ShowHorseControls();
}
void ShowDismountedUI(HorseMount&) {
    if (auto* hud = Hud("ShowDismountedUI")) hud->ShowTPSControls();
}

void Event_StartClimb(ClimbAction&) {
    if (auto* hud = QuietHud()) {
        hud->WeaponBeforeAction();
        hud->ShowClimbControls();
    }
}
void Event_EndClimb(ClimbAction&) {
    if (auto* hud = QuietHud()) {
        hud->WeaponAfterAction();
        hud->ShowTPSControls();
    }
}
void Event_StartSwim(SwimAction&) {
    if (auto* hud = QuietHud()) {
        hud->WeaponBeforeAction();
        hud->ShowSwimControls();
    }
}
void Event_EndSwim(SwimAction&) {
    if (auto* hud = QuietHud()) {
        hud->WeaponAfterAction();
        hud->ShowTPSControls();
    }
}

template <class Trigger>
void ShowActionButton(Trigger&) {
    if (auto* hud = Hud("ShowActionButton")) hud->ShowActionButton();
}
template <class Trigger>
void HideActionButton(Trigger&) {
    if (auto* hud = Hud("HideActionButton")) hud->HideActionButton();
}

void ShowBowZoomButton(BowWeapon&) {
    if (auto* hud = QuietHud()) hud->ShowBowZoomButton();
}
void HideBowZoomButton(BowWeapon&) {
    if (auto* hud = QuietHud()) hud->HideBowZoomButton();
}

void RegisterHudHooks() {
    auto& r = iron::Registry::Get();
    r.Extend<HorseMount>("HorseMount")
        .Op("ShowMountedUI", &ShowMountedUI)
        .Op("ShowDismountedUI", &ShowDismountedUI);
    r.Extend<ClimbAction>("ClimbAction")
        .Op("Event_StartClimb", &Event_StartClimb)
        .Op("Event_EndClimb", &Event_EndClimb);
    r.Extend<SwimAction>("SwimAction")
        .Op("Event_StartSwim", &Event_StartSwim)
        .Op("Event_EndSwim", &Event_EndSwim);
    r.Extend<ActionTrigger>("ActionTrigger")
        .Op("ShowActionButton", &ShowActionButton<ActionTrigger>)
        .Op("HideActionButton", &HideActionButton<ActionTrigger>);
    r.Extend<LadderAction>("LadderAction")
        .Op("ShowActionButton", &ShowActionButton<LadderAction>)
        .Op("HideActionButton", &HideActionButton<LadderAction>);
    r.Extend<BowWeapon>("BowWeapon")
        .Op("ShowBowZoomButton", &ShowBowZoomButton)
        .Op("HideBowZoomButton", &HideBowZoomButton);
}

}  // namespace
IRON_REGISTER_EXTENSIONS(RegisterHudHooks);
