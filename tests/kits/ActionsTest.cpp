/*
 * Drives one player character frame by frame and checks what moving, climbing, swimming, triggers,
 * tweens and input devices do with it. The fixture puts a player at the origin facing +z; a test
 * sets boxes or components around it, pushes the Horizontal and Vertical axes through Hold, and
 * then reads position, flags or movement mode. Climb and swim events go into one shared log, so
 * both their order and their number can be compared as a list. Axes and held keys are global input
 * state that lasts from frame to frame, which is why Hold and TearDown set the two walking axes
 * back to 0. A frame is run after things are created or the player is put elsewhere, so that
 * components have seen the change before it is checked.
 */
#include <string>
#include <vector>

#include "KitTestSupport.h"
#include "engine/Physics.h"
#include "kits/actions/Actions.h"
#include "kits/base/Health.h"
#include "kits/character/Climbing.h"
#include "kits/character/Swimming.h"
#include "kits/character/ThirdPersonCamera.h"
#include "kits/character/ThirdPersonController.h"
#include "kits/controls/Controls.h"
#include "kits/horse/HorseMount.h"
#include "kits/render/Terrain.h"
#include "kits/tween/Tween.h"

using iron::Input;

class ActionsTest : public KitTest {
  protected:
    void SetUp() override {
        KitTest::SetUp();
        player = Make("Player");
        player->SetTag("Player");
        player->AddComponent<Health>();
        controller = player->AddComponent<ThirdPersonController>();
        climb = player->AddComponent<ClimbAction>();
        swim = player->AddComponent<SwimAction>();
        // One handler serves both climb events and tells them apart by address when the event
        // fires. The pointer e is captured by value; a reference would point at the loop variable,
        // which is gone by then.
        for (auto* e : {&climb->startClimb, &climb->endClimb})
            e->Subscribe([this, e](ClimbAction&) {
                log.push_back(e == &climb->startClimb ? "start climb" : "end climb");
            });
        swim->startSwim.Subscribe([this](SwimAction&) { log.push_back("start swim"); });
        swim->endSwim.Subscribe([this](SwimAction&) { log.push_back("end swim"); });
    }
    // A test that stops early at an ASSERT may leave an axis pushed, and the next test's player
    // would then walk by itself. The axes are cleared here whatever way the test ended.
    void TearDown() override {
        Input::SetAxis("Horizontal", 0);
        Input::SetAxis("Vertical", 0);
        KitTest::TearDown();
    }
    // Pushes the stick to (h, v) for the given time and lets go. The step is the length of one
    // frame, so a larger step means fewer and longer frames: 3 s at 0.25 s is 12 frames, at 1/30 s
    // about 90. With zero seconds no frame runs and both axes simply end at 0.
    void Hold(float h, float v, double seconds, double step = 1.0 / 30.0) {
        Input::SetAxis("Horizontal", h);
        Input::SetAxis("Vertical", v);
        for (double t = 0; t < seconds; t += step) iron::Engine::Get().RunFrame(step);
        Input::SetAxis("Horizontal", 0);
        Input::SetAxis("Vertical", 0);
    }
    // A climbable cliff 3 m ahead of the origin, 4 m high.
    static void Cliff() {
        // The position is the middle of the box, so the cliff's near face is at z = 3 - 0.5 = 2.5
        // and its top at y = 2 + 2 = 4.
        Box("Cliff", {0, 2, 3}, {4, 4, 1})->GetObject()->AddComponent<Climbable>();
    }
    // A river across the way at x = 20: the bank the player is put on, facing it, 5 m of deep
    // water from z = 5 and the far bank from z = 15.
    void River() {
        // The player may come here from the cliff with another height and facing, so both are set:
        // glm's quaternion takes w first, making this the identity, which looks along +z at the
        // water.
        player->SetPosition({20, 0, 0});
        player->SetRotation(glm::quat(1, 0, 0, 0));
        Frames(2);
        // The boxes fit edge to edge. Both banks have their top at -0.5 + 0.5 = 0, the bed has its
        // top at -2, and the water fills -2 to 0, so it is 2 m deep from z 5 to z 15.
        Box("Bank", {20, -0.5f, 0}, {10, 1, 10});
        Box("Bed", {20, -2.5f, 10}, {10, 1, 10});
        iron::BoxCollider* water = Box("Water", {20, -1.0f, 10}, {10, 2, 10}, true);
        water->GetObject()->AddComponent<WaterVolume>()->surfaceHeight = 0.0f;
        Box("FarBank", {20, -0.5f, 20}, {10, 1, 10});
    }
    // Makes a box whose middle is at pos. The collider is returned because the callers need it or,
    // through GetObject, the object to add more components to. A trigger box marks a zone; the
    // other boxes are solid.
    static iron::BoxCollider* Box(const char* name, glm::vec3 pos, glm::vec3 size,
                                  bool trigger = false) {
        iron::Object* o = iron::Engine::Get().CreateObject(name);
        o->SetPosition(pos);
        auto* b = o->AddComponent<iron::BoxCollider>();
        b->size = size;
        b->isTrigger = trigger;
        return b;
    }
    iron::Object* player = nullptr;
    ThirdPersonController* controller = nullptr;
    ClimbAction* climb = nullptr;
    SwimAction* swim = nullptr;
    // Filled by the climb and swim handlers and, in the trigger test, by the zone handlers. A test
    // that checks two phases clears it between them.
    std::vector<std::string> log;
};

