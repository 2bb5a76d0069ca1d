// What the bridge puts on screen: labels inside their rects, the look of controls, the lit
// scene, and terrain meshes built once per change.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "IntegrationSupport.h"
#include "app/real/SceneBridge.h"
#include "engine/Device.h"
#include "engine/Engine.h"
#include "kits/render/Camera.h"
#include "kits/render/Light.h"
#include "kits/render/MeshRenderer.h"
#include "kits/render/Terrain.h"

namespace ironmane::real::test {
namespace {

// Builds small worlds in code, runs frames of the shared window and checks the captured pixels;
// the terrain test instead drives a SceneBridge of its own and compares mesh data. SetUp resets
// the engine, so a test makes its objects after it. The pixel checks keep one order: build, run at
// least one frame, then capture, because nothing built since the last frame has been drawn yet.
// Interface positions are in the 1280x720 reference space, and FindInk and PixelAt convert between
// that and image pixels.
class DrawTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp and keeps the test's body from running, so the bodies can
        // use the window without checking for null.
        if (!SharedWindow()) GTEST_SKIP() << "no GL on this machine";
        FreshWorld();
    }
};

// Bright pixels of a frame inside a reference rect grown by margin, and where they lie.
struct Ink {
    int count = 0;
    int outside = 0;        // bright pixels outside the rect (anywhere else on screen)
    glm::vec2 centroid{0};  // reference pixels
};
// Tells text from background by brightness alone, so callers first lay a black image over the
// whole screen. With no ink inside the rect the centroid stays at (0, 0) instead of being divided
// by zero.
Ink FindInk(const backend::Image& img, const iron::ScreenRect& rect, float margin) {
    UiView view = UiView::Fit({img.width, img.height});
    Ink ink;
    glm::vec2 sum(0);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const uint8_t* p = img.At(x, y);
            // Integer luma with weights adding up to 1000: white gives 255 and counts, while pure
            // red gives 255 * 299 / 1000 = 76 and is passed over.
            if ((p[0] * 299 + p[1] * 587 + p[2] * 114) / 1000 < 100) continue;
            // The half pixel samples the pixel's centre: in the 640x400 window, pixel (170, 100)
            // maps to (170.5 / 0.5, (100.5 - 20) / 0.5) = (341, 161).
            glm::vec2 ref = view.ToReference({x + 0.5f, y + 0.5f});
            bool in = ref.x >= rect.x - margin && ref.x <= rect.x + rect.w + margin &&
                      ref.y >= rect.y - margin && ref.y <= rect.y + rect.h + margin;
            if (!in) {
                ++ink.outside;
                continue;
            }
            ++ink.count;
            sum += ref;
        }
    if (ink.count) ink.centroid = sum / float(ink.count);
    return ink;
}

TEST_F(DrawTest, LabelTextLandsInsideItsRectWhereItsAlignmentPutsIt) {
    struct Case {
        iron::TextAnchor anchor;
        glm::vec2 third;  // 0, 1 or 2: which third of the rect holds the ink, across and down
    };
    const Case cases[] = {{iron::TextAnchor::UpperLeft, {0, 0}},
                          {iron::TextAnchor::MiddleCenter, {1, 1}},
                          {iron::TextAnchor::LowerRight, {2, 2}},
                          {iron::TextAnchor::MiddleLeft, {0, 1}}};
    const iron::ScreenRect rect{340, 160, 600, 400};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.anchor));
        // Reset for each case as well, or the labels of the earlier alignments would still be
        // drawn.
        FreshWorld();
        iron::Object* canvas = MakeCanvas();
        AddImage(MakeRect(canvas, "Back", 0, 0, 1280, 720), {0, 0, 0, 1});
        auto* t =
            MakeRect(canvas, "Label", rect.x, rect.y, rect.w, rect.h)->AddComponent<iron::Text>();
        t->text = "Ironmane";
        t->fontSize = 48;
        t->alignment = c.anchor;
        Frames(1);
        Ink ink = FindInk(Capture(), rect, 2);
        EXPECT_GT(ink.count, 200);
        EXPECT_EQ(ink.outside, 0);
        // The centroid as a fraction of the rect; times 3 and cut to an int it names the third. At
        // x = 640 that is (640 - 340) / 600 = 0.5, then 1.5, so 1, the middle.
        glm::vec2 rel = (ink.centroid - glm::vec2(rect.x, rect.y)) / glm::vec2(rect.w, rect.h);
        EXPECT_EQ(int(rel.x * 3), int(c.third.x)) << "across: " << rel.x;
        EXPECT_EQ(int(rel.y * 3), int(c.third.y)) << "down: " << rel.y;
    }
}

TEST_F(DrawTest, WrappedTextStaysInItsColumnAndImmediateLabelsShow) {
    struct LabelDrawer : iron::Component {
        void Update() override { iron::ImmediateGui::DrawLabel({900, 600, 300, 80}, "FPS 60", 32); }
    };
    iron::Object* canvas = MakeCanvas();
    AddImage(MakeRect(canvas, "Back", 0, 0, 1280, 720), {0, 0, 0, 1});
    const iron::ScreenRect column{100, 100, 260, 400};
    auto* t = MakeRect(canvas, "Objective", column.x, column.y, column.w, column.h)
                  ->AddComponent<iron::Text>();
    t->text = "Ride to the old mill before nightfall and capture the flags";
    t->fontSize = 30;
    t->alignment = iron::TextAnchor::UpperLeft;
    canvas->AddComponent<LabelDrawer>();
    Frames(2);
    backend::Image img = Capture();
    // Both counts read the same image: ink outside the column must equal the ink in the label's
    // rect, so a single stray bright pixel elsewhere fails the test.
    Ink text = FindInk(img, column, 2);
    Ink label = FindInk(img, {900, 600, 300, 80}, 2);
    EXPECT_GT(text.count, 300);
    EXPECT_GT(label.count, 50);
    // Everything bright is one of the two: the long line wrapped instead of running on.
    EXPECT_EQ(text.outside, label.count);
}

