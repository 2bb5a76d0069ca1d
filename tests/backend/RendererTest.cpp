// What the renderer draws, checked on its pixels (llvmpipe, offscreen) rather than against
// stored pictures, so the checks say what matters and survive harmless changes.
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <optional>
#include <thread>

#include "BackendTestSupport.h"
#include "backend/ProgramCache.h"
#include "backend/Text.h"
#include "engine/Log.h"
#include "tests/store/TempDir.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace iron::backend {
namespace {

using test::Luma;
using test::PixelAt;
using test::Rgb;

constexpr int W = 320, H = 240;

class RendererTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::SharedGl().renderer) GTEST_SKIP() << "no GL ES context here";
        ASSERT_TRUE(test::SharedGl().renderer->Ok());
    }
    static RenderFrame Blank() {
        RenderFrame f;
        f.clearColor = {0, 0, 0, 1};
        return f;
    }
    static Renderer& R() { return *test::SharedGl().renderer; }
    // A floor seen from above and ahead, the light from one side: where shadows show.
    static RenderFrame GroundFromAbove(int quality, glm::vec3 camera = {0, 6, -6}) {
        RenderFrame f = Blank();
        f.quality = quality;
        f.camera.position = camera;
        f.camera.rotation =
            glm::quatLookAtLH(glm::normalize(glm::vec3(0, -1, 1)), glm::vec3(0, 1, 0));
        f.light.direction = {0.6f, -1, 0.3f};
        MeshDraw ground;
        ground.primitive = Primitive::Plane;
        ground.material.color = {0.7f, 0.7f, 0.7f, 1};
        f.meshes = {ground};
        return f;
    }
    // A box above that floor.
    static Image BoxOverGround(int quality) {
        RenderFrame f = GroundFromAbove(quality);
        MeshDraw box;
        box.primitive = Primitive::Box;
        box.model = glm::translate(glm::mat4(1), {0, 1.5f, 0});
        f.meshes.push_back(box);
        return test::RenderAndRead(f, W, H);
    }
};

struct Box2 {
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1, count = 0;
};
// Where pixels brighter than the threshold are.
Box2 BrightArea(const Image& img, int threshold = 60) {
    Box2 b;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (Luma(PixelAt(img, x, y)) > threshold) {
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x);
                b.y1 = std::max(b.y1, y);
                ++b.count;
            }
    return b;
}

UiDraw Label(PixelRect r, std::string text, float size, TextAlign align) {
    UiDraw d;
    d.kind = UiKind::Text;
    d.rect = r;
    d.text = std::move(text);
    d.fontSize = size;
    d.alignment = align;
    return d;
}

TEST_F(RendererTest, TextStaysInsideItsRectAndFollowsItsAlignment) {
    const PixelRect r{40, 50, 220, 120};
    struct Case {
        const char* what;
        UiDraw label;
    } cases[] = {
        {"upper left", Label(r, "Level 3", 24, TextAlign::UpperLeft)},
        {"wrapped, centred", Label(r, "Capture the three flags before the bandits return.", 20,
                                   TextAlign::MiddleCenter)},
        {"lower right, bold", Label(r, "12 500", 30, TextAlign::LowerRight)},
        {"Cyrillic and accents", Label(r, "Привет, Ærø!", 24, TextAlign::UpperCenter)},
    };
    cases[2].label.bold = true;
    for (const Case& c : cases) {
        TextMetrics m = MeasureText(c.label.text, c.label.fontSize, r.w, c.label.bold);
        ASSERT_LE(m.height, r.h) << c.what << ": the case must fit to be fair";
        RenderFrame f = Blank();
        f.ui.push_back(c.label);
        Image img = test::RenderAndRead(f, W, H);
        Box2 b = BrightArea(img);
        ASSERT_GT(b.count, 30) << c.what << ": no text drawn";
        EXPECT_GE(b.x0, r.x - 1) << c.what;
        EXPECT_GE(b.y0, r.y - 1) << c.what;
        EXPECT_LE(b.x1, r.x + r.w + 1) << c.what;
        EXPECT_LE(b.y1, r.y + r.h + 1) << c.what;
        TextAlign a = c.label.alignment;
        int col = int(a) % 3, row = int(a) / 3;
        float cx = (b.x0 + b.x1) * 0.5f, cy = (b.y0 + b.y1) * 0.5f;
        if (col == 0) {
            EXPECT_LT(b.x0, r.x + 6) << c.what;
        }
        if (col == 1) {
            EXPECT_NEAR(cx, r.x + r.w / 2, 6) << c.what;
        }
        if (col == 2) {
            EXPECT_GT(b.x1, r.x + r.w - 6) << c.what;
        }
        if (row == 0) {
            EXPECT_LT(b.y0, r.y + c.label.fontSize * 0.5f) << c.what;
        }
        if (row == 1) {
            EXPECT_NEAR(cy, r.y + r.h / 2, 8) << c.what;
        }
        if (row == 2) {
            EXPECT_GT(b.y1, r.y + r.h - c.label.fontSize * 0.5f) << c.what;
        }
    }
}

