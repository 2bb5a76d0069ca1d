/*
 * Tests getting on, riding and getting off a horse, from either side: through the rider's
 * ThirdPersonController or through HorseMount itself. The fixture places a rider two metres from a
 * horse and listens on two channels, the horse's own action lists, which reach RideListener
 * through the registry, and the static events shared by all horses. Tests that run several cases
 * call TearDown and SetUp between them to get a fresh world, so both must stay repeatable within
 * one test.
 */
#include <vector>

#include "KitTestSupport.h"
#include "engine/Physics.h"
#include "engine/Registry.h"
#include "kits/base/Health.h"
#include "kits/base/Motion.h"
#include "kits/character/ThirdPersonCamera.h"
#include "kits/character/ThirdPersonController.h"
#include "kits/horse/HorseMount.h"

using iron::Input;

namespace {
// Stands in for the HUD: the horse's content actions land here.
class RideListener : public iron::Component {
  public:
    // Calls are kept in order, so the tests can tell a repeated or swapped report from a right
    // one.
    std::vector<std::string> heard;
    void Mounted() { heard.push_back("mounted"); }
    void Dismounted() { heard.push_back("dismounted"); }
};
// A binding finds its operation by these strings, so they have to match the ones Call fills in.
// SetUp runs this every time, several times in some tests, so registering again must do no harm.
void RegisterListener() {
    iron::Registry::Get()
        .Class<RideListener>("RideListener")
        .Op("Mounted", &RideListener::Mounted)
        .Op("Dismounted", &RideListener::Dismounted);
}
iron::ActionBinding Call(iron::Object* target, const char* op) {
    iron::ActionBinding b;
    b.target = target;
    b.component = "RideListener";
    b.operation = op;
    return b;
}
}  // namespace

class MountTest : public KitTest {
  protected:
    void SetUp() override {
        KitTest::SetUp();
        RegisterListener();
        player = Rider("Player", {0, 0, 0});
        horseObject = Make("Horse", {2, 0, 0});
        horse = horseObject->AddComponent<HorseMount>();
        iron::Object* hud = Make("Hud");
        listener = hud->AddComponent<RideListener>();
        horse->onMounted.push_back(Call(hud, "Mounted"));
        horse->onDismounted.push_back(Call(hud, "Dismounted"));
        // Tokens go in as pairs, mounted at even places and dismounted at odd ones; TearDown
        // relies on that order to hand each token back to the event it came from.
        tokens.push_back(HorseMount::onAnyMounted.Subscribe(
            [this](HorseMount&) { events.push_back("any mounted"); }));
        tokens.push_back(HorseMount::onAnyDismounted.Subscribe(
            [this](HorseMount&) { events.push_back("any dismounted"); }));
        Frames(1);
    }
    // The events are static and their handlers capture this fixture, so they would outlive it if
    // left subscribed. The stick is reset because Input is shared between tests. The listener's
    // own record needs no clearing, as SetUp makes a new listener.
    void TearDown() override {
        for (size_t i = 0; i + 1 < tokens.size(); i += 2) {
            HorseMount::onAnyMounted.Unsubscribe(tokens[i]);
            HorseMount::onAnyDismounted.Unsubscribe(tokens[i + 1]);
        }
        tokens.clear();
        events.clear();
        Input::SetAxis("Vertical", 0);
        KitTest::TearDown();
    }
    // The tag matters as well as the components: HorseMount::Mount without an argument takes a
    // player-tagged rider in reach.
    iron::Object* Rider(const char* name, glm::vec3 pos) {
        iron::Object* o = Make(name, pos);
        o->SetTag("Player");
        o->AddComponent<Health>();
        o->AddComponent<ThirdPersonController>();
        return o;
    }
    iron::Object* player = nullptr;
    iron::Object* horseObject = nullptr;
    HorseMount* horse = nullptr;
    RideListener* listener = nullptr;
    std::vector<std::string> events;
    std::vector<size_t> tokens;
};

