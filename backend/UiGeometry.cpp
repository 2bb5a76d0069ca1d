#include "backend/UiGeometry.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <unordered_map>

#include "engine/Log.h"

namespace iron::backend {
namespace {

const glm::vec4 kWhole(0, 0, 1, 1);
const glm::vec4 kNoFill(0, 1, 0, 0);

glm::vec4 FillOf(const UiDraw& w) {
    return {float(w.fillMethod), w.fillAmount, float(w.fillOrigin), w.fillClockwise};
}

// The rect a sprite keeps its aspect in: as large as fits, centred.
PixelRect FitAspect(PixelRect r, const SpriteInfo& s) {
    if (s.height <= 0 || r.w <= 0 || r.h <= 0) return r;
    float aspect = float(s.width) / float(s.height);
    if (r.w / r.h > aspect) {
        float nw = r.h * aspect;
        r.x += (r.w - nw) * 0.5f;
        r.w = nw;
    } else {
        float nh = r.w / aspect;
        r.y += (r.h - nh) * 0.5f;
        r.h = nh;
    }
    return r;
}

// A rect and the part of a picture it shows: x0, y0, x1, y1 and u0, v0, u1, v1 (v0 the top).
struct Piece {
    glm::vec4 xy, uv;
    // The share (a0, b0) to (a1, b1) of each, from the top left.
    Piece Part(float a0, float b0, float a1, float b1) const {
        auto lerp = [](glm::vec4 q, float a, float b) {
            return glm::vec2(q.x + (q.z - q.x) * a, q.y + (q.w - q.y) * b);
        };
        glm::vec2 p0 = lerp(xy, a0, b0), p1 = lerp(xy, a1, b1);
        glm::vec2 t0 = lerp(uv, a0, b0), t1 = lerp(uv, a1, b1);
        return {{p0, p1}, {t0, t1}};
    }
};

// The part a straight fill keeps (Horizontal: from the left, or the right for origin 1;
// Vertical: from the bottom, or the top for origin 1).
Piece StraightFill(const Piece& p, const UiDraw& w) {
    const float a = std::clamp(w.fillAmount, 0.0f, 1.0f);
    if (w.fillMethod == FillMethod::Horizontal)
        return w.fillOrigin == 0 ? p.Part(0, 0, a, 1) : p.Part(1 - a, 0, 1, 1);
    return w.fillOrigin == 0 ? p.Part(0, 1 - a, 1, 1) : p.Part(0, 0, 1, a);
}

class UiBuilder {
  public:
    UiBuilder(const SpriteLibrary& sprites, GlyphAtlas& glyphs, const SpriteInk* ink,
              UiGeometry& out)
        : sprites_(sprites), glyphs_(glyphs), ink_(ink), out_(out) {
        atlas_ = glm::vec2(sprites.AtlasWidth(), sprites.AtlasHeight());
        // A point well inside the white sprite, so filtering never reaches its edge.
        const SpriteInfo* white = sprites.Find("white");
        const glm::vec2 inside = 4.0f / atlas_;
        glm::vec2 p = white ? glm::vec2(white->uv) + inside : glm::vec2(0);
        whiteUv_ = {p.x, p.y, p.x, p.y};
    }

    void Widget(const UiDraw& w) {
        if (w.color.a <= 0.0f) return;
        SetClip(w.clip);
        if (w.kind == UiKind::Rect) {
            Quad(w.rect, whiteUv_, kWhole, w.color, kNoFill, UiProgram::Plain);
        } else if (w.kind == UiKind::Image && w.sprite.empty()) {
            Filled(w, w.rect, whiteUv_, {});
        } else if (w.kind == UiKind::Image) {
            Image(w);
        } else {
            Text(w);
        }
    }

