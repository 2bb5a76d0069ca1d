#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/UI.h"

class ItemManager;

// The gameplay HUD's controller: which control panel shows (on foot, riding, swimming,
// climbing), which buttons and weapon buttons a level offers, the weapon the player starts
// with, weapon changes through the player's item manager, the action and bow-zoom buttons, and
// the player's health and arrows.
class PlayerUIManager : public iron::Component {
  public:
    enum class CurrentlyEquipedWeapon {
        None = 0,
        Axe = 1,
        ShortKatana = 2,
        ShortSword = 3,
        GreatSword = 4,
        Bow = 5
    };

    static inline iron::Ref<PlayerUIManager> instance;
    iron::Ref<iron::Object> actionButton;
    iron::Ref<iron::Object> bowZoomButton;
    iron::Ref<iron::Object> Indicator;
    bool toggleZoom = false;
    iron::Ref<iron::Object> mountButton;
    iron::Ref<iron::Object> disMountButton;
    iron::Ref<iron::Object> horseControl;
    iron::Ref<iron::Object> thirdPersonControl;
    iron::Ref<iron::Object> combatButton;
    iron::Ref<iron::Object> combatButton2;
    iron::Ref<iron::Object> zoomButton;
    iron::Ref<iron::Object> jumpButton;
    iron::Ref<iron::Object> joystickButton;
    std::vector<iron::Ref<iron::Button>> weaponButtons;
    iron::Ref<iron::Object> swimControl;
    iron::Ref<iron::Object> climbControl;
    CurrentlyEquipedWeapon currentlyEquipedWeapon = CurrentlyEquipedWeapon::None;
    iron::Ref<ItemManager> itemManager;

    // What a player needs to see that the layout tables leave out: the player's health (an
    // image filled to the share left), the bow's arrows (shown while the bow is in hand) and
    // the crosshair (shown while the bow aims: where the arrows fly).
    iron::Ref<iron::Image> healthFill;
    iron::Ref<iron::Text> healthText;
    iron::Ref<iron::Object> arrowCounter;
    iron::Ref<iron::Text> arrowCountText;
    iron::Ref<iron::Object> crosshair;

    void Awake() override;
    void OnDestroy() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;

    void ShowTPSControls();
    void ShowHorseControls();
    void ShowSwimControls();
    void ShowClimbControls();

    void ShowActionButton();
    void HideActionButton();
    void ShowBowZoomButton();
    void HideBowZoomButton();
    void OnClick_BowZoom();
    void HideWeaponButton(bool value);
    void HideMoutButton();
    void CheckForLevelsUI();
    void ShowAllWeaponsButtons();
    // The last stand's bow stand: the bow in hand, its button and the combat button alone.
    void ShowBowStand();

    void EquipWeapon_UnArmed();
    void EquipWeapon_Axe();
    void EquipWeapon_ShortKatana();
    void EquipWeapon_ShortSword();
    void EquipWeapon_GreatSword();
    void EquipWeapon_Bow();
    void WeaponBeforeAction();
    void WeaponAfterAction();

    // The panels' buttons act on the player the level spawned.
    void Attack();
    void Jump();
    void DoAction();
    void MountHorse();
    void DismountHorse();
    // The on-foot zoom button: the camera closes in over the shoulder, or goes back.
    void ToggleCameraZoom();
    bool cameraZoomed = false;
    float zoomedDistance = 2.6f;

    // The level flow's spawn: lays out the weapon buttons, then the on-foot buttons (a horse
    // level) or hides the mount buttons (on foot).
    void OnPlayerSpawned(bool horseLevel);

  private:
    float unzoomedDistance_ = -1.0f;
    size_t spawnedToken_ = 0, indicatorToken_ = 0;
    void ShowPanel(const iron::Ref<iron::Object>& panel);
    // Activates weapon button SLOT, or says in one line that the HUD has no such slot.
    void ShowWeaponSlot(int slot);
    // The player's item manager, looked up once it exists; nullptr while there is none.
    ItemManager* Items();
    void Equip(CurrentlyEquipedWeapon weapon);
    // The weapon a level hands the player: the named delayed call of its EquipWeapon_ operation.
    void EquipLater(CurrentlyEquipedWeapon weapon, double delay);
    void DisableWeaponButtons();
    iron::Routine EnableWeaponButtons();
    void SetAiming(bool on);
};
