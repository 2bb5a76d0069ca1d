/*
 * Checks the built-in interface sprites by reading their pixels on the CPU: which names exist,
 * where each one sits in the shared atlas, and what a few chosen points look like. Most checks go
 * through one shared library, where Find gives a sprite's place and Extract cuts out its pixels.
 * The last test builds a library of its own, because TakeAtlas empties the one it is called on,
 * and compares the taken pixels with the shared one.
 */
#include <gtest/gtest.h>

#include "backend/SpriteLibrary.h"

namespace iron::backend {
namespace {

// With u = 1 the product is width, one past the last column, so min pulls it back. Nothing clamps
// from below: u and v must not be negative, and an empty image would give index -1, so callers
// rule that out first. In a 64-pixel-wide image u = 0.5 reads column 32.
int Alpha(const Image& img, float u, float v) {
    int x = std::min(img.width - 1, int(u * float(img.width)));
    int y = std::min(img.height - 1, int(v * float(img.height)));
    return img.At(x, y)[3];
}

// Built on the first call and kept for the whole run. It has to stay whole, since the last test
// uses its pixels as the reference.
const SpriteLibrary& Library() {
    static const SpriteLibrary lib;
    return lib;
}

TEST(Sprites, EveryNamedSpriteIsInTheAtlasWithoutOverlap) {
    const SpriteLibrary& lib = Library();
    const auto& names = lib.Names();
    for (const char* required :
         {"panel",      "button",        "circle",        "ring",         "lock",  "coin",
          "pause",      "play",          "sound_on",      "sound_off",    "music", "gear",
          "arrow_left", "arrow_right",   "star",          "horse",        "sword", "bow",
          "flag",       "minimap_frame", "joystick_base", "joystick_knob"})
        EXPECT_NE(std::find(names.begin(), names.end(), required), names.end()) << required;
    std::vector<const SpriteInfo*> all;
    for (const std::string& n : names) {
        const SpriteInfo* s = lib.Find(n);
        ASSERT_NE(s, nullptr) << n;
        EXPECT_GE(s->x, 0);
        EXPECT_LE(s->x + s->width, lib.Atlas().width) << n;
        EXPECT_LE(s->y + s->height, lib.Atlas().height) << n;
        // The atlas is not square: each axis maps through its own size.
        EXPECT_FLOAT_EQ(s->uv.y, float(s->y) / float(lib.AtlasHeight())) << n;
        EXPECT_FLOAT_EQ(s->uv.w, float(s->y + s->height) / float(lib.AtlasHeight())) << n;
        EXPECT_FLOAT_EQ(s->uv.z, float(s->x + s->width) / float(lib.AtlasWidth())) << n;
        // Something is drawn.
        Image img = lib.Extract(n);
        int opaque = 0;
        // Byte 3 is the first pixel's alpha and every fourth byte after it the next one's. More
        // than one pixel in fifty must be over half opaque: a 64 by 64 sprite needs more than 81.
        for (size_t i = 3; i < img.rgba.size(); i += 4) opaque += img.rgba[i] > 128;
        EXPECT_GT(opaque, img.width * img.height / 50) << n << " is (nearly) empty";
        if (s->Sliced()) {
            // Strictly smaller, so some middle is left to stretch between the fixed edges: borders
            // of 24 and 24 would fail on a 48-pixel-wide sprite.
            EXPECT_LT(s->border.x + s->border.z, float(s->width)) << n;
            EXPECT_LT(s->border.y + s->border.w, float(s->height)) << n;
        }
        // Pushed in the order of names, and no name is skipped, so all[i] and names[i] are the
        // same sprite in the messages below.
        all.push_back(s);
    }
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j) {
            const SpriteInfo &a = *all[i], &b = *all[j];
            // Touching counts as apart: a sprite at x 0 with width 32 and one at x 32 pass, as 0 +
            // 32 <= 32.
            bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y ||
                         b.y + b.height <= a.y;
            EXPECT_TRUE(apart) << names[i] << " overlaps " << names[j];
        }
    EXPECT_EQ(lib.Find("no_such_sprite"), nullptr);
}

// A few shapes checked where a wrong drawing would show: holes, sides and edges.
TEST(Sprites, ShapesHaveTheirHolesAndSides) {
    struct Probe {
        const char* sprite;
        float u, v;
        bool opaque;
    } probes[] = {
        {"circle", 0.5f, 0.5f, true},         {"circle", 0.03f, 0.03f, false},
        {"ring", 0.5f, 0.5f, false},          {"ring", 0.5f, 0.08f, true},
        {"pause", 0.5f, 0.5f, false},         {"pause", 0.34f, 0.5f, true},
        {"play", 0.4f, 0.5f, true},           {"play", 0.75f, 0.25f, false},
        {"gear", 0.5f, 0.5f, false},          {"gear", 0.5f, 0.3f, true},
        {"lock", 0.5f, 0.8f, true},           {"lock", 0.5f, 0.6f, false},  // the keyhole
        {"arrow_left", 0.15f, 0.5f, true},    {"arrow_left", 0.9f, 0.2f, false},
        {"arrow_right", 0.85f, 0.5f, true},   {"arrow_right", 0.1f, 0.2f, false},
        {"arrow_up", 0.5f, 0.15f, true},      {"arrow_down", 0.5f, 0.85f, true},
        {"minimap_frame", 0.5f, 0.5f, false}, {"minimap_frame", 0.04f, 0.5f, true},
        {"panel", 0.5f, 0.5f, true},          {"panel", 0.0f, 0.0f, false},  // rounded corner
        {"star", 0.5f, 0.55f, true},          {"star", 0.5f, 0.95f, false},
        {"joystick_knob", 0.5f, 0.5f, true},  {"info", 0.5f, 0.3f, false},
    };
    for (const Probe& p : probes) {
        Image img = Library().Extract(p.sprite);
        ASSERT_FALSE(img.Empty()) << p.sprite;
        int a = Alpha(img, p.u, p.v);
        // The bars leave a gap: an alpha from 30 to 200 fails either way, so a probe has to sit
        // well inside or well outside a shape, not on its soft edge.
        if (p.opaque)
            EXPECT_GT(a, 200) << p.sprite << " at " << p.u << "," << p.v;
        else
            EXPECT_LT(a, 30) << p.sprite << " at " << p.u << "," << p.v;
    }
    // The joystick base is see-through in the middle but has a solid rim.
    Image base = Library().Extract("joystick_base");
    int middle = Alpha(base, 0.5f, 0.5f);
    EXPECT_GT(middle, 30);
    EXPECT_LT(middle, 150);
    // Tinting works because shapes are white, except the coin, which keeps its gold.
    Image star = Library().Extract("star");
    const uint8_t* s = star.At(star.width / 2, star.height / 2);
    EXPECT_EQ(s[0], 255);
    EXPECT_EQ(s[2], 255);
    Image coin = Library().Extract("coin");
    // White or grey has equal channels and could not pass the check on red against blue.
    const uint8_t* c = coin.At(coin.width / 2, coin.height / 4);
    EXPECT_GT(c[0], c[2] + 80) << "the coin is gold";
}

// The renderer takes the pixels for upload; the sprites' places must survive that, since every
// interface quad is mapped through them.
TEST(Sprites, TakingTheAtlasKeepsThePlacesAndLeavesNoPixels) {
    SpriteLibrary lib;
    // A copy, so the values compared later are those from before the take.
    const SpriteInfo before = *lib.Find("coin");
    Image atlas = lib.TakeAtlas();
    EXPECT_EQ(atlas.width, lib.AtlasWidth());
    EXPECT_EQ(atlas.height, lib.AtlasHeight());
    // The two atlases are built separately, so this also needs the drawing to give the same bytes
    // each time.
    EXPECT_EQ(atlas.rgba, Library().Atlas().rgba) << "the same pixels as a library kept whole";
    EXPECT_TRUE(lib.Atlas().rgba.empty());
    const SpriteInfo* after = lib.Find("coin");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->x, before.x);
    EXPECT_EQ(after->uv, before.uv);
    EXPECT_TRUE(lib.Extract("coin").Empty());
}

}  // namespace
}  // namespace iron::backend
