/*
 * Finds a font's glyph measures, breaks text into positioned glyphs, and rasterises single glyphs
 * into atlas slots. Each path starts at Face, which owns the two loaded fonts and their caches.
 * LayoutText turns a string into glyph pens and line widths, MeasureText and FitFontSize run that
 * same layout for its sizes, and PlaceText sets the finished lines in a rect. GlyphAtlas
 * separately hands out a slot per code point, size and weight, and queues the pixels until its
 * owner takes them for upload.
 */
#include "backend/Text.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <mutex>
#include <utility>

#if defined(__unix__) && !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "engine/Log.h"
#include "engine/UI.h"

namespace iron::backend {
namespace {

// One font file with caches of what stb_truetype has to search for. Measures are kept in font
// units, so one cached value serves every pixel size once multiplied by EmScale. A face that
// failed to load has Ok() false, and callers test that before they use it.
class FontFace {
  public:
    explicit FontFace(const std::string& path) {
        if (!Map(path) && !ReadWhole(path)) bytes_ = nullptr;
        if (!bytes_ || !stbtt_InitFont(&info_, bytes_, stbtt_GetFontOffsetForIndex(bytes_, 0))) {
            Log::Write("text: cannot load the font " + path + "; text will not draw");
            // Unmap passes bytes_ to munmap, so it has to run before bytes_ is set to null.
            Unmap();
            copy_.clear();
            bytes_ = nullptr;
            return;
        }
        int ascent = 0, descent = 0, gap = 0;
        stbtt_GetFontVMetrics(&info_, &ascent, &descent, &gap);
        ascent_ = float(ascent);
        // Descent is negative below the baseline, so subtracting it adds: 1900, -480 and 0 give
        // 2380 units.
        lineUnits_ = float(ascent - descent + gap);
        spaceIndex_ = stbtt_FindGlyphIndex(&info_, ' ');
    }
    ~FontFace() { Unmap(); }
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;
    bool Ok() const { return bytes_ != nullptr; }
    // Pixels per font unit: with 2048 units to the em, 16 px gives 16 / 2048 = 0.0078.
    float EmScale(int sizePx) const {
        return stbtt_ScaleForMappingEmToPixels(&info_, float(sizePx));
    }
    float AscentUnits() const { return ascent_; }
    float LineUnits() const { return lineUnits_; }

    // A code point the font lacks gives glyph 0, which is cached like the others and draws as the
    // font's missing-glyph shape.
    int GlyphIndex(char32_t cp) {
        std::lock_guard lock(mutex_);
        auto it = index_.find(cp);
        if (it != index_.end()) return it->second;
        int g = stbtt_FindGlyphIndex(&info_, int(cp));
        index_.emplace(cp, g);
        return g;
    }
    float AdvanceUnits(int glyph) {
        std::lock_guard lock(mutex_);
        auto it = advance_.find(glyph);
        if (it != advance_.end()) return it->second;
        int adv = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(&info_, glyph, &adv, &lsb);
        advance_.emplace(glyph, float(adv));
        return float(adv);
    }
    float KernUnits(int a, int b) {
        // The ordered pair packs into one key, left glyph in the high half: 3 then 5 is
        // 0x0000000300000005, distinct from 5 then 3.
        uint64_t key = (uint64_t(uint32_t(a)) << 32) | uint32_t(b);
        std::lock_guard lock(mutex_);
        auto it = kern_.find(key);
        if (it != kern_.end()) return it->second;
        float k = float(stbtt_GetGlyphKernAdvance(&info_, a, b));
        kern_.emplace(key, k);
        return k;
    }
    int SpaceIndex() const { return spaceIndex_; }
    const stbtt_fontinfo& Info() const { return info_; }

  private:
    // The file mapped rather than read: only the parts the glyphs in use touch become
    // resident, where a copy would hold the whole face from the start.
    bool Map(const std::string& path) {
#if defined(__unix__) && !defined(__EMSCRIPTEN__)
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        struct stat st {};
        void* p = MAP_FAILED;
        // An empty file is refused here, since a mapping of length zero fails.
        if (::fstat(fd, &st) == 0 && st.st_size > 0)
            p = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        ::close(fd);
        // The mapping outlives its descriptor, so the file is already closed on both outcomes.
        if (p == MAP_FAILED) return false;
        mapped_ = size_t(st.st_size);
        bytes_ = static_cast<const unsigned char*>(p);
        return true;
#else
        (void)path;
        return false;
#endif
    }
    void Unmap() {
#if defined(__unix__) && !defined(__EMSCRIPTEN__)
        // mapped_ is nonzero only while bytes_ points at a mapping, so a buffer filled by
        // ReadWhole never reaches munmap.
        if (mapped_) ::munmap(const_cast<unsigned char*>(bytes_), mapped_);
#endif
        mapped_ = 0;
    }
    // One read of the whole file into a buffer of its size (read piecewise, the buffer would
    // regrow dozens of times).
    bool ReadWhole(const std::string& path) {
        // Opening at the end makes tellg report the size; a failed open or tellg gives 0 or -1,
        // and both are turned away below.
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        std::streamoff size = in ? std::streamoff(in.tellg()) : 0;
        if (size <= 0) return false;
        copy_.resize(size_t(size));
        in.seekg(0);
        if (!in.read(reinterpret_cast<char*>(copy_.data()), size)) return false;
        bytes_ = copy_.data();
        return true;
    }

