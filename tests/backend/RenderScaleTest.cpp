// The render scale: the 3D scene drawn at a share of the window and scaled up, the interface
// at the window's own resolution; and "auto", which moves the share in steps to hold a frame
// time.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "BackendTestSupport.h"
#include "backend/RenderScale.h"

namespace iron::backend {
namespace {

TEST(AutoRenderScale, StepsDownWhenSlowHoldsThenStepsBackUpOnlyAfterALongQuietStretch) {
    AutoRenderScale scale(33.3);
    for (int i = 0; i < 200; ++i) scale.Next(20.0);
    EXPECT_FLOAT_EQ(scale.Scale(), 1.0f) << "under the target: the full resolution";
    // Slow frames: a step down once the window of frames shows it, not at the first one.
    EXPECT_FLOAT_EQ(scale.Next(50.0), 1.0f);
    for (int i = 0; i < 14; ++i) scale.Next(50.0);
    EXPECT_FLOAT_EQ(scale.Scale(), AutoRenderScale::kSteps[1]);
    // Still slow: it goes on down in steps, never below the last.
    for (int i = 0; i < 300; ++i) scale.Next(50.0);
    EXPECT_FLOAT_EQ(scale.Scale(), AutoRenderScale::kSteps.back());
    // A few slow frames among fast ones do not move it: the median does.
    AutoRenderScale steady(33.3);
    for (int i = 0; i < 300; ++i) steady.Next(i % 4 == 0 ? 80.0 : 25.0);
    EXPECT_FLOAT_EQ(steady.Scale(), 1.0f);
    // Comfortably fast again: back up a step at a time, each after a long stretch.
    for (int i = 0; i < 89; ++i) scale.Next(10.0);
    EXPECT_FLOAT_EQ(scale.Scale(), AutoRenderScale::kSteps.back()) << "not at once";
    for (int i = 0; i < 20; ++i) scale.Next(10.0);
    EXPECT_FLOAT_EQ(scale.Scale(), AutoRenderScale::kSteps[AutoRenderScale::kSteps.size() - 2]);
    // Between the two thresholds it holds where it is.
    for (int i = 0; i < 300; ++i) scale.Next(28.0);
    EXPECT_FLOAT_EQ(scale.Scale(), AutoRenderScale::kSteps[AutoRenderScale::kSteps.size() - 2]);
    scale.Reset();
    EXPECT_FLOAT_EQ(scale.Scale(), 1.0f);
}

class RenderScaleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::SharedGl().renderer) GTEST_SKIP() << "no GL ES context here";
    }
    void TearDown() override {
        if (test::SharedGl().renderer) test::SharedGl().renderer->SetRenderScale(1.0f);
    }
};

TEST_F(RenderScaleTest, TheSceneIsDrawnAtAShareAndScaledUpTheInterfaceStaysSharp) {
    constexpr int W = 320, H = 180;
    RenderFrame f;
    f.clearColor = {0.2f, 0.3f, 0.4f, 1};
    f.quality = 3;
    f.camera.position = {0, 1, -4};
    MeshDraw ball;
    ball.primitive = Primitive::Sphere;
    ball.model = glm::scale(glm::mat4(1), glm::vec3(2));
    ball.material.color = {0.9f, 0.5f, 0.2f, 1};
    f.meshes = {ball};
    UiDraw label;
    label.kind = UiKind::Text;
    label.rect = {8, 8, 140, 30};
    label.text = "Sharp";
    label.fontSize = 22;
    label.alignment = TextAlign::MiddleLeft;
    f.ui = {label};
    Renderer& r = *test::SharedGl().renderer;

    r.SetRenderScale(1.0f);
    Image full = test::RenderAndRead(f, W, H);
    EXPECT_EQ(r.Stats().sceneWidth, W);
    r.SetRenderScale(0.5f);
    Image half = test::RenderAndRead(f, W, H);
    EXPECT_EQ(r.Stats().sceneWidth, W / 2);
    EXPECT_EQ(r.Stats().sceneHeight, H / 2);
    ASSERT_EQ(half.width, W);

    // The interface, over the sky in both, is the same pixel for pixel.
    int labelDiffers = 0, sceneDiffers = 0;
    long sceneSum[2] = {0, 0};
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const test::Rgb a = test::PixelAt(full, x, y), b = test::PixelAt(half, x, y);
            const bool same = a.r == b.r && a.g == b.g && a.b == b.b;
            if (x < 150 && y < 40) {
                labelDiffers += !same;
            } else {
                sceneDiffers += !same;
                sceneSum[0] += test::Luma(a);
                sceneSum[1] += test::Luma(b);
            }
        }
    EXPECT_EQ(labelDiffers, 0) << "the interface is drawn at the window's resolution";
    // The scene is the same picture, softer: drawn at a quarter of the pixels it differs
    // along its edges, but its brightness over the whole is the same.
    EXPECT_GT(sceneDiffers, 50) << "the scene really was drawn smaller";
    EXPECT_NEAR(double(sceneSum[1]) / double(sceneSum[0]), 1.0, 0.02);

    // At 1 again the scene is drawn straight into the window.
    r.SetRenderScale(1.0f);
    Image again = test::RenderAndRead(f, W, H);
    EXPECT_TRUE(again.rgba == full.rgba);
    r.SetRenderScale(0.1f);
    EXPECT_FLOAT_EQ(r.RenderScale(), 0.25f) << "a quarter at the least";
}

}  // namespace
}  // namespace iron::backend