TEST_F(DrawTest, ControlThatCannotBePressedLooksDimmed) {
    iron::Object* canvas = MakeCanvas();
    AddImage(MakeRect(canvas, "Back", 0, 0, 1280, 720), {0, 0, 0, 1});
    iron::Object* on = MakeRect(canvas, "On", 200, 300, 300, 100);
    AddImage(on, {1, 1, 1, 1});
    on->AddComponent<iron::Button>();
    iron::Object* off = MakeRect(canvas, "Off", 700, 300, 300, 100);
    AddImage(off, {1, 1, 1, 1});
    off->AddComponent<iron::Button>()->SetInteractable(false);
    // A child of the control that cannot be pressed dims with it.
    AddImage(MakeRect(off, "Icon", 100, 25, 50, 50), {1, 1, 1, 1});
    Frames(1);
    backend::Image img = Capture();
    int bright = Luma(PixelAt(img, {350, 350}));
    int dim = Luma(PixelAt(img, {750, 350}));
    // The icon starts at (700 + 100, 300 + 25) = (800, 325), so this is its centre, while (750,
    // 350) above is bare control to its left.
    int icon = Luma(PixelAt(img, {825, 350}));
    EXPECT_GT(bright, 240);
    EXPECT_LT(dim, bright - 60);
    EXPECT_GT(dim, 40) << "dimmed, not hidden";
    EXPECT_LT(icon, bright - 60);
}

TEST_F(DrawTest, SceneBridgePutsALitBoxOnScreen) {
    auto& e = iron::Engine::Get();
    iron::Object* camObj = e.CreateObject("Camera");
    camObj->SetPosition({0, 1, -6});
    auto* cam = camObj->AddComponent<Camera>();
    cam->clearColor = {0, 0, 1, 1};
    iron::Object* sun = e.CreateObject("Sun");
    // Shining along +x: the box's face turned towards -x (left on screen) is lit.
    sun->SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    sun->AddComponent<Light>()->intensity = 1.0f;
    e.CreateObject("Settings")->AddComponent<RenderSettings>()->ambientColor = {0.15f, 0.15f, 0.15f,
                                                                                1};
    iron::Object* box = e.CreateObject("Box");
    box->SetPosition({0, 1, 0});
    // Turned by 45 degrees so that an edge points at the camera and two faces show; the samples
    // below lie 70 units to either side of that edge at x = 640.
    box->SetRotation(glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0)));
    box->localScale = glm::vec3(2.0f);
    box->AddComponent<MeshRenderer>()->mesh = "box";
    Frames(1);
    backend::Image img = Capture();
    Rgb left = PixelAt(img, {570, 360});
    Rgb right = PixelAt(img, {710, 360});
    Rgb sky = PixelAt(img, {100, 100});
    EXPECT_LT(sky.r, 20);
    EXPECT_GT(sky.b, 200);
    EXPECT_GT(left.r, 60) << "the box covers the middle of the screen";
    EXPECT_GT(right.r, 10);
    EXPECT_GT(Luma(left), Luma(right) + 40) << "the face towards the light is brighter";

    // Without a camera there is no 3D view, only the interface's backdrop.
    cam->SetEnabled(false);
    Frames(1);
    Rgb none = PixelAt(Capture(), {570, 360});
    EXPECT_LT(Luma(none), 30);
}

TEST_F(DrawTest, TerrainMeshIsBuiltOncePerChangeAndForgottenWithItsObject) {
    auto& e = iron::Engine::Get();
    e.CreateObject("Camera")->AddComponent<Camera>();
    iron::Object* ground = e.CreateObject("Ground");
    auto* terrain = ground->AddComponent<Terrain>();
    terrain->resolution = 9;
    terrain->size = {80, 80};
    terrain->flatRadius = 0;
    terrain->flatBlend = 0;
    terrain->Rebuild();
    ground->AddComponent<MeshRenderer>()->mesh = "terrain";

    SceneBridge bridge;
    backend::RenderFrame f;
    bridge.Build(f);
    ASSERT_EQ(f.meshes.size(), 1u);
    // Build refills f, so the handle is kept here to be compared with what the later builds
    // return.
    auto first = f.meshes[0].terrain;
    ASSERT_TRUE(first);
    EXPECT_EQ(first->rows, 9);
    EXPECT_EQ(first->heights, terrain->Heights());
    bridge.Build(f);
    EXPECT_EQ(f.meshes[0].terrain, first) << "unchanged heights are not copied again";

    terrain->hillHeight *= 2;
    terrain->Rebuild();
    bridge.Build(f);
    auto second = f.meshes[0].terrain;
    EXPECT_NE(second, first);
    // The id stays with the terrain through a rebuild and the revision tells its contents apart,
    // so a changed mesh can be recognised as a new state of a known one.
    EXPECT_EQ(second->id, first->id);
    EXPECT_NE(second->revision, first->revision);
    EXPECT_EQ(second->heights, terrain->Heights());
    EXPECT_TRUE(bridge.TakeForgotten().empty());

    e.Destroy(ground);
    // A frame runs between Destroy and Build so that the removal is complete; the Build then finds
    // no ground and reports its id through TakeForgotten.
    e.RunFrame(1.0 / 30);
    bridge.Build(f);
    EXPECT_TRUE(f.meshes.empty());
    EXPECT_EQ(bridge.TakeForgotten(), std::vector<uint32_t>{first->id});
}

}  // namespace
}  // namespace ironmane::real::test
