// The fight on the in-play screen: enemy health bars, damage numbers and their setting, the
// hit-direction marker, the low-health warning, and the first fight's lesson.
#include <algorithm>

#include "engine/Device.h"
#include "game/gameplay/effects/FightLesson.h"
#include "game/gameplay/hud/CombatHud.h"
#include "game/widgets/DeviceTip.h"
#include "kits/base/Feedback.h"
#include "kits/base/Health.h"
#include "kits/base/Targeting.h"
#include "kits/render/Camera.h"
#include "tests/gameplay/GameplayTestSupport.h"

namespace {

using gptest::GameplayTest;

// The player at the origin facing +z, the camera behind and above it looking the same way, and
// the fight's HUD on the gameplay screen.
class CombatHudTest : public GameplayTest {
  protected:
    void SetUp() override {
        GameplayTest::SetUp();
        combat::ClearHitStops();
        StartLevel(2);
        player = Make("Player");
        player->SetTag("Player");
        playerHealth = player->AddComponent<Health>();
        playerHealth->maxHealth = 200;
        playerHealth->currentHealth = 200;
        flow->player = player;
        iron::Object* eye = Make("Camera");
        eye->AddComponent<Camera>();
        eye->SetPosition({0, 2.5f, -5});
        iron::Object* root = Make("CombatFeedback", flow->gameplayScreen.get());
        root->rect = iron::RectLayout{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}};
        hud = root->AddComponent<CombatHud>();
        hud->followPlayerTarget = false;
        Frames(1);
    }
    Health* Raider(const char* name, glm::vec3 at) {
        iron::Object* o = Make(name);
        o->SetPosition(at);
        auto* h = o->AddComponent<Health>();
        h->team = 1;
        return h;
    }
    iron::Object* player = nullptr;
    Health* playerHealth = nullptr;
    CombatHud* hud = nullptr;
};