TEST_F(MountTest, MountingSeatsTheRiderAndHandsTheStickToTheHorse) {
    auto* controller = player->GetComponent<ThirdPersonController>();
    ASSERT_TRUE(controller->MountNearestHorse());
    EXPECT_TRUE(horse->isMounted);
    EXPECT_EQ(horse->rider.get(), player);
    EXPECT_EQ(controller->Mode(), ThirdPersonController::MovementMode::Ride)
        << "the rider's own walking is off: it rides";
    EXPECT_EQ(listener->heard, std::vector<std::string>{"mounted"});
    EXPECT_EQ(events, std::vector<std::string>{"any mounted"});
    // Adding the offset unturned is right only because the horse still has its starting rotation;
    // a turned horse needs the offset rotated with it.
    EXPECT_VEC3_NEAR(player->Position(), horseObject->Position() + horse->seatOffset, 1e-4f);

    // The horse starts at z 0, so after one second at full stick its z should equal moveSpeed.
    Input::SetAxis("Vertical", 1);
    Seconds(1);
    Input::SetAxis("Vertical", 0);
    EXPECT_NEAR(horseObject->Position().z, horse->moveSpeed, 0.3f) << "rides at the horse's speed";
    EXPECT_VEC3_NEAR(player->Position(), horseObject->Position() + horse->seatOffset, 1e-4f)
        << "and the rider goes along";

    ASSERT_TRUE(controller->Dismount());
    EXPECT_FALSE(horse->isMounted);
    EXPECT_TRUE(controller->Enabled());
    EXPECT_FALSE(controller->mountedOn);
    EXPECT_NEAR(player->Position().y, 0.0f, 1e-4f) << "back on the ground";
    EXPECT_LT(glm::length(player->Position() - horseObject->Position()), 2.0f)
        << "beside the horse";
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"mounted", "dismounted"}));
    EXPECT_EQ(events, (std::vector<std::string>{"any mounted", "any dismounted"}));
    EXPECT_FALSE(controller->Dismount()) << "already on foot";
}

TEST_F(MountTest, RefusesRidersThatCannotGetOn) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
    } cases[] = {
        {"too far away",
         [&] {
             // The horse stands at x 2, which leaves 8 metres between them.
             player->SetPosition({10, 0, 0});
         }},
        {"dead", [&] { player->GetComponent<Health>()->Kill(); }},
        {"the horse is taken",
         [&] {
             iron::Object* other = Rider("Other", {2, 0, 1});
             ASSERT_TRUE(horse->MountRider(other));
             // The other rider's mounting was reported too. Clearing both records leaves only what
             // the player's refused attempt might add.
             listener->heard.clear();
             events.clear();
         }},
        {"the horse is switched off", [&] { horse->SetEnabled(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The test framework has already run SetUp once and will run TearDown at the end, so this
        // order keeps the two paired. The arrange functions reach player and horse through the
        // fixture, so they act on the newly made objects.
        TearDown();
        SetUp();
        c.arrange();
        EXPECT_FALSE(horse->MountRider(player));
        EXPECT_FALSE(player->GetComponent<ThirdPersonController>()->mountedOn);
        EXPECT_TRUE(listener->heard.empty());
        EXPECT_TRUE(events.empty());
    }
}

TEST_F(MountTest, ARiderWhoDiesFallsOffAndTheHorseSaysSo) {
    ASSERT_TRUE(horse->Mount()) << "the player-tagged rider in reach";
    player->GetComponent<Health>()->Kill();
    Frames(1);
    EXPECT_FALSE(horse->isMounted);
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"mounted", "dismounted"}));
    // The stick is pushed only after the fall, to show that the horse no longer listens to it.
    Input::SetAxis("Vertical", 1);
    Seconds(0.5);
    EXPECT_NEAR(horseObject->Position().z, 0.0f, 1e-4f) << "a riderless horse stays put";
}

