#pragma once
// The interface pass's front end: the frame's widgets turned into triangles and batches with
// no GL (as an immediate-mode UI library builds its draw lists), so the back end only uploads
// the vertices and submits each batch with its clip, texture and new glyphs.
#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "backend/RenderFrame.h"
#include "backend/SpriteLibrary.h"
#include "backend/Text.h"

namespace iron::backend {

// One vertex of the interface programs: drawable pixels, uv, colour, the place in the widget's
// own rect (0..1) and the fill (method, amount, origin, clockwise), both for radial fills.
struct UiVertex {
    float x, y, u, v;
    float r, g, b, a;
    float lx, ly;
    float fill[4];
};

// The kind of widget a batch draws, each with a program of its own: a plain colour, an image
// (a sprite of the atlas, or a texture), text (the glyph atlas), a radial fill of an image.
// Straight fills are cut in the geometry, so they draw as plain colours or images.
enum class UiProgram : uint8_t { Plain, Sprite, Glyph, Radial };
inline constexpr int kUiPrograms = 4;

// Where each painted sprite has ink (alpha above zero), in its own pixels (x0, y0, x1, y1), so
// an image's quad can leave out its fully transparent margins.
using SpriteInk = std::unordered_map<std::string, glm::ivec4>;

// Vertices drawn under one state. Batches are in drawing order; each one's state is what the
// widgets before the next change of program, clip, texture or glyph atlas drew with.
struct UiBatch {
    size_t first = 0, count = 0;  // in UiGeometry::vertices
    UiProgram program = UiProgram::Plain;
    std::optional<PixelRect> clip;
    // For images: the TextureLibrary name they sample ("tex:NAME" sprites); empty: the sprite
    // atlas. Always empty for the other programs.
    std::string texture;
    bool clearGlyphs = false;                // the glyph atlas was started afresh before it
    std::vector<GlyphAtlas::Bitmap> glyphs;  // glyphs to upload before it draws
};

struct UiGeometry {
    std::vector<UiVertex> vertices;
    std::vector<UiBatch> batches;
    int quads = 0;
    void Clear();
};

bool SameClip(const std::optional<PixelRect>& a, const std::optional<PixelRect>& b);

// The sprites the widgets draw that the atlas does not hold yet (missing), each once: painted
// before the geometry is built, so their quads know where they have ink.
std::vector<std::string> SpritesToPaint(const std::vector<UiDraw>& ui,
                                        const std::unordered_set<std::string>& missing);

// Builds the frame's interface, in order, into out (cleared first, its storage kept). ink: where
// the painted sprites have ink (none: every image quad is whole). New glyphs are placed in the
// atlas and handed over in the batches; a full atlas ends a batch and starts afresh.
void BuildUiGeometry(const std::vector<UiDraw>& ui, const SpriteLibrary& sprites,
                     GlyphAtlas& glyphs, UiGeometry& out, const SpriteInk* ink = nullptr);

// Where an image has ink, widened by a pixel each side for the filter's reach (empty when it has
// none).
glm::ivec4 InkOf(const Image& img);

}  // namespace iron::backend
