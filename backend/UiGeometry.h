#pragma once
// The interface pass's front end: the frame's widgets turned into triangles and batches with
// no GL (as an immediate-mode UI library builds its draw lists), so the back end only uploads
// the vertices and submits each batch with its clip, texture and new glyphs.
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "backend/RenderFrame.h"
#include "backend/SpriteLibrary.h"
#include "backend/Text.h"

namespace iron::backend {

// One vertex of the interface program: drawable pixels, atlas uv, colour, the place in the
// widget's own rect (0..1, for fills), the fill (method, amount, origin, clockwise) and which
// texture it samples (UiMode).
struct UiVertex {
    float x, y, u, v;
    float r, g, b, a;
    float lx, ly;
    float fill[4];
    float mode;
};

enum UiMode { kModeSprite = 0, kModeGlyph = 1, kModeTexture = 2 };

// Vertices drawn under one state. Batches are in drawing order; each one's state is what the
// widgets before the next change of clip, texture or glyph atlas drew with.
struct UiBatch {
    size_t first = 0, count = 0;  // in UiGeometry::vertices
    std::optional<PixelRect> clip;
    // The TextureLibrary name textured images sample ("tex:NAME" sprites); empty: plain white.
    std::string texture;
    bool clearGlyphs = false;                // the glyph atlas was started afresh before it
    std::vector<GlyphAtlas::Bitmap> glyphs;  // glyphs to upload before it draws
};

struct UiGeometry {
    std::vector<UiVertex> vertices;
    std::vector<UiBatch> batches;
    // Sprites drawn that the atlas does not hold yet: to be painted before the batches draw.
    std::vector<std::string> spritesToPaint;
    int quads = 0;
    void Clear();
};

bool SameClip(const std::optional<PixelRect>& a, const std::optional<PixelRect>& b);

// Builds the frame's interface, in order, into out (cleared first, its storage kept). missing:
// the sprites not in the atlas yet. New glyphs are placed in the atlas and handed over in the
// batches; a full atlas ends a batch and starts afresh.
void BuildUiGeometry(const std::vector<UiDraw>& ui, const SpriteLibrary& sprites,
                     GlyphAtlas& glyphs, const std::unordered_set<std::string>& missing,
                     UiGeometry& out);

}  // namespace iron::backend