// The riders of the game carry a body of their own (the templates' capsule). Seated on the
// horse, that body overlaps the horse's, and a horse that shoved itself out of it every frame
// ran three times its speed at 30 frames a second and more at 60.
TEST_F(MountTest, ARiderWithABodyRidesAtTheHorsesSpeedAtAnyFrameStep) {
    struct Case {
        const char* what;
        double step;
        float wallAt;  // z of a wall across the way; 0: open ground
    } cases[] = {
        {"60 frames a second", 1.0 / 60.0, 0},
        {"30 frames a second", 1.0 / 30.0, 0},
        {"10 frames a second", 0.1, 0},
        {"into a wall, 60 frames a second", 1.0 / 60.0, 12},
        {"into a wall, 10 frames a second", 0.1, 12},
    };
    const double seconds = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        auto* capsule = player->AddComponent<iron::CapsuleCollider>();
        capsule->radius = 0.35f;
        // Half of 1.8 is 0.9, the centre's height, so the capsule runs from the rider's feet at 0
        // up to 1.8.
        capsule->height = 1.8f;
        capsule->center = {0, 0.9f, 0};
        if (c.wallAt > 0) {
            iron::Object* wall = Make("Wall", {2, 0, c.wallAt});
            wall->AddComponent<iron::BoxCollider>()->size = {20, 4, 1};
        }
        ASSERT_TRUE(horse->Mount());
        float start = horseObject->Position().z;
        Input::SetAxis("Vertical", 1);
        // Adding 0.5 rounds to the nearest whole frame, so a quotient a hair under 30 does not
        // lose one: 3 seconds make 180 frames at 1/60 and 30 at 0.1.
        for (int i = 0; i < static_cast<int>(seconds / c.step + 0.5); ++i)
            iron::Engine::Get().RunFrame(c.step);
        Input::SetAxis("Vertical", 0);
        float travelled = horseObject->Position().z - start;
        if (c.wallAt > 0) {
            // The wall's near face is at wallAt - 0.5; the horse's body stops 0.6 short of it.
            EXPECT_NEAR(horseObject->Position().z, c.wallAt - 0.5f - 0.6f, 0.05f)
                << "stops at the wall";
        } else {
            // The margin is 3 percent of the expected distance, far less than the threefold speed
            // of a horse pushed along by its rider's body.
            EXPECT_NEAR(travelled, horse->moveSpeed * seconds, horse->moveSpeed * seconds * 0.03)
                << "covers moveSpeed x time";
        }
        EXPECT_NEAR(horseObject->Position().x, 2.0f, 1e-3f) << "straight on";
        EXPECT_VEC3_NEAR(player->Position(), horseObject->Position() + horse->seatOffset, 1e-4f);
    }
}

// The rider is attached the engine's way while it rides: a child of the horse, so that it goes
// and turns wherever the horse does, and a scene object of its own again once it is off, however
// that came about.
TEST_F(MountTest, TheRiderIsAChildOfTheHorseOnlyWhileItRides) {
    struct Case {
        const char* what;
        // The ways off differ in timing: getting off and switching the horse off must free the
        // rider within the call, while a death is given one frame.
        std::function<void()> off;
    } cases[] = {
        {"gets off",
         [&] { ASSERT_TRUE(player->GetComponent<ThirdPersonController>()->Dismount()); }},
        {"the horse is switched off", [&] { horseObject->SetActive(false); }},
        {"the rider dies",
         [&] {
             player->GetComponent<Health>()->Kill();
             Frames(1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        ASSERT_TRUE(horse->Mount());
        EXPECT_EQ(player->Parent(), horseObject);
        horseObject->SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
        EXPECT_VEC3_NEAR(player->Position(),
                         horseObject->Position() + horseObject->Rotation() * horse->seatOffset,
                         1e-4f)
            << "turns with the horse";
        c.off();
        EXPECT_EQ(player->Parent(), nullptr);
        // A rider still attached to a switched-off horse would be inactive along with it, so this
        // catches one left behind as a child.
        EXPECT_TRUE(player->ActiveInHierarchy()) << "still in the scene";
        EXPECT_FALSE(horse->isMounted);
        EXPECT_NEAR(player->Position().y, 0.0f, 1e-4f) << "on the ground";
        EXPECT_LT(motion::FlatDistance(player->Position(), horseObject->Position()), 2.0f);
    }
}