TEST_F(ActionsTest, NoWalkingThroughWallsOrFallingThroughTheGroundAtLongSteps) {
    struct Case {
        const char* what;
        double step;
        float wallThickness;
    } cases[] = {{"30 frames a second, thick wall", 1.0 / 30, 1.0f},
                 {"0.1 s frames, thin wall", 0.1, 0.1f},
                 {"0.25 s frames, thin wall", 0.25, 0.1f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        controller->runSpeed = 12;
        controller->Run(true);
        player->SetPosition({0, 0, 0});
        iron::BoxCollider* wall = Box("Wall", {0, 1.5f, 5}, {6, 3, c.wallThickness});
        // At 12 m/s a 0.25 s frame covers 3 m, thirty times the thickness of the thin wall. A move
        // tested only at its end point would land beyond the wall without ever touching it.
        Hold(0, 1, 3.0, c.step);
        // The player's middle has to stop one radius before the near face: 5 - 0.5 - radius for
        // the thick wall, 5 - 0.05 - radius for the thin ones, with 2 cm of slack. The lower bound
        // keeps a player who never moved from passing.
        EXPECT_LT(player->Position().z, 5 - c.wallThickness / 2 - controller->radius + 0.02f);
        EXPECT_GT(player->Position().z, 3.5f) << "walked up to it";
        // The wall has to be gone before the next case puts its own in the same place, or the
        // thick wall would also stop the player in the thin wall's case.
        iron::Engine::Get().Destroy(wall->GetObject());
        Frames(1);
    }
    controller->Run(false);
    // Dropped from high above hilly ground with a long step: lands on it, not under it.
    iron::Object* ground = Make("Ground", {-50, 0, -50});
    auto* terrain = ground->AddComponent<Terrain>();
    terrain->size = {100, 100};
    // With no flat radius and hills up to 10 the ground under the landing place is not simply 0.
    // The settings are made before Rebuild, which works out the heights from them.
    terrain->flatRadius = 0;
    terrain->flatBlend = 1;
    terrain->hillHeight = 10;
    terrain->Rebuild();
    for (double step : {1.0 / 30, 0.1}) {
        SCOPED_TRACE(step);
        player->SetPosition({7, 30, 9});
        // The first drop ends with this flag true, so it is cleared for the second to begin as a
        // fall at 30 m and not as a walk.
        controller->isGrounded = false;
        Hold(0, 1, 4.0, step);
        // The stick stays forward during the fall, so the player lands away from where it was
        // dropped. The ground's height is therefore taken at the place it reached.
        glm::vec3 p = player->Position();
        EXPECT_NEAR(p.y, terrain->HeightAt(p.x, p.z), 1e-3f);
        EXPECT_TRUE(controller->isGrounded);
    }
}

TEST_F(ActionsTest, JumpsLandsAndStepsOntoLowBoxesOnly) {
    Frames(1);
    EXPECT_TRUE(controller->Jump());
    EXPECT_FALSE(controller->Jump()) << "not again in the air";
    float top = 0;
    // The highest point is kept over the whole jump, because the last frame alone shows only the
    // landing.
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        top = std::max(top, player->Position().y);
    }
    EXPECT_GT(top, 0.5f);
    EXPECT_NEAR(player->Position().y, 0, 1e-4f) << "back down";
    // The step's top is at 0.2 + 0.2 = 0.4 and it reaches from z 2 to 4; the ledge's top is at 1.2
    // and its near side at x 2. The first walk must end while the player is still on the step, so
    // its 1.2 s cannot be lengthened freely.
    Box("Step", {0, 0.2f, 3}, {2, 0.4f, 2});
    Box("Ledge", {3, 0.6f, 0}, {2, 1.2f, 4});
    Hold(0, 1, 1.2);
    EXPECT_NEAR(player->Position().y, 0.4f, 1e-3f) << "on the step";
    player->SetPosition({0, 0, 0});
    Frames(2);
    Hold(1, 0, 1.5);
    EXPECT_LT(player->Position().x, 2.0f - controller->radius + 0.02f) << "the ledge is too high";
}

