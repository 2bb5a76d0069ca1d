// The reference scene's pictures as the renderer drew them before its shaders and draw order
// were trimmed for speed, kept as PNGs: what it draws now must stay within a small tolerance of
// them at every quality. A change meant to show writes them anew:
//   IRONMANE_WRITE_PICTURES=1 ctest -R PictureTest
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "BackendTestSupport.h"
#include "backend/ReferenceScene.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace iron::backend {
namespace {

const std::filesystem::path kPictures = std::filesystem::path(__FILE__).parent_path() / "pictures";

Image LoadPng(const std::filesystem::path& path) {
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(path.string().c_str(), &w, &h, &n, 4);
    Image img;
    if (!data) return img;
    img = Image(w, h);
    std::copy_n(data, size_t(w) * size_t(h) * 4, img.rgba.begin());
    stbi_image_free(data);
    return img;
}

struct Difference {
    double meanAbs = 0;   // mean of the channels' absolute differences, 0..255
    double farShare = 0;  // share of pixels with a channel off by more than 32
};

Difference Compare(const Image& a, const Image& b) {
    Difference d;
    size_t far = 0, pixels = size_t(a.width) * size_t(a.height);
    double sum = 0;
    for (size_t i = 0; i < pixels; ++i) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
            int diff = std::abs(int(a.rgba[i * 4 + size_t(c)]) - int(b.rgba[i * 4 + size_t(c)]));
            sum += diff;
            worst = std::max(worst, diff);
        }
        far += worst > 32;
    }
    d.meanAbs = sum / double(pixels * 3);
    d.farShare = double(far) / double(pixels);
    return d;
}

class PictureTest : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        if (!test::SharedGl().renderer) GTEST_SKIP() << "no GL ES context here";
    }
};

// The scene is drawn twice: the first frame makes its textures and glyphs, as play's first
// frame does, and the second is compared (the kept shadow map of the first, redrawn or not, must
// look the same).
TEST_P(PictureTest, TheReferenceSceneLooksAsItDidWithinATolerance) {
    const int quality = GetParam();
    // A quarter of the reference size fits the tests' window.
    RenderFrame frame = ReferenceScene(quality, 0.25f);
    test::RenderAndRead(frame, 320, 180);
    Image now = test::RenderAndRead(frame, 320, 180);
    ASSERT_FALSE(now.Empty());
    const auto path = kPictures / ("reference_q" + std::to_string(quality) + ".png");
    if (std::getenv("IRONMANE_WRITE_PICTURES")) {
        std::filesystem::create_directories(kPictures);
        ASSERT_TRUE(WritePng(path.string(), now));
        GTEST_SKIP() << "written " << path;
    }
    Image before = LoadPng(path);
    ASSERT_EQ(before.width, 320) << path;
    ASSERT_EQ(before.height, 180) << path;
    Difference d = Compare(before, now);
    // Within what a viewer cannot tell apart: on average under half a step in 255, and only a few
    // edge pixels (a highlight's rim, a triangle's edge) visibly off.
    EXPECT_LT(d.meanAbs, 0.5) << "quality " << quality << ": far off " << d.farShare;
    EXPECT_LT(d.farShare, 0.002) << "quality " << quality << ": mean off " << d.meanAbs;
}

INSTANTIATE_TEST_SUITE_P(Qualities, PictureTest, ::testing::Values(0, 2, 3, 5));

}  // namespace
}  // namespace iron::backend
