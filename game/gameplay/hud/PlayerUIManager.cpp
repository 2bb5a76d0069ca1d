/*
 * Drives the gameplay HUD from two sides: events and button presses change what shows, and a
 * per-frame poll copies the player's health, arrows and aim onto it. A spawn event picks the
 * layout for the current level from rule tables, and may schedule a starting weapon. Weapon
 * changes all go through Equip, which locks the weapon buttons, empties the hands and then equips
 * through the player's item manager. The player is looked up through GameStateManager when needed,
 * so calls made before a spawn do nothing to it. The remembered weapon survives an unarmed change,
 * which is what lets a weapon be put away for an action and taken back afterwards.
 */
#include "game/gameplay/hud/PlayerUIManager.h"

#include <cmath>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Registrar.h"
#include "engine/Registry.h"
#include "game/gameplay/GameplayContext.h"
#include "game/gameplay/hud/HudLevelRules.h"
#include "game/gameplay/hud/ItemManagerOps.h"
#include "game/gameplay/hud/KitHud.h"
#include "game/levelflow/GameStateManager.h"

namespace {
// Skips an empty reference, so a layout that lacks one of the optional buttons or panels still
// works.
void SetActive(const iron::Ref<iron::Object>& o, bool on) {
    if (o) o->SetActive(on);
}
// Looked up afresh on each call instead of being kept, so a respawn needs no update here. Gives
// nullptr both before the state manager exists and while it has no player; callers must check.
iron::Object* Player() {
    return GameStateManager::instance ? GameStateManager::instance->player.get() : nullptr;
}
void SetFootButtons(PlayerUIManager& ui, const gameplay::FootRow& row) {
    // Position is the only link between a button and its column in a FootRow, so this order must
    // match the tables' column order. An entry dropped here would leave a null pointer that the
    // loop dereferences.
    const iron::Ref<iron::Object>* buttons[gameplay::kFootButtons] = {
        &ui.combatButton, &ui.combatButton2,  &ui.jumpButton,    &ui.zoomButton,
        &ui.mountButton,  &ui.disMountButton, &ui.joystickButton};
    // Keep is a third state beside On and Off: the button stays as an earlier row or call left it.
    for (int i = 0; i < gameplay::kFootButtons; ++i)
        if (row[i] != gameplay::Shown::Keep) SetActive(*buttons[i], row[i] == gameplay::Shown::On);
}
}  // namespace

void PlayerUIManager::Awake() {
    instance = this;
    // The handlers hold this reference and test it before each use, since the events are static
    // and can outlive one HUD.
    iron::Ref<PlayerUIManager> self(this);
    // Only WarriorWithHorse counts as a horse level; every other level type takes the on-foot
    // branch of OnPlayerSpawned.
    spawnedToken_ = GameStateManager::onPlayerSpawned.Subscribe([self](LevelType type) {
        if (self) self->OnPlayerSpawned(type == LevelType::WarriorWithHorse);
    });
    indicatorToken_ = GameStateManager::onTimeLimitIndicator.Subscribe([self](bool on) {
        if (self && self->Indicator) self->Indicator->SetActive(on);
    });
}

void PlayerUIManager::OnDestroy() {
    // The tokens from Awake identify this HUD's two handlers; without this step the static events
    // would go on holding them after the HUD is gone.
    GameStateManager::onPlayerSpawned.Unsubscribe(spawnedToken_);
    GameStateManager::onTimeLimitIndicator.Unsubscribe(indicatorToken_);
}

void PlayerUIManager::OnPlayerSpawned(bool horseLevel) {
    ShowAllWeaponsButtons();
    // A foot row may switch the mount buttons on, so the branch without a horse hides both
    // explicitly and leaves the other foot buttons alone.
    if (horseLevel)
        CheckForLevelsUI();
    else
        HideMoutButton();
}

void PlayerUIManager::OnEnable() {
    CheckForLevelsUI();
}

void PlayerUIManager::Start() {
    ShowTPSControls();
}

// --- control panels ---------------------------------------------------------------------------