TEST_F(ActionsTest, ClimbAndSwimNotificationsComeInOrder) {
    // Walk into a climbable wall, climb to its top, step on it.
    Cliff();
    Hold(0, 1, 2.0);
    // No button is pressed: pushing forward against a Climbable is enough to start. Holding the
    // same stick on then moves the player up instead of ahead, until it steps onto the top.
    ASSERT_TRUE(climb->isClimbing) << "walking into the face starts the climb";
    Hold(0, 1, 3.0);
    EXPECT_FALSE(climb->isClimbing);
    EXPECT_NEAR(player->Position().y, 4.0f, 0.05f) << "stands on the top";
    EXPECT_EQ(log, (std::vector<std::string>{"start climb", "end climb"}));

    // Into deep water and out again.
    log.clear();
    River();
    // The water begins 5 m ahead, too far for half a second of walking. The following three
    // seconds must end before the far bank, 10 m further on.
    Hold(0, 1, 0.5);
    EXPECT_FALSE(swim->isSwimming) << "still on the bank";
    Hold(0, 1, 3.0);
    EXPECT_TRUE(swim->isSwimming);
    // The surface is at height 0, so the feet hang floatDepth below it. Jump and Attack are then
    // refused by their return values, as long as the player swims.
    EXPECT_NEAR(player->Position().y, -swim->floatDepth, 0.15f) << "floats, head above the surface";
    EXPECT_FALSE(controller->Jump());
    EXPECT_FALSE(controller->Attack());
    Hold(0, 1, 8.0);
    EXPECT_FALSE(swim->isSwimming) << "out on the far bank";
    // The exact list also shows that the edge of either bank did not switch swimming on and off
    // several times, which would add entries.
    EXPECT_EQ(log, (std::vector<std::string>{"start swim", "end swim"}));
}

TEST_F(ActionsTest, ARiverBedCutIntoFlatTerrainIsSwumAcrossAndGoesWithItsCut) {
    // Flat ground with water over it is only a puddle: the cut makes it deep enough to swim.
    iron::Object* ground = Make("Ground", {-50, 0, -50});
    auto* terrain = ground->AddComponent<Terrain>();
    terrain->size = {100, 100};
    terrain->resolution = 101;
    // A flat radius of 500 is far more than the 100 m of ground, so there are no hills and each
    // height below comes from the cut alone.
    terrain->flatRadius = 500;
    terrain->Rebuild();
    iron::Object* river = Make("River", {0, -1, 12});
    auto* cut = river->AddComponent<TerrainCut>();
    // The cut is centred on its object, so it runs from z 7 to 17. Its bottom is the object's -1
    // less the depth of 2, that is -3, and each side slopes over the outer 2 m.
    cut->size = {100, 10};
    cut->depth = 2;
    cut->bankWidth = 2;
    auto* water = river->AddComponent<iron::BoxCollider>();
    water->isTrigger = true;
    // The water's box reaches only from y -1 to 0, since its middle is at -1 + 0.5. The depth that
    // counts for swimming goes down to the bed at -3, below the box.
    water->size = {100, 1, 10};
    water->center = {0, 0.5f, 0};
    river->AddComponent<WaterVolume>();
    Frames(1);

    // Flat ground on both sides, the bottom in the middle, and one point on each slope: z 8 is 1 m
    // into the 2 m slope that starts at 7, so it lies half way down, at -1.5.
    struct Probe {
        float z, height;
    } probes[] = {{0, 0}, {12, -3}, {8, -1.5f}, {16, -1.5f}, {24, 0}};
    for (const Probe& p : probes)
        EXPECT_NEAR(terrain->HeightAt(3, p.z), p.height, 0.05f) << "at z " << p.z;

    Hold(0, 1, 3.0);
    EXPECT_TRUE(swim->isSwimming);
    EXPECT_NEAR(player->Position().y, -swim->floatDepth, 0.15f) << "floats, head above water";
    Hold(0, 1, 10.0);
    EXPECT_FALSE(swim->isSwimming) << "climbed out on the far bank";
    EXPECT_GT(player->Position().z, 17.0f);
    EXPECT_NEAR(player->Position().y, 0.0f, 0.05f);
    EXPECT_EQ(log, (std::vector<std::string>{"start swim", "end swim"}));

    // Only a change of the number matters, not by how much. It is read before the cut is switched
    // off, and the frame gives the terrain the chance to notice.
    uint32_t before = terrain->Revision();
    cut->SetEnabled(false);
    Frames(1);
    EXPECT_NE(terrain->Revision(), before) << "the renderer is told to draw the ground again";
    EXPECT_NEAR(terrain->HeightAt(3, 12), 0.0f, 1e-4f) << "the bed is filled in with its cut";
}

