/*
 * Checks text on its way from bytes to placed glyphs: decoding UTF-8, measuring and wrapping
 * lines, aligning a block in a rectangle, finding the largest size that fits, and packing glyph
 * bitmaps into an atlas. Many expectations are relations, such as double the size giving double
 * the width, so they do not hang on one font's exact numbers. The result of LayoutText feeds
 * PlaceText, and the answer of FitFontSize is checked by measuring again at that size.
 */
#include <gtest/gtest.h>

#include "backend/Text.h"

namespace iron::backend {
namespace {

// Has no line breaks and only single spaces, so its line count comes from wrapping alone.
const std::string kSentence =
    "Ride to the old mill before nightfall and capture the three flags guarded by the bandits.";

TEST(TextMeasure, SingleLinesScaleWithSizeAndWeight) {
    // Without fonts no number below means anything, so the test stops here.
    ASSERT_TRUE(FontsAvailable());
    TextMetrics empty = MeasureText("", 24);
    // Empty text has no line at all, not one empty line.
    EXPECT_EQ(empty.lineCount, 0);
    EXPECT_EQ(empty.width, 0);
    TextMetrics small = MeasureText("Level 12", 20);
    TextMetrics big = MeasureText("Level 12", 40);
    EXPECT_EQ(small.lineCount, 1);
    EXPECT_GT(small.width, 40);
    EXPECT_NEAR(big.width, small.width * 2, 4.0f);
    EXPECT_NEAR(big.lineHeight, small.lineHeight * 2, 1.0f);
    EXPECT_FLOAT_EQ(small.height, small.lineHeight);
    EXPECT_GT(MeasureText("Level 12", 20, 0, true).width, small.width) << "bold is wider";
    // Sizes are whole pixels, as the glyphs are rasterised.
    EXPECT_FLOAT_EQ(MeasureText("Level 12", 20.2f).width, small.width);
    EXPECT_FLOAT_EQ(MeasureText("abc", 24, 0, false, 1.5f).lineHeight,
                    MeasureText("abc", 24).lineHeight * 1.5f);
}

TEST(TextMeasure, WrappedLinesStayWithinTheWidth) {
    // A wrap of 0 means no limit, so only explicit breaks end a line: "one\ntwo\n\nfour" gives
    // four, the empty third one included. Wrapped cases allow a range of line counts, because
    // where the words break depends on the font's widths.
    struct Case {
        const char* what;
        std::string text;
        float wrap;
        int minLines, maxLines;
    } cases[] = {
        {"a sentence", kSentence, 220, 3, 6},
        {"one long word", "Supercalifragilisticexpialidocious", 90, 3, 12},
        {"a word longer than the line after a short one", "Go Antidisestablishment", 80, 3, 8},
        {"no wrapping", kSentence, 0, 1, 1},
        {"explicit breaks", "one\ntwo\n\nfour", 0, 4, 4},
        {"spaces between words do not start lines", "aa    bb    cc    dd", 60, 2, 4},
    };
    for (const Case& c : cases) {
        TextLayout l = LayoutText(c.text, 22, c.wrap);
        EXPECT_GE(l.metrics.lineCount, c.minLines) << c.what;
        EXPECT_LE(l.metrics.lineCount, c.maxLines) << c.what;
        EXPECT_EQ(int(l.lineWidths.size()), l.metrics.lineCount) << c.what;
        if (c.wrap > 0)
            for (float w : l.lineWidths) {
                // This holds for the single long words too, so a word wider than the line has to
                // be split inside. The 0.01 only allows for float rounding.
                EXPECT_LE(w, c.wrap + 0.01f) << c.what;
            }
        // Every letter is placed once, none on a line that does not exist.
        size_t letters = 0;
        // Spaces and line breaks get no placed glyph: "aa    bb    cc    dd" must give 8. Code
        // points are counted, not bytes, as one letter may take several bytes.
        for (char32_t cp : DecodeUtf8(c.text)) letters += cp != ' ' && cp != '\n';
        EXPECT_EQ(l.glyphs.size(), letters) << c.what;
        for (const PlacedGlyph& g : l.glyphs) {
            EXPECT_LT(g.line, l.metrics.lineCount) << c.what;
        }
    }
    // Words keep their order across lines.
    TextLayout l = LayoutText("alpha beta gamma", 22, 90);  // each word fits, no two do
    std::string rebuilt;
    int line = 0;
    for (const PlacedGlyph& g : l.glyphs) {
        // A bar marks each change of line, so the one string shows both the order of the letters
        // and the places of the breaks. The cast to char below is enough because this text is
        // ASCII.
        if (g.line != line) {
            rebuilt += '|';
            EXPECT_EQ(g.penX, 0) << "a wrapped line starts at its left edge, without the space";
        }
        line = g.line;
        rebuilt += char(g.codepoint);
    }
    EXPECT_EQ(rebuilt, "alpha|beta|gamma");
}

TEST(TextMeasure, Utf8DecodesAndBadBytesBecomeReplacementCharacters) {
    struct Case {
        const char* what;
        std::string bytes;
        std::u32string expected;
    } cases[] = {
        {"ascii", "Ab", U"Ab"},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x90\x8E",
         U"\u00E9\u20AC\U0001F40E"},
        {"lone continuation", "a\x80z", U"a\uFFFDz"},
        {"cut short", "a\xE2\x82", U"a\uFFFD\uFFFD"},
        {"overlong slash", "\xC0\xAF", U"\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"past the range", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
    };
    // Each bad byte gives its own replacement character, not one for the whole sequence: the three
    // bytes of the surrogate case give three.
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeUtf8(c.bytes), c.expected) << c.what;
    }
    // Non-Latin letters the font has measure as real glyphs, not as nothing.
    EXPECT_GT(MeasureText("Привет Γειά", 24).width, 100);
}

