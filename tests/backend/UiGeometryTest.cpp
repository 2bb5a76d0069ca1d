// The interface's geometry without GL: which quads the widgets make and where the batches break.
#include <gtest/gtest.h>

#include <algorithm>

#include "backend/UiGeometry.h"

namespace iron::backend {
namespace {

class UiGeometryTest : public ::testing::Test {
  protected:
    static const SpriteLibrary& Sprites() {
        static const SpriteLibrary placed = SpriteLibrary::Placed();
        return placed;
    }
    UiGeometry Build(const std::vector<UiDraw>& ui, int atlasSize = 1024,
                     const SpriteInk* ink = nullptr) {
        GlyphAtlas glyphs(atlasSize);
        UiGeometry out;
        BuildUiGeometry(ui, Sprites(), glyphs, out, ink);
        return out;
    }
};

UiDraw Rect(PixelRect r, float alpha = 1) {
    UiDraw d;
    d.rect = r;
    d.color.a = alpha;
    return d;
}

// An image of a sprite, or a label of a text.
UiDraw Of(UiKind kind, PixelRect r, std::string what) {
    UiDraw d;
    d.kind = kind;
    d.rect = r;
    (kind == UiKind::Text ? d.text : d.sprite) = std::move(what);
    d.fontSize = 24;
    return d;
}
UiDraw Sprite(PixelRect r, std::string name) {
    return Of(UiKind::Image, r, std::move(name));
}
UiDraw UiLabel(PixelRect r, std::string text) {
    return Of(UiKind::Text, r, std::move(text));
}

// Every vertex of the quads made lies inside the rect.
void ExpectInside(const UiGeometry& g, const PixelRect& r) {
    for (const UiVertex& v : g.vertices) {
        EXPECT_GE(v.x, r.x - 0.01f);
        EXPECT_LE(v.x, r.x + r.w + 0.01f);
        EXPECT_GE(v.y, r.y - 0.01f);
        EXPECT_LE(v.y, r.y + r.h + 0.01f);
    }
}

TEST_F(UiGeometryTest, EachWidgetMakesTheQuadsItsKindNeeds) {
    const PixelRect r{10, 20, 200, 80};
    UiDraw preserved = Sprite({0, 0, 200, 50}, "circle");
    preserved.preserveAspect = true;
    UiDraw filled = Sprite(r, "panel");
    filled.fillMethod = FillMethod::Radial360;
    struct Case {
        const char* what;
        UiDraw widget;
        int quads;
    } cases[] = {
        {"a plain rect", Rect(r), 1},
        {"a fully transparent rect", Rect(r, 0), 0},
        {"an empty rect", Rect({10, 20, 0, 80}), 0},
        {"a stretched sprite", Sprite(r, "circle"), 1},
        {"a sliced sprite: nine slices", Sprite(r, "panel"), 9},
        {"a sliced sprite filled: one quad the fill cuts", filled, 1},
        {"an unknown sprite: a plain rect", Sprite(r, "no such sprite"), 1},
        {"a texture", Sprite(r, "tex:grey"), 1},
        {"a label: a quad a glyph", UiLabel(r, "Hi!"), 3},
        {"spaces make none", UiLabel(r, "   "), 0},
        {"a sprite keeping its aspect", preserved, 1},
    };
    for (const Case& c : cases) {
        UiGeometry g = Build({c.widget});
        EXPECT_EQ(g.quads, c.quads) << c.what;
        EXPECT_EQ(g.vertices.size(), size_t(c.quads) * 6) << c.what;
        ExpectInside(g, c.widget.rect);
    }
    // A round sprite in a wide rect keeps its aspect: square, centred.
    UiGeometry g = Build({preserved});
    EXPECT_FLOAT_EQ(g.vertices[0].x, 75);
    EXPECT_FLOAT_EQ(g.vertices[1].x, 125);
}

TEST_F(UiGeometryTest, BatchesBreakOnlyWhereTheProgramTheClipOrTheTextureChanges) {
    UiDraw clipped = Rect({0, 0, 50, 50});
    clipped.clip = PixelRect{0, 0, 20, 20};
    const PixelRect r{0, 0, 10, 10};
    UiGeometry g = Build({Rect(r), Rect(r), Sprite(r, "circle"), Sprite(r, "star"),
                          UiLabel({0, 0, 100, 30}, "A"), clipped, clipped, Sprite(r, "tex:grey"),
                          Sprite(r, "tex:grey"), Rect(r)});
    struct Want {
        UiProgram program;
        size_t quads;
        bool clipped;
        const char* texture;
    } want[] = {
        {UiProgram::Plain, 2, false, ""},      {UiProgram::Sprite, 2, false, ""},
        {UiProgram::Glyph, 1, false, ""},      {UiProgram::Plain, 2, true, ""},
        {UiProgram::Sprite, 2, false, "grey"}, {UiProgram::Plain, 1, false, ""},
    };
    ASSERT_EQ(g.batches.size(), std::size(want));
    size_t next = 0;
    for (size_t i = 0; i < g.batches.size(); ++i) {
        const UiBatch& b = g.batches[i];
        EXPECT_EQ(b.program, want[i].program) << i;
        EXPECT_EQ(b.count, want[i].quads * 6) << i;
        EXPECT_EQ(b.clip.has_value(), want[i].clipped) << i;
        EXPECT_EQ(b.texture, want[i].texture) << i;
        EXPECT_EQ(b.first, next) << "batches follow each other in drawing order";
        next += b.count;
    }
    EXPECT_EQ(next, g.vertices.size());
    EXPECT_EQ(g.batches[3].clip->w, 20);
    // The glyph drawn goes up no later than the batch that draws it, and once.
    size_t before = 0, after = 0;
    for (size_t i = 0; i < g.batches.size(); ++i)
        (i <= 2 ? before : after) += g.batches[i].glyphs.size();
    EXPECT_EQ(before, 1u);
    EXPECT_EQ(after, 0u);
}

// No pixel is shaded where a widget shows nothing: a straight fill's quad covers its share, an
// image's only where it has ink; a radial fill keeps its whole quad for its own program.
TEST_F(UiGeometryTest, QuadsCoverOnlyWhatAWidgetShows) {
    const PixelRect r{100, 50, 200, 40};
    struct Case {
        const char* what;
        FillMethod method;
        int origin;
        glm::vec4 covered;  // x0, y0, x1, y1
    } cases[] = {
        {"from the left", FillMethod::Horizontal, 0, {100, 50, 170, 90}},
        {"from the right", FillMethod::Horizontal, 1, {230, 50, 300, 90}},
        {"from the bottom", FillMethod::Vertical, 0, {100, 76, 300, 90}},
        {"from the top", FillMethod::Vertical, 1, {100, 50, 300, 64}},
        {"radial", FillMethod::Radial360, 0, {100, 50, 300, 90}},
    };
    for (const Case& c : cases) {
        for (UiDraw w : {Sprite(r, ""), Sprite(r, "circle")}) {
            w.fillMethod = c.method;
            w.fillOrigin = c.origin;
            w.fillAmount = 0.35f;
            UiGeometry g = Build({w});
            ASSERT_EQ(g.quads, 1) << c.what;
            const UiVertex &a = g.vertices[0], &d = g.vertices[2];
            EXPECT_NEAR(a.x, c.covered.x, 1e-3) << c.what;
            EXPECT_NEAR(a.y, c.covered.y, 1e-3) << c.what;
            EXPECT_NEAR(d.x, c.covered.z, 1e-3) << c.what;
            EXPECT_NEAR(d.y, c.covered.w, 1e-3) << c.what;
            const bool radial = c.method == FillMethod::Radial360;
            UiProgram image = w.sprite.empty() ? UiProgram::Plain : UiProgram::Sprite;
            EXPECT_EQ(g.batches[0].program, radial ? UiProgram::Radial : image) << c.what;
        }
    }
    UiDraw empty = Sprite(r, "");
    empty.fillMethod = FillMethod::Horizontal;
    empty.fillAmount = 0;
    EXPECT_EQ(Build({empty}).quads, 0) << "a fill of nothing draws nothing";

    // The star's ink: its own pixels, from a picture with a transparent margin of a quarter.
    const SpriteInfo* star = Sprites().Find("star");
    ASSERT_NE(star, nullptr);
    Image img(star->width, star->height);
    for (int y = star->height / 4; y < star->height * 3 / 4; ++y)
        for (int x = star->width / 4; x < star->width * 3 / 4; ++x) img.At(x, y)[3] = 255;
    SpriteInk ink = {{"star", InkOf(img)}};
    EXPECT_EQ(ink["star"], glm::ivec4(star->width / 4 - 1, star->height / 4 - 1,
                                      star->width * 3 / 4 + 1, star->height * 3 / 4 + 1))
        << "a texel wider each side, for the filter";
    UiGeometry tight =
        Build({Sprite({0, 0, float(star->width), float(star->height)}, "star")}, 1024, &ink);
    ASSERT_EQ(tight.quads, 1);
    EXPECT_NEAR(tight.vertices[0].x, float(star->width / 4 - 1), 1e-3);
    EXPECT_NEAR(tight.vertices[2].y, float(star->height * 3 / 4 + 1), 1e-3);
    EXPECT_EQ(InkOf(Image(8, 8)), glm::ivec4(0)) << "no ink at all";
}

TEST_F(UiGeometryTest, AFullGlyphAtlasEndsTheBatchAndStartsAfresh) {
    // An atlas of room for a few large glyphs: the second label does not fit beside the first.
    UiDraw first = UiLabel({0, 0, 600, 100}, "ABCD"), second = UiLabel({0, 100, 600, 100}, "WXYZ");
    first.fontSize = second.fontSize = 40;
    UiGeometry g = Build({first, second}, 64);
    ASSERT_GE(g.batches.size(), 2u);
    EXPECT_FALSE(g.batches[0].clearGlyphs);
    EXPECT_FALSE(g.batches[0].glyphs.empty());
    bool restarted = false;
    for (size_t i = 1; i < g.batches.size(); ++i) restarted |= g.batches[i].clearGlyphs;
    EXPECT_TRUE(restarted) << "a later batch clears the atlas before its glyphs go up";
    EXPECT_EQ(g.quads, 8) << "every glyph is still drawn";
}

TEST_F(UiGeometryTest, SpritesNotPaintedYetAreListedOnce) {
    std::unordered_set<std::string> missing = {"circle", "star"};
    UiDraw hidden = Sprite({0, 0, 10, 10}, "star");
    hidden.color.a = 0;
    EXPECT_EQ(SpritesToPaint({Sprite({0, 0, 10, 10}, "circle"), Sprite({0, 0, 10, 10}, "circle"),
                              Sprite({0, 0, 10, 10}, "coin"), hidden},
                             missing),
              std::vector<std::string>{"circle"});
    EXPECT_TRUE(SpritesToPaint({Rect({0, 0, 5, 5})}, missing).empty());
    // Built again into the same geometry, nothing of the last frame stays.
    UiGeometry g = Build({Sprite({0, 0, 10, 10}, "circle"), UiLabel({0, 0, 50, 20}, "Hi")});
    GlyphAtlas glyphs;
    BuildUiGeometry({Rect({0, 0, 5, 5})}, Sprites(), glyphs, g);
    EXPECT_EQ(g.quads, 1);
    EXPECT_EQ(g.batches.size(), 1u);
}

TEST_F(UiGeometryTest, ATurnedImageTurnsAboutItsCentreCounterClockwise) {
    // A 100x40 arrow pointing right, turned a quarter: it stands 40 wide and 100 tall about the
    // same centre, and its right end (the tip) is now at the top, y growing downward.
    UiDraw arrow = Sprite({100, 100, 100, 40}, "arrow_right");
    arrow.rotation = 1.5707963f;
    UiGeometry g = Build({arrow});
    ASSERT_EQ(g.vertices.size(), 6u);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const UiVertex& v : g.vertices) {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y);
        maxY = std::max(maxY, v.y);
    }
    EXPECT_NEAR(minX, 130, 0.01f);
    EXPECT_NEAR(maxX, 170, 0.01f);
    EXPECT_NEAR(minY, 70, 0.01f);
    EXPECT_NEAR(maxY, 170, 0.01f);
    // The vertex that carried the right edge's top corner (u at its right end) is on top.
    const UiVertex& b = g.vertices[1];
    EXPECT_NEAR(b.y, 70, 0.01f);
    // A sliced sprite ignores the turn.
    UiDraw panel = Sprite({0, 0, 200, 100}, "panel");
    panel.rotation = 1.0f;
    ExpectInside(Build({panel}), {0, 0, 200, 100});
}

}  // namespace
}  // namespace iron::backend
