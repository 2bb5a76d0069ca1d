// Effects and small utilities: the blink's timing on a seeded random, the spinner, slow
// motion, environment patches, the font override, the frame-time overlay and the clock test.
#include <glm/gtc/quaternion.hpp>

#include "engine/AppConfig.h"
#include "engine/Device.h"
#include "engine/UI.h"
#include "game/gameplay/effects/Blink.h"
#include "game/gameplay/effects/FPSDisplay.h"
#include "game/gameplay/effects/SmallEffects.h"
#include "tests/gameplay/GameplayTestSupport.h"

namespace {

using gptest::GameplayTest;

class EffectsTest : public GameplayTest {};

// Frames until the graphic's enabled state first differs from STATE; returns seconds.
double SecondsWhile(iron::Component* graphic, bool state, double limit) {
    auto& e = iron::Engine::Get();
    double start = e.time.time;
    while (e.time.time - start < limit && graphic->Enabled() == state) e.RunFrame(1.0 / 30.0);
    // If the state did not change, the result is at or just past the limit, as time moves in steps
    // of 1/30 s. Callers can thus read "at least the limit" as "nothing changed".
    return e.time.time - start;
}

TEST_F(EffectsTest, BlinkWaitsFlickersAndEndsVisible) {
    for (bool defaultState : {true, false}) {
        for (bool withClip : {false, true}) {
            SCOPED_TRACE(std::string(defaultState ? "shown" : "hidden") +
                         (withClip ? " with clip" : " silent"));
            // Each of the four passes gets an empty world. The sound log belongs to the fixture
            // and outlives the reset, so it is cleared separately.
            iron::Engine::Reset();
            sounds->played.clear();
            // The delay and the length the enable draws, in that order, from the same seed.
            iron::Random::Seed(99);
            float before = iron::Random::Range(0.0f, 0.5f);
            float interval = iron::Random::Range(0.5f, 1.2f);
            // Seeding again makes the component draw the very numbers just taken. A different
            // order of draws, or another draw in between, would break the exact comparisons below.
            iron::Random::Seed(99);

            auto* marker = Make("Marker");
            // The object is off while its component is configured, because switching it on is what
            // applies defaultState and draws the delay and the length.
            marker->SetActive(false);
            auto* image = marker->AddComponent<iron::Image>();
            auto* blink = marker->AddComponent<Blink>();
            blink->defaultState = defaultState;
            if (withClip) blink->clip = "bell";
            marker->SetActive(true);
            EXPECT_EQ(blink->BeforeStart, before);
            EXPECT_EQ(blink->interval, interval);
            // The test does not assign the image, so the component must have found it on its own
            // object.
            EXPECT_EQ(blink->imageToToggle.get(), image);
            EXPECT_EQ(image->Enabled(), defaultState);

            // Unchanged and silent through the delay.
            double waited = SecondsWhile(image, defaultState, before - 1.0 / 30);
            EXPECT_GE(waited, before - 1.0 / 30 - 1e-6);
            EXPECT_EQ(image->Enabled(), defaultState);
            EXPECT_TRUE(sounds->played.empty());
            // The wait above stopped about one frame short of the delay, so that rounding could
            // not reach the flicker. Two more frames are sure to cross it, and the clip, if there
            // is one, has then been played exactly once.
            Seconds(2.0 / 30);
            EXPECT_EQ(sounds->played,
                      withClip ? std::vector<std::string>{"at:bell"} : std::vector<std::string>{});

            // It flickers for twice its length, then stays on.
            int changes = 0;
            bool last = image->Enabled();
            auto& e = iron::Engine::Get();
            double flickerStart = e.time.time;
            // The length lies between 0.5 and 1.2 s, so this loop covers 1.1 to 2.5 s. The extra
            // 0.1 s leaves about three frames for the flicker to finish.
            while (e.time.time - flickerStart < 2.0 * interval + 0.1) {
                e.RunFrame(1.0 / 30.0);
                if (image->Enabled() != last) ++changes;
                last = image->Enabled();
            }
            // More than four changes tells a real flicker from a single switch on or off.
            EXPECT_GT(changes, 4);
            // This holds for both default states: a marker that starts hidden also ends visible.
            EXPECT_TRUE(image->Enabled());
            // A routine still running here could switch the image again after the flicker is over.
            EXPECT_EQ(blink->GetObject()->GetComponent<Blink>()->RunningRoutines(), 0u);
        }
    }
}

TEST_F(EffectsTest, TheBlinkRateEasesFromFifteenToThirtyFive) {
    EXPECT_FLOAT_EQ(Blink::Rate(0.0f), 15.0f);
    // The curve is 15 + 20 * (1 - cos(t * pi / 2)). At t = 0.5 the cosine is about 0.7071, which
    // gives about 20.86, well under the midpoint of 25, so the rate climbs slowly at first. Past t
    // = 1 it stays at 35.
    EXPECT_NEAR(Blink::Rate(0.5f), 15.0f + 20.0f * (1.0f - std::cos(0.25f * 3.14159265f)), 1e-4f);
    EXPECT_FLOAT_EQ(Blink::Rate(1.0f), 35.0f);
    EXPECT_FLOAT_EQ(Blink::Rate(1.4f), 35.0f);
}

TEST_F(EffectsTest, TyreRotationStepsPerFrameWhateverTheFrameTime) {
    auto* wheel = Make("Wheel");
    auto* tyre = wheel->AddComponent<TyreRotation>();
    Frames(3);
    // Until a speed is set the wheel keeps the identity rotation.
    EXPECT_EQ(wheel->localRotation, glm::quat(1, 0, 0, 0));
    tyre->speed = 10.0f;
    iron::Engine::Get().RunFrame(1.0 / 30.0);
    iron::Engine::Get().RunFrame(1.0 / 10.0);
    glm::vec3 euler = glm::degrees(glm::eulerAngles(wheel->localRotation));
    // Two frames at speed 10 give 20 degrees although one lasted three times as long as the other.
    // Scaled by frame time, the turn would be only about 1.3 degrees.
    EXPECT_NEAR(euler.x, 20.0f, 1e-3f);
}

TEST_F(EffectsTest, TheActionCameraSlowsTheWorldWhileOn) {
    auto* rig = Make("Rig");
    rig->SetPosition({5, 0, 0});
    auto* gun = Make("Gun", rig);
    gun->localPosition = {1, 2, 0};
    auto* camObject = Make("ActionCamera");
    // The gun must be assigned before the object is switched on, since enabling the camera
    // detaches it and slows time.
    camObject->SetActive(false);
    camObject->AddComponent<CustomActionCamera>()->dummyGun = gun;
    camObject->SetActive(true);
    EXPECT_FLOAT_EQ(iron::Engine::Get().time.timeScale, 0.05f);
    EXPECT_EQ(gun->Parent(), nullptr);
    // Detaching keeps the world position: the rig at x 5 plus the local offset (1, 2, 0) gives (6,
    // 2, 0).
    EXPECT_EQ(gun->Position(), glm::vec3(6, 2, 0));
    camObject->SetActive(false);
    EXPECT_FLOAT_EQ(iron::Engine::Get().time.timeScale, 1.0f);
}

TEST_F(EffectsTest, EnvPatchLoaderKeepsOnePatchOn) {
    auto* loader = Make("Env")->AddComponent<EnvPatchLoader>();
    for (int i = 0; i < 4; ++i) loader->patches.push_back(Make("Patch" + std::to_string(i)));
    loader->LoadPatch(2);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(loader->patches[i]->ActiveSelf(), i == 2) << i;
    // An index past the last patch is accepted and turns all four off; the patch shown before does
    // not stay on.
    loader->LoadPatch(7);
    for (auto& p : loader->patches) EXPECT_FALSE(p->ActiveSelf());
    // Shows one patch first, so that hiding has something to do.
    loader->LoadPatch(0);
    loader->HideAllPatches();
    for (auto& p : loader->patches) EXPECT_FALSE(p->ActiveSelf());
}

TEST_F(EffectsTest, FontFixGivesTheLabelItsFace) {
    auto* label = Make("Label");
    label->SetActive(false);
    auto* text = label->AddComponent<iron::Text>();
    auto* fix = label->AddComponent<FontFix>();
    fix->theFont = "bold";
    label->SetActive(true);
    EXPECT_TRUE(text->bold);
    label->SetActive(false);
    // The name is read on enabling, hence the off and on again. An unknown name is logged and
    // leaves the label's current face, so it is still bold from the first pass.
    fix->theFont = "gothic";
    label->SetActive(true);
    EXPECT_TRUE(text->bold);
    EXPECT_TRUE(LogHas("no font \"gothic\""));
}

TEST_F(EffectsTest, TheFrameOverlayOnAFullHdScreen) {
    auto layout = FPSDisplay::LayoutFor(1920, 1080);
    EXPECT_EQ(layout.rect.x, 0.0f);
    EXPECT_EQ(layout.rect.y, 0.0f);
    EXPECT_EQ(layout.rect.w, 1920.0f);
    EXPECT_EQ(layout.rect.h, 21.0f);
    EXPECT_EQ(layout.fontSize, 43);

    iron::ImmediateGui::SetScreenPixels({1920, 1080});
    auto* fps = Make("Overlay")->AddComponent<FPSDisplay>();
    EXPECT_FALSE(fps->visible);
    // Three seconds at 0.02 s a frame. The overlay keeps its timing while hidden: nothing is
    // drawn, yet deltaTime already reads 20.0 ms, and 1000 / 20 gives the 50 fps.
    for (int i = 0; i < 150; ++i) iron::Engine::Get().RunFrame(0.02);
    EXPECT_TRUE(iron::ImmediateGui::Labels().empty());
    EXPECT_EQ(FPSDisplay::Label(fps->deltaTime), "20.0 ms (50 fps)");

    iron::Input::PressKey("F3");
    iron::Engine::Get().RunFrame(0.02);
    ASSERT_TRUE(fps->visible);
    ASSERT_EQ(iron::ImmediateGui::Labels().size(), 1u);
    const auto& label = iron::ImmediateGui::Labels()[0];
    EXPECT_EQ(label.text, "20.0 ms (50 fps)");
    EXPECT_EQ(label.fontSize, 43);
    EXPECT_EQ(label.rect.h, 21.0f);
    EXPECT_TRUE(label.inPixels);
    EXPECT_EQ(label.alignment, iron::TextAnchor::UpperCenter);
    EXPECT_EQ(label.color, glm::vec4(0, 0, 0.5f, 1));
    // The screen size is static and the fixture does not restore it, so later tests would
    // otherwise inherit the Full HD one.
    iron::ImmediateGui::SetScreenPixels({1280, 720});
}

TEST_F(EffectsTest, TheFrameOverlayStartsOnWithItsSetting) {
    iron::AppConfig::Get().showFps = true;
    auto* fps = Make("Overlay")->AddComponent<FPSDisplay>();
    // The setting is put back before the check, which shows that the overlay took it when it was
    // added and does not follow it afterwards.
    iron::AppConfig::Get().showFps = false;
    EXPECT_TRUE(fps->visible);
}

TEST_F(EffectsTest, TimeTestingMeasuresTwelveHoursOnTheSpaceKey) {
    auto* clock = Make("Clock")->AddComponent<TimeTesting>();
    Frames(1);
    EXPECT_EQ(clock->diff, 0u);
    iron::Input::PressKey(iron::Key::Space);
    Frames(1);
    // Twelve hours are 43,200 seconds, and at 10,000,000 ticks a second that makes
    // 432,000,000,000.
    EXPECT_EQ(clock->diff, 432000000000ull);
    auto lines = iron::Log::All();
    // Fatal, because the next line indexes from the end and would underflow on a shorter log. The
    // raw difference comes first and the hours last.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "432000000000");
    EXPECT_EQ(lines.back(), "12");
}

}  // namespace