TEST_F(RendererTest, TruncatedTextAndClippedWidgetsStayInBounds) {
    const PixelRect r{60, 60, 200, 40};
    std::string tall = "First line\nSecond line\nThird line\nFourth line";
    UiDraw over = Label(r, tall, 22, TextAlign::UpperLeft);
    RenderFrame f = Blank();
    f.ui.push_back(over);
    Box2 b = BrightArea(test::RenderAndRead(f, W, H));
    EXPECT_GT(b.y1, r.y + r.h + 10) << "overflowing text runs past its rect";

    f.ui[0].overflow = TextOverflow::Truncate;
    b = BrightArea(test::RenderAndRead(f, W, H));
    ASSERT_GT(b.count, 20) << "the first line fits and stays";
    EXPECT_LE(b.y1, r.y + r.h + 1);

    // A clip rect cuts a widget that is larger than it.
    RenderFrame c = Blank();
    UiDraw panel;
    panel.kind = UiKind::Image;
    panel.sprite = "panel";
    panel.rect = {20, 20, 280, 200};
    panel.clip = PixelRect{100, 80, 50, 40};
    c.ui.push_back(panel);
    b = BrightArea(test::RenderAndRead(c, W, H));
    EXPECT_EQ(b.x0, 100);
    EXPECT_EQ(b.y0, 80);
    EXPECT_EQ(b.x1, 149);
    EXPECT_EQ(b.y1, 119);
}

TEST_F(RendererTest, FillsCoverTheRightShareOnTheRightSide) {
    const PixelRect r{80, 40, 160, 160};
    auto covered = [&](FillMethod m, float amount, int origin, bool clockwise, const char* sprite) {
        RenderFrame f = Blank();
        UiDraw d;
        d.kind = UiKind::Image;
        d.sprite = sprite;
        d.rect = r;
        d.fillMethod = m;
        d.fillAmount = amount;
        d.fillOrigin = origin;
        d.fillClockwise = clockwise;
        f.ui.push_back(d);
        return test::RenderAndRead(f, W, H);
    };
    auto count = [](const Image& img, auto inside) {
        int n = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
                if (Luma(PixelAt(img, x, y)) > 128 && inside(float(x) + 0.5f, float(y) + 0.5f)) ++n;
        return n;
    };
    auto all = [](float, float) { return true; };
    const float cx = r.x + r.w / 2, cy = r.y + r.h / 2;
    const int fullRing = count(covered(FillMethod::None, 1, 0, true, "ring"), all);
    ASSERT_GT(fullRing, 3000);

    struct Case {
        const char* what;
        int origin;
        bool clockwise;
        std::function<bool(float, float)> expectedHalf;
    } radial[] = {
        {"from the top, clockwise", 2, true, [&](float x, float) { return x > cx; }},
        {"from the top, anticlockwise", 2, false, [&](float x, float) { return x < cx; }},
        {"from the bottom, clockwise", 0, true, [&](float x, float) { return x < cx; }},
        {"from the right, clockwise", 1, true, [&](float, float y) { return y > cy; }},
        {"from the left, clockwise", 3, true, [&](float, float y) { return y < cy; }},
    };
    for (const Case& c : radial) {
        Image img = covered(FillMethod::Radial360, 0.5f, c.origin, c.clockwise, "ring");
        int n = count(img, all);
        EXPECT_NEAR(n, fullRing / 2, fullRing * 0.04) << c.what;
        EXPECT_GT(count(img, c.expectedHalf), n * 0.97) << c.what;
    }
    // A quarter from the top, clockwise, is the upper right quarter.
    Image quarter = covered(FillMethod::Radial360, 0.25f, 2, true, "ring");
    int q = count(quarter, all);
    EXPECT_NEAR(q, fullRing / 4, fullRing * 0.03);
    EXPECT_GT(count(quarter, [&](float x, float y) { return x > cx && y < cy; }), q * 0.97);

    // Bars fill along their axis from their origin; a plain rect has no sprite.
    struct Bar {
        const char* what;
        FillMethod method;
        int origin;
        std::function<bool(float, float)> region;
    } bars[] = {
        {"horizontal from the left", FillMethod::Horizontal, 0,
         [&](float x, float) { return x < r.x + 0.3f * r.w + 1; }},
        {"horizontal from the right", FillMethod::Horizontal, 1,
         [&](float x, float) { return x > r.x + 0.7f * r.w - 1; }},
        {"vertical from the bottom", FillMethod::Vertical, 0,
         [&](float, float y) { return y > r.y + 0.7f * r.h - 1; }},
        {"vertical from the top", FillMethod::Vertical, 1,
         [&](float, float y) { return y < r.y + 0.3f * r.h + 1; }},
    };
    for (const Bar& b : bars) {
        Image img = covered(b.method, 0.3f, b.origin, true, "");
        int n = count(img, all);
        EXPECT_NEAR(n, 0.3f * r.w * r.h, r.w * 2) << b.what;
        EXPECT_EQ(count(img, b.region), n) << b.what;
    }
    EXPECT_EQ(count(covered(FillMethod::Radial360, 0.0f, 2, true, "ring"), all), 0) << "empty fill";
    EXPECT_EQ(count(covered(FillMethod::Radial360, -3.0f, 2, true, "ring"), all), 0)
        << "below zero";
    EXPECT_EQ(count(covered(FillMethod::Radial360, 7.0f, 2, true, "ring"), all), fullRing)
        << "above one";
}