    // Closes the batch under way: its vertices, with the state they were made under and the
    // glyphs placed since the last batch. A batch with nothing to do is left out.
    void Flush() {
        const bool cleared = glyphs_.TakeCleared();
        std::vector<GlyphAtlas::Bitmap> bitmaps = glyphs_.TakeBitmaps();
        if (out_.vertices.size() == first_ && !cleared && bitmaps.empty()) return;
        UiBatch b;
        b.first = first_;
        b.count = out_.vertices.size() - first_;
        b.program = program_;
        b.clip = clip_;
        b.texture = texture_;
        b.clearGlyphs = cleared;
        b.glyphs = std::move(bitmaps);
        first_ = out_.vertices.size();
        out_.batches.push_back(std::move(b));
    }

  private:
    void SetClip(const std::optional<PixelRect>& clip) {
        if (SameClip(clip, clip_)) return;
        Flush();
        clip_ = clip;
    }

    // The program and, for images, the texture (empty: the sprite atlas) of what comes next.
    void SetProgram(UiProgram program, const std::string& texture) {
        const bool image = program == UiProgram::Sprite || program == UiProgram::Radial;
        const std::string& t = image ? texture : kNone;
        if (program == program_ && t == texture_) return;
        Flush();
        program_ = program;
        texture_ = t;
    }

    // A quad of the rect with uv (u0, v0, u1, v1) and its place (l0..l1) in the widget's own
    // rect, for fills.
    void Quad(float x0, float y0, float x1, float y1, glm::vec4 uv, glm::vec4 local,
              const glm::vec4& color, const glm::vec4& fill, UiProgram program,
              const std::string& texture = kNone) {
        if (x1 <= x0 || y1 <= y0) return;
        SetProgram(program, texture);
        auto v = [&](float x, float y, float u, float vv, float lx, float ly) {
            return UiVertex{x,
                            y,
                            u,
                            vv,
                            color.r,
                            color.g,
                            color.b,
                            color.a,
                            lx,
                            ly,
                            {fill.x, fill.y, fill.z, fill.w}};
        };
        UiVertex a = v(x0, y0, uv.x, uv.y, local.x, local.y);
        UiVertex b = v(x1, y0, uv.z, uv.y, local.z, local.y);
        UiVertex c = v(x1, y1, uv.z, uv.w, local.z, local.w);
        UiVertex d = v(x0, y1, uv.x, uv.w, local.x, local.w);
        out_.vertices.insert(out_.vertices.end(), {a, b, c, a, c, d});
        ++out_.quads;
    }
    void Quad(const PixelRect& r, glm::vec4 uv, glm::vec4 local, const glm::vec4& color,
              const glm::vec4& fill, UiProgram program, const std::string& texture = kNone) {
        Quad(r.x, r.y, r.x + r.w, r.y + r.h, uv, local, color, fill, program, texture);
    }

    // An image with its fill: radial in a program of its own, straight ones cut to what they
    // keep. texture: empty for the sprite atlas; a plain colour samples its white sprite.
    void Filled(const UiDraw& w, const PixelRect& r, glm::vec4 uv, const std::string& texture) {
        const bool plain = uv == whiteUv_ && texture.empty();
        const UiProgram image = plain ? UiProgram::Plain : UiProgram::Sprite;
        if (w.fillMethod == FillMethod::Radial360) {
            Quad(r, uv, kWhole, w.color, FillOf(w), UiProgram::Radial, texture);
            return;
        }
        Piece p{{r.x, r.y, r.x + r.w, r.y + r.h}, uv};
        if (w.fillMethod != FillMethod::None) p = StraightFill(p, w);
        Quad(p.xy.x, p.xy.y, p.xy.z, p.xy.w, p.uv, kWhole, w.color, kNoFill, image, texture);
    }

    // The quads made since vertex FIRST turned by ANGLE about the centre of R; y grows
    // downward, so counter-clockwise on screen is a negative turn in these coordinates.
    void TurnSince(size_t first, const PixelRect& r, float angle) {
        if (angle == 0.0f || r.w <= 0 || r.h <= 0) return;
        float cx = r.x + r.w * 0.5f, cy = r.y + r.h * 0.5f;
        float cs = std::cos(angle), sn = std::sin(angle);
        for (size_t i = first; i < out_.vertices.size(); ++i) {
            float dx = out_.vertices[i].x - cx, dy = out_.vertices[i].y - cy;
            out_.vertices[i].x = cx + dx * cs + dy * sn;
            out_.vertices[i].y = cy - dx * sn + dy * cs;
        }
    }

