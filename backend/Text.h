#pragma once
// Text layout on DejaVu Sans (regular and bold) through stb_truetype. Layout and measuring need
// no GL context, so interface tests can check headless that labels fit their rects; the
// renderer draws exactly the layout these functions return.
//
// Sizes are pixels per em, rounded to whole pixels (as the glyphs are rasterised).
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "backend/RenderFrame.h"

namespace iron::backend {

struct TextMetrics {
    float width = 0;   // widest line, pixels
    float height = 0;  // lineCount * lineHeight
    int lineCount = 0;
    float lineHeight = 0;  // distance between baselines
    float ascent = 0;      // baseline below the top of a line
};

struct PlacedGlyph {
    char32_t codepoint = 0;
    float penX = 0;  // pen position on the line, pixels from the line's left
    int line = 0;
};

struct TextLayout {
    std::vector<PlacedGlyph> glyphs;  // visible glyphs only (no spaces or line breaks)
    std::vector<float> lineWidths;
    TextMetrics metrics;
    int sizePx = 0;
    bool bold = false;
};

// Invalid UTF-8 decodes to U+FFFD, one per bad byte.
std::u32string DecodeUtf8(const std::string& utf8);

// wrapWidth <= 0: no wrapping. Lines break at '\n', and when wrapping, at spaces; a word wider
// than the wrap width breaks between letters.
TextLayout LayoutText(const std::string& utf8, float sizePx, float wrapWidth = 0, bool bold = false,
                      float lineSpacing = 1.0f);
TextMetrics MeasureText(const std::string& utf8, float sizePx, float wrapWidth = 0,
                        bool bold = false, float lineSpacing = 1.0f);

// The largest whole size from sizePx down to minSizePx at which the text fits w x h (wrapping
// at w when wrap is set); minSizePx when none does.
float FitFontSize(const std::string& utf8, float sizePx, float minSizePx, float w, float h,
                  bool wrap, bool bold = false, float lineSpacing = 1.0f);

// Where each line of a layout starts inside a rect, for an alignment: x of each line's left,
// and y of the top of the first line. Shared by the renderer and tests.
struct TextPlacement {
    std::vector<float> lineX;
    float top = 0;
};
TextPlacement PlaceText(const TextLayout& layout, const PixelRect& rect, TextAlign align);

// True when the font files are there; without them text measures empty and draws nothing
// (and the log says so once).
bool FontsAvailable();

// Glyph bitmaps packed on demand into one single-channel atlas, so any code point the font has
// can be drawn.
class GlyphAtlas {
  public:
    struct Entry {
        int x = 0, y = 0, width = 0, height = 0;  // in the atlas; zero size for blank glyphs
        int offsetX = 0, offsetY = 0;  // bitmap top-left relative to the pen on the baseline
    };
    // A glyph's bitmap waiting to go to the atlas texture, at x, y.
    struct Bitmap {
        int x = 0, y = 0, width = 0, height = 0;
        std::vector<uint8_t> pixels;  // width * height, rows top to bottom
    };
    explicit GlyphAtlas(int size = 1024);
    // Nothing when the atlas is full: draw what was queued, Reset() and ask again.
    const Entry* Get(char32_t codepoint, int sizePx, bool bold);
    // Empties the atlas: the texture must be cleared too (see TakeCleared).
    void Reset();
    int Size() const { return size_; }
    // Rows touched since the last TakeDirtyRows (first, end).
    bool TakeDirtyRows(int& first, int& end);
    // The bitmaps made since the last call, for the texture. No copy of the whole atlas is
    // kept: once uploaded, the texture is the only one.
    std::vector<Bitmap> TakeBitmaps();
    // Whether Reset ran since the last call (the texture is then to be cleared first).
    bool TakeCleared();

  private:
    int size_;
    std::vector<Bitmap> pending_;
    std::unordered_map<uint64_t, Entry> entries_;
    int penX_ = 1, penY_ = 1, shelf_ = 0;
    int dirtyFirst_ = -1, dirtyEnd_ = -1;
    bool cleared_ = false;
};

}  // namespace iron::backend