// A bar over an enemy once it is hurt or targeted, and only where the screen shows it.
TEST_F(CombatHudTest, AnEnemyShowsItsHealthBarOnceHurtOrTargeted) {
    struct Case {
        const char* what;
        glm::vec3 at;
        bool hurt, targeted, shown;
    } cases[] = {
        {"unhurt ahead", {0, 0, 6}, false, false, false},
        {"hurt ahead", {0, 0, 6}, true, false, true},
        {"targeted ahead, unhurt", {1, 0, 5}, false, true, true},
        {"hurt but behind the camera", {0, 0, -9}, true, false, false},
        {"hurt but far off", {0, 0, 60}, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Health* r = Raider("Raider", c.at);
        if (c.hurt) r->TakeDamage(10);
        hud->target = c.targeted ? r->GetObject() : nullptr;
        Frames(1);
        EXPECT_EQ(hud->ShownBars(), c.shown ? 1 : 0);
        iron::Engine::Get().Destroy(r->GetObject());
        Frames(1);
    }
}

// A blow the player lands shows its damage where it struck, unless the setting is off; the
// setting is kept in the store.
TEST_F(CombatHudTest, DamageNumbersFollowTheirSetting) {
    Health* r = Raider("Raider", {0, 0, 4});
    combat::Landed(player, *r, 12, combat::Outcome::Hit);
    Frames(1);
    EXPECT_EQ(hud->ShownNumbers(), 1);
    Seconds(1.0);
    EXPECT_EQ(hud->ShownNumbers(), 0) << "it rises and is gone";
    combat::Landed(r->GetObject(), *playerHealth, 5, combat::Outcome::Hit);
    Frames(1);
    EXPECT_EQ(hud->ShownNumbers(), 0) << "only the player's own blows";

    iron::Object* t = Make("Toggle");
    auto* toggle = t->AddComponent<iron::Toggle>();
    hud->damageNumbersToggle = toggle;
    toggle->isOn = false;
    hud->DamageNumbersChanged();
    EXPECT_EQ(iron::Prefs::GetInt(CombatHud::kDamageNumbersKey), 0);
    combat::Landed(player, *r, 12, combat::Outcome::Hit);
    Frames(1);
    EXPECT_EQ(hud->ShownNumbers(), 0);
}

// A blow taken shows a marker at the screen's edge on the side it came from, shakes the view
// and flashes the health bar.
TEST_F(CombatHudTest, ABlowTakenIsMarkedOnTheSideItCameFrom) {
    struct Case {
        const char* what;
        glm::vec3 from;
        glm::vec2 dir;
    } cases[] = {
        {"from the right", {3, 0, 0}, {1, 0}},
        {"from the left", {-3, 0, 0}, {-1, 0}},
        {"from ahead", {0, 0, 3}, {0, 1}},
        {"from behind", {0, 0, -3}, {0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Health* r = Raider("Raider", c.from);
        playerHealth->TakeDamageFrom(3, r->GetObject());
        Frames(1);
        ASSERT_TRUE(hud->HitMarkerShown());
        EXPECT_GT(glm::dot(hud->HitMarkerDirection(), c.dir), 0.9f);
        Seconds(1.2);
        EXPECT_FALSE(hud->HitMarkerShown()) << "it fades";
        iron::Engine::Get().Destroy(r->GetObject());
    }
    Camera* cam = Camera::Main();
    ASSERT_TRUE(cam);
    EXPECT_TRUE(cam->GetComponent<CameraShake>()) << "the view shook";
}

// Below a quarter of the player's health: the vignette and the heartbeat.
TEST_F(CombatHudTest, LowHealthWarnsWithAVignetteAndAHeartbeat) {
    playerHealth->currentHealth = 100;
    Seconds(1.5);
    EXPECT_FALSE(hud->LowHealthWarning());
    auto beats = [&] {
        return std::count(sounds->played.begin(), sounds->played.end(),
                          std::string("at:heartbeat"));
    };
    EXPECT_EQ(beats(), 0);
    playerHealth->currentHealth = 40;
    Seconds(2.0);
    EXPECT_TRUE(hud->LowHealthWarning());
    EXPECT_GE(beats(), 2);
    playerHealth->Heal(100);
    Frames(1);
    EXPECT_FALSE(hud->LowHealthWarning());
}

// The first fight's lesson: it starts once a raider is near, waits for the player's blow, and
// speaks of the device the player uses.
TEST_F(CombatHudTest, TheFightLessonWaitsForThePlayerAndNamesTheirControls) {
    iron::Object* canvas = Make("Lesson");
    iron::Object* panel = Make("Step", canvas);
    iron::Object* label = Make("Text", panel);
    auto* text = label->AddComponent<iron::Text>();
    auto* tip = label->AddComponent<DeviceTip>();
    auto* lesson = canvas->AddComponent<FightLesson>();
    lesson->panel = panel;
    lesson->tip = tip;
    lesson->touch = {"Tap the fist.", "Now the rest."};
    lesson->keyboard = {"Press J.", "Now the rest."};
    lesson->gamepad = {"Press X.", "Now the rest."};
    lesson->waitFor = {"blow", "time"};
    lesson->seconds = {20, 3};
    Frames(2);
    EXPECT_FALSE(panel->ActiveSelf()) << "no raider near yet";
    Health* r = Raider("Raider", {0, 0, 30});
    Frames(2);
    EXPECT_EQ(lesson->step, -1);
    r->GetObject()->SetPosition({0, 0, 8});
    Frames(2);
    ASSERT_EQ(lesson->step, 0);
    EXPECT_TRUE(panel->ActiveSelf());
    iron::Input::lastDevice = iron::InputDevice::KeyboardMouse;
    Frames(1);
    EXPECT_EQ(text->text, "Press J.");
    iron::Input::lastDevice = iron::InputDevice::Gamepad;
    Frames(1);
    EXPECT_EQ(text->text, "Press X.");
    iron::Input::lastDevice = iron::InputDevice::Touch;
    Seconds(5);
    EXPECT_EQ(lesson->step, 0) << "still waiting for the blow";
    combat::Landed(player, *r, 10, combat::Outcome::Hit);
    Seconds(1.0);
    EXPECT_EQ(lesson->step, 1);
    EXPECT_EQ(text->text, "Now the rest.");
    Seconds(3.5);
    EXPECT_EQ(lesson->step, 2);
    EXPECT_FALSE(panel->ActiveSelf()) << "over";
}

}  // namespace
