// The HUD: both level tables for every index, the starting weapon, weapon changes and their
// button lock, the shield after the short sword, the hand-back after swimming and climbing,
// the bow-zoom sequence and the hooks the kit's notifications reach.
#include <map>

#include "game/gameplay/hud/ItemManagerOps.h"
#include "game/gameplay/hud/KitHud.h"
#include "tests/gameplay/GameplayTestSupport.h"

namespace {

using gptest::GameplayTest;
using W = PlayerUIManager::CurrentlyEquipedWeapon;

// Raw pointers to the scene that StartHud builds. Tests that loop over cases call
// iron::Engine::Reset() and then StartHud again, which points them at the new objects; nothing may
// be read through them between those two calls. With withItems false, items, shooter and bow stay
// null, so Hands() must not be called then.
class HudTest : public GameplayTest {
  protected:
    PlayerUIManager* hud = nullptr;
    iron::Object* player = nullptr;
    ItemManager* items = nullptr;
    ShooterManager* shooter = nullptr;
    BowWeapon* bow = nullptr;

    iron::Object* Part(const std::string& name, iron::Object* parent) { return Make(name, parent); }
    // The level flow, a player with the kit's item manager, shooter and bow, and the HUD with
    // its panels, buttons and SLOTS weapon buttons.
    void StartHud(int level, int slots = 5, bool withItems = true) {
        StartLevel(level);
        player = Make("Player");
        player->SetTag("Player");
        player->AddComponent<Health>();
        if (withItems) {
            items = player->AddComponent<ItemManager>();
            shooter = player->AddComponent<ShooterManager>();
            bow = player->AddComponent<BowWeapon>();
            // Disabled while both notification lists are still empty, so this first switch-off
            // cannot reach the HUD through the bindings added below.
            bow->SetEnabled(false);
            // Each binding names its operation by text on the player's BowWeapon. The zoom button
            // is therefore tested along the whole route, from the bow being enabled or disabled,
            // through the binding, to the HUD.
            for (auto [list, op] : {std::pair{&bow->onBowEnabled, "ShowBowZoomButton"},
                                    std::pair{&bow->onBowDisabled, "HideBowZoomButton"}}) {
                iron::ActionBinding b;
                b.target = player;
                b.component = "BowWeapon";
                b.operation = op;
                list->push_back(b);
            }
        }
        flow->player = player;

        auto* root = Make("HUD");
        // The root stays inactive while the component is added and its fields are filled, and is
        // switched on only at the end. Anything the HUD does on activation or in the frame after
        // it then finds its panels and buttons in place.
        root->SetActive(false);
        hud = root->AddComponent<PlayerUIManager>();
        auto* foot = Part("Foot", root);
        hud->thirdPersonControl = foot;
        hud->horseControl = Part("Horse", root);
        hud->swimControl = Part("Swim", root);
        hud->climbControl = Part("Climb", root);
        hud->combatButton = Part("Combat", foot);
        hud->combatButton2 = Part("Combat2", foot);
        hud->jumpButton = Part("Jump", foot);
        hud->zoomButton = Part("Zoom", foot);
        hud->mountButton = Part("Mount", foot);
        hud->disMountButton = Part("DisMount", foot);
        hud->joystickButton = Part("Joystick", foot);
        // These two hang under the root and not under Foot, so they do not belong to one panel.
        // Both start hidden, so a test that later finds one shown knows that a call put it there.
        hud->actionButton = Part("Action", root);
        hud->bowZoomButton = Part("BowZoom", root);
        hud->actionButton->SetActive(false);
        hud->bowZoomButton->SetActive(false);
        // The index is the slot number. With slots at 4 the list ends at index 3, which leaves the
        // bow's slot 4 without a button.
        for (int i = 0; i < slots; ++i)
            hud->weaponButtons.push_back(
                Part("Weapon" + std::to_string(i), foot)->AddComponent<iron::Button>());
        root->SetActive(true);
        Frames(1);
    }