TEST_F(ActionsTest, ActionAndLadderTriggersAnswerOnlyWhileThePlayerIsInside) {
    iron::BoxCollider* lever = Box("Lever", {5, 1, 0}, {2, 2, 2}, true);
    auto* action = lever->GetObject()->AddComponent<ActionTrigger>();
    action->oneShot = true;
    int acted = 0;
    action->action.Subscribe([&](ActionTrigger&) { ++acted; });
    action->playerEntered.Subscribe([&](PlayerZone&) { log.push_back("enter"); });
    action->playerExited.Subscribe([&](PlayerZone&) { log.push_back("exit"); });
    // Whether the player is inside is worked out while frames run, so one follows each change of
    // position before DoAction is asked. The lever's zone reaches from x 4 to 6, with the player
    // first at 0 and then at 5.
    Frames(1);
    EXPECT_FALSE(controller->DoAction()) << "outside";
    player->SetPosition({5, 0, 0});
    Frames(1);
    EXPECT_TRUE(controller->DoAction());
    EXPECT_EQ(acted, 1);
    EXPECT_FALSE(controller->DoAction()) << "one shot";
    player->SetPosition({0, 0, 0});
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"enter", "exit"}));

    // The ladder is two objects: the solid, climbable wall, and a trigger at its foot which points
    // to that wall. DoAction in the trigger starts the climb at once, with no walking into the
    // face and no frame in between, and the climb's surface is the wall's Climbable and not the
    // trigger.
    iron::BoxCollider* ladderWall = Box("Ladder", {-5, 3, 1}, {1, 6, 0.2f});
    ladderWall->GetObject()->AddComponent<Climbable>();
    iron::BoxCollider* foot = Box("LadderFoot", {-5, 1, 0}, {1.5f, 2, 1.5f}, true);
    foot->GetObject()->AddComponent<LadderAction>()->ladder = ladderWall->GetObject();
    player->SetPosition({-5, 0, 0});
    Frames(1);
    EXPECT_TRUE(controller->DoAction());
    EXPECT_TRUE(climb->isClimbing);
    EXPECT_EQ(climb->surface.get(), ladderWall->GetObject()->GetComponent<Climbable>());
}