// A renderer whose sprites are placed but not painted (the game's start) draws each on first use
// and the rest from its worker: the same pixels as a renderer given the whole atlas.
TEST_F(RendererTest, SpritesPaintedOnFirstUseOrByTheWorkerLookLikeTheWholeAtlas) {
    auto screen = [](std::initializer_list<const char*> sprites) {
        RenderFrame f = Blank();
        float x = 4;
        for (const char* s : sprites) {
            UiDraw d;
            d.kind = UiKind::Image;
            d.sprite = s;
            d.rect = {x, 20, 70, 90};  // stretched, and sliced ones at a size of their own
            d.color = {0.9f, 0.8f, 0.3f, 1};
            f.ui.push_back(d);
            x += 78;
        }
        f.ui.push_back(Label({10, 150, 300, 40}, "Ready", 24, TextAlign::MiddleLeft));
        return f;
    };
    auto same = [](const Image& a, const Image& b) {
        int differ = 0;
        for (size_t i = 0; i < a.rgba.size() && i < b.rgba.size(); ++i)
            differ += a.rgba[i] != b.rgba[i];
        return a.rgba.size() == b.rgba.size() && differ == 0;
    };
    Renderer lazy(SpriteLibrary::Placed());
    ASSERT_TRUE(lazy.Ok());
    const size_t all = SpriteLibrary::Names().size();
    EXPECT_EQ(lazy.SpritesMissing(), all - 1) << "only the plain rects' sprite is painted";

    RenderFrame first = screen({"ring", "panel", "coin", "sword"});
    Image whole = test::RenderAndRead(first, W, H);
    lazy.Render(first, W, H);
    EXPECT_TRUE(same(lazy.ReadPixels(), whole)) << "painted on first use";
    EXPECT_EQ(lazy.SpritesMissing(), all - 5) << "and no others";

    lazy.PrepareSprites();
    RenderFrame later = screen({"button", "star", "heart", "gear"});
    // However long the worker takes (a sanitized build on a busy machine is slow): what is
    // tested is that it finishes and what it paints, not how fast.
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (lazy.SpritesMissing() > 0 && std::chrono::steady_clock::now() < giveUp) {
        lazy.Render(Blank(), W, H);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(lazy.SpritesMissing(), 0u) << "the worker painted the rest";
    lazy.Render(later, W, H);
    EXPECT_TRUE(same(lazy.ReadPixels(), test::RenderAndRead(later, W, H)))
        << "painted by the worker";
}

// The camera looks along +z from in front of a box turned 45 degrees, so its two faces meet in
// the middle of the picture: +x of the world is on the right of the screen.
TEST_F(RendererTest, ABoxIsBrighterOnTheFaceTheLightFalls) {
    struct Case {
        const char* what;
        glm::vec3 lightTravels;
        bool rightBrighter;
    } cases[] = {
        {"light from the right", {-1, 0, 0}, true},
        {"light from the left", {1, 0, 0}, false},
    };
    for (const Case& c : cases) {
        RenderFrame f = Blank();
        f.quality = 2;
        f.camera.position = {0, 0, -4};
        f.light.direction = c.lightTravels;
        f.ambient = glm::vec3(0.15f);
        MeshDraw box;
        box.primitive = Primitive::Box;
        box.model = glm::rotate(glm::mat4(1), glm::radians(45.0f), glm::vec3(0, 1, 0));
        box.material.color = {0.8f, 0.8f, 0.8f, 1};
        f.meshes.push_back(box);
        Image img = test::RenderAndRead(f, W, H);
        auto mean = [&](int x0, int x1) {
            long sum = 0, n = 0;
            for (int y = H / 2 - 15; y < H / 2 + 15; ++y)
                for (int x = x0; x < x1; ++x, ++n) sum += Luma(PixelAt(img, x, y));
            return double(sum) / double(n);
        };
        double left = mean(W / 2 - 30, W / 2 - 5), right = mean(W / 2 + 5, W / 2 + 30);
        ASSERT_GT(left + right, 20) << c.what << ": the box is not in view";
        if (c.rightBrighter)
            EXPECT_GT(right, left + 60) << c.what;
        else
            EXPECT_GT(left, right + 60) << c.what;
    }
}

// A texture drawn much smaller than it is samples its smaller levels: a fine black and white
// checker then looks grey like its mean, not black (an incomplete level chain) nor aliased.
TEST_F(RendererTest, AMinifiedTextureLooksLikeItsMeanColour) {
    auto draw = [&](const std::string& texture) {
        RenderFrame f = Blank();
        f.quality = 0;
        f.camera.position = {0, 0, -4};
        MeshDraw quad;
        quad.primitive = Primitive::Box;
        quad.model = glm::scale(glm::mat4(1), glm::vec3(2.0f, 2.0f, 0.1f));
        quad.material.texture = texture;
        quad.material.tiling = {24, 24};
        quad.material.unlit = true;
        f.meshes.push_back(quad);
        Image img = test::RenderAndRead(f, W, H);
        long sum = 0, n = 0;
        for (int y = H / 2 - 20; y < H / 2 + 20; ++y)
            for (int x = W / 2 - 20; x < W / 2 + 20; ++x, ++n) sum += Luma(PixelAt(img, x, y));
        return double(sum) / double(n);
    };
    double checker = draw("checker:#000000:#ffffff:16");
    double grey = draw("solid:#808080");
    EXPECT_GT(grey, 100) << "the quad is not in view";
    EXPECT_NEAR(checker, grey, 25);
}

// Textures prepared ahead arrive over the next frames and draw like ones made on first use; a
// bad name among them still draws the missing texture. Warming draws nothing that stays.
TEST_F(RendererTest, PreparedTexturesArriveOverFramesAndWarmingLeavesNoTrace) {
    auto quad = [](const std::string& texture) {
        RenderFrame f = Blank();
        f.camera.position = {0, 0, -4};
        MeshDraw d;
        d.primitive = Primitive::Box;
        d.model = glm::scale(glm::mat4(1), glm::vec3(2.0f, 2.0f, 0.1f));
        d.material.texture = texture;
        d.material.unlit = true;
        f.meshes.push_back(d);
        return f;
    };
    std::vector<std::string> names;
    for (int i = 0; i < 30; ++i) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "solid:#%02x4020", 100 + i);
        names.push_back(buf);
    }
    names.push_back("zigzag:#ffffff");  // no such pattern
    R().PrepareTextures(names);
    R().PrepareTextures(names);  // asked twice, made once
    EXPECT_LE(R().TexturesPreparing(), names.size());
    int frames = 0;
    // A deadline, not a frame count: a sanitized build on a busy machine paints slowly.
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (R().TexturesPreparing() > 0 && std::chrono::steady_clock::now() < giveUp) {
        test::RenderAndRead(Blank(), 16, 16);
        if (R().TexturesPreparing() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ++frames;
    }
    EXPECT_EQ(R().TexturesPreparing(), 0u);
    EXPECT_GT(frames, 1) << "spread over frames, not all at once";
    Rgb prepared = PixelAt(test::RenderAndRead(quad(names[7]), W, H), W / 2, H / 2);
    EXPECT_NEAR(prepared.r, 107, 2);
    EXPECT_NEAR(prepared.g, 0x40, 2);
    Rgb missing = PixelAt(test::RenderAndRead(quad(names.back()), W, H), W / 2, H / 2);
    Rgb reference = PixelAt(test::RenderAndRead(quad("missing"), W, H), W / 2, H / 2);
    EXPECT_EQ(Luma(missing), Luma(reference));

    Image plain = test::RenderAndRead(Blank(), W, H);
    int steps = 0;
    for (int quality : {0, 5}) {
        for (int step = 0; R().Prewarm(quality, step); ++step) ++steps;
        EXPECT_FALSE(R().Prewarm(quality, 99));
    }
    EXPECT_GT(steps, 4);
    R().Render(Blank(), W, H);
    Image after = R().ReadPixels();
    EXPECT_EQ(after.rgba, plain.rgba) << "the frame after warming shows only itself";
}

