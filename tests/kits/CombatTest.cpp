/*
 * Checks the rules of fighting: what can be held in which hand, whom a blow or an arrow hits, how
 * aiming moves the view, and how enemies and companions find and reach their targets. CombatTest
 * sets up an armed player at the origin facing +z; its tests place bodies with Target, equip an
 * item, attack, let time pass and compare health. Attacks take effect some time after the call, so
 * the wait between the attack and the check is part of each such test. AiTest has a player who
 * only stands where the test puts it, and the enemies act on their own while frames run. Where
 * cases share one player, the targets of a case are destroyed before the next, so that a leftover
 * body does not take its blow or arrow.
 */
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "KitTestSupport.h"
#include "engine/Physics.h"
#include "kits/ai/CompanionAI.h"
#include "kits/ai/EnemyAI.h"
#include "kits/base/Health.h"
#include "kits/character/ThirdPersonCamera.h"
#include "kits/character/ThirdPersonController.h"
#include "kits/combat/Bow.h"
#include "kits/items/ItemManager.h"
#include "kits/render/Camera.h"
#include "kits/render/Terrain.h"

namespace {

// The position is the wall's middle, so a wall 3 m high stands on the ground at y 1.5. The caller
// removes it by destroying the collider's object.
iron::BoxCollider* Wall(glm::vec3 pos, glm::vec3 size) {
    iron::Object* o = iron::Engine::Get().CreateObject("Wall");
    o->SetPosition(pos);
    auto* box = o->AddComponent<iron::BoxCollider>();
    box->size = size;
    return box;
}

}  // namespace

class CombatTest : public KitTest {
  protected:
    void SetUp() override {
        KitTest::SetUp();
        player = Make("Player");
        player->SetTag("Player");
        playerHealth = player->AddComponent<Health>();
        controller = player->AddComponent<ThirdPersonController>();
        items = player->AddComponent<ItemManager>();
        shooter = player->AddComponent<ShooterManager>();
        bow = player->AddComponent<BowWeapon>();
        // The components get one frame before a test uses them. The player has all its weapons'
        // managers but nothing in hand until the test equips it.
        Frames(1);
    }
    // Makes a body that can be hit. The capsule is 1.8 high with its middle at 0.9, so pos is
    // where the feet are. Team 1 is hostile to the player and 0 is its own side. The yaw is in
    // degrees: 0 looks along +z, away from a player at the origin, and 180 looks back at it.
    Health* Target(const char* name, glm::vec3 pos, int team = 1, float yaw = 0) {
        iron::Object* o = Make(name, pos, yaw);
        auto* h = o->AddComponent<Health>();
        h->team = team;
        auto* c = o->AddComponent<iron::CapsuleCollider>();
        c->radius = 0.35f;
        c->height = 1.8f;
        c->center = {0, 0.9f, 0};
        return h;
    }
    iron::Object* player = nullptr;
    Health* playerHealth = nullptr;
    ThirdPersonController* controller = nullptr;
    ItemManager* items = nullptr;
    ShooterManager* shooter = nullptr;
    BowWeapon* bow = nullptr;
};