    // Points into the mapping or into copy_. info_ keeps this pointer too, so the bytes must stay
    // put for as long as the face is used.
    const unsigned char* bytes_ = nullptr;
    size_t mapped_ = 0;
    std::vector<unsigned char> copy_;
    stbtt_fontinfo info_{};
    float ascent_ = 0, lineUnits_ = 0;
    int spaceIndex_ = 0;
    // Guards the three caches below; the other fields do not change after construction.
    std::mutex mutex_;
    std::unordered_map<char32_t, int> index_;
    std::unordered_map<int, float> advance_;
    std::unordered_map<uint64_t, float> kern_;
};

// Both faces load on the first call, whichever is asked for. Bold falls back to regular when its
// file is unusable, and the result may still be a face that is not Ok.
FontFace& Face(bool bold) {
    static FontFace regular(std::string(IRONMANE_FONT_DIR) + "/DejaVuSans.ttf");
    static FontFace boldFace(std::string(IRONMANE_FONT_DIR) + "/DejaVuSans-Bold.ttf");
    if (bold && boldFace.Ok()) return boldFace;
    return regular;
}

// Rounds to the nearest whole size within 1 to 512, so 12.5 becomes 13; NaN and infinities become
// 1. The upper limit also fits the ten bits that GlyphAtlas::Get gives the size in its key.
int WholeSize(float sizePx) {
    if (!std::isfinite(sizePx)) return 1;
    return std::clamp(int(std::lround(sizePx)), 1, 512);
}

}  // namespace

bool FontsAvailable() {
    return Face(false).Ok();
}

std::u32string DecodeUtf8(const std::string& s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        char32_t cp = 0;
        size_t len = iron::NextUtf8(s, i, cp);
        if (len == 0) {
            out.push_back(0xFFFD);  // a stray byte shows as one replacement mark
            ++i;
            continue;
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

// Letters collect in word until a space, a line break or the end of the text commits them, because
// only a complete word's width tells whether it fits. Without a font the result carries just the
// size and weight, with zero metrics.
TextLayout LayoutText(const std::string& utf8, float sizePx, float wrapWidth, bool bold,
                      float lineSpacing) {
    TextLayout layout;
    layout.sizePx = WholeSize(sizePx);
    layout.bold = bold;
    FontFace& face = Face(bold);
    if (!face.Ok()) return layout;
    float scale = face.EmScale(layout.sizePx);
    if (!std::isfinite(lineSpacing) || lineSpacing <= 0) lineSpacing = 1.0f;
    layout.metrics.lineHeight = face.LineUnits() * scale * lineSpacing;
    layout.metrics.ascent = face.AscentUnits() * scale;
    bool wrap = wrapWidth > 0 && std::isfinite(wrapWidth);

    std::u32string text = DecodeUtf8(utf8);
    // Each line is built from words; a word is a run of non-space letters.
    struct Letter {
        char32_t cp;
        int glyph;
        float advance;  // including kerning against the previous letter of the word
    };
    // Equals lineWidths.size() throughout, as newLine advances both.
    int line = 0;
    float pen = 0;        // pen on the current line, after the last committed word
    float lineWidth = 0;  // right edge of the last committed word (trailing spaces excluded)
    float pendingSpace = 0;
    bool lineHasWord = false;
    std::vector<Letter> word;
    int prevGlyph = -1;

    // Closes the current line. Clearing pendingSpace drops the spaces at a wrap, so they neither
    // widen the old line nor indent the new one.
    auto newLine = [&] {
        layout.lineWidths.push_back(lineWidth);
        ++line;
        pen = lineWidth = pendingSpace = 0;
        lineHasWord = false;
        prevGlyph = -1;
    };
    // Returns the right edge. With start 20, a plain advance of 10 and kerning -0.5, the glyph's
    // pen is 19.5 and the next starts at 29.5.
    auto place = [&](const std::vector<Letter>& letters, float startX) {
        float x = startX;
        for (const Letter& l : letters) {
            x += l.advance - face.AdvanceUnits(l.glyph) * scale;  // kerning part
            layout.glyphs.push_back({l.cp, x, line});
            x += face.AdvanceUnits(l.glyph) * scale;
        }
        return x;
    };
    auto wordWidth = [&](const std::vector<Letter>& letters) {
        float w = 0;
        for (const Letter& l : letters) w += l.advance;
        return w;
    };
    auto commitWord = [&] {
        if (word.empty()) return;
        float w = wordWidth(word);
        // With a wrap width of 100, pen 60, space 5 and a word of 40, the sum 105 moves the word
        // down. Requiring a word on the line keeps a long first word from leaving an empty line
        // above it.
        if (wrap && lineHasWord && pen + pendingSpace + w > wrapWidth) newLine();
        float start = lineHasWord ? pen + pendingSpace : pendingSpace;
        if (wrap && w > wrapWidth) {
            // Too long for any line: break between letters, without kerning across the break.
            std::vector<Letter> piece;
            float x = start;
            for (Letter l : word) {
                // Each piece takes at least one letter, even one wider than the wrap width, so no
                // line comes out empty. Five letters of 10 in a width of 25 split as 2, 2 and 1.
                if (!piece.empty() && x + l.advance > wrapWidth) {
                    lineWidth = place(piece, start);
                    newLine();
                    piece.clear();
                    start = x = 0;
                    l.advance = face.AdvanceUnits(l.glyph) * scale;
                }
                piece.push_back(l);
                x += l.advance;
            }
            // The last piece holds at least one letter, and the next word may follow it on the
            // same line.
            lineWidth = place(piece, start);
        } else {
            lineWidth = place(word, start);
        }
        pen = lineWidth;
        lineHasWord = true;
        pendingSpace = 0;
        word.clear();
    };

    for (char32_t cp : text) {
        // Dropped so that "\r\n" counts as one break.
        if (cp == '\r') continue;
        if (cp == '\n') {
            // The word must be placed before its line closes. A final '\n' leaves an empty last
            // line, so "a\n" has two lines.
            commitWord();
            newLine();
            continue;
        }
        // A tab is worth four space advances and does not align to columns; the ideographic space
        // U+3000 uses its own glyph's advance.
        if (cp == ' ' || cp == '\t' || cp == 0x3000) {
            commitWord();
            int g = cp == 0x3000 ? face.GlyphIndex(cp) : face.SpaceIndex();
            float adv = face.AdvanceUnits(g) * scale * (cp == '\t' ? 4.0f : 1.0f);
            // Leading spaces on a line count (indentation); spaces after a word wait to see
            // whether the next word stays on this line.
            pendingSpace += adv;
            prevGlyph = -1;
            continue;
        }
        int g = face.GlyphIndex(cp);
        float adv = face.AdvanceUnits(g) * scale;
        if (prevGlyph >= 0 && !word.empty()) adv += face.KernUnits(prevGlyph, g) * scale;
        word.push_back({cp, g, adv});
        prevGlyph = g;
    }
    commitWord();
    // The last line has no break to close it, so its width is added here; empty text therefore
    // still has one width of 0, while its line count is set to 0.
    layout.lineWidths.push_back(lineWidth);

    layout.metrics.lineCount = int(layout.lineWidths.size());
    if (text.empty()) layout.metrics.lineCount = 0;
    for (float w : layout.lineWidths) layout.metrics.width = std::max(layout.metrics.width, w);
    layout.metrics.height = float(layout.metrics.lineCount) * layout.metrics.lineHeight;
    return layout;
}

TextMetrics MeasureText(const std::string& utf8, float sizePx, float wrapWidth, bool bold,
                        float lineSpacing) {
    return LayoutText(utf8, sizePx, wrapWidth, bold, lineSpacing).metrics;
}

// Tries the largest size first, then bisects. From 24 down to 10, where 18 is the largest that
// fits, it tests 24, 17, 20, 18 and 19. Each test is a full layout.
float FitFontSize(const std::string& utf8, float sizePx, float minSizePx, float w, float h,
                  bool wrap, bool bold, float lineSpacing) {
    int hi = WholeSize(sizePx), lo = std::min(WholeSize(minSizePx), hi);
    auto fits = [&](int s) {
        TextMetrics m = MeasureText(utf8, float(s), wrap ? w : 0, bold, lineSpacing);
        // The small slack keeps float rounding from rejecting text that fills the box exactly.
        return m.width <= w + 0.01f && m.height <= h + 0.01f;
    };
    if (fits(hi)) return float(hi);
    // Fitting is monotonic enough in practice for a bisection between the bounds.
    while (hi - lo > 1) {
        int mid = (lo + hi) / 2;
        if (fits(mid))
            lo = mid;
        else
            hi = mid;
    }
    // Either the largest size found to fit or the lower bound, which is returned without being
    // tested.
    return float(lo);
}

TextPlacement PlaceText(const TextLayout& layout, const PixelRect& rect, TextAlign align) {
    TextPlacement p;
    int a = int(align);
    // The alignment value counts row by row through a 3 by 3 grid: 5 is column 2, row 1, so right
    // and middle.
    int col = a % 3, row = a / 3;
    for (float w : layout.lineWidths) {
        float x = rect.x;
        // A 40 px line in a 100 px rect at x 10 starts at 40 when centred and at 70 when
        // right-aligned. A line wider than the rect gets a negative offset and sticks out.
        if (col == 1) x += (rect.w - w) * 0.5f;
        if (col == 2) x += rect.w - w;
        p.lineX.push_back(x);
    }
    float h = layout.metrics.height;
    p.top = rect.y;
    if (row == 1) p.top += (rect.h - h) * 0.5f;
    if (row == 2) p.top += rect.h - h;
    return p;
}

GlyphAtlas::GlyphAtlas(int size) : size_(size) {}

// Every Entry pointer from Get is invalid after this, and bitmaps not yet taken are lost, so take
// and draw them first. All rows are marked dirty because the whole texture changes.
void GlyphAtlas::Reset() {
    pending_.clear();
    cleared_ = true;
    entries_.clear();
    penX_ = penY_ = 1;
    shelf_ = 0;
    dirtyFirst_ = 0;
    dirtyEnd_ = size_;
}

const GlyphAtlas::Entry* GlyphAtlas::Get(char32_t cp, int sizePx, bool bold) {
    // Bit 0 is the weight, bits 1 to 10 the size, and the code point starts at bit 20: bold 'A' at
    // 16 px is 0x4100021.
    uint64_t key = (uint64_t(cp) << 20) | (uint64_t(sizePx & 0x3FF) << 1) | (bold ? 1u : 0u);
    auto it = entries_.find(key);
    if (it != entries_.end()) return &it->second;
    FontFace& face = Face(bold);
    if (!face.Ok()) return nullptr;
    int glyph = face.GlyphIndex(cp);
    float scale = face.EmScale(sizePx);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // The box is relative to the pen with y growing downwards, so y0 is negative for a glyph that
    // rises above the baseline.
    stbtt_GetGlyphBitmapBox(&face.Info(), glyph, scale, scale, &x0, &y0, &x1, &y1);
    Entry e;
    e.width = std::max(0, x1 - x0);
    e.height = std::max(0, y1 - y0);
    e.offsetX = x0;
    e.offsetY = y0;
    // Blank glyphs skip packing but are still cached with zero size, so null never means blank.
    if (e.width > 0 && e.height > 0) {
        if (e.width + 2 > size_ || e.height + 2 > size_) return nullptr;
        // Glyphs fill shelves from left to right with a one-pixel gap. In a 1024 atlas, pen 1000
        // plus width 30 plus 1 is 1031, so a new shelf starts below the tallest glyph of this one.
        if (penX_ + e.width + 1 > size_) {
            penX_ = 1;
            penY_ += shelf_ + 1;
            shelf_ = 0;
        }
        if (penY_ + e.height + 1 > size_) return nullptr;
        e.x = penX_;
        e.y = penY_;
        Bitmap b{e.x, e.y, e.width, e.height,
                 std::vector<uint8_t>(size_t(e.width) * size_t(e.height), 0)};
        stbtt_MakeGlyphBitmap(&face.Info(), b.pixels.data(), e.width, e.height, e.width, scale,
                              scale, glyph);
        pending_.push_back(std::move(b));
        penX_ += e.width + 1;
        shelf_ = std::max(shelf_, e.height);
        dirtyFirst_ = dirtyFirst_ < 0 ? e.y : std::min(dirtyFirst_, e.y);
        dirtyEnd_ = std::max(dirtyEnd_, e.y + e.height);
    }
    // Map elements stay in place when the table grows, so earlier Entry pointers survive later
    // calls until Reset.
    return &entries_.emplace(key, e).first->second;
}

std::vector<GlyphAtlas::Bitmap> GlyphAtlas::TakeBitmaps() {
    return std::exchange(pending_, {});
}

bool GlyphAtlas::TakeCleared() {
    return std::exchange(cleared_, false);
}

// The end row is exclusive; with nothing dirty, both outputs are left untouched.
bool GlyphAtlas::TakeDirtyRows(int& first, int& end) {
    if (dirtyFirst_ < 0) return false;
    first = dirtyFirst_;
    end = dirtyEnd_;
    dirtyFirst_ = dirtyEnd_ = -1;
    return true;
}

}  // namespace iron::backend