TEST_F(RendererTest, FogTintsFarObjectsTowardsTheFogColour) {
    auto centreOf = [&](float distance, bool fog) {
        RenderFrame f = Blank();
        f.clearColor = {0, 0, 0.3f, 1};
        f.camera.position = {0, 0, 0};
        f.fog = {fog, {1, 0, 0}, 10, 100};
        f.quality = 4;
        MeshDraw s;
        s.primitive = Primitive::Sphere;
        s.model =
            glm::scale(glm::translate(glm::mat4(1), {0, 0, distance}), glm::vec3(distance * 0.1f));
        s.material.color = {1, 1, 1, 1};
        s.material.unlit = true;
        f.meshes.push_back(s);
        return PixelAt(test::RenderAndRead(f, W, H), W / 2, H / 2);
    };
    Rgb clear = centreOf(80, false);
    EXPECT_GT(clear.g, 240) << "unlit white without fog";
    Rgb nearFog = centreOf(12, true), farFog = centreOf(80, true), past = centreOf(150, true);
    EXPECT_GT(nearFog.g, 200) << "barely fogged close to the fog start";
    EXPECT_GT(farFog.r, 240);
    EXPECT_LT(farFog.g, 90) << "mostly fog colour far away";
    EXPECT_GT(farFog.g, 20) << "but not yet all of it";
    EXPECT_GT(past.r, 250);
    EXPECT_LT(past.g, 5) << "complete beyond the fog end";
}

// Fully fogged objects are left out only when they would look like the sky anyway.
TEST_F(RendererTest, ObjectsInCompleteFogAreCulledOnlyAgainstAMatchingSky) {
    RenderFrame f = Blank();
    f.camera.position = {0, 0, 0};
    f.fog = {true, {0.5f, 0.6f, 0.7f}, 5, 40};
    f.quality = 5;
    MeshDraw far;
    far.primitive = Primitive::Sphere;
    far.model = glm::translate(glm::mat4(1), {0, 0, 100});
    f.meshes.push_back(far);
    f.clearColor = {0.5f, 0.6f, 0.7f, 1};
    test::RenderAndRead(f, W, H);
    EXPECT_EQ(R().Stats().culled, 1);
    f.clearColor = {0, 0, 0, 1};
    test::RenderAndRead(f, W, H);
    EXPECT_EQ(R().Stats().culled, 0);
    // Behind the camera is always out.
    f.meshes[0].model = glm::translate(glm::mat4(1), {0, 0, -10});
    test::RenderAndRead(f, W, H);
    EXPECT_EQ(R().Stats().culled, 1);
}

TEST_F(RendererTest, ShadowsDarkenTheGroundOnlyFromTheQualityThatHasThem) {
    Image flat = BoxOverGround(2), shadowed = BoxOverGround(3);
    int darker = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            darker += Luma(PixelAt(shadowed, x, y)) < Luma(PixelAt(flat, x, y)) - 40;
    EXPECT_GT(darker, 300) << "a shadow falls on the ground";
    EXPECT_LT(darker, W * H / 4) << "and only where the box hides the light";
    EXPECT_GT(R().Stats().shadowCasters, 0);
}