void PlayerUIManager::ShowPanel(const iron::Ref<iron::Object>& panel) {
    // One pass both shows the wanted panel and hides the other three, so two panels never stay up
    // together. Panels are matched by object identity; an empty PANEL hides every panel that is
    // set.
    for (auto* p : {&thirdPersonControl, &horseControl, &swimControl, &climbControl})
        SetActive(*p, p->get() == panel.get());
}

void PlayerUIManager::ShowTPSControls() {
    ShowPanel(thirdPersonControl);
}
void PlayerUIManager::ShowHorseControls() {
    ShowPanel(horseControl);
}
void PlayerUIManager::ShowSwimControls() {
    ShowPanel(swimControl);
}
void PlayerUIManager::ShowClimbControls() {
    ShowPanel(climbControl);
}

// --- buttons ------------------------------------------------------------------------------------

void PlayerUIManager::ShowActionButton() {
    SetActive(actionButton, true);
}
void PlayerUIManager::HideActionButton() {
    SetActive(actionButton, false);
}

void PlayerUIManager::ShowBowZoomButton() {
    SetActive(bowZoomButton, true);
}

void PlayerUIManager::HideBowZoomButton() {
    SetActive(bowZoomButton, false);
    // Putting the bow away ends the aim; the toggle keeps its state for the next bow.
    SetAiming(false);
}

void PlayerUIManager::OnClick_BowZoom() {
    // The toggle flips even when there is no shooter to receive it; SetAiming then drops the
    // request and nothing is replayed later.
    toggleZoom = !toggleZoom;
    SetAiming(toggleZoom);
}

void PlayerUIManager::SetAiming(bool on) {
    iron::Object* player = Player();
    auto* shooter = player ? player->GetComponent<ShooterManager>() : nullptr;
    if (shooter) shooter->alwaysAiming = on;
}

// VALUE is the active state itself: true shows the weapon buttons and false hides them. This is
// separate from the lock in DisableWeaponButtons, which leaves buttons visible but unusable.
void PlayerUIManager::HideWeaponButton(bool value) {
    for (auto& b : weaponButtons)
        if (b) b->GetObject()->SetActive(value);
}

void PlayerUIManager::HideMoutButton() {
    SetActive(mountButton, false);
    SetActive(disMountButton, false);
}

void PlayerUIManager::ShowWeaponSlot(int slot) {
    // With five buttons, slot 4 is the last that can show; slot 5, or a slot whose entry is empty,
    // ends in the log line instead.
    if (slot < static_cast<int>(weaponButtons.size()) && weaponButtons[slot]) {
        weaponButtons[slot]->GetObject()->SetActive(true);
        return;
    }
    iron::Log::Write("PlayerUIManager has no weapon button in slot " + std::to_string(slot));
}

void PlayerUIManager::CheckForLevelsUI() {
    int level = gameplay::CurrentLevel();
    // A level outside the table leaves the foot buttons exactly as they are.
    if (level < 0 || level >= gameplay::kLaidOutLevels) return;
    SetFootButtons(*this, gameplay::kFootRows[level]);
}

void PlayerUIManager::ShowAllWeaponsButtons() {
    int level = gameplay::CurrentLevel();
    iron::Log::Write("Level Index: " + std::to_string(level));
    const gameplay::WeaponRow* row = gameplay::WeaponRowFor(level);
    // A level with no row of its own offers every weapon button and no starting weapon.
    if (!row) {
        HideWeaponButton(true);
        return;
    }
    // All buttons go off first, so that only the row's slots remain: a row with slots 0 and 4 ends
    // with just those two showing.
    HideWeaponButton(false);
    for (int slot : row->slots) ShowWeaponSlot(slot);
    // None must be skipped here, because scheduling it would run an unarmed change and lock the
    // buttons for nothing.
    if (row->startingWeapon != CurrentlyEquipedWeapon::None)
        EquipLater(row->startingWeapon, gameplay::kStartingWeaponDelay);
}

void PlayerUIManager::ShowBowStand() {
    HideWeaponButton(false);
    EquipWeapon_Bow();
    // A slot is a position in weaponButtons, not the enum's value: the bow is 5 in the enum but
    // slot 4 here. It has to follow the hiding above, which switches this button off too.
    ShowWeaponSlot(4);
    SetFootButtons(*this, gameplay::kBowStandRow);
}

