// Where the 1280x720 reference screen lands in drawables of other shapes, against numbers
// worked out by hand rather than by the fitting code, and a tap through a window whose drawable
// has more pixels than the window has points (a high-DPI screen).
#include <gtest/gtest.h>

#include <vector>

#include "IntegrationSupport.h"
#include "app/real/AdOverlay.h"
#include "app/real/InputRouter.h"
#include "app/real/UiBridge.h"
#include "engine/Engine.h"

namespace ironmane::real::test {
namespace {

TEST(Letterbox, TheReferenceScreenIsFittedWholeAndCentred) {
    struct Case {
        glm::ivec2 drawable;
        float scale;
        glm::vec2 offset;
    };
    const Case cases[] = {
        {{640, 400}, 0.5f, {0, 20}},     // taller: bars above and below
        {{1920, 720}, 1.0f, {320, 0}},   // wider: bars left and right
        {{1280, 1024}, 1.0f, {0, 152}},  // nearly square
        {{1280, 720}, 1.0f, {0, 0}},    {{2560, 1440}, 2.0f, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.drawable.x << "x" << c.drawable.y);
        UiView v = UiView::Fit(c.drawable);
        EXPECT_FLOAT_EQ(v.scale, c.scale);
        EXPECT_FLOAT_EQ(v.offset.x, c.offset.x);
        EXPECT_FLOAT_EQ(v.offset.y, c.offset.y);
        // The reference screen's corners land on the bars' inner edges.
        glm::vec2 far = v.offset + glm::vec2(1280, 720) * v.scale;
        EXPECT_FLOAT_EQ(far.x, c.drawable.x - c.offset.x);
        EXPECT_FLOAT_EQ(far.y, c.drawable.y - c.offset.y);
        EXPECT_EQ(v.ToReference(c.offset), glm::vec2(0, 0));
    }
}

TEST(Letterbox, ATapLandsOnItsButtonWhenTheDrawableHasMorePixelsThanTheWindowHasPoints) {
    if (!SharedWindow()) GTEST_SKIP() << "no GL on this machine";
    FreshWorld();
    int presses = 0;
    iron::Object* canvas = MakeCanvas();
    iron::Object* o = MakeRect(canvas, "Button", 500, 300, 200, 100);
    AddImage(o, {0.8f, 0.5f, 0.2f, 1}, "button");
    o->AddComponent<iron::Button>()->listeners.push_back([&presses] { ++presses; });
    Frames(1);

    // A 640x400-point window drawn at 1280x800 pixels: the reference screen fits at scale 1
    // with 40 pixels of bar above. The button's centre (600, 350) is drawable (600, 390),
    // window point (300, 195).
    const UiView view = UiView::Fit({1280, 800});
    UiBridge ui;
    std::vector<backend::UiDraw> draws;
    ui.Build(view, 0.0, draws);
    AdOverlay overlay;
    InputRouter router;
    struct Case {
        glm::vec2 point;  // window points
        int presses;
    };
    // The second point is where the centre would be read without the pixel ratio.
    for (const Case& c : {Case{{300, 195}, 1}, Case{{600, 390}, 0}}) {
        presses = 0;
        backend::WindowEvents ev;
        ev.windowSize = {640, 400};
        ev.drawableSize = {1280, 800};
        for (auto kind : {backend::PointerEvent::Kind::Down, backend::PointerEvent::Kind::Up}) {
            backend::PointerEvent p;
            p.kind = kind;
            p.id = 1;
            p.x = c.point.x;
            p.y = c.point.y;
            ev.pointers.push_back(p);
        }
        router.Process(ev, view, ui, overlay, SharedWindow()->Window());
        EXPECT_EQ(presses, c.presses) << c.point.x << ", " << c.point.y;
    }
}

}  // namespace
}  // namespace ironmane::real::test