TEST_F(ActionsTest, TweensStartByIdAndAnimatorsByTrigger) {
    struct Case {
        const char* id;
        glm::vec3 moveBy;
        bool plays;
    } cases[] = {
        {"OpenDoor", {0, 4, 0}, true}, {"OpenDoor", {0, 0, 3}, true}, {"Other", {5, 0, 0}, false}};
    std::vector<iron::Object*> gates;
    for (const Case& c : cases) {
        // All the gates start at the same point, so the end position shows which tween ran. Two of
        // them share an id, and PlayAll returns how many it started: 2 here, and 0 when called
        // again.
        iron::Object* g = Make("Gate", {1, 0, 1});
        auto* t = g->AddComponent<Tween>();
        t->id = c.id;
        t->moveBy = c.moveBy;
        t->duration = 1;
        gates.push_back(g);
    }
    Frames(1);
    EXPECT_EQ(Tween::PlayAll("OpenDoor"), 2);
    Seconds(1.2);
    for (size_t i = 0; i < gates.size(); ++i) {
        SCOPED_TRACE(i);
        // moveBy is added to the start: the first gate ends at (1, 0, 1) + (0, 4, 0) = (1, 4, 1).
        // The wait of 1.2 s outlasts the duration of 1 s, so this is the resting position.
        glm::vec3 want = glm::vec3(1, 0, 1) + (cases[i].plays ? cases[i].moveBy : glm::vec3(0));
        EXPECT_VEC3_NEAR(gates[i]->Position(), want, 1e-3f);
    }
    EXPECT_EQ(Tween::PlayAll("OpenDoor"), 0) << "each plays once";

    iron::Object* door = Make("Door");
    auto* anim = door->AddComponent<Animator>();
    AnimatorTrigger open;
    open.name = "Open";
    open.angle = 90;
    open.duration = 0.5f;
    anim->triggers.push_back(open);
    Frames(1);
    anim->SetTrigger("Shut");
    Seconds(1);
    EXPECT_VEC3_NEAR(door->Forward(), glm::vec3(0, 0, 1), 1e-4f)
        << "unknown trigger: nothing moves";
    anim->SetTrigger("Open");
    Seconds(1);
    // The angle is in degrees about the upright axis, and a positive one turns the forward
    // direction from +z towards +x.
    EXPECT_VEC3_NEAR(door->Forward(), glm::vec3(1, 0, 0), 1e-3f) << "swung a quarter turn";
}

TEST_F(ActionsTest, TheStickAndKeyShortcutsDriveTheSameInput) {
    iron::Object* stick = Make("Joystick");
    stick->rect = iron::RectLayout{{0, 0}, {0, 0}, {0.5f, 0.5f}, {200, 200}, {200, 200}};
    auto* joy = stick->AddComponent<VirtualJoystick>();
    joy->radius = 100;
    Frames(1);
    iron::ScreenRect r = stick->ScreenRectangle();
    glm::vec2 centre = r.Center();
    // An axis is the drag divided by the radius of 100 and limited to length 1, with screen y
    // pointing down: a drag of (-80, -60) gives (-0.8, 0.6), and 300 down still gives only -1.
    // Each position is measured from the centre, so no case depends on the one before.
    struct Case {
        glm::vec2 drag;
        float h, v;
    } cases[] = {
        {{0, -100}, 0, 1}, {{50, 0}, 0.5f, 0}, {{0, 300}, 0, -1}, {{-80, -60}, -0.8f, 0.6f}};
    EXPECT_FALSE(VirtualJoystick::PointerDown({1000, 100}, nullptr)) << "outside the stick";
    ASSERT_TRUE(VirtualJoystick::PointerDown(centre, nullptr));
    for (const Case& c : cases) {
        VirtualJoystick::PointerMove(centre + c.drag);
        EXPECT_NEAR(Input::GetAxis("Horizontal"), c.h, 1e-4f);
        EXPECT_NEAR(Input::GetAxis("Vertical"), c.v, 1e-4f);
    }
    VirtualJoystick::PointerMove(centre + glm::vec2(0, -100));
    Hold(Input::GetAxis("Horizontal"), Input::GetAxis("Vertical"), 0);
    Input::SetAxis("Vertical", 1);
    Seconds(1);
    EXPECT_GT(player->Position().z, 3.0f) << "the player walks by the stick";
    VirtualJoystick::PointerUp();
    EXPECT_EQ(Input::GetAxis("Vertical"), 0);

    // The panel under a held thumb changes (walking to swimming): the stick shown in the same
    // place takes the thumb, which steers on without being lifted; lifted, it lets go.
    iron::Object* swimStick = Make("SwimJoystick");
    swimStick->rect = stick->rect;
    auto* swimJoy = swimStick->AddComponent<VirtualJoystick>();
    swimJoy->radius = 100;
    swimStick->SetActive(false);
    Frames(1);
    ASSERT_TRUE(VirtualJoystick::PointerDown(centre, nullptr));
    VirtualJoystick::PointerMove(centre + glm::vec2(0, -100));
    // The new stick is shown before the old one is hidden, so there is one to take the thumb at
    // the moment the old one goes. The way back below keeps the same order. The handover happens
    // inside these calls, with no frame run.
    swimStick->SetActive(true);
    stick->SetActive(false);
    EXPECT_TRUE(swimJoy->dragging);
    EXPECT_NEAR(Input::GetAxis("Vertical"), 1, 1e-4f) << "no move event needed";
    VirtualJoystick::PointerMove(centre + glm::vec2(50, 0));
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.5f, 1e-4f);
    stick->SetActive(true);
    swimStick->SetActive(false);
    EXPECT_TRUE(joy->dragging) << "and back on the bank";
    VirtualJoystick::PointerUp();
    EXPECT_FALSE(joy->dragging);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0);
    swimStick->SetActive(true);
    EXPECT_FALSE(swimJoy->dragging) << "a lifted thumb is not handed over";

    iron::Object* jump = Make("JumpButton");
    auto* button = jump->AddComponent<iron::Button>();
    auto* key = jump->AddComponent<KeyShortcut>();
    key->key = "Space";
    key->altKey = "GamepadA";
    Frames(1);
    // The count runs on through the cases: the main key makes it 1, the other key 2, an unbound
    // key leaves it, and so does the right key while the button is not interactable.
    struct Press {
        const char* name;
        bool interactable;
        int presses;
    } presses[] = {{"Space", true, 1}, {"GamepadA", true, 2}, {"J", true, 2}, {"Space", false, 2}};
    for (const Press& p : presses) {
        SCOPED_TRACE(p.name);
        button->interactable = p.interactable;
        Input::PressKey(std::string(p.name));
        Frames(1);
        EXPECT_EQ(key->presses, p.presses);
    }
}