// --- weapons
// --------------------------------------------------------------------------------------

ItemManager* PlayerUIManager::Items() {
    // The first successful lookup is kept. While there is no player or no item manager the field
    // stays empty and the next call tries again.
    if (!itemManager) {
        iron::Object* player = Player();
        if (player) itemManager = player->GetComponent<ItemManager>();
    }
    return itemManager.get();
}

void PlayerUIManager::DisableWeaponButtons() {
    for (auto& b : weaponButtons)
        if (b) b->SetInteractable(false);
    // Every change has its own lock: an earlier change's routine may free the buttons sooner.
    StartCoroutine(EnableWeaponButtons());
}

iron::Routine PlayerUIManager::EnableWeaponButtons() {
    // Frees every button, whichever change locked it. If a second change comes halfway through the
    // first lock, its own lock is cut to half.
    co_await iron::WaitForSeconds{gameplay::kWeaponButtonsLock};
    for (auto& b : weaponButtons)
        if (b) b->SetInteractable(true);
}

void PlayerUIManager::Equip(CurrentlyEquipedWeapon weapon) {
    ItemManager* items = Items();
    // Leaving before the lock and before the weapon is recorded means a change that cannot happen
    // has no side effects.
    if (!items) return;
    DisableWeaponButtons();
    // An unarmed change keeps the last real weapon on record. With the axe out, WeaponBeforeAction
    // empties the hands but this still says Axe, so WeaponAfterAction brings the axe back.
    if (weapon != CurrentlyEquipedWeapon::None) currentlyEquipedWeapon = weapon;
    // Runs before each equip, even of the same weapon; for None it is the whole change.
    ItemManagerOps::UnEquip_Custom(*items);
    switch (weapon) {
        case CurrentlyEquipedWeapon::Axe:
            ItemManagerOps::EquipAxe(*items);
            break;
        case CurrentlyEquipedWeapon::ShortKatana:
            ItemManagerOps::EquipShortKatana(*items);
            break;
        case CurrentlyEquipedWeapon::ShortSword:
            ItemManagerOps::EquipShortSword(*items);
            break;
        case CurrentlyEquipedWeapon::GreatSword:
            ItemManagerOps::EquipGreatSword(*items);
            break;
        case CurrentlyEquipedWeapon::Bow:
            ItemManagerOps::EquipBow(*items);
            break;
        case CurrentlyEquipedWeapon::None:
            break;
    }
}

void PlayerUIManager::EquipWeapon_UnArmed() {
    Equip(CurrentlyEquipedWeapon::None);
}
void PlayerUIManager::EquipWeapon_Axe() {
    Equip(CurrentlyEquipedWeapon::Axe);
}
void PlayerUIManager::EquipWeapon_ShortKatana() {
    Equip(CurrentlyEquipedWeapon::ShortKatana);
}
void PlayerUIManager::EquipWeapon_ShortSword() {
    Equip(CurrentlyEquipedWeapon::ShortSword);
}
void PlayerUIManager::EquipWeapon_GreatSword() {
    Equip(CurrentlyEquipedWeapon::GreatSword);
}
void PlayerUIManager::EquipWeapon_Bow() {
    Equip(CurrentlyEquipedWeapon::Bow);
}

void PlayerUIManager::WeaponBeforeAction() {
    EquipWeapon_UnArmed();
}

namespace {
// Each weapon's operation, under the name content binds the weapon buttons to.
struct EquipOperation {
    PlayerUIManager::CurrentlyEquipedWeapon weapon;
    const char* name;
    void (PlayerUIManager::*equip)();
};
using EW = PlayerUIManager::CurrentlyEquipedWeapon;
// The first entry doubles as the fallback of EquipOperationOf, so unarmed must stay first. The
// names must match those registered below.
const EquipOperation kEquipOperations[] = {
    {EW::None, "EquipWeapon_UnArmed", &PlayerUIManager::EquipWeapon_UnArmed},
    {EW::Axe, "EquipWeapon_Axe", &PlayerUIManager::EquipWeapon_Axe},
    {EW::ShortKatana, "EquipWeapon_ShortKatana", &PlayerUIManager::EquipWeapon_ShortKatana},
    {EW::ShortSword, "EquipWeapon_ShortSword", &PlayerUIManager::EquipWeapon_ShortSword},
    {EW::GreatSword, "EquipWeapon_GreatSword", &PlayerUIManager::EquipWeapon_GreatSword},
    {EW::Bow, "EquipWeapon_Bow", &PlayerUIManager::EquipWeapon_Bow},
};
// WEAPON's operation; unarmed for a value no weapon has.
const EquipOperation& EquipOperationOf(EW weapon) {
    for (const auto& e : kEquipOperations)
        if (e.weapon == weapon) return e;
    return kEquipOperations[0];
}
}  // namespace