    // The order of the seven buttons is the column order of kFootTable. SetFoot writes the same
    // seven, so a button added to one list belongs in the other and in the table as well.
    std::vector<bool> Foot() const {
        std::vector<bool> v;
        for (auto* b : {&hud->combatButton, &hud->combatButton2, &hud->jumpButton, &hud->zoomButton,
                        &hud->mountButton, &hud->disMountButton, &hud->joystickButton})
            v.push_back((*b)->ActiveSelf());
        return v;
    }
    void SetFoot(bool on) {
        for (auto* b : {&hud->combatButton, &hud->combatButton2, &hud->jumpButton, &hud->zoomButton,
                        &hud->mountButton, &hud->disMountButton, &hud->joystickButton})
            (*b)->SetActive(on);
    }
    // Slots come out in ascending order, so expected lists must be written sorted.
    std::vector<int> ShownSlots() const {
        std::vector<int> v;
        for (size_t i = 0; i < hud->weaponButtons.size(); ++i)
            if (hud->weaponButtons[i]->GetObject()->ActiveSelf()) v.push_back(static_cast<int>(i));
        return v;
    }
    // Joins the names of all shown panels, so two at once would read "Foot+Swim" and none would
    // read as empty. Comparing with a single name therefore also proves that the other three are
    // hidden.
    std::string Panel() const {
        std::string on;
        for (auto* p :
             {&hud->thirdPersonControl, &hud->horseControl, &hud->swimControl, &hud->climbControl})
            if ((*p)->ActiveSelf()) on += (on.empty() ? "" : "+") + (*p)->Name();
        return on;
    }
    // True only if every button is free, and also for an empty list. A false result proves one
    // locked button, not that all are locked.
    bool ButtonsInteractable() const {
        for (auto& b : hud->weaponButtons)
            if (!b->IsInteractable()) return false;
        return true;
    }
    // What is in the hands: area 0 and area 1 item positions.
    std::pair<int, int> Hands() const { return {items->CurrentItem(0), items->CurrentItem(1)}; }
    // Runs a registered operation of a kit component, as its bound notification does.
    static void Hook(iron::Component* c, const std::string& cls, const std::string& op) {
        // The binding targets the object that owns c and names the component by its class text, so
        // cls has to match the real class of c.
        iron::ActionBinding b;
        b.target = c->GetObject();
        b.component = cls;
        b.operation = op;
        iron::InvokeAction(b);
    }
};

// The on-foot buttons by level: 1 on, 0 off, -1 left as it was. Columns: combat, combat2,
// jump, zoom, mount, dismount, joystick.
const int kFootTable[21][7] = {
    {0, 0, 0, 0, 0, 0, -1}, {0, 0, 1, 0, 1, 1, 1}, {1, 0, 1, 0, 0, 0, 1},
    {1, 1, 0, 0, 0, 0, 0},  {1, 1, 1, 1, 0, 0, 1}, {1, 0, 1, 1, 0, 0, 1},
    {1, 0, 1, 0, 0, 0, 1},  {1, 0, 1, 0, 0, 0, 1}, {1, 1, 1, 0, 1, 1, 1},
    {1, 0, 1, 1, 0, 0, 1},  {1, 1, 1, 0, 0, 0, 1}, {1, 1, 0, 0, 0, 0, 0},
    {1, 0, 1, 1, 0, 0, 1},  {1, 0, 0, 1, 0, 0, 1}, {1, 1, 1, 0, 1, 1, 1},
    {1, 1, 1, 0, 1, 1, 1},  {1, 0, 0, 0, 0, 0, 0}, {1, 0, 1, 0, 0, 0, 1},
    {1, 0, 1, 1, 0, 0, 1},  {1, 0, 1, 0, 0, 0, 1}, {-1, -1, -1, -1, -1, -1, -1},
};

TEST_F(HudTest, TheOnFootButtonsFollowTheLevelTable) {
    for (int level = 0; level <= 20; ++level) {
        // Both starting states are needed: a button set by the table ends the same from either,
        // while one left alone keeps the state it had.
        for (bool before : {false, true}) {
            SCOPED_TRACE("level " + std::to_string(level) +
                         (before ? " from all on" : " from all off"));
            iron::Engine::Reset();
            StartHud(level);
            SetFoot(before);
            hud->CheckForLevelsUI();
            std::vector<bool> want;
            // A cell of -1 expects the earlier state. Level 0 from all on wants six buttons off
            // and the joystick still on; level 20 wants all seven unchanged.
            for (int cell : kFootTable[level]) want.push_back(cell < 0 ? before : cell == 1);
            EXPECT_EQ(Foot(), want);
        }
    }
}

// The indexes of the weapon buttons that should show, in ascending order, and the weapon expected
// once the delay after the spawn has passed.
struct WeaponCase {
    std::vector<int> slots;
    W starting;
};

TEST_F(HudTest, TheWeaponButtonsAndTheStartingWeaponFollowTheLevelTable) {
    // The groups below cover levels 0 to 20 once each. A level missing here would go untested
    // without any failure.
    std::map<int, WeaponCase> table;
    for (int l : {0, 1, 8}) table[l] = {{}, W::None};
    for (int l : {2, 5}) table[l] = {{3}, W::ShortSword};
    for (int l : {3, 6, 11, 13, 16, 17}) table[l] = {{4}, W::Bow};
    for (int l : {4, 9, 12}) table[l] = {{0, 2}, W::ShortKatana};
    table[7] = {{1, 2}, W::Axe};
    table[10] = {{0, 1, 2}, W::ShortKatana};
    for (int l : {14, 15}) table[l] = {{0, 1, 2, 3}, W::None};
    for (int l : {18, 19}) table[l] = {{0, 1, 2, 3}, W::ShortKatana};
    table[20] = {{0, 1, 2, 3, 4}, W::None};
    // Area 0 first, then area 1, with -1 for an empty hand. Item 6 is the shield that comes with
    // the short sword, katana and axe; the bow itself sits in area 1, so area 0 stays empty.
    const std::map<W, std::pair<int, int>> hands = {
        {W::None, {-1, -1}},      {W::ShortSword, {3, 6}}, {W::Bow, {-1, 10}},
        {W::ShortKatana, {1, 6}}, {W::Axe, {0, 6}},
    };

    for (auto& [level, c] : table) {
        SCOPED_TRACE("level " + std::to_string(level));
        iron::Engine::Reset();
        // Cleared for each level so that the index line looked for below can only come from this
        // round.
        iron::Log::Clear();
        StartHud(level);
        hud->HideWeaponButton(level == 20 ? false : true);
        // The level flow's spawn, on foot: the weapon buttons, then the mount buttons hidden.
        GameStateManager::onPlayerSpawned.Raise(LevelType::WarriorWithoutHorse);
        EXPECT_TRUE(LogHas("Level Index: " + std::to_string(level)));
        EXPECT_EQ(ShownSlots(), c.slots);
        EXPECT_FALSE(hud->mountButton->ActiveSelf());
        EXPECT_FALSE(hud->disMountButton->ActiveSelf());
        // At 0.4 s the half-second delay has not run out, so nothing may be held yet. The next
        // wait brings the total to 1.1 s, just past the 1.0 s at which the shield arrives.
        Seconds(0.4);
        EXPECT_EQ(hud->currentlyEquipedWeapon, W::None);
        EXPECT_EQ(Hands(), std::make_pair(-1, -1));
        // Half a second after the spawn the weapon comes; its shield half a second later.
        Seconds(0.7);
        EXPECT_EQ(hud->currentlyEquipedWeapon, c.starting);
        EXPECT_EQ(Hands(), hands.at(c.starting));
    }
}

TEST_F(HudTest, AHorseLevelsSpawnLaysOutTheOnFootButtonsToo) {
    StartHud(8);
    // Everything starts off, so each button found on was switched on by the spawn. Unlike the
    // spawn on foot, this one leaves mount and dismount showing.
    SetFoot(false);
    GameStateManager::onPlayerSpawned.Raise(LevelType::WarriorWithHorse);
    std::vector<bool> want = {true, true, true, false, true, true, true};
    EXPECT_EQ(Foot(), want);
}

TEST_F(HudTest, ThePanelsShowOneAtATime) {
    StartHud(2);
    EXPECT_EQ(Panel(), "Foot");
    hud->ShowHorseControls();
    EXPECT_EQ(Panel(), "Horse");
    hud->ShowSwimControls();
    EXPECT_EQ(Panel(), "Swim");
    hud->ShowClimbControls();
    EXPECT_EQ(Panel(), "Climb");
    hud->ShowTPSControls();
    EXPECT_EQ(Panel(), "Foot");
}

TEST_F(HudTest, TheShortSwordTakesBothHandsAndTheShieldFollowsHalfASecondLater) {
    StartHud(2);
    // The bow goes into area 1 first. If the short sword cleared only its own hand, the next check
    // would read 3 and 10 instead of 3 and -1.
    items->AutoEquipItem(ItemManagerOps::kBow, 1, true, false);
    hud->EquipWeapon_ShortSword();
    EXPECT_EQ(Hands(), std::make_pair(3, -1));
    // The two waits bracket the delay: at 0.45 s the shield is still missing, at 0.55 s it is
    // there.
    Seconds(0.45);
    EXPECT_EQ(Hands(), std::make_pair(3, -1));
    Seconds(0.1);
    EXPECT_EQ(Hands(), std::make_pair(3, 6));
    // The great sword and the bow come without a shield.
    Seconds(1.4);
    hud->EquipWeapon_GreatSword();
    // Longer than the shield's half second, so an empty area 1 means that no shield is coming, not
    // that it is still on its way.
    Seconds(0.8);
    EXPECT_EQ(Hands(), std::make_pair(7, -1));
    Seconds(1.4);
    hud->EquipWeapon_Bow();
    Seconds(0.8);
    EXPECT_EQ(Hands(), std::make_pair(-1, 10));
}

TEST_F(HudTest, EveryChangeLocksTheWeaponButtonsWithItsOwnTimer) {
    StartHud(2);
    hud->EquipWeapon_Axe();
    EXPECT_FALSE(ButtonsInteractable());
    Seconds(1.0);
    hud->EquipWeapon_UnArmed();
    EXPECT_FALSE(ButtonsInteractable());
    // The first change's timer frees them 1.3 s after the first change.
    Seconds(0.35);
    EXPECT_TRUE(ButtonsInteractable());
    // The second change was made at 1.0 s, so its own timer runs out at 2.3 s. This wait ends at
    // 2.35 s and shows that the late timer leaves the buttons free.
    Seconds(1.0);
    EXPECT_TRUE(ButtonsInteractable());
}

TEST_F(HudTest, WithoutAnItemManagerNothingIsEquippedAndTheButtonsStayFree) {
    StartHud(2, 5, false);
    hud->EquipWeapon_Bow();
    EXPECT_EQ(hud->currentlyEquipedWeapon, W::None);
    EXPECT_TRUE(ButtonsInteractable());
}

TEST_F(HudTest, ShortListsAndMissingButtonsAreToldNotFollowed) {
    StartHud(3, 4);
    // Eight items leave positions 0 to 7, so the bow's position 10 is past the end. The change
    // must be logged and leave both hands empty.
    items->items.resize(8);
    hud->EquipWeapon_Bow();
    EXPECT_TRUE(LogHas("holds 8 items"));
    EXPECT_EQ(Hands(), std::make_pair(-1, -1));
    // Level 3 shows only slot 4, which does not exist among four buttons. The missing one is
    // logged and the four real ones are still hidden.
    hud->ShowAllWeaponsButtons();
    EXPECT_TRUE(LogHas("no weapon button in slot 4"));
    EXPECT_EQ(ShownSlots(), std::vector<int>{});
}

TEST_F(HudTest, SwimmingAndClimbingPutTheWeaponAwayAndHandItBack) {
    for (const char* action : {"Swim", "Climb"}) {
        SCOPED_TRACE(action);
        iron::Engine::Reset();
        StartHud(10);
        auto* swim = player->AddComponent<SwimAction>();
        auto* climb = player->AddComponent<ClimbAction>();
        hud->EquipWeapon_Bow();
        Seconds(1.5);
        ASSERT_EQ(Hands(), std::make_pair(-1, 10));
        EXPECT_TRUE(hud->bowZoomButton->ActiveSelf());

        bool swimming = std::string(action) == "Swim";
        if (swimming)
            Hook(swim, "SwimAction", "Event_StartSwim");
        else
            Hook(climb, "ClimbAction", "Event_StartClimb");
        EXPECT_EQ(Hands(), std::make_pair(-1, -1));
        // The action's name is also the name of its panel, so one string serves both checks.
        EXPECT_EQ(Panel(), action);
        EXPECT_FALSE(hud->bowZoomButton->ActiveSelf());
        // The hands are empty but the HUD still records the bow. The end hook below brings it back
        // without another equip call, so this value has to survive the swim or climb.
        EXPECT_EQ(hud->currentlyEquipedWeapon, W::Bow);
        Seconds(1.5);
        if (swimming)
            Hook(swim, "SwimAction", "Event_EndSwim");
        else
            Hook(climb, "ClimbAction", "Event_EndClimb");
        EXPECT_EQ(Hands(), std::make_pair(-1, 10));
        EXPECT_EQ(Panel(), "Foot");
        EXPECT_TRUE(hud->bowZoomButton->ActiveSelf());
    }
}

TEST_F(HudTest, PuttingTheBowAwayEndsTheAimButKeepsTheZoomToggle) {
    StartHud(3);
    hud->EquipWeapon_Bow();
    EXPECT_TRUE(hud->bowZoomButton->ActiveSelf());
    hud->OnClick_BowZoom();
    EXPECT_TRUE(hud->toggleZoom);
    EXPECT_TRUE(shooter->alwaysAiming);
    Seconds(1.4);
    hud->EquipWeapon_ShortSword();
    EXPECT_FALSE(hud->bowZoomButton->ActiveSelf());
    EXPECT_FALSE(shooter->alwaysAiming);
    EXPECT_TRUE(hud->toggleZoom);
    Seconds(1.4);
    hud->EquipWeapon_Bow();
    // The toggle was still true from before the weapon change, so this click turns it to false and
    // the aim stays off. Only the next click starts aiming again.
    hud->OnClick_BowZoom();
    EXPECT_FALSE(shooter->alwaysAiming);
    hud->OnClick_BowZoom();
    EXPECT_TRUE(shooter->alwaysAiming);
}

TEST_F(HudTest, TheMountAndActionTriggerHooksSwitchTheHud) {
    StartHud(1);
    auto* horse = Make("Horse")->AddComponent<HorseMount>();
    Hook(horse, "HorseMount", "ShowMountedUI");
    EXPECT_EQ(Panel(), "Horse");
    Hook(horse, "HorseMount", "ShowDismountedUI");
    EXPECT_EQ(Panel(), "Foot");

    auto* lever = Volume("Lever")->AddComponent<ActionTrigger>();
    auto* ladder = Volume("Ladder")->AddComponent<LadderAction>();
    // The pair type is spelled out because lever and ladder have different pointer types. A braced
    // list needs one common element type for deduction.
    for (auto [c, cls] : {std::pair<iron::Component*, const char*>{lever, "ActionTrigger"},
                          std::pair<iron::Component*, const char*>{ladder, "LadderAction"}}) {
        Hook(c, cls, "ShowActionButton");
        EXPECT_TRUE(hud->actionButton->ActiveSelf());
        Hook(c, cls, "HideActionButton");
        EXPECT_FALSE(hud->actionButton->ActiveSelf());
    }
}

TEST_F(HudTest, HooksWithoutAHud) {
    auto* horse = Make("Horse")->AddComponent<HorseMount>();
    auto* swim = Make("Swimmer")->AddComponent<SwimAction>();
    Frames(1);
    Hook(horse, "HorseMount", "ShowMountedUI");
    EXPECT_TRUE(LogHas("ShowMountedUI: there is no PlayerUIManager"));
    // Clears the mount hook's message, so the empty log below speaks for the swim hook alone:
    // without a HUD, the first reports it and the second stays silent.
    iron::Log::Clear();
    Hook(swim, "SwimAction", "Event_StartSwim");
    EXPECT_TRUE(iron::Log::All().empty());
}

TEST_F(HudTest, TheLastStandsBowStand) {
    StartHud(19);
    // All seven start on, so the six expected off were switched off by the bow stand and only
    // combat was kept.
    SetFoot(true);
    hud->HideWeaponButton(true);
    hud->ShowBowStand();
    EXPECT_EQ(ShownSlots(), std::vector<int>{4});
    std::vector<bool> want = {true, false, false, false, false, false, false};
    EXPECT_EQ(Foot(), want);
    EXPECT_EQ(hud->currentlyEquipedWeapon, W::Bow);
    // No time is run after ShowBowStand, so the bow has to be in hand at once, without the delay
    // of a spawn.
    EXPECT_EQ(Hands(), std::make_pair(-1, 10));
}

TEST_F(HudTest, TheHealthBarAndArrowCountFollowThePlayer) {
    StartHud(3);
    hud->healthFill = Make("Fill")->AddComponent<iron::Image>();
    hud->healthText = Make("HealthText")->AddComponent<iron::Text>();
    hud->arrowCounter = Make("Arrows");
    hud->arrowCountText = Make("ArrowText", hud->arrowCounter.get())->AddComponent<iron::Text>();
    auto* health = player->GetComponent<Health>();
    Frames(1);
    // A quarter of the maximum is lost, so the bar should stand at 0.75 whatever the maximum is.
    health->TakeDamage(health->maxHealth / 4);
    Frames(1);
    EXPECT_FLOAT_EQ(hud->healthFill->FillAmount(), 0.75f);
    EXPECT_FALSE(hud->arrowCounter->ActiveSelf());
    hud->EquipWeapon_Bow();
    Frames(1);
    EXPECT_TRUE(hud->arrowCounter->ActiveSelf());
    // The expected text is built from the shooter's own numbers, so changing the default arrow
    // counts does not break the test.
    EXPECT_EQ(hud->arrowCountText->text,
              std::to_string(shooter->arrows) + " / " + std::to_string(shooter->maxArrows));
}

}  // namespace