// Water about as deep as the wading depth must not switch swimming on and off with every
// ripple of the bed: once swimming, a swimmer keeps swimming until the water is clearly
// shallower, and a walker starts only where it is clearly deeper.
TEST_F(ActionsTest, SwimmingStartsAndEndsOnceOverABedNearTheWadingDepth) {
    iron::BoxCollider* water = Box("Water", {40, -1.0f, 0}, {10, 2, 10}, true);
    water->GetObject()->AddComponent<WaterVolume>()->surfaceHeight = 0.0f;
    Frames(1);
    // The depths are taken relative to the component's own setting, so the test holds when that
    // setting changes. The steps depend on their order: wade - 0.05 gives true after swimming and
    // false after walking.
    const float wade = swim->wadeDepth;
    struct Step {
        float depth;
        bool swimming;
    } bed[] = {{wade - 0.1f, false},  {wade + 0.05f, true}, {wade - 0.05f, true},
               {wade + 0.05f, true},  {wade - 0.05f, true}, {wade - 0.15f, false},
               {wade - 0.05f, false}, {wade + 0.02f, true}};
    for (const Step& s : bed) {
        SCOPED_TRACE(s.depth);
        glm::vec3 feet(40, -s.depth, 0);
        // Check is called directly with the feet on the bed, so no walking or frame timing comes
        // into it. The surface is at 0, which makes the bed's height the negative of the depth.
        swim->Check(feet, -s.depth);
        EXPECT_EQ(swim->isSwimming, s.swimming);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"start swim", "end swim", "start swim"}));
}

// The controller moves in one mode a frame, and what the character does decides which: on the
// ground it walks, off it (a jump) it is in the air, against a climbable face it climbs, in deep
// water it swims and in the saddle it rides, the stick going to the horse.
TEST_F(ActionsTest, TheControllerMovesInOneModeAFrame) {
    using Mode = ThirdPersonController::MovementMode;
    auto mode = [&] { return controller->Mode(); };
    Frames(1);
    EXPECT_EQ(mode(), Mode::Walk);
    // The mode turns to Air within the call to Jump, before another frame has run.
    ASSERT_TRUE(controller->Jump());
    EXPECT_EQ(mode(), Mode::Air);
    Seconds(1);
    EXPECT_EQ(mode(), Mode::Walk) << "landed";

    Cliff();
    Hold(0, 1, 2.0);
    EXPECT_EQ(mode(), Mode::Climb);
    Hold(0, 1, 3.0);
    EXPECT_EQ(mode(), Mode::Walk) << "on the top";

    River();
    Hold(0, 1, 3.5);
    EXPECT_EQ(mode(), Mode::Swim);

    // The player is swimming when it is put on dry ground far from the river; the frames let it
    // leave that mode before it mounts.
    player->SetPosition({-20, 0, 0});
    Frames(3);
    iron::Object* horseObject = Make("Horse", {-18, 0, 0});
    auto* horse = horseObject->AddComponent<HorseMount>();
    ASSERT_TRUE(controller->MountNearestHorse());
    EXPECT_EQ(mode(), Mode::Ride);
    Hold(0, 1, 1.0);
    // The horse starts at z 0 and is ridden for one second, so the distance it has come equals its
    // speed. It has not turned, so the seat's offset can be added without rotating it.
    EXPECT_NEAR(horseObject->Position().z, horse->moveSpeed, 0.5f) << "the stick rides the horse";
    EXPECT_VEC3_NEAR(player->Position(), horseObject->Position() + horse->seatOffset, 1e-4f);
    ASSERT_TRUE(controller->Dismount());
    Frames(1);
    EXPECT_EQ(mode(), Mode::Walk);
}