// If no weapon was ever recorded, the value is still None and this is simply another unarmed
// change.
void PlayerUIManager::WeaponAfterAction() {
    (this->*EquipOperationOf(currentlyEquipedWeapon).equip)();
}

void PlayerUIManager::EquipLater(CurrentlyEquipedWeapon weapon, double delay) {
    // A delayed call named as its operation is, so that it can be cancelled by that name.
    const EquipOperation& e = EquipOperationOf(weapon);
    // The weapon's operation runs when the delay ends, so the item manager is looked up then and
    // need not exist yet when the call is scheduled.
    Invoke(e.name, delay, [this, equip = e.equip] { (this->*equip)(); });
}

// --- the panels' buttons ---------------------------------------------------------------------

namespace {
// Shared by the panel buttons below: each press finds the current controller, and with none the
// press is ignored.
ThirdPersonController* Controller() {
    iron::Object* player = Player();
    return player ? player->GetComponent<ThirdPersonController>() : nullptr;
}
}  // namespace

void PlayerUIManager::Attack() {
    if (auto* c = Controller()) c->Attack();
}
void PlayerUIManager::Jump() {
    if (auto* c = Controller()) c->Jump();
}
void PlayerUIManager::DoAction() {
    if (auto* c = Controller()) c->DoAction();
}
void PlayerUIManager::MountHorse() {
    if (auto* c = Controller()) c->MountNearestHorse();
}
void PlayerUIManager::DismountHorse() {
    if (auto* c = Controller()) c->Dismount();
}

void PlayerUIManager::ToggleCameraZoom() {
    auto* flow = GameStateManager::instance.get();
    iron::Object* rig = flow ? flow->camera.get() : nullptr;
    auto* camera = rig ? rig->GetComponentInChildren<ThirdPersonCamera>(true) : nullptr;
    // Leaves before the flag flips, so cameraZoomed cannot drift from what the camera shows.
    if (!camera) return;
    // A negative value means not yet measured. The distance is read once, before the first zoom
    // overwrites it: a camera at 4.0 goes to 2.6 on the first press and back to 4.0 on the second.
    // Later changes to the camera's own distance are not picked up.
    if (unzoomedDistance_ < 0) unzoomedDistance_ = camera->distance;
    cameraZoomed = !cameraZoomed;
    camera->distance = cameraZoomed ? zoomedDistance : unzoomedDistance_;
}

// --- the player's state -----------------------------------------------------------------------

void PlayerUIManager::Update() {
    iron::Object* player = Player();
    // Without a player the HUD keeps its last values instead of clearing them.
    if (!player) return;
    if (auto* health = player->GetComponent<Health>()) {
        // A maximum of zero or less gives an empty bar rather than a division by zero.
        float share = health->maxHealth > 0 ? health->currentHealth / health->maxHealth : 0.0f;
        if (healthFill) healthFill->SetFillAmount(share);
        // Current health is rounded up, so a player with 0.4 of 100 left reads "1 / 100" and zero
        // appears only when nothing is left. Negative health is raised to 0 first.
        if (healthText)
            healthText->text =
                std::to_string(static_cast<int>(std::ceil(std::max(health->currentHealth, 0.0f)))) +
                " / " + std::to_string(static_cast<int>(health->maxHealth));
    }
    // The recorded weapon alone is not enough, since it still says Bow after an unarmed change;
    // the zoom button must be showing as well.
    bool bowInHand = currentlyEquipedWeapon == CurrentlyEquipedWeapon::Bow && bowZoomButton &&
                     bowZoomButton->ActiveSelf();
    auto* shooter = player->GetComponent<ShooterManager>();
    SetActive(arrowCounter, bowInHand && shooter);
    if (bowInHand && shooter && arrowCountText)
        arrowCountText->text =
            std::to_string(shooter->arrows) + " / " + std::to_string(shooter->maxArrows);
    // Follows the shooter's aim alone, not bowInHand, and hides when there is no shooter.
    SetActive(crosshair, shooter && shooter->IsAiming());
}

