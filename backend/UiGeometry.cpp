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

class UiBuilder {
  public:
    UiBuilder(const SpriteLibrary& sprites, GlyphAtlas& glyphs,
              const std::unordered_set<std::string>& missing, UiGeometry& out)
        : sprites_(sprites), glyphs_(glyphs), missing_(missing), out_(out) {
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
        if (w.kind == UiKind::Rect || (w.kind == UiKind::Image && w.sprite.empty())) {
            Quad(w.rect, whiteUv_, kWhole, w.color, w.kind == UiKind::Image ? FillOf(w) : kNoFill,
                 kModeSprite);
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

    void SetTexture(const std::string& name) {
        if (name == texture_) return;
        Flush();
        texture_ = name;
    }

    // A quad of the rect with uv (u0, v0, u1, v1) and its place (l0..l1) in the widget's own
    // rect, for fills.
    void Quad(float x0, float y0, float x1, float y1, glm::vec4 uv, glm::vec4 local,
              const glm::vec4& color, const glm::vec4& fill, float mode) {
        if (x1 <= x0 || y1 <= y0) return;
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
                            {fill.x, fill.y, fill.z, fill.w},
                            mode};
        };
        UiVertex a = v(x0, y0, uv.x, uv.y, local.x, local.y);
        UiVertex b = v(x1, y0, uv.z, uv.y, local.z, local.y);
        UiVertex c = v(x1, y1, uv.z, uv.w, local.z, local.w);
        UiVertex d = v(x0, y1, uv.x, uv.w, local.x, local.w);
        out_.vertices.insert(out_.vertices.end(), {a, b, c, a, c, d});
        ++out_.quads;
    }
    void Quad(const PixelRect& r, glm::vec4 uv, glm::vec4 local, const glm::vec4& color,
              const glm::vec4& fill, float mode) {
        Quad(r.x, r.y, r.x + r.w, r.y + r.h, uv, local, color, fill, mode);
    }

    // The last quad turned by ANGLE about the centre of R; y grows downward, so counter-
    // clockwise on screen is a negative turn in these coordinates.
    void TurnLast(const PixelRect& r, float angle) {
        if (angle == 0.0f || out_.vertices.size() < 6 || r.w <= 0 || r.h <= 0) return;
        float cx = r.x + r.w * 0.5f, cy = r.y + r.h * 0.5f;
        float cs = std::cos(angle), sn = std::sin(angle);
        for (size_t i = out_.vertices.size() - 6; i < out_.vertices.size(); ++i) {
            float dx = out_.vertices[i].x - cx, dy = out_.vertices[i].y - cy;
            out_.vertices[i].x = cx + dx * cs + dy * sn;
            out_.vertices[i].y = cy - dx * sn + dy * cs;
        }
    }

    void Image(const UiDraw& w) {
        if (w.sprite.rfind("tex:", 0) == 0) {
            SetTexture(w.sprite.substr(4));
            Quad(w.rect, kWhole, kWhole, w.color, FillOf(w), kModeTexture);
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
            Quad(w.rect, whiteUv_, kWhole, w.color, FillOf(w), kModeSprite);
            return;
        }
        if (missing_.count(w.sprite) &&
            std::find(out_.spritesToPaint.begin(), out_.spritesToPaint.end(), w.sprite) ==
                out_.spritesToPaint.end())
            out_.spritesToPaint.push_back(w.sprite);
        PixelRect r = w.preserveAspect ? FitAspect(w.rect, *s) : w.rect;
        if (!s->Sliced() || w.fillMethod != FillMethod::None) {
            Quad(r, s->uv, kWhole, w.color, FillOf(w), kModeSprite);
            TurnLast(r, w.rotation);
            return;
        }
        NineSlices(*s, r, w.color);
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
                     color, kNoFill, kModeSprite);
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
                 kWhole, w.color, kNoFill, kModeGlyph);
        }
    }

    const SpriteLibrary& sprites_;
    GlyphAtlas& glyphs_;
    const std::unordered_set<std::string>& missing_;
    UiGeometry& out_;
    glm::vec2 atlas_{1};
    glm::vec4 whiteUv_{0};
    size_t first_ = 0;
    std::optional<PixelRect> clip_;
    std::string texture_;
};

}  // namespace

bool SameClip(const std::optional<PixelRect>& a, const std::optional<PixelRect>& b) {
    return a.has_value() == b.has_value() &&
           (!a || (a->x == b->x && a->y == b->y && a->w == b->w && a->h == b->h));
}

void UiGeometry::Clear() {
    vertices.clear();
    batches.clear();
    spritesToPaint.clear();
    quads = 0;
}

void BuildUiGeometry(const std::vector<UiDraw>& ui, const SpriteLibrary& sprites,
                     GlyphAtlas& glyphs, const std::unordered_set<std::string>& missing,
                     UiGeometry& out) {
    out.Clear();
    UiBuilder builder(sprites, glyphs, missing, out);
    for (const UiDraw& w : ui) builder.Widget(w);
    builder.Flush();
}

}  // namespace iron::backend