// Every device's input reaches the controller as one plain struct a frame, through a table of
// bindings: an axis action takes the strongest of its sources, a button any of them, and the
// HUD's run button joins in.
TEST_F(ActionsTest, EveryDevicesInputReachesTheControllerAsOneStruct) {
    struct Case {
        const char* what;
        const char* axis;  // set to the value, or nullptr
        float value;
        const char* key;  // held, or nullptr
        bool hudRun;
        glm::vec2 move, look;
        bool run, aim;
    } cases[] = {
        {"nothing", nullptr, 0, nullptr, false, {0, 0}, {0, 0}, false, false},
        {"the stick forward", "Vertical", 0.8f, nullptr, false, {0, 0.8f}, {0, 0}, false, false},
        {"the stick left", "Horizontal", -1, nullptr, false, {-1, 0}, {0, 0}, false, false},
        {"a look to the right", "Mouse X", 0.5f, nullptr, false, {0, 0}, {0.5f, 0}, false, false},
        {"the run axis", "Run", 1, nullptr, false, {0, 0}, {0, 0}, true, false},
        {"the run axis barely", "Run", 0.4f, nullptr, false, {0, 0}, {0, 0}, false, false},
        {"Shift", nullptr, 0, "Shift", false, {0, 0}, {0, 0}, true, false},
        {"the HUD's run button", nullptr, 0, nullptr, true, {0, 0}, {0, 0}, true, false},
        {"the right mouse button", nullptr, 0, "MouseRight", false, {0, 0}, {0, 0}, false, true},
        {"the left trigger", nullptr, 0, "GamepadLT", false, {0, 0}, {0, 0}, false, true},
        {"the aim axis", "Aim", 1, nullptr, false, {0, 0}, {0, 0}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.axis) Input::SetAxis(c.axis, c.value);
        if (c.key) Input::SetKeyHeld(c.key, true);
        controller->Run(c.hudRun);
        // With time standing still the controller still fills its input struct, while the player
        // stays where it is from case to case.
        iron::Time().timeScale = 0;  // read, but not moved
        Frames(1);
        iron::Time().timeScale = 1;
        const PlayerInput& in = controller->Input();
        EXPECT_VEC3_NEAR(glm::vec3(in.move, 0), glm::vec3(c.move, 0), 1e-6f);
        EXPECT_VEC3_NEAR(glm::vec3(in.look, 0), glm::vec3(c.look, 0), 1e-6f);
        EXPECT_EQ(in.run, c.run);
        EXPECT_EQ(in.aim, c.aim);
        // Held keys and axes stay until they are released, so each case takes back its own or the
        // next would see both.
        if (c.axis) Input::SetAxis(c.axis, 0);
        if (c.key) Input::SetKeyHeld(c.key, false);
    }
    controller->Run(false);

    // Another table: two devices on one axis (the stronger counts), a key as an axis.
    using S = InputBinding::Source;
    std::vector<InputBinding> table = {{InputAction::MoveX, S::Axis, "PadX"},
                                       {InputAction::MoveX, S::Axis, "TouchX"},
                                       {InputAction::MoveY, S::Key, "W"},
                                       {InputAction::Aim, S::Axis, "Trigger"}};
    Input::SetAxis("PadX", 0.3f);
    Input::SetAxis("TouchX", -0.9f);
    Input::SetKeyHeld("W", true);
    Input::SetAxis("Trigger", 0.7f);
    // ReadInput works on the table alone, without a controller or a frame. The stronger source is
    // the one with the larger size whatever its sign, so -0.9 wins over 0.3 and keeps its minus; a
    // held key counts as a full 1.
    PlayerInput in = ReadInput(table);
    EXPECT_FLOAT_EQ(in.move.x, -0.9f);
    EXPECT_FLOAT_EQ(in.move.y, 1.0f);
    EXPECT_TRUE(in.aim);
    EXPECT_FALSE(in.run) << "nothing bound to it";
    Input::SetKeyHeld("W", false);
}