TEST_F(CombatTest, TheItemListHoldsTheGamesPositionsAndMatchesTheContentFile) {
    const auto& list = ItemList::Defaults();
    // The positions are what the equip calls pass as item numbers, so an entry inserted in the
    // middle would change what they mean. The size is asserted first because position 10 is read
    // below.
    ASSERT_GE(list.size(), 11u);
    struct Case {
        int position;
        const char* name;
        const char* kind;
    } cases[] = {{0, "axe", "melee"},     {1, "short katana", "melee"}, {3, "short sword", "melee"},
                 {6, "shield", "shield"}, {7, "great sword", "melee"},  {10, "bow", "bow"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(list[static_cast<size_t>(c.position)].name, c.name);
        EXPECT_EQ(list[static_cast<size_t>(c.position)].kind, c.kind);
    }
    // The file in content is what levels load; the built-in list must not drift from it.
    std::ifstream in(std::string(IRONMANE_CONTENT_DIR) + "/data/ItemList.json");
    ASSERT_TRUE(in) << "content/data/ItemList.json";
    std::stringstream text;
    text << in.rdbuf();
    iron::json file = iron::json::parse(text.str(), nullptr, true, true);
    iron::LiveContext ctx;
    std::vector<ItemEntry> fromFile;
    iron::Codec<std::vector<ItemEntry>>::Read(fromFile, file["items"], ctx);
    ASSERT_EQ(fromFile.size(), list.size());
    // Only what play depends on; the looks may differ.
    auto play = [](const ItemEntry& e) {
        iron::json j = iron::Codec<ItemEntry>::Write(e);
        for (const char* looks : {"mesh", "size", "color"}) j.erase(looks);
        return j;
    };
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(play(fromFile[i]), play(list[i])) << "entry " << i;
}

TEST_F(CombatTest, EquipAndUnequipByArea) {
    std::vector<std::string> log;
    items->equipped.Subscribe([&](ItemManager&, int area, int item) {
        log.push_back("+" + std::to_string(area) + ":" + std::to_string(item));
    });
    items->unequipped.Subscribe([&](ItemManager&, int area, int item) {
        log.push_back("-" + std::to_string(area) + ":" + std::to_string(item));
    });
    // The steps build on one another, each starting from what the last left in hand. An area
    // holding nothing reads -1. For unequipping, the area is coded as a negative number so that
    // area 0 can be told from equipping: -1 means area 0 and -2 means area 1.
    struct Step {
        const char* what;
        int item, area;  // area < 0: unequip -area-1
        int area0, area1;
        bool bowOn;
    } steps[] = {
        {"short sword into area 0", 3, 0, 3, -1, false},
        {"shield into area 1", 6, 1, 3, 6, false},
        {"a sword does not go into area 1", 7, 1, 3, 6, false},
        {"a shield does not go into area 0", 6, 0, 3, 6, false},
        {"an item out of the list", 11, 0, 3, 6, false},
        {"great sword replaces the short sword", 7, 0, 7, 6, false},
        {"the bow takes both hands", 10, 1, -1, 10, true},
        {"a melee weapon pushes the bow out", 0, 0, 0, -1, false},
        {"unequip area 0", 0, -1, -1, -1, false},
        {"unequip an empty area", 0, -2, -1, -1, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.area >= 0)
            items->AutoEquipItem(s.item, s.area, true, false);
        else
            items->UnequipCurrentItem(-s.area - 1, true);
        EXPECT_EQ(items->CurrentItem(0), s.area0);
        EXPECT_EQ(items->CurrentItem(1), s.area1);
        EXPECT_EQ(bow->Enabled(), s.bowOn);
    }
    // What is in the way is taken off before the new item goes on: the bow gives -1:6 and -0:7
    // before +1:10. The refused items and the empty area leave no entry at all.
    EXPECT_EQ(log, (std::vector<std::string>{"+0:3", "+1:6", "-0:3", "+0:7", "-1:6", "-0:7",
                                             "+1:10", "-1:10", "+0:0", "-0:0"}));
    // Not immediate: in hand only after the drawing time.
    items->AutoEquipItem(1, 0, false, false);
    EXPECT_EQ(items->CurrentItem(0), -1);
    Seconds(items->equipTime + 0.1);
    EXPECT_EQ(items->CurrentItem(0), 1);
    EXPECT_NE(player->FindChild("Item_short katana"), nullptr) << "drawn at the character";
}

TEST_F(CombatTest, ASwingHitsInsideReachAndArcOnceAndMissesTheRest) {
    items->AutoEquipItem(3, 0, true, true);  // short sword: reach 1.7, arc 100
    // An arc of 100 degrees is 50 to each side. The point (1, 1) is at 45 degrees and 1.41 m, so
    // it is hit; (1.5, 0.2) is within reach at 1.51 m but at about 82 degrees. The bodies behind
    // and beyond, and the friend, each fail for one reason only, which shows which rule let them
    // off.
    struct Case {
        const char* what;
        glm::vec3 pos;
        int team;
        bool hit;
    } cases[] = {
        {"straight ahead", {0, 0, 1.5f}, 1, true},
        {"at the edge of the arc", {1.0f, 0, 1.0f}, 1, true},
        {"outside the arc", {1.5f, 0, 0.2f}, 1, false},
        {"behind", {0, 0, -1.2f}, 1, false},
        {"beyond reach", {0, 0, 2.6f}, 1, false},
        {"a friend ahead", {-0.3f, 0, 1.2f}, 0, false},
    };
    std::vector<Health*> targets;
    // All the bodies stand there for the same swing, so one attack has to hit two of them and
    // spare the other four.
    for (const Case& c : cases) targets.push_back(Target(c.what, c.pos, c.team));
    Frames(1);
    ASSERT_TRUE(controller->Attack());
    for (Health* t : targets)
        EXPECT_EQ(t->currentHealth, t->maxHealth) << "nothing before the swing's moment";
    Seconds(1);
    for (size_t i = 0; i < targets.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        // The full health less one blow's damage is compared exactly: a swing that struck the same
        // body on several frames would take off a multiple of it.
        float want = cases[i].hit ? targets[i]->maxHealth - items->Equipped(0)->damage
                                  : targets[i]->maxHealth;
        EXPECT_FLOAT_EQ(targets[i]->currentHealth, want) << "hit exactly once";
    }
}

TEST_F(CombatTest, StatsUnarmedAndTheShieldShapeTheBlow) {
    // The expected loss is the weapon's damage times the character's multiplier, less what the
    // shield stops: 40 x 1.5 = 60, and 40 x 0.3 = 12 from the front. From behind the shield stops
    // nothing and the full 40 is lost.
    struct Case {
        const char* what;
        int weapon;        // -1: fists
        float multiplier;  // the chosen character's damage
        bool targetShield;
        float targetYaw;  // 180: the target faces the attacker
        float expected;
    } cases[] = {
        {"fists do little", -1, 1, false, 180, 5},
        {"great sword", 7, 1, false, 180, 40},
        {"stronger character", 7, 1.5f, false, 180, 60},
        {"shield from the front blocks 70%", 7, 1, true, 180, 12},
        {"shield does not cover the back", 7, 1, true, 0, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The weapon of the case before is put away first, otherwise a case with fists would
        // strike with it.
        items->UnequipCurrentItem(0, true);
        if (c.weapon >= 0) items->AutoEquipItem(c.weapon, 0, true, true);
        controller->damageMultiplier = c.multiplier;
        Health* t = Target("Target", {0, 0, 1.2f}, 1, c.targetYaw);
        if (c.targetShield)
            t->GetObject()->AddComponent<ItemManager>()->AutoEquipItem(6, 1, true, true);
        Frames(1);
        ASSERT_TRUE(controller->Attack());
        // The wait covers the blow and also the rest of the swing, so that the next case's attack
        // is accepted.
        Seconds(1.2);
        EXPECT_NEAR(t->maxHealth - t->currentHealth, c.expected, 1e-3f);
        iron::Engine::Get().Destroy(t->GetObject());
        Frames(1);
    }
}

TEST_F(CombatTest, ArrowsHitTheFirstThingOnTheirPathAndCostStock) {
    items->AutoEquipItem(10, 1, true, true);
    // There are exactly as many arrows as cases, so that the stock has run out for the check after
    // the loop.
    shooter->maxArrows = 3;
    shooter->arrows = 3;
    struct Case {
        const char* what;
        bool wall;
        glm::vec3 targetPos;
        bool hits;
    } cases[] = {
        {"clear shot", false, {0, 0, 12}, true},
        {"a wall in between stops it", true, {0, 0, 12}, false},
        {"a target off the line is missed", false, {3, 0, 12}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        iron::BoxCollider* wall = c.wall ? Wall({0, 1, 6}, {4, 3, 0.3f}) : nullptr;
        Health* t = Target("Target", c.targetPos);
        Frames(1);
        int before = shooter->arrows;
        ASSERT_TRUE(controller->Attack()) << "with the bow in hand Attack shoots";
        EXPECT_EQ(shooter->arrows, before - 1);
        Seconds(1.5);
        EXPECT_EQ(t->currentHealth < t->maxHealth, c.hits);
        if (wall) {
            std::vector<Arrow*> stuck = iron::Engine::Get().FindObjectsOfType<Arrow>();
            // Exactly one arrow may exist here, so arrows from earlier cases must have gone. The
            // five seconds at the end of each case give them time for that.
            ASSERT_EQ(stuck.size(), 1u);
            EXPECT_TRUE(stuck[0]->stuck);
            EXPECT_EQ(stuck[0]->hitObject.get(), wall->GetObject());
            // The wall's near face is at 6 - 0.15 = 5.85. An arrow resting short of 6 has stopped
            // in the front half and has not come through.
            EXPECT_LT(stuck[0]->GetObject()->Position().z, 6.0f) << "not through the wall";
            iron::Engine::Get().Destroy(wall->GetObject());
        }
        iron::Engine::Get().Destroy(t->GetObject());
        Seconds(5);
    }
    EXPECT_EQ(shooter->arrows, 0);
    EXPECT_FALSE(shooter->Shoot()) << "no arrows left";
    // The two refusals are kept apart: above, the bow was in hand with no arrows; here there are
    // arrows but no bow.
    items->UnequipCurrentItem(1, true);
    shooter->AddArrows(5);
    EXPECT_FALSE(shooter->Shoot()) << "no bow in hand";
}

// Aiming looks over the shoulder, so the view's middle (the crosshair) runs beside the line
// the arrow leaves on: the arrow must fly to what the crosshair is on, at any distance, and not
// parallel to the view past it.
TEST_F(CombatTest, AnAimedArrowFliesToWhatTheCrosshairIsOn) {
    items->AutoEquipItem(10, 1, true, true);
    iron::Object* rig = Make("CameraRig");
    auto* cam = rig->AddComponent<ThirdPersonCamera>();
    cam->SetTarget(player);
    // A level view keeps the crosshair's line at one height, so a standing body is met by it at
    // each of the distances.
    cam->pitch = 0;
    shooter->alwaysAiming = true;
    bow->arrowGravity = 0;  // the aim alone: no drop to allow for
    Seconds(1);             // the view has moved in over the shoulder
    for (float distance : {6.0f, 15.0f, 30.0f}) {
        SCOPED_TRACE(distance);
        // The view is read again for each distance, because a shot may have turned the shooter and
        // moved the view with it.
        glm::vec3 eye = rig->Position(), f = glm::normalize(rig->Forward());
        ASSERT_GT(glm::length(glm::vec2(eye.x, eye.z) - glm::vec2(0)), 0.5f)
            << "the view stands beside the shooter's line";
        // A target where the crosshair points, its middle on the view's line.
        glm::vec3 at = eye + f * (distance - eye.z);
        // The view looks nearly along +z, so going distance - eye.z along it ends at a z of about
        // the wanted distance. An eye at z -2, for example, needs 8 m to reach z 6. Only x and z
        // are used, as the body stands on the ground.
        Health* t = Target("Target", {at.x, 0, at.z});
        Frames(1);
        ASSERT_TRUE(shooter->Shoot());
        Seconds(1.5);
        EXPECT_LT(t->currentHealth, t->maxHealth);
        iron::Engine::Get().Destroy(t->GetObject());
        Seconds(5);
    }
}

// The light aim assist: a shot just off a raider's body is drawn onto it, one well off stays a
// miss, and with the assist off a near miss is a miss; by default only a touch screen has it.
TEST_F(CombatTest, TheAimAssistDrawsANearMissOntoTheBody) {
    items->AutoEquipItem(10, 1, true, true);
    bow->arrowGravity = 0;
    struct Case {
        const char* what;
        float assist;
        float offDegrees;
        bool hits;
    } cases[] = {
        {"just off, with the assist", 4.0f, 2.5f, true},
        {"just off, without it", 0.0f, 2.5f, false},
        {"well off, with the assist", 4.0f, 8.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shooter->aimAssist = c.assist;
        // The offsets are measured from +z, so the body must look that way again before each shot.
        player->SetRotation(glm::quat(1, 0, 0, 0));  // the last shot turned the body with it
        float d = 12.0f;
        // At 12 m, 2.5 degrees is 0.52 m to the side, just outside a body of radius 0.35, so
        // without the assist the arrow passes it. Eight degrees is 1.69 m and lies outside the
        // assist's 4 degrees.
        Health* t = Target("Target", {d * std::tan(glm::radians(c.offDegrees)), 0, d});
        Frames(1);
        ASSERT_TRUE(shooter->Shoot());
        Seconds(1.5);
        EXPECT_EQ(t->currentHealth < t->maxHealth, c.hits);
        iron::Engine::Get().Destroy(t->GetObject());
        Seconds(5);
    }
    // A negative value leaves the choice to the last device used, while 0 or more in the loop
    // above sets the cone directly. The device is global state, so it is put back at the end.
    shooter->aimAssist = -1;
    iron::InputDevice was = iron::Input::lastDevice;
    iron::Input::lastDevice = iron::InputDevice::Touch;
    EXPECT_GT(shooter->AssistCone(), 0.0f);
    iron::Input::lastDevice = iron::InputDevice::KeyboardMouse;
    EXPECT_EQ(shooter->AssistCone(), 0.0f);
    iron::Input::lastDevice = iron::InputDevice::Gamepad;
    EXPECT_EQ(shooter->AssistCone(), 0.0f);
    iron::Input::lastDevice = was;
}

// The bow and the view never meet: the aim key reaches the shooter through the controller, and
// the view moves in over the shoulder and narrows from what the shooter says, for every device's
// aim and only with the bow in hand and the shooter alive.
TEST_F(CombatTest, TheAimKeyOfEveryDeviceBringsTheViewInWhileTheBowIsInHand) {
    iron::Object* rig = Make("CameraRig");
    auto* cam = rig->AddComponent<ThirdPersonCamera>();
    auto* lens = rig->AddComponent<Camera>();
    lens->fieldOfView = 60;
    cam->followSpeed = 0;
    cam->SetTarget(player);
    // The dead case has to stay last: the player is killed in it and nothing revives it. It is
    // picked by the word "dead" in its label, so changing that label changes the case.
    struct Case {
        const char* what;
        bool bow;
        const char* key;   // held, or nullptr
        const char* axis;  // at 1, or nullptr
        bool aims;
    } cases[] = {
        {"nothing held", true, nullptr, nullptr, false},
        {"the right mouse button", true, "MouseRight", nullptr, true},
        {"a controller's left trigger", true, "GamepadLT", nullptr, true},
        {"the Aim axis", true, nullptr, "Aim", true},
        {"the key without a bow", false, "MouseRight", nullptr, false},
        {"the key while dead", true, "MouseRight", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.bow)
            items->AutoEquipItem(10, 1, true, true);
        else
            items->UnequipCurrentItem(1, true);
        bool dies = std::string(c.what).find("dead") != std::string::npos;
        if (dies) playerHealth->Kill();
        if (c.key) iron::Input::SetKeyHeld(c.key, true);
        if (c.axis) iron::Input::SetAxis(c.axis, 1);
        Seconds(1);
        EXPECT_EQ(shooter->IsAiming(), c.aims);
        // How far behind the pivot the view stands, along the way it looks.
        float behind = glm::dot(cam->Pivot() - rig->Position(), glm::normalize(rig->Forward()));
        EXPECT_NEAR(behind, c.aims ? shooter->aimDistance : cam->distance, 0.05f);
        EXPECT_NEAR(lens->fieldOfView, c.aims ? shooter->aimFieldOfView : 60.0f, 0.5f);
        if (c.key) iron::Input::SetKeyHeld(c.key, false);
        if (c.axis) iron::Input::SetAxis(c.axis, 0);
        // The view needs this second to go back to its normal distance and angle, so that each
        // case starts from there.
        Seconds(1);
        EXPECT_FALSE(shooter->IsAiming()) << "let go";
    }
}

TEST_F(CombatTest, TheBowComponentReportsBeingSwitchedOnAndOff) {
    std::vector<std::string> log;
    bow->bowEnabled.Subscribe([&](BowWeapon&) { log.push_back("on"); });
    bow->bowDisabled.Subscribe([&](BowWeapon&) { log.push_back("off"); });
    // No frame runs between these calls, so the events come during the equipping itself. The sword
    // goes into area 0, yet it switches the bow off, because the bow needs both hands.
    items->AutoEquipItem(10, 1, true, false);
    items->AutoEquipItem(3, 0, true, false);
    items->AutoEquipItem(10, 1, true, false);
    items->UnequipCurrentItem(1, true);
    EXPECT_EQ(log, (std::vector<std::string>{"on", "off", "on", "off"}));
}

class AiTest : public KitTest {
  protected:
    void SetUp() override {
        KitTest::SetUp();
        player = Make("Player");
        player->SetTag("Player");
        playerHealth = player->AddComponent<Health>();
        // The player has so much health that blows over many seconds do not kill it, which would
        // end the hunt that is being tested. It has no controller, so it moves only when a test
        // sets its position.
        playerHealth->maxHealth = 1e6f;
    }
    // A raider facing +z unless turned, on the side hostile to the player. It has no collider, and
    // its AI is returned so that the test can set its senses.
    EnemyAI* Enemy(glm::vec3 pos, float yaw = 0) {
        iron::Object* o = Make("Raider", pos, yaw);
        o->AddComponent<Health>()->team = 1;
        return o->AddComponent<EnemyAI>();
    }
    iron::Object* player = nullptr;
    Health* playerHealth = nullptr;
};

TEST_F(AiTest, DetectionByFieldOfViewAndDistancesAndLosingTheTarget) {
    // From (-3, -4) the player is 5 m away and about 37 degrees off the enemy's facing: outside a
    // cone of 30, inside one of 120. Behind the enemy only minDetect counts. In the first case the
    // player goes to 7 m, beyond the noticing distance of 6, and is still kept because losing it
    // takes 10.
    struct Case {
        const char* what;
        glm::vec3 enemyPos;
        float fov, maxDetect, minDetect, lost;
        glm::vec3 playerMovesTo;
        bool noticed, keeps;
    } cases[] = {
        {"ahead inside a narrow cone", {0, 0, -5}, 30, 6, 1, 10, {0, 0, 2}, true, true},
        {"off to the side of a narrow cone", {-3, 0, -4}, 30, 6, 1, 10, {0, 0, 0}, false, false},
        {"same place, wide cone", {-3, 0, -4}, 120, 6, 1, 10, {0, 0, 0}, true, true},
        {"close behind is heard", {0, 0, 2}, 30, 6, 3, 10, {0, 0, 1}, true, true},
        {"runs beyond the losing distance", {0, 0, -5}, 95, 6, 1, 8, {0, 0, 30}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player->SetPosition({0, 0, 0});
        EnemyAI* ai = Enemy(c.enemyPos);
        ai->fieldOfView = c.fov;
        ai->maxDetectDistance = c.maxDetect;
        ai->minDetectDistance = c.minDetect;
        ai->distanceToLostTarget = c.lost;
        // The enemy stands still, so that the distances in the table hold while the two frames
        // run.
        ai->moveSpeed = 0;
        Frames(2);
        EXPECT_EQ(ai->currentTarget.get() == player, c.noticed);
        player->SetPosition(c.playerMovesTo);
        Frames(2);
        EXPECT_EQ(ai->currentTarget.get() == player, c.keeps);
        iron::Engine::Get().Destroy(ai->GetObject());
        Frames(1);
    }
}

TEST_F(AiTest, ADormantEnemyStaysStillUntilWoken) {
    struct Case {
        const char* what;
        int wakeBy;  // 0 Wake(), 1 detection written by a stealth volume, 2 a hit
    } cases[] = {{"Wake()", 0}, {"detection settings written", 1}, {"hurt", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EnemyAI* ai = Enemy({0, 0, -3});
        ai->dormant = true;
        // Sight is set to nothing as well, so only the waking can explain that the enemy finds the
        // player 3 m away. Writing the detection fields wakes it without any call, since the
        // sleeping AI sees that they have changed.
        ai->maxDetectDistance = ai->minDetectDistance = 0;
        glm::vec3 start = ai->GetObject()->Position();
        Seconds(2);
        EXPECT_FALSE(ai->currentTarget) << "asleep";
        EXPECT_VEC3_NEAR(ai->GetObject()->Position(), start, 1e-4f);
        if (c.wakeBy == 0) ai->Wake();
        if (c.wakeBy == 1) {
            ai->fieldOfView = 95;
            ai->maxDetectDistance = 5;
            ai->minDetectDistance = 3.5f;
            ai->distanceToLostTarget = 5;
        }
        if (c.wakeBy == 2) ai->GetComponent<Health>()->TakeDamageFrom(1, player);
        Seconds(2);
        EXPECT_FALSE(ai->dormant);
        EXPECT_EQ(ai->currentTarget.get(), player);
        EXPECT_LT(glm::length(ai->GetObject()->Position() - player->Position()), 2.0f)
            << "came for it";
        iron::Engine::Get().Destroy(ai->GetObject());
        Frames(1);
    }
}

TEST_F(AiTest, AnEnemyReachesAPlayerBehindAWallByGoingAroundIt) {
    struct Case {
        const char* what;
        glm::vec3 wallPos, wallSize;
    } cases[] = {
        {"a straight wall", {0, 1.5f, -4}, {10, 3, 0.4f}},
        {"a wall off to one side", {2, 1.5f, -4}, {12, 3, 0.4f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player->SetPosition({0, 0, 0});
        iron::BoxCollider* wall = Wall(c.wallPos, c.wallSize);
        EnemyAI* ai = Enemy({0, 0, -9});
        // The player is 9 m away, within the 12 m at which no sight is needed, so the wall does
        // not hide it. The losing distance of 40 keeps the target through the detour.
        ai->minDetectDistance = 12;  // it knows where the player is
        ai->distanceToLostTarget = 40;
        double reached = -1;
        // Up to 20 seconds at 30 frames a second, ending early once the enemy is in striking
        // distance. Its place is checked on each frame, because passing through the wall would not
        // show at the end.
        for (int f = 0; f < 30 * 20 && reached < 0; ++f) {
            Frames(1);
            glm::vec3 p = ai->GetObject()->Position();
            ASSERT_FALSE(std::abs(p.z - c.wallPos.z) < 0.2f &&
                         std::abs(p.x - c.wallPos.x) < c.wallSize.x * 0.5f)
                << "inside the wall at frame " << f;
            if (glm::length(p - player->Position()) < ai->attackRange + 0.3f) reached = f / 30.0;
        }
        EXPECT_GE(reached, 0) << "never got to the player";
        // Going straight for the whole 9 m takes 9 / moveSpeed, and the enemy is counted as
        // arrived a little before that, so a longer time can only come from walking around.
        EXPECT_GT(reached, 9.0 / ai->moveSpeed) << "not on the straight line through the wall";
        Seconds(2);
        EXPECT_LT(playerHealth->currentHealth, playerHealth->maxHealth) << "and struck";
        iron::Engine::Get().Destroy(ai->GetObject());
        iron::Engine::Get().Destroy(wall->GetObject());
        // The health is filled up again, or the strikes of the first case would satisfy the check
        // in the second.
        playerHealth->currentHealth = playerHealth->maxHealth;
        Frames(1);
    }
}

TEST_F(AiTest, ACompanionFightsTheNearestEnemy) {
    iron::Object* c = Make("Companion", {2, 0, 0});
    c->AddComponent<Health>()->team = 0;
    auto* ai = c->AddComponent<CompanionAI>();
    // From the companion at x 2 the first enemy is about 5.4 m away and the second about 11.3 m.
    // Neither moves, so the nearer one stays the nearer.
    EnemyAI* near = Enemy({4, 0, 5}, 180);
    EnemyAI* far = Enemy({-6, 0, 8}, 180);
    near->moveSpeed = far->moveSpeed = 0;
    Frames(2);
    EXPECT_EQ(ai->currentEnemy.get(), near->GetObject());
    Seconds(20);
    EXPECT_TRUE(near->GetComponent<Health>()->isDead);
}

TEST_F(CombatTest, TheDeadFallOverInAMomentNotAtOnce) {
    Health* t = Target("Target", {0, 0, 3});
    Frames(1);
    ASSERT_TRUE(t->Kill());
    // Up().y is the cosine of the tilt: 1 upright, 0 lying flat. A value between the two after 0.3
    // s shows that the fall takes time.
    EXPECT_GT(t->GetObject()->Up().y, 0.99f) << "still upright the moment it dies";
    Seconds(0.3);
    float midway = t->GetObject()->Up().y;
    EXPECT_LT(midway, 0.99f);
    EXPECT_GT(midway, 0.05f);
    Seconds(1);
    EXPECT_NEAR(t->GetObject()->Up().y, 0.0f, 1e-3f) << "lying on the ground";
}

// Bodies have breadth: a blade reaches a body whose side it touches even when the body's middle
// lies beyond the weapon's reach; and a blow stays on its own floor.
TEST_F(CombatTest, ABlowReachesABodysSideButNotThroughAFloor) {
    items->AutoEquipItem(3, 0, true, true);  // short sword: reach 1.7
    // The first body's middle is 0.2 beyond the reach, but with its radius of 0.35 its side is at
    // 1.9 - 0.35 = 1.55 and is struck. The others are near enough on the level, so only the height
    // decides: 1 m down still counts, 3 m up or down does not.
    struct Case {
        const char* what;
        glm::vec3 pos;
        bool hit;
    } cases[] = {
        {"its middle beyond the reach, its side within", {0, 0, 1.9f}, true},
        {"a step below", {0, -1.0f, 1.2f}, true},
        {"on the floor above", {0, 3.0f, 1.2f}, false},
        {"on the floor below", {0, -3.0f, 1.2f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Health* t = Target("Target", c.pos);
        Frames(1);
        ASSERT_TRUE(controller->Attack());
        Seconds(1.2);
        EXPECT_EQ(t->currentHealth < t->maxHealth, c.hit);
        iron::Engine::Get().Destroy(t->GetObject());
        Seconds(1);
    }
}

TEST_F(CombatTest, ArrowsSpareTheShootersSideAndABowNeedsItsDrawTime) {
    items->AutoEquipItem(10, 1, true, true);
    // The friend takes its team from the player, so the test does not depend on the number. It
    // stands on the line to the foe, where the first arrow has to end without hurting either of
    // them.
    Health* friendly = Target("Friend", {0, 0, 5}, playerHealth->team);
    Health* foe = Target("Foe", {0, 0, 12});
    Frames(1);
    ASSERT_TRUE(shooter->Shoot());
    EXPECT_FALSE(shooter->Shoot()) << "a second arrow at once, with no time to draw";
    Seconds(1.5);
    EXPECT_EQ(friendly->currentHealth, friendly->maxHealth) << "an arrow does not hurt its side";
    EXPECT_EQ(foe->currentHealth, foe->maxHealth) << "and the friend in the way stopped it";

    iron::Engine::Get().Destroy(friendly->GetObject());
    // The friend is gone and the bow has had its full drawing time, so the same shot now goes off
    // and reaches the foe.
    Seconds(bow->drawTime + 0.1);
    ASSERT_TRUE(shooter->Shoot()) << "drawn again";
    Seconds(1.5);
    EXPECT_LT(foe->currentHealth, foe->maxHealth);
}

// A raider asleep with no sight of its own gets a raider's ordinary sight when woken: it sees
// a player ahead at ten metres.
TEST_F(AiTest, AWokenEnemyWithoutSightOfItsOwnSeesAsFarAsAnyRaider) {
    EnemyAI* ai = Enemy({0, 0, 10}, 180);  // facing the player at the origin
    ai->dormant = true;
    ai->maxDetectDistance = ai->minDetectDistance = 0;
    // The enemy cannot come closer, so it has to notice the player from the full 10 m. With both
    // distances still at 0 when it is woken, that takes the sight it is given on waking.
    ai->moveSpeed = 0;
    Seconds(1);
    EXPECT_FALSE(ai->currentTarget);
    ai->Wake();
    Frames(2);
    EXPECT_EQ(ai->currentTarget.get(), player);
}