    void Image(const UiDraw& w) {
        if (w.sprite.rfind("tex:", 0) == 0) {
            Filled(w, w.rect, kWhole, w.sprite.substr(4));
            return;
        }
        const SpriteInfo* s = sprites_.Find(w.sprite);
        if (!s) {
            // Unknown sprite: the plain rect keeps the layout visible; say it once.
            static std::unordered_map<std::string, bool> told;
            if (!told[w.sprite]) {
                told[w.sprite] = true;
                Log::Write("renderer: no sprite named \"" + w.sprite + "\"; drawing a plain rect");
            }
            Filled(w, w.rect, whiteUv_, {});
            return;
        }
        PixelRect r = w.preserveAspect ? FitAspect(w.rect, *s) : w.rect;
        // A turned image turns about the centre of its rect, whatever part of it is drawn.
        const size_t before = out_.vertices.size();
        if (w.fillMethod != FillMethod::None) {
            Filled(w, r, s->uv, {});
            TurnSince(before, r, w.rotation);
            return;
        }
        if (!s->Sliced()) {
            Inked(w, *s, r);
            TurnSince(before, r, w.rotation);
            return;
        }
        NineSlices(*s, r, w.color);
    }

    // A whole image drawn only where it has ink: its fully transparent margins shade nothing.
    void Inked(const UiDraw& w, const SpriteInfo& s, const PixelRect& r) {
        Piece p{{r.x, r.y, r.x + r.w, r.y + r.h}, s.uv};
        auto ink = ink_ ? ink_->find(w.sprite) : SpriteInk::const_iterator{};
        if (ink_ && ink != ink_->end() && s.width > 0 && s.height > 0) {
            const glm::vec4 k =
                glm::vec4(ink->second) / glm::vec4(s.width, s.height, s.width, s.height);
            p = p.Part(k.x, k.y, k.z, k.w);
        }
        Quad(p.xy.x, p.xy.y, p.xy.z, p.xy.w, p.uv, kWhole, w.color, kNoFill, UiProgram::Sprite);
    }

    // The corners keep their pixel size; they shrink all alike when the rect is smaller than
    // the borders.
    void NineSlices(const SpriteInfo& s, const PixelRect& r, const glm::vec4& color) {
        glm::vec4 b = s.border;  // left, top, right, bottom
        float k =
            std::min({1.0f, r.w / std::max(b.x + b.z, 1e-3f), r.h / std::max(b.y + b.w, 1e-3f)});
        float xs[4] = {r.x, r.x + b.x * k, r.x + r.w - b.z * k, r.x + r.w};
        float ys[4] = {r.y, r.y + b.y * k, r.y + r.h - b.w * k, r.y + r.h};
        float us[4] = {s.uv.x, s.uv.x + b.x / atlas_.x, s.uv.z - b.z / atlas_.x, s.uv.z};
        float vs[4] = {s.uv.y, s.uv.y + b.y / atlas_.y, s.uv.w - b.w / atlas_.y, s.uv.w};
        for (int yi = 0; yi < 3; ++yi)
            for (int xi = 0; xi < 3; ++xi)
                Quad(xs[xi], ys[yi], xs[xi + 1], ys[yi + 1],
                     {us[xi], vs[yi], us[xi + 1], vs[yi + 1]},
                     {(xs[xi] - r.x) / r.w, (ys[yi] - r.y) / r.h, (xs[xi + 1] - r.x) / r.w,
                      (ys[yi + 1] - r.y) / r.h},
                     color, kNoFill, UiProgram::Sprite);
    }