namespace {
void RegisterPlayerUIManager() {
    using U = PlayerUIManager;
    // These strings are the names content uses, so they keep their spelling even if a member is
    // renamed. ShowBowStand is not among them and is reached from code only.
    iron::Registry::Get()
        .Class<U>("PlayerUIManager")
        .Field("actionButton", &U::actionButton)
        .Field("bowZoomButton", &U::bowZoomButton)
        .Field("Indicator", &U::Indicator)
        .Field("toggleZoom", &U::toggleZoom)
        .Field("mountButton", &U::mountButton)
        .Field("disMountButton", &U::disMountButton)
        .Field("horseControl", &U::horseControl)
        .Field("thirdPersonControl", &U::thirdPersonControl)
        .Field("combatButton", &U::combatButton)
        .Field("combatButton2", &U::combatButton2)
        .Field("zoomButton", &U::zoomButton)
        .Field("jumpButton", &U::jumpButton)
        .Field("joystickButton", &U::joystickButton)
        .Field("weaponButtons", &U::weaponButtons)
        .Field("swimControl", &U::swimControl)
        .Field("climbControl", &U::climbControl)
        .Field("currentlyEquipedWeapon", &U::currentlyEquipedWeapon)
        .Field("itemManager", &U::itemManager)
        .Field("healthFill", &U::healthFill)
        .Field("healthText", &U::healthText)
        .Field("arrowCounter", &U::arrowCounter)
        .Field("arrowCountText", &U::arrowCountText)
        .Field("crosshair", &U::crosshair)
        .Op("ShowTPSControls", &U::ShowTPSControls)
        .Op("ShowHorseControls", &U::ShowHorseControls)
        .Op("ShowSwimControls", &U::ShowSwimControls)
        .Op("ShowClimbControls", &U::ShowClimbControls)
        .Op("ShowActionButton", &U::ShowActionButton)
        .Op("HideActionButton", &U::HideActionButton)
        .Op("ShowBowZoomButton", &U::ShowBowZoomButton)
        .Op("HideBowZoomButton", &U::HideBowZoomButton)
        .Op("OnClick_BowZoom", &U::OnClick_BowZoom)
        .Op("HideWeaponButton", &U::HideWeaponButton)
        .Op("HideMoutButton", &U::HideMoutButton)
        .Op("CheckForLevelsUI", &U::CheckForLevelsUI)
        .Op("ShowAllWeaponsButtons", &U::ShowAllWeaponsButtons)
        .Op("EquipWeapon_UnArmed", &U::EquipWeapon_UnArmed)
        .Op("EquipWeapon_Axe", &U::EquipWeapon_Axe)
        .Op("EquipWeapon_ShortKatana", &U::EquipWeapon_ShortKatana)
        .Op("EquipWeapon_ShortSword", &U::EquipWeapon_ShortSword)
        .Op("EquipWeapon_GreatSword", &U::EquipWeapon_GreatSword)
        .Op("EquipWeapon_Bow", &U::EquipWeapon_Bow)
        .Op("WeaponBeforeAction", &U::WeaponBeforeAction)
        .Op("WeaponAfterAction", &U::WeaponAfterAction)
        .Op("Attack", &U::Attack)
        .Op("Jump", &U::Jump)
        .Op("DoAction", &U::DoAction)
        .Op("MountHorse", &U::MountHorse)
        .Op("DismountHorse", &U::DismountHorse)
        .Op("ToggleCameraZoom", &U::ToggleCameraZoom)
        .Field("cameraZoomed", &U::cameraZoomed)
        .Field("zoomedDistance", &U::zoomedDistance)
        .Static("instance", &U::instance);
}
}  // namespace
IRON_REGISTER_CLASSES(RegisterPlayerUIManager);