// Each quality level draws the lighting it promises, each from a shader of its own: the
// highlight from quality 2, shadows from 3, soft shadow edges only at 5.
TEST_F(RendererTest, EachQualityShowsItsOwnLightingFeatures) {
    auto ball = [&](int quality) {
        RenderFrame f = Blank();
        f.quality = quality;
        f.camera.position = {0, 0, -4};
        f.light.direction = {0.2f, -0.2f, 1};  // from behind the camera
        f.ambient = glm::vec3(0.1f);
        MeshDraw d;
        d.primitive = Primitive::Sphere;
        d.material.color = {0.6f, 0.6f, 0.6f, 1};
        f.meshes = {d};
        Image img = test::RenderAndRead(f, W, H);
        int brightest = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) brightest = std::max(brightest, Luma(PixelAt(img, x, y)));
        return brightest;
    };
    const int plain = ball(0);
    ASSERT_GT(plain, 100) << "the ball is in view and lit";
    struct Case {
        int quality;
        bool highlight;
    } cases[] = {{1, false}, {2, true}, {3, true}, {4, true}, {5, true}};
    for (const Case& c : cases) {
        int b = ball(c.quality);
        if (c.highlight)
            EXPECT_GT(b, plain + 25) << "quality " << c.quality << " shows the highlight";
        else
            EXPECT_NEAR(b, plain, 3) << "quality " << c.quality << " has none";
    }

    Image hard = BoxOverGround(4), soft = BoxOverGround(5);
    int differ = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            differ += std::abs(Luma(PixelAt(hard, x, y)) - Luma(PixelAt(soft, x, y))) > 8;
    EXPECT_GT(differ, 50) << "quality 5 softens the shadow's edge";
    EXPECT_LT(differ, W * H / 10) << "and changes nothing else";
}

// A round shape small on screen is drawn with its coarse mesh and looks as it does at full
// detail; one close by keeps every triangle.
TEST_F(RendererTest, ASmallRoundShapeIsDrawnCoarseAndLooksTheSame) {
    // At 240 pixels high and 60 degrees, one world unit at distance d is 208 / d pixels. Each
    // case puts the shape's bounding radius (half its box's diagonal) at about 14.5 pixels,
    // just under where the coarse mesh starts, and then at three times that.
    struct Case {
        Primitive primitive;
        float scale, boundingRadius;
    } cases[] = {
        {Primitive::Sphere, 1.0f, 0.866f},   // in a unit box
        {Primitive::Capsule, 0.5f, 1.225f},  // 1 x 2 x 1
        {Primitive::Cylinder, 0.5f, 1.225f},
        {Primitive::Cone, 1.0f, 0.866f},
    };
    auto draw = [&](const Case& c, float distance, bool levelOfDetail) {
        RenderFrame f = Blank();
        f.quality = 2;
        f.camera.position = {0, 0, -distance};
        f.light.direction = {0.4f, -0.6f, 1};
        f.ambient = glm::vec3(0.15f);
        MeshDraw d;
        d.primitive = c.primitive;
        d.model = glm::rotate(glm::mat4(1), glm::radians(25.0f), glm::vec3(1, 0, 0)) *
                  glm::scale(glm::mat4(1), glm::vec3(c.scale));
        d.material.color = {0.8f, 0.7f, 0.5f, 1};
        f.meshes = {d};
        R().SetLevelOfDetail(levelOfDetail);
        Image img = test::RenderAndRead(f, W, H);
        R().SetLevelOfDetail(true);
        return std::make_pair(img, R().Stats().coarseDraws);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.primitive));
        const float small = c.boundingRadius * c.scale * 207.8f / 14.5f;
        auto [coarse, coarseDraws] = draw(c, small, true);
        auto [full, fullDraws] = draw(c, small, false);
        EXPECT_EQ(coarseDraws, 1) << "small on screen: coarse";
        EXPECT_EQ(fullDraws, 0) << "with the level of detail off: full";
        int shape = 0, differ = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                int a = Luma(PixelAt(full, x, y)), b = Luma(PixelAt(coarse, x, y));
                shape += a > 10;
                differ += std::abs(a - b) > 24;
            }
        ASSERT_GT(shape, 150) << "the shape is in view";
        // Only along the outline, and not all of it.
        EXPECT_LT(differ, shape / 10) << "the coarse mesh looks like the full one";
        EXPECT_EQ(draw(c, small / 3, true).second, 0) << "close by: full detail";
    }
}