    void Text(const UiDraw& w) {
        if (w.text.empty()) return;
        float size = w.fontSize;
        if (w.minFontSize > 0 && w.minFontSize < size)
            size = FitFontSize(w.text, size, w.minFontSize, w.rect.w, w.rect.h, w.wrap, w.bold,
                               w.lineSpacing);
        TextLayout layout = LayoutText(w.text, size, w.wrap ? w.rect.w : 0, w.bold, w.lineSpacing);
        TextPlacement place = PlaceText(layout, w.rect, w.alignment);
        const float inv = 1.0f / float(glyphs_.Size());
        const float lineHeight = layout.metrics.lineHeight;
        for (const PlacedGlyph& pg : layout.glyphs) {
            float lineTop = place.top + float(pg.line) * lineHeight;
            if (w.overflow == TextOverflow::Truncate &&
                (lineTop < w.rect.y - 0.5f || lineTop + lineHeight > w.rect.y + w.rect.h + 0.5f))
                continue;
            const GlyphAtlas::Entry* e = glyphs_.Get(pg.codepoint, layout.sizePx, layout.bold);
            if (!e) {
                // The atlas is full: what uses it is drawn first, then it starts afresh.
                Flush();
                glyphs_.Reset();
                e = glyphs_.Get(pg.codepoint, layout.sizePx, layout.bold);
                if (!e) continue;
            }
            if (e->width == 0) continue;
            float x0 = std::round(place.lineX[size_t(pg.line)] + pg.penX) + float(e->offsetX);
            float y0 = std::round(lineTop + layout.metrics.ascent) + float(e->offsetY);
            Quad(x0, y0, x0 + float(e->width), y0 + float(e->height),
                 {float(e->x) * inv, float(e->y) * inv, float(e->x + e->width) * inv,
                  float(e->y + e->height) * inv},
                 kWhole, w.color, kNoFill, UiProgram::Glyph);
        }
    }

    const SpriteLibrary& sprites_;
    GlyphAtlas& glyphs_;
    const SpriteInk* ink_;
    UiGeometry& out_;
    glm::vec2 atlas_{1};
    glm::vec4 whiteUv_{0};
    size_t first_ = 0;
    std::optional<PixelRect> clip_;
    UiProgram program_ = UiProgram::Plain;
    std::string texture_;
    static inline const std::string kNone;
};

}  // namespace

bool SameClip(const std::optional<PixelRect>& a, const std::optional<PixelRect>& b) {
    return a.has_value() == b.has_value() &&
           (!a || (a->x == b->x && a->y == b->y && a->w == b->w && a->h == b->h));
}

void UiGeometry::Clear() {
    vertices.clear();
    batches.clear();
    quads = 0;
}

std::vector<std::string> SpritesToPaint(const std::vector<UiDraw>& ui,
                                        const std::unordered_set<std::string>& missing) {
    std::vector<std::string> out;
    for (const UiDraw& w : ui)
        if (w.kind == UiKind::Image && w.color.a > 0.0f && missing.count(w.sprite) &&
            std::find(out.begin(), out.end(), w.sprite) == out.end())
            out.push_back(w.sprite);
    return out;
}

void BuildUiGeometry(const std::vector<UiDraw>& ui, const SpriteLibrary& sprites,
                     GlyphAtlas& glyphs, UiGeometry& out, const SpriteInk* ink) {
    out.Clear();
    UiBuilder builder(sprites, glyphs, ink, out);
    for (const UiDraw& w : ui) builder.Widget(w);
    builder.Flush();
}

glm::ivec4 InkOf(const Image& img) {
    int x0 = img.width, y0 = img.height, x1 = 0, y1 = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (img.At(x, y)[3] > 0) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x + 1);
                y1 = std::max(y1, y + 1);
            }
    if (x1 <= x0 || y1 <= y0) return glm::ivec4(0);
    return {std::max(x0 - 1, 0), std::max(y0 - 1, 0), std::min(x1 + 1, img.width),
            std::min(y1 + 1, img.height)};
}

}  // namespace iron::backend
