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
                     const std::unordered_set<std::string>& missing = {}) {
        GlyphAtlas glyphs(atlasSize);
        UiGeometry out;
        BuildUiGeometry(ui, Sprites(), glyphs, missing, out);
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

TEST_F(UiGeometryTest, BatchesBreakOnlyWhereTheClipOrTheTextureChanges) {
    UiDraw clipped = Rect({0, 0, 50, 50});
    clipped.clip = PixelRect{0, 0, 20, 20};
    UiGeometry g =
        Build({Rect({0, 0, 10, 10}), Sprite({0, 0, 10, 10}, "circle"),
               UiLabel({0, 0, 100, 30}, "A"), clipped, clipped, Sprite({0, 0, 10, 10}, "tex:grey"),
               Sprite({0, 0, 10, 10}, "tex:grey"), Rect({0, 0, 10, 10})});
    ASSERT_EQ(g.batches.size(), 3u);
    // Sprites, rects and glyphs share one batch; the clip starts the next one, which then
    // takes the texture along.
    EXPECT_EQ(g.batches[0].count, 3u * 6);
    EXPECT_FALSE(g.batches[0].clip.has_value());
    EXPECT_EQ(g.batches[0].texture, "");
    EXPECT_EQ(g.batches[1].count, 2u * 6);
    ASSERT_TRUE(g.batches[1].clip.has_value());
    EXPECT_EQ(g.batches[1].clip->w, 20);
    EXPECT_EQ(g.batches[2].count, 3u * 6);
    EXPECT_EQ(g.batches[2].texture, "grey");
    EXPECT_FALSE(g.batches[2].clip.has_value());
    size_t next = 0;
    for (const UiBatch& b : g.batches) {
        EXPECT_EQ(b.first, next) << "batches follow each other in drawing order";
        next += b.count;
    }
    EXPECT_EQ(next, g.vertices.size());
    // The glyph drawn went with the first batch that uses it.
    EXPECT_EQ(g.batches[0].glyphs.size(), 1u);
    EXPECT_TRUE(g.batches[1].glyphs.empty());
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
    UiGeometry g = Build({Sprite({0, 0, 10, 10}, "circle"), Sprite({0, 0, 10, 10}, "circle"),
                          Sprite({0, 0, 10, 10}, "coin")},
                         1024, missing);
    EXPECT_EQ(g.spritesToPaint, std::vector<std::string>{"circle"});
    // Built again into the same geometry, nothing of the last frame stays.
    GlyphAtlas glyphs;
    BuildUiGeometry({Rect({0, 0, 5, 5})}, Sprites(), glyphs, missing, g);
    EXPECT_TRUE(g.spritesToPaint.empty());
    EXPECT_EQ(g.quads, 1);
    EXPECT_EQ(g.batches.size(), 1u);
}

}  // namespace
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

}  // namespace iron::backend