// The shadow map is kept while nothing it shows moved. Each frame below is drawn with the kept
// map and again with one drawn afresh: the pictures must be the same, and the shadow must go
// where its caster goes.
TEST_F(RendererTest, AKeptShadowMapLooksLikeAFreshOneAndFollowsItsCasters) {
    struct Shot {
        glm::vec3 camera{0, 6, -6};
        glm::vec3 box{-1.5f, 1.5f, 0};
        bool boxThere = true;
    };
    auto frame = [&](const Shot& s, int quality) {
        RenderFrame f = GroundFromAbove(quality, s.camera);
        MeshDraw post;  // stays put, so there is always a shadow the map must keep
        post.primitive = Primitive::Cylinder;
        post.model = glm::translate(glm::mat4(1), {2.5f, 1, 2});
        f.meshes.push_back(post);
        if (s.boxThere) {
            MeshDraw box;
            box.primitive = Primitive::Box;
            box.model = glm::translate(glm::mat4(1), s.box);
            f.meshes.push_back(box);
        }
        return f;
    };
    // Where the shadows are: pixels much darker than without shadows.
    struct Shade {
        int count = 0;
        double meanX = 0;
    };
    auto shade = [&](const Image& shadowed, const Shot& s) {
        Image flat = test::RenderAndRead(frame(s, 2), W, H);
        Shade out;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (Luma(PixelAt(shadowed, x, y)) < Luma(PixelAt(flat, x, y)) - 40) {
                    ++out.count;
                    out.meanX += x;
                }
        if (out.count) out.meanX /= out.count;
        return out;
    };
    // Draws the shot with caching on, then again with a fresh map; returns the first picture and
    // whether it drew the map. A map kept over a move below its tolerance may differ from a
    // fresh one in single texels along an edge, hence `allowed` pixels.
    auto drawBoth = [&](const Shot& s, bool& drewMap, int allowed = 0) {
        R().SetShadowCaching(true);
        Image kept = test::RenderAndRead(frame(s, 3), W, H);
        drewMap = R().Stats().shadowMapsDrawn == 1;
        R().SetShadowCaching(false);
        Image fresh = test::RenderAndRead(frame(s, 3), W, H);
        R().SetShadowCaching(true);
        int differ = 0;
        for (size_t i = 0; i < kept.rgba.size(); ++i) differ += kept.rgba[i] != fresh.rgba[i];
        EXPECT_LE(differ, allowed) << "the kept map draws what a fresh one draws";
        return kept;
    };

    Shot start;
    bool drew = false;
    Image first = drawBoth(start, drew);
    Shade before = shade(first, start);
    ASSERT_GT(before.count, 300) << "the box and the post cast shadows";

    struct Case {
        const char* what;
        Shot shot;
        bool drawsMap;
        int allowed;
    } cases[] = {
        {"nothing moved", start, false, 0},
        {"the camera moved a little", {{0.05f, 6, -6}, start.box}, false, 0},
        {"the box moved by far less than a texel", {start.camera, start.box + 1e-4f}, false, 12},
        {"the box moved", {start.camera, {1.0f, 1.5f, 0}}, true, 0},
        {"the box is gone", {start.camera, start.box, false}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        drawBoth(start, drew);  // the map shows the start again
        Image kept = drawBoth(c.shot, drew, c.allowed);
        EXPECT_EQ(drew, c.drawsMap);
        Shade now = shade(kept, c.shot);
        if (!c.shot.boxThere) {
            EXPECT_LT(now.count, before.count * 2 / 3) << "the box's shadow went with it";
            EXPECT_GT(now.count, 100) << "the post's stayed";
        } else if (c.shot.box.x > start.box.x + 1) {
            EXPECT_GT(now.meanX, before.meanX + 10) << "the shadow followed the box";
        } else {
            EXPECT_NEAR(now.count, before.count, before.count / 20);
        }
    }
}

TEST_F(RendererTest, SameLookingDrawsShareABatchAndMirroredOnesStillShow) {
    RenderFrame f = Blank();
    f.camera.position = {0, 0, -30};
    for (int i = 0; i < 200; ++i) {
        MeshDraw d;
        d.primitive = Primitive::Box;
        d.model = glm::translate(glm::mat4(1), {float(i % 20) - 10, float(i / 20) - 5, 0});
        d.material.texture = i % 2 ? "checker:#ffffff:#000000" : "stripes:#ffffff:#000000";
        f.meshes.push_back(d);
    }
    test::RenderAndRead(f, W, H);
    EXPECT_EQ(R().Stats().meshDraws, 200);
    EXPECT_EQ(R().Stats().batches, 2) << "sorted by texture, each drawn instanced once";
    EXPECT_LE(R().Stats().textureBinds, 2);

    // A mirroring scale turns the winding round. Drawn wrongly, the box would show its inside:
    // the far face, which looks away from the light that falls from the camera, so it is dark.
    RenderFrame m = Blank();
    m.camera.position = {0, 0, -4};
    m.light.direction = {0, 0, 1};
    m.ambient = glm::vec3(0.1f);
    m.quality = 2;
    MeshDraw box;
    box.primitive = Primitive::Box;
    box.model = glm::scale(glm::mat4(1), {1.5f, 1.5f, 1.5f});
    m.meshes.push_back(box);
    struct Case {
        const char* what;
        glm::vec3 scale;
        std::optional<glm::mat4> view;
    } cases[] = {
        {"plain", {1.5f, 1.5f, 1.5f}, std::nullopt},
        {"mirrored in x", {-1.5f, 1.5f, 1.5f}, std::nullopt},
        {"mirrored in x and z", {-1.5f, 1.5f, -1.5f}, std::nullopt},
        // A camera given as a right-handed view matrix, looking down -z at the box's -z face.
        {"own view matrix",
         {1.5f, 1.5f, 1.5f},
         glm::lookAt(glm::vec3(0, 0, -4), glm::vec3(0), glm::vec3(0, 1, 0))},
    };
    for (const Case& c : cases) {
        m.meshes[0].model = glm::scale(glm::mat4(1), c.scale);
        m.camera.view = c.view;
        EXPECT_GT(Luma(PixelAt(test::RenderAndRead(m, W, H), W / 2, H / 2)), 150) << c.what;
    }
}

TEST_F(RendererTest, BadInputDrawsWhatItCanAndSaysWhatItSkipped) {
    Log::Clear();
    RenderFrame f = Blank();
    f.quality = 99;
    f.camera.verticalFov = 0;
    f.camera.nearPlane = -1;
    f.camera.farPlane = 0;
    auto broken = std::make_shared<HeightField>();
    broken->id = 77;
    broken->rows = 10;
    broken->cols = 10;  // and no heights at all
    MeshDraw t;
    t.primitive = Primitive::Terrain;
    t.terrain = broken;
    MeshDraw orphan;
    orphan.primitive = Primitive::Terrain;  // no height field given
    MeshDraw oddTexture;
    oddTexture.material.texture = "plaid:#fff";
    oddTexture.model = glm::translate(glm::mat4(1), {0, 1, 0});
    f.meshes = {t, orphan, oddTexture};
    UiDraw sprite;
    sprite.kind = UiKind::Image;
    sprite.sprite = "no_such_icon";
    sprite.rect = {10, 10, 30, 30};
    UiDraw huge = Label({0, 0, 50, 20}, "Huge", 1e9f, TextAlign::MiddleCenter);
    UiDraw negative = Label({0, 0, -50, -20}, "x", -4, TextAlign::LowerRight);
    UiDraw invalid = Label({0, 0, 100, 40}, "\xFF\xFE", 20, TextAlign::UpperLeft);
    f.ui = {sprite, huge, negative, invalid};
    Image img = test::RenderAndRead(f, W, H);
    ASSERT_EQ(img.width, W);
    EXPECT_GT(Luma(PixelAt(img, 20, 20)), 200) << "an unknown sprite still shows its rect";
    auto logged = [](const std::string& what) {
        for (const std::string& l : Log::All())
            if (l.find(what) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(logged("terrain 77"));
    EXPECT_TRUE(logged("plaid:#fff"));
    EXPECT_TRUE(logged("no_such_icon"));
    // The terrain is rebuilt once its data is fixed (a new revision).
    auto fixed = std::make_shared<HeightField>(*broken);
    fixed->revision = 1;
    fixed->heights.assign(100, 0.0f);
    f.meshes = {t};
    f.meshes[0].terrain = fixed;
    f.quality = 0;
    f.camera = Camera{};
    f.camera.position = {5, 20, 5};
    f.camera.rotation = glm::quatLookAtLH(glm::vec3(0, -1, 0), glm::vec3(0, 0, 1));
    f.ui.clear();
    img = test::RenderAndRead(f, W, H);
    EXPECT_GT(Luma(PixelAt(img, W / 2, H / 2)), 40) << "the fixed terrain is drawn";
    R().ForgetTerrain(77);
}

TEST_F(RendererTest, AScreenshotIsAPngOfTheFrameTheRightWayUp) {
    RenderFrame f = Blank();
    f.clearColor = {0, 0, 1, 1};
    UiDraw red;
    red.kind = UiKind::Rect;
    red.rect = {0, 0, 40, 30};
    red.color = {1, 0, 0, 1};
    f.ui.push_back(red);
    R().Render(f, W, H);
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / "ironmane_backend_shot.png";
    std::filesystem::remove(path);
    ASSERT_TRUE(R().Screenshot(path.string()));
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(path.string().c_str(), &w, &h, &n, 4);
    ASSERT_NE(data, nullptr) << "the file decodes as PNG";
    EXPECT_EQ(w, W);
    EXPECT_EQ(h, H);
    auto at = [&](int x, int y) {
        return glm::ivec4(data[(y * w + x) * 4], data[(y * w + x) * 4 + 1],
                          data[(y * w + x) * 4 + 2], data[(y * w + x) * 4 + 3]);
    };
    EXPECT_EQ(at(5, 5), glm::ivec4(255, 0, 0, 255)) << "the red rect is at the top left";
    EXPECT_EQ(at(W - 5, H - 5), glm::ivec4(0, 0, 255, 255));
    stbi_image_free(data);
    std::filesystem::remove(path);
    EXPECT_FALSE(R().Screenshot("/nonexistent-dir/shot.png")) << "an unwritable path is a failure";
}

// A later run makes its programs from the binaries an earlier run kept and draws the same
// picture. Whatever cannot be trusted (a damaged or cut-short file, another driver's, a binary
// the driver refuses) is compiled from source, still draws the same, and leaves a good file.
TEST_F(RendererTest, KeptProgramsDrawTheSameAndAnythingUntrustedIsCompiledAgain) {
    TempDir dir;
    const std::string path = dir / "programs.cache";
    RenderFrame f = Blank();
    f.quality = 3;  // the interface, the mesh and the shadow programs
    f.camera.position = {0, 1, -5};
    f.light.direction = {0.3f, -1, 0.4f};
    f.ambient = glm::vec3(0.2f);
    MeshDraw box;
    box.primitive = Primitive::Box;
    box.model = glm::rotate(glm::mat4(1), glm::radians(30.0f), glm::vec3(0, 1, 0));
    box.material.color = {0.8f, 0.6f, 0.4f, 1};
    MeshDraw ground;
    ground.primitive = Primitive::Plane;
    ground.model = glm::translate(glm::mat4(1), glm::vec3(0, -0.5f, 0)) *
                   glm::scale(glm::mat4(1), glm::vec3(10));
    f.meshes = {box, ground};
    f.ui.push_back(Label({10, 10, 200, 30}, "Kept", 20, TextAlign::MiddleLeft));

    Image fresh;
    {
        Renderer first(SpriteLibrary::Placed(), path);
        ASSERT_TRUE(first.Ok());
        first.Render(f, W, H);
        fresh = first.ReadPixels();
        EXPECT_EQ(first.ProgramsFromCache(), 0);
    }
    const std::string good = ReadBytes(path);
    ASSERT_GT(good.size(), 64u) << "the first run keeps its programs";

    // The file's layout: "IRPC", version, driver hash, count, then per program its key,
    // format, length, FNV-1a of the bytes, and the bytes.
    auto fnv = [](const char* p, size_t n) {
        uint64_t h = 14695981039346656037ull;
        for (size_t i = 0; i < n; ++i) h = (h ^ uint8_t(p[i])) * 1099511628211ull;
        return h;
    };
    const size_t firstEntry = 20, firstBytes = firstEntry + 24;
    struct Case {
        const char* what;
        std::function<std::string(std::string)> change;
        int fromCache;
    } cases[] = {
        {"as kept", [](std::string s) { return s; }, 3},
        {"cut short", [](std::string s) { return s.substr(0, s.size() / 2); }, 0},
        {"a byte of a binary changed",
         [](std::string s) {
             s[s.size() - 10] ^= 0x5a;
             return s;
         },
         0},
        {"another driver's",
         [](std::string s) {
             s[8] ^= 0x01;
             return s;
         },
         0},
        {"a binary the driver refuses, its sum made to match",
         [&](std::string s) {
             uint32_t length = 0;
             std::memcpy(&length, s.data() + firstEntry + 12, 4);
             for (uint32_t i = 0; i < length; i += 7) s[firstBytes + i] ^= 0x5a;
             uint64_t sum = fnv(s.data() + firstBytes, length);
             std::memcpy(s.data() + firstEntry + 16, &sum, 8);
             return s;
         },
         2},
        {"not a program file", [](std::string) { return std::string("hello"); }, 0},
        {"empty", [](std::string) { return std::string(); }, 0},
    };
    for (const Case& c : cases) {
        WriteBytes(path, c.change(good));
        {
            Renderer r(SpriteLibrary::Placed(), path);
            ASSERT_TRUE(r.Ok()) << c.what;
            r.Render(f, W, H);
            EXPECT_EQ(r.ProgramsFromCache(), c.fromCache) << c.what;
            EXPECT_TRUE(r.ReadPixels().rgba == fresh.rgba) << c.what << ": a different picture";
        }
        Renderer next(SpriteLibrary::Placed(), path);
        next.Render(f, W, H);
        EXPECT_EQ(next.ProgramsFromCache(), 3) << c.what << ": the file was not written again";
    }
}

// The kept shadow map is drawn again for whatever changes a caster's shadow, not only for a
// move: a turn or a scale about its own origin, and a terrain whose heights changed.
TEST_F(RendererTest, TheKeptShadowMapIsDrawnAgainWhenACasterTurnsGrowsOrItsTerrainChanges) {
    auto hill = [](uint32_t revision, float top) {
        auto t = std::make_shared<HeightField>();
        t->id = 91;
        t->revision = revision;
        t->rows = t->cols = 9;
        t->size = {4, 4};
        t->heights.assign(81, 0.0f);
        t->heights[40] = top;  // the middle vertex
        return t;
    };
    struct Look {
        glm::mat4 box = glm::translate(glm::mat4(1), glm::vec3(-1.5f, 1.5f, 0));
        std::shared_ptr<const HeightField> terrain;
    };
    Look start;
    start.terrain = hill(1, 1.5f);
    auto frame = [](const Look& l) {
        RenderFrame f = GroundFromAbove(3);
        MeshDraw box;
        box.primitive = Primitive::Box;
        box.model = l.box;
        MeshDraw ground;
        ground.primitive = Primitive::Terrain;
        ground.terrain = l.terrain;
        ground.model = glm::translate(glm::mat4(1), glm::vec3(1, 0, 0));
        f.meshes.push_back(box);
        f.meshes.push_back(ground);
        return f;
    };
    auto drewMap = [&](const Look& l) {
        test::RenderAndRead(frame(l), W, H);
        return R().Stats().shadowMapsDrawn == 1;
    };
    struct Case {
        const char* what;
        Look look;
        bool drawsMap;
    } cases[] = {
        {"nothing changed", start, false},
        {"the box turned about its middle",
         {glm::rotate(start.box, glm::radians(40.0f), glm::vec3(0, 1, 0)), start.terrain},
         true},
        {"the box grew about its middle",
         {glm::scale(start.box, glm::vec3(1.6f)), start.terrain},
         true},
        {"the terrain's hill rose", {start.box, hill(2, 2.5f)}, true},
    };
    R().SetShadowCaching(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        drewMap(start);
        ASSERT_FALSE(drewMap(start)) << "the map kept while nothing changes";
        EXPECT_EQ(drewMap(c.look), c.drawsMap);
    }
    R().ForgetTerrain(91);
}

// Each kept program belongs to its two shaders as they are: the same text split differently
// between them is another program, and finds nothing.
TEST_F(RendererTest, AKeptProgramIsFoundOnlyForItsOwnPairOfShaders) {
    TempDir dir;
    const std::string path = dir / "programs.cache";
    const std::string vs = "#version 300 es\nin vec4 p;\nvoid main() { gl_Position = p; }\n";
    const std::string fs =
        "#version 300 es\nprecision mediump float;\nout vec4 c;\nvoid main() { c = vec4(1); }\n";
    auto compile = [](GLenum kind, const std::string& text) {
        GLuint s = glCreateShader(kind);
        const char* src = text.c_str();
        glShaderSource(s, 1, &src, nullptr);
        glCompileShader(s);
        return s;
    };
    GLuint program = glCreateProgram();
    GLuint v = compile(GL_VERTEX_SHADER, vs), f = compile(GL_FRAGMENT_SHADER, fs);
    glAttachShader(program, v);
    glAttachShader(program, f);
    glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    ASSERT_EQ(linked, GL_TRUE);
    {
        ProgramCache cache(path, ProgramCache::CurrentDriver());
        cache.Store(vs.c_str(), fs.c_str(), program);
    }
    ProgramCache cache(path, ProgramCache::CurrentDriver());
    // The last character of the vertex shader moved to the front of the fragment shader.
    const std::string vsShort = vs.substr(0, vs.size() - 1), fsLong = vs.back() + fs;
    EXPECT_EQ(cache.Load(vsShort.c_str(), fsLong.c_str()), 0u);
    GLuint kept = cache.Load(vs.c_str(), fs.c_str());
    EXPECT_NE(kept, 0u) << "the pair itself is kept";
    for (GLuint p : {program, kept}) glDeleteProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
}

}  // namespace
}  // namespace iron::backend