TEST(TextPlacement, AlignmentPutsLinesInTheRightPlace) {
    // Two lines of different width, so aligning the block as a whole instead of each line by
    // itself would show.
    TextLayout l = LayoutText("Hi\nthere, longer", 20);
    ASSERT_EQ(l.lineWidths.size(), 2u);
    const PixelRect r{100, 50, 400, 200};
    float h = l.metrics.height, w0 = l.lineWidths[0];
    struct Case {
        TextAlign align;
        float x0, top;
    } cases[] = {
        {TextAlign::UpperLeft, 100, 50},
        {TextAlign::UpperCenter, 100 + (400 - w0) / 2, 50},
        {TextAlign::UpperRight, 500 - w0, 50},
        {TextAlign::MiddleLeft, 100, 50 + (200 - h) / 2},
        {TextAlign::MiddleCenter, 100 + (400 - w0) / 2, 50 + (200 - h) / 2},
        {TextAlign::LowerRight, 500 - w0, 250 - h},
    };
    for (const Case& c : cases) {
        TextPlacement p = PlaceText(l, r, c.align);
        EXPECT_NEAR(p.lineX[0], c.x0, 1e-3f) << int(c.align);
        EXPECT_NEAR(p.top, c.top, 1e-3f) << int(c.align);
    }
    // Right alignment lines up the right ends of lines of different length.
    TextPlacement right = PlaceText(l, r, TextAlign::MiddleRight);
    EXPECT_NEAR(right.lineX[0] + l.lineWidths[0], right.lineX[1] + l.lineWidths[1], 1e-3f);
}

TEST(TextFit, BestFitIsTheLargestSizeThatFits) {
    struct Case {
        std::string text;
        float w, h;
        bool wrap;
    } cases[] = {
        {"Not enough coins!", 120, 40, false},
        {kSentence, 300, 90, true},
        {"OK", 200, 100, false},
    };
    for (const Case& c : cases) {
        float s = FitFontSize(c.text, 60, 8, c.w, c.h, c.wrap);
        // Measured under the same terms as the fit: wrapped at the box's width, or with 0 for a
        // single unlimited line.
        TextMetrics m = MeasureText(c.text, s, c.wrap ? c.w : 0);
        EXPECT_LE(m.width, c.w + 0.01f) << c.text;
        EXPECT_LE(m.height, c.h + 0.01f) << c.text;
        // At 60, the largest size allowed, there is nothing bigger to try. Below it, one whole
        // pixel more must break the width or the height, or the answer was not the largest.
        if (s < 60) {
            TextMetrics bigger = MeasureText(c.text, s + 1, c.wrap ? c.w : 0);
            EXPECT_TRUE(bigger.width > c.w || bigger.height > c.h) << c.text << " at " << s;
        }
    }
    // When nothing fits, the floor holds.
    EXPECT_EQ(FitFontSize(kSentence, 40, 12, 30, 10, true), 12);
}

TEST(GlyphAtlasFill, FillsOnDemandReportsFullAndStartsAfresh) {
    GlyphAtlas atlas(128);
    const GlyphAtlas::Entry* a = atlas.Get(U'A', 24, false);
    ASSERT_NE(a, nullptr);
    EXPECT_GT(a->width, 5);
    EXPECT_LT(a->offsetY, 0) << "bitmaps sit above the baseline";
    EXPECT_EQ(atlas.Get(U'A', 24, false), a) << "the same glyph is not packed twice";
    // A space has no bitmap but must still give an entry, since null is how Get reports a full
    // atlas.
    const GlyphAtlas::Entry* space = atlas.Get(U' ', 24, false);
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->width, 0);
    int first = 0, end = 0;
    // The rows must cover the glyph just placed: one at y 1 with height 18 needs end to be at
    // least 19. Taking them clears the record, so a second call with no new glyph returns false.
    ASSERT_TRUE(atlas.TakeDirtyRows(first, end));
    EXPECT_LE(first, a->y);
    EXPECT_GE(end, a->y + a->height);
    EXPECT_FALSE(atlas.TakeDirtyRows(first, end));
    // Big letters fill a small atlas quickly.
    int placed = 0;
    bool full = false;
    // Which letter fails first depends on the font, so the test asks only that more than one fits
    // and that room runs out by Z.
    for (char32_t cp = U'B'; cp <= U'Z' && !full; ++cp) {
        if (atlas.Get(cp, 60, true))
            ++placed;
        else
            full = true;
    }
    EXPECT_TRUE(full);
    EXPECT_GT(placed, 1);
    // Entries got before the reset are not read again after it; the proof of free room is a letter
    // at the size that had just run out.
    atlas.Reset();
    EXPECT_NE(atlas.Get(U'Z', 60, true), nullptr);
    // Glyphs never overlap inside the atlas.
    std::vector<GlyphAtlas::Entry> entries;
    GlyphAtlas big(512);
    for (char32_t cp = U'!'; cp < U'~'; ++cp) {
        const GlyphAtlas::Entry* e = big.Get(cp, 30, false);
        ASSERT_NE(e, nullptr);
        // Copied by value, so the list does not depend on where the atlas keeps its entries as
        // more are added. Glyphs without width take no room and are left out.
        if (e->width) entries.push_back(*e);
    }
    for (size_t i = 0; i < entries.size(); ++i)
        for (size_t j = i + 1; j < entries.size(); ++j) {
            const auto &p = entries[i], &q = entries[j];
            EXPECT_TRUE(p.x + p.width <= q.x || q.x + q.width <= p.x || p.y + p.height <= q.y ||
                        q.y + q.height <= p.y);
        }
}

}  // namespace
}  // namespace iron::backend
