// Index of this file:
//   Signed distances       Circle, Box, Segment, Ellipse, Polygon, Ring, Arc, Union, Cut, ...
//   Canvas                 a straight-alpha picture the shapes are painted into
//   Icons                  arrows, speaker, note, horse, sword, bow, flag, shield, heart, gear,
//                          lock: one distance function each
//   Defs()                 the table of every sprite: name, size and how it is painted
//   SpriteLibrary          Names, painting the atlas (on threads), Find, Extract

#include "backend/SpriteLibrary.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <span>
#include <thread>

namespace iron::backend {
namespace {

using glm::vec2;
using glm::vec4;

constexpr float kPi = 3.14159265358979f;

// Signed distances in sprite units (the sprite spans 0..1 both ways, y down); negative inside.

float Circle(vec2 p, vec2 c, float r) {
    // Zero on the outline and growing by one per unit of distance, as Canvas needs: it turns the
    // distance straight into edge coverage.
    return glm::length(p - c) - r;
}

// half is measured to the outer edge with the rounding included, so a larger radius cuts into the
// corners instead of growing the box. The radius should not exceed the smaller half extent; when
// it equals both, the box becomes a circle.
float Box(vec2 p, vec2 c, vec2 half, float radius = 0.0f) {
    vec2 q = glm::abs(p - c) - half + radius;
    // The first term measures outside the inner box and the second, never positive, measures
    // inside it; at each point at least one of them is zero. With half 0.49 and radius 0.3, a
    // point level with the centre and 0.49 to its right has q.x = 0.3 and gives 0, while the
    // corner (0.49, 0.49) gives 0.424 - 0.3 = 0.124, outside.
    return glm::length(glm::max(q, vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

// A stroke with round caps. radius is half the stroke's width, unlike the full thickness that Ring
// and Arc take; the caps reach that far beyond a and b.
float Segment(vec2 p, vec2 a, vec2 b, float radius) {
    vec2 pa = p - a, ba = b - a;
    // h is how far along the stroke the nearest point lies, held to 0..1 so that points past an
    // end measure to that end. The small floor avoids a division by zero when a equals b, which
    // then gives a disc.
    float h = std::clamp(glm::dot(pa, ba) / std::max(glm::dot(ba, ba), 1e-9f), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - radius;
}

float Ellipse(vec2 p, vec2 c, vec2 r) {
    // A first-order estimate; exact enough for a one-pixel edge.
    vec2 q = (p - c) / r;
    // k is 1 on the outline, below 1 inside and above 1 outside, but it is not a distance because
    // the two axes are scaled differently.
    float k = glm::length(q);
    vec2 grad = q / (r * std::max(k, 1e-6f));
    // Dividing k - 1 by the length of its gradient turns it into sprite units; the extra k on both
    // sides cancels. With r = (0.4, 0.22) and p 0.5 right of the centre, k = 1.25 and the gradient
    // is 2.5, so the result is 0.25 / 2.5 = 0.1.
    return (k - 1.0f) * k / std::max(glm::length(grad) * k, 1e-6f);
}

// Distance to the nearest edge, signed by counting crossings, so the vertices may run either way
// round and the outline may be concave. It needs at least one vertex, and neighbouring vertices
// must differ because the squared edge length is a divisor.
float Polygon(vec2 p, std::span<const vec2> v) {
    // Distances stay squared through the loop, which leaves a single square root for the end.
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1.0f;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        // j trails i by one and starts at the last vertex, so the closing edge is measured as well
        // and callers do not repeat the first point.
        vec2 e = v[j] - v[i], w = p - v[i];
        vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
        d = std::min(d, glm::dot(b, b));
        bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        // The three tests agree only when the edge passes p's height on one particular side of p.
        // Each such crossing flips the sign, and an odd number of them leaves it negative, which
        // means inside.
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

// Shapes written in place, without building a vector for every pixel.
float Polygon(vec2 p, std::initializer_list<vec2> v) {
    // A braced list of points picks this overload. The span only borrows the list's storage, which
    // lives until the call returns.
    return Polygon(p, std::span(v.begin(), v.size()));
}
// For outlines computed in a loop, as StarPoints, Flag and Shield do.
float Polygon(vec2 p, const std::vector<vec2>& v) {
    return Polygon(p, std::span(v.data(), v.size()));
}

// thickness is the full width, half on each side of r: the "ring" sprite, with r 0.42 and
// thickness 0.12, covers radii 0.36 to 0.48.
float Ring(vec2 p, vec2 c, float r, float thickness) {
    return std::abs(glm::length(p - c) - r) - thickness * 0.5f;
}

// Part of a ring from angle a0 to a1 (radians, 0 = +x, growing clockwise on screen since y is
// down), with round ends.
float Arc(vec2 p, vec2 c, float r, float thickness, float a0, float a1) {
    // a1 must not be below a0, or the span is negative and only the two end dots remain.
    vec2 d = p - c;
    float a = std::atan2(d.y, d.x);
    auto inside = [&](float ang) {
        float span = a1 - a0;
        // atan2 gives -pi..pi while callers pass angles up to 2 pi, so the difference is lifted by
        // two turns before fmod to keep it positive. In Lock, a0 = pi and a1 = 2 pi: straight up
        // is -pi/2, which becomes pi/2 and lies within the span of pi, while straight down becomes
        // 3 pi/2 and falls outside. That leaves the upper half.
        float t = std::fmod(ang - a0 + 4 * kPi, 2 * kPi);
        return t <= span;
    };
    if (inside(a)) return Ring(p, c, r, thickness);
    // Outside the span the nearest part is one of the two ends. At the limiting angles this
    // distance equals the ring's, so the caps join the arc without a step.
    vec2 e0 = c + r * vec2(std::cos(a0), std::sin(a0));
    vec2 e1 = c + r * vec2(std::cos(a1), std::sin(a1));
    return std::min(glm::length(p - e0), glm::length(p - e1)) - thickness * 0.5f;
}

// A positive angle turns +x towards +y, which is clockwise on screen. To turn a shape by an angle,
// callers rotate the sample point by its negative.
vec2 Rotate(vec2 p, vec2 c, float angle) {
    float s = std::sin(angle), co = std::cos(angle);
    vec2 d = p - c;
    return c + vec2(co * d.x - s * d.y, s * d.x + co * d.y);
}

// Joins two shapes. Overlapping parts merge without a seam, which the icons below rely on.
float Union(float a, float b) {
    return std::min(a, b);
}
// Keeps a where b is not. The order of arguments matters, and whatever is joined on afterwards is
// not cut.
float Cut(float a, float b) {
    return std::max(a, -b);
}

// Ten vertices 36 degrees apart, outer and inner in turn. The first is at -90 degrees, which
// points up because y grows downwards.
std::vector<vec2> StarPoints(vec2 c, float outer, float inner) {
    std::vector<vec2> pts;
    for (int i = 0; i < 10; ++i) {
        float a = -kPi * 0.5f + float(i) * kPi / 5.0f;
        float r = (i % 2) ? inner : outer;
        pts.push_back(c + r * vec2(std::cos(a), std::sin(a)));
    }
    return pts;
}

// Straight-alpha canvas; transparent pixels keep a white colour so filtering at edges does not
// darken tinted sprites.
class Canvas {
  public:
    Canvas(int w, int h) : w_(w), h_(h), px_(size_t(w) * size_t(h), vec4(1, 1, 1, 0)) {}

    // Paints one colour over what the canvas already holds, so later calls cover earlier ones. The
    // colour's alpha is multiplied by the edge coverage, and a shape that returns -1 everywhere
    // fills the whole canvas.
    template <class F>
    void Fill(const F& sdf, vec4 color = vec4(1)) {
        // One pixel of the longer side in sprite units, the width of the soft edge. On a
        // non-square canvas a pixel's two sides differ in these units; the two non-square sprites
        // in Defs fill their whole rectangle and so have no edge to distort.
        float aa = 1.0f / float(std::max(w_, h_));
        for (int y = 0; y < h_; ++y) {
            for (int x = 0; x < w_; ++x) {
                // Samples the middle of the pixel, so a shape symmetric about 0.5 paints
                // symmetrically.
                vec2 p((float(x) + 0.5f) / float(w_), (float(y) + 0.5f) / float(h_));
                // Coverage falls from 1 to 0 across one pixel centred on the outline. At 96 pixels
                // aa is about 0.0104: a distance of 0 gives 0.5, and 0.0052 inside already gives
                // 1.
                float cover = std::clamp(0.5f - sdf(p) / aa, 0.0f, 1.0f);
                if (cover <= 0) continue;
                Over(px_[size_t(y) * size_t(w_) + size_t(x)], color, cover);
            }
        }
    }
    // A per-pixel colour (gradients, shading).
    template <class F, class C>
    void Shade(const F& sdf, const C& color) {
        // Covers pixels exactly as Fill does; the difference is that color is asked at each
        // covered pixel's centre, and the alpha it returns scales the coverage.
        float aa = 1.0f / float(std::max(w_, h_));
        for (int y = 0; y < h_; ++y) {
            for (int x = 0; x < w_; ++x) {
                vec2 p((float(x) + 0.5f) / float(w_), (float(y) + 0.5f) / float(h_));
                float cover = std::clamp(0.5f - sdf(p) / aa, 0.0f, 1.0f);
                if (cover <= 0) continue;
                Over(px_[size_t(y) * size_t(w_) + size_t(x)], color(p), cover);
            }
        }
    }
    int Width() const { return w_; }
    int Height() const { return h_; }
    // Pixels are stored row by row from the top. There is no range check, so x and y must lie
    // within the canvas.
    vec4 At(int x, int y) const { return px_[size_t(y) * size_t(w_) + size_t(x)]; }

  private:
    // Source-over blending for colours that are not premultiplied by alpha: both colours are
    // weighted by their alpha and the sum is divided by the resulting alpha. Over an empty pixel
    // the source colour comes out unchanged, so the white kept there does not tint it. White at
    // coverage 0.5 over alpha 0.3 gives alpha 0.5 + 0.3 * 0.5 = 0.65.
    static void Over(vec4& dst, vec4 src, float cover) {
        float a = src.a * cover;
        float outA = a + dst.a * (1 - a);
        // Avoids dividing by zero and leaves the pixel's white in place.
        if (outA <= 0) return;
        vec4 rgb =
            (vec4(src.r, src.g, src.b, 0) * a + vec4(dst.r, dst.g, dst.b, 0) * dst.a * (1 - a)) /
            outA;
        dst = vec4(rgb.r, rgb.g, rgb.b, outA);
    }
    int w_, h_;
    std::vector<vec4> px_;
};

// One row of the table: what the layout needs (size and border) and how to paint the picture.
// Placing a sprite uses just the former, so an atlas can be laid out without running draw.
struct SpriteDef {
    // The key for lookups, so it must be unique: a second row of the same name would replace the
    // first in the library's map, while DefNamed would still find the first.
    const char* name;
    int width, height;
    // In sprite pixels, and wide enough to hold rounded corners: the panel's corners end about 20
    // pixels in, within its border of 24. Sprites without such margins have zeros.
    glm::vec4 border;  // left, top, right, bottom
    // Receives an empty canvas of width x height and may paint it in several layers. Different
    // sprites are painted on several threads at once, so it must not change shared state.
    std::function<void(Canvas&)> draw;
};

// The middle of the sprite, about which shapes are centred and turned.
const vec2 C(0.5f, 0.5f);

// Drawn pointing right and then turned by angle, clockwise on screen, so the four arrow sprites
// share one shape.
void Arrow(Canvas& k, float angle) {
    k.Fill([=](vec2 p) {
        // For pi/2 the sample (0.5, 0.86), near the bottom, turns into (0.86, 0.5), the tip of the
        // head, so the arrow points down.
        p = Rotate(p, C, -angle);
        float shaft = Segment(p, {0.18f, 0.5f}, {0.6f, 0.5f}, 0.075f);
        // Subtracting a constant from a distance grows the shape by that much and rounds its
        // corners.
        float head = Polygon(p, {{0.48f, 0.2f}, {0.86f, 0.5f}, {0.48f, 0.8f}}) - 0.02f;
        return Union(shaft, head);
    });
}

void Chevron(Canvas& k, float angle) {
    k.Fill([=](vec2 p) {
        p = Rotate(p, C, -angle);
        // Both strokes end at (0.66, 0.5), where their round caps form the joint.
        return Union(Segment(p, {0.38f, 0.2f}, {0.66f, 0.5f}, 0.08f),
                     Segment(p, {0.66f, 0.5f}, {0.38f, 0.8f}, 0.08f));
    });
}

// Stays in the left half of the sprite, leaving the right for the sound waves or the cross that
// the sound sprites join to it.
float Speaker(vec2 p) {
    float box = Box(p, {0.24f, 0.5f}, {0.08f, 0.11f}, 0.02f);
    float cone = Polygon(p, {{0.28f, 0.39f}, {0.5f, 0.2f}, {0.5f, 0.8f}, {0.28f, 0.61f}}) - 0.01f;
    return Union(box, cone);
}

float Note(vec2 p) {
    float heads = Union(Ellipse(p, {0.33f, 0.74f}, {0.11f, 0.08f}),
                        Ellipse(p, {0.71f, 0.66f}, {0.11f, 0.08f}));
    // The stems stand just inside the right edge of each head (0.33 + 0.11 = 0.44, stem at 0.425),
    // so they overlap and leave no gap.
    float stems = Union(Segment(p, {0.425f, 0.74f}, {0.425f, 0.24f}, 0.03f),
                        Segment(p, {0.805f, 0.66f}, {0.805f, 0.16f}, 0.03f));
    float beam = Polygon(p, {{0.395f, 0.2f}, {0.835f, 0.12f}, {0.835f, 0.25f}, {0.395f, 0.33f}});
    return Union(Union(heads, stems), beam);
}

// Faces right and is built from overlapping parts, so that the union has no seams. When moving a
// part, keep it overlapping its neighbour.
float Horse(vec2 p) {
    float d = Ellipse(p, {0.47f, 0.5f}, {0.25f, 0.12f});
    d = Union(d, Circle(p, {0.66f, 0.49f}, 0.1f));
    d = Union(d, Circle(p, {0.29f, 0.5f}, 0.1f));
    d = Union(d, Polygon(p, {{0.6f, 0.46f}, {0.73f, 0.2f}, {0.84f, 0.22f}, {0.77f, 0.5f}}));
    d = Union(d, Segment(p, {0.79f, 0.22f}, {0.92f, 0.36f}, 0.05f));
    d = Union(d, Polygon(p, {{0.76f, 0.19f}, {0.78f, 0.09f}, {0.82f, 0.19f}}));
    // Legs, a little bent at the knee.
    d = Union(d, Segment(p, {0.64f, 0.56f}, {0.66f, 0.72f}, 0.03f));
    // Starts where the upper leg ends; the shared point is the knee, and the round caps close the
    // bend. The other legs are built likewise.
    d = Union(d, Segment(p, {0.66f, 0.72f}, {0.65f, 0.88f}, 0.025f));
    d = Union(d, Segment(p, {0.71f, 0.56f}, {0.76f, 0.71f}, 0.03f));
    d = Union(d, Segment(p, {0.76f, 0.71f}, {0.78f, 0.86f}, 0.025f));
    d = Union(d, Segment(p, {0.3f, 0.56f}, {0.26f, 0.72f}, 0.035f));
    d = Union(d, Segment(p, {0.26f, 0.72f}, {0.28f, 0.88f}, 0.025f));
    d = Union(d, Segment(p, {0.37f, 0.57f}, {0.37f, 0.72f}, 0.03f));
    d = Union(d, Segment(p, {0.37f, 0.72f}, {0.4f, 0.87f}, 0.025f));
    // Tail and mane.
    d = Union(d, Segment(p, {0.22f, 0.45f}, {0.12f, 0.68f}, 0.035f));
    d = Union(d, Polygon(p, {{0.62f, 0.36f}, {0.72f, 0.16f}, {0.76f, 0.2f}, {0.66f, 0.4f}}));
    return d;
}

// A point t along dir and s to its side, which lets a slanted weapon be laid out as if it were
// straight. dir must have length 1 for t and s to be in sprite units; with dir pointing up and to
// the right, positive s is down and to the right.
vec2 Along(vec2 origin, vec2 dir, float t, float s) {
    vec2 perp(-dir.y, dir.x);
    return origin + dir * t + perp * s;
}

float Sword(vec2 p) {
    vec2 o(0.14f, 0.86f);
    vec2 dir = glm::normalize(vec2(1, -1));
    // The parts are placed at fractions of this length, so changing it stretches the weapon while
    // the widths stay the same. The tip lands at about (0.83, 0.17).
    float len = 0.98f;
    float blade = Polygon(p, {Along(o, dir, 0.3f * len, -0.05f), Along(o, dir, 0.88f * len, -0.05f),
                              Along(o, dir, len, 0.0f), Along(o, dir, 0.88f * len, 0.05f),
                              Along(o, dir, 0.3f * len, 0.05f)});
    float guard =
        Segment(p, Along(o, dir, 0.28f * len, -0.14f), Along(o, dir, 0.28f * len, 0.14f), 0.035f);
    float grip = Segment(p, Along(o, dir, 0.08f * len, 0), Along(o, dir, 0.27f * len, 0), 0.035f);
    float pommel = Circle(p, Along(o, dir, 0.06f * len, 0), 0.055f);
    return Union(Union(blade, guard), Union(grip, pommel));
}

// The head's inner edge overlaps the upper haft, so the two join as one silhouette.
float Axe(vec2 p) {
    float haft = Segment(p, {0.28f, 0.88f}, {0.66f, 0.16f}, 0.04f);
    // A bearded head on the upper end of the haft.
    float head =
        Polygon(p, {{0.56f, 0.14f}, {0.86f, 0.08f}, {0.9f, 0.3f}, {0.8f, 0.46f}, {0.62f, 0.36f}});
    return Union(haft, head);
}

// A slim, slightly curved single-edged blade.
float Katana(vec2 p) {
    // A short piece of a large circle whose centre lies outside the sprite, which gives the slight
    // curve. It runs from about (0.21, 0.68), at the guard, to (0.90, 0.18); changing the centre,
    // radius or first angle moves the blade off the guard.
    float blade = Arc(p, {1.15f, 1.25f}, 1.1f, 0.07f, -2.6f, -1.8f);
    float guard = Circle(p, {0.22f, 0.7f}, 0.07f);
    float grip = Segment(p, {0.08f, 0.88f}, {0.2f, 0.73f}, 0.035f);
    return Union(Union(blade, guard), grip);
}

// Laid out as Sword is, with a longer and wider blade, a wider guard and no pommel.
float GreatSword(vec2 p) {
    vec2 o(0.12f, 0.88f);
    vec2 dir = glm::normalize(vec2(1, -1));
    float len = 1.06f;
    float blade = Polygon(p, {Along(o, dir, 0.26f * len, -0.08f), Along(o, dir, 0.9f * len, -0.08f),
                              Along(o, dir, len, 0.0f), Along(o, dir, 0.9f * len, 0.08f),
                              Along(o, dir, 0.26f * len, 0.08f)});
    float guard =
        Segment(p, Along(o, dir, 0.24f * len, -0.2f), Along(o, dir, 0.24f * len, 0.2f), 0.045f);
    float grip = Segment(p, Along(o, dir, 0.04f * len, 0), Along(o, dir, 0.23f * len, 0), 0.04f);
    return Union(Union(blade, guard), grip);
}

// The four knuckle circles overlap the palm's upper edge and give it its bumps.
float Fist(vec2 p) {
    float palm = Box(p, {0.5f, 0.56f}, {0.24f, 0.2f}, 0.08f);
    float knuckles =
        Union(Union(Circle(p, {0.32f, 0.36f}, 0.09f), Circle(p, {0.48f, 0.33f}, 0.09f)),
              Union(Circle(p, {0.64f, 0.36f}, 0.09f), Circle(p, {0.76f, 0.45f}, 0.08f)));
    float thumb = Segment(p, {0.24f, 0.6f}, {0.46f, 0.5f}, 0.06f);
    return Union(Union(palm, knuckles), thumb);
}

float Jump(vec2 p) {
    float arrow = Union(Segment(p, {0.5f, 0.7f}, {0.5f, 0.22f}, 0.06f),
                        Polygon(p, {{0.28f, 0.36f}, {0.5f, 0.1f}, {0.72f, 0.36f}}));
    float ground = Segment(p, {0.2f, 0.88f}, {0.8f, 0.88f}, 0.04f);
    return Union(arrow, ground);
}

float Eye(vec2 p) {
    // Taking the absolute value turns the filled ellipse into its outline, and subtracting 0.04
    // makes that a band about 0.08 wide, centred on the edge.
    float outline = std::abs(Ellipse(p, {0.5f, 0.5f}, {0.4f, 0.22f})) - 0.04f;
    float pupil = Circle(p, {0.5f, 0.5f}, 0.12f);
    return Union(outline, pupil);
}

// The fingers start inside the palm, so their lower caps are hidden by it.
float Hand(vec2 p) {
    float palm = Box(p, {0.5f, 0.66f}, {0.2f, 0.18f}, 0.08f);
    float fingers = Union(Union(Segment(p, {0.36f, 0.58f}, {0.36f, 0.24f}, 0.055f),
                                Segment(p, {0.48f, 0.56f}, {0.48f, 0.16f}, 0.055f)),
                          Union(Segment(p, {0.6f, 0.58f}, {0.6f, 0.2f}, 0.055f),
                                Segment(p, {0.7f, 0.62f}, {0.74f, 0.34f}, 0.05f)));
    float thumb = Segment(p, {0.32f, 0.72f}, {0.16f, 0.52f}, 0.055f);
    return Union(Union(palm, fingers), thumb);
}

float Bow(vec2 p) {
    // The limbs bend away from the string; the arrow is nocked across it.
    float limbs = Arc(p, {0.2f, 0.5f}, 0.42f, 0.06f, -1.1f, 1.1f);
    // The ends of the limbs, computed from the same centre, radius and angles as the arc above, at
    // about (0.39, 0.13) and (0.39, 0.87). Change them together or the string comes off the bow.
    vec2 top = vec2(0.2f, 0.5f) + 0.42f * vec2(std::cos(-1.1f), std::sin(-1.1f));
    vec2 bottom = vec2(0.2f, 0.5f) + 0.42f * vec2(std::cos(1.1f), std::sin(1.1f));
    float string = Segment(p, top, bottom, 0.012f);
    float shaft = Segment(p, {0.3f, 0.5f}, {0.8f, 0.5f}, 0.016f);
    float head = Polygon(p, {{0.78f, 0.43f}, {0.92f, 0.5f}, {0.78f, 0.57f}});
    float fletch = Polygon(p, {{0.3f, 0.5f},
                               {0.22f, 0.42f},
                               {0.28f, 0.42f},
                               {0.36f, 0.5f},
                               {0.28f, 0.58f},
                               {0.22f, 0.58f}});
    return Union(Union(limbs, string), Union(Union(shaft, head), fletch));
}

float SingleArrow(vec2 p) {
    // Here the offsets along the shaft are plain sprite units, not fractions of a length as in the
    // swords.
    vec2 o(0.12f, 0.88f), dir = glm::normalize(vec2(1, -1));
    float shaft = Segment(p, Along(o, dir, 0.1f, 0), Along(o, dir, 0.85f, 0), 0.022f);
    float head = Polygon(
        p, {Along(o, dir, 0.8f, -0.08f), Along(o, dir, 1.02f, 0), Along(o, dir, 0.8f, 0.08f)});
    // Two strokes that slant back from one point on the shaft, 0.2 along it.
    float fletch = Union(Segment(p, Along(o, dir, 0.04f, -0.07f), Along(o, dir, 0.2f, 0), 0.02f),
                         Segment(p, Along(o, dir, 0.04f, 0.07f), Along(o, dir, 0.2f, 0), 0.02f));
    return Union(Union(shaft, head), fletch);
}

float Flag(vec2 p) {
    float pole = Segment(p, {0.24f, 0.1f}, {0.24f, 0.92f}, 0.035f);
    float knob = Circle(p, {0.24f, 0.09f}, 0.05f);
    // A cloth with a swallow-tail notch, waving a little.
    auto wave = [](float x) { return 0.035f * std::sin((x - 0.27f) * 9.0f); };
    std::vector<vec2> cloth;
    for (int i = 0; i <= 8; ++i) {
        float x = 0.27f + 0.58f * float(i) / 8.0f;
        cloth.push_back({x, 0.14f + wave(x)});
    }
    // The notch: this vertex lies at x = 0.7, left of the cloth's end at 0.85, and makes the
    // outline concave.
    cloth.push_back({0.7f, 0.33f + wave(0.85f) * 0.5f});
    // The bottom edge runs back from right to left, so the outline goes once round without
    // crossing itself.
    for (int i = 8; i >= 0; --i) {
        float x = 0.27f + 0.58f * float(i) / 8.0f;
        cloth.push_back({x, 0.52f + wave(x)});
    }
    return Union(Union(pole, knob), Polygon(p, cloth));
}

float Shield(vec2 p) {
    std::vector<vec2> pts = {{0.5f, 0.08f}, {0.84f, 0.2f}, {0.84f, 0.46f}};
    // t = 0 and t = 1 are left out because those points, (0.84, 0.46) and (0.5, 0.92), are added
    // separately; a repeated vertex would give Polygon an edge of no length.
    for (int i = 1; i < 10; ++i) {
        float t = float(i) / 10.0f;
        // Right flank curving to the point at the bottom.
        pts.push_back({0.84f - 0.34f * t * t, 0.46f + 0.46f * t});
    }
    pts.push_back({0.5f, 0.92f});
    // The mirror image of the right flank, walked with t falling so that it climbs from the point
    // back to the top.
    for (int i = 9; i >= 1; --i) {
        float t = float(i) / 10.0f;
        pts.push_back({0.16f + 0.34f * t * t, 0.46f + 0.46f * t});
    }
    pts.push_back({0.16f, 0.46f});
    pts.push_back({0.16f, 0.2f});
    return Polygon(p, pts);
}

float Heart(vec2 p) {
    // The two lobes overlap in the middle, and the polygon's upper corners lie near their outer
    // sides, so the outline runs on from lobe to tip.
    float lobes = Union(Circle(p, {0.34f, 0.38f}, 0.19f), Circle(p, {0.66f, 0.38f}, 0.19f));
    float tip = Polygon(p, {{0.165f, 0.45f}, {0.5f, 0.86f}, {0.835f, 0.45f}, {0.5f, 0.3f}});
    return Union(lobes, tip);
}

float Gear(vec2 p) {
    float d = Circle(p, C, 0.3f);
    for (int i = 0; i < 8; ++i) {
        // Turns the pixel instead of the tooth, so one box at the top serves for all eight, 45
        // degrees apart. The box reaches down to y = 0.24 and the disc begins at 0.2, so each
        // tooth overlaps the disc.
        vec2 q = Rotate(p, C, -float(i) * kPi / 4.0f);
        d = Union(d, Box(q, {0.5f, 0.14f}, {0.075f, 0.1f}, 0.02f));
    }
    // The hole is cut last, from the disc and teeth together.
    return Cut(d, Circle(p, C, 0.12f));
}

// The two states differ in the height of the arch, 0.08 higher when open, and in where the left
// leg ends.
float Lock(vec2 p, bool open) {
    float body = Box(p, {0.5f, 0.64f}, {0.28f, 0.22f}, 0.05f);
    float shackleArc = Arc(p, {0.5f, open ? 0.3f : 0.38f}, 0.16f, 0.075f, kPi, 2 * kPi);
    // When open, this leg with its cap ends at about 0.40, above the body's top at 0.42, so a gap
    // shows. Closed, it runs into the body. Its radius of 0.0375 is half the arc's thickness of
    // 0.075, so the two match in width.
    float leftLeg =
        Segment(p, {0.34f, open ? 0.3f : 0.38f}, {0.34f, open ? 0.36f : 0.46f}, 0.0375f);
    float rightLeg = Segment(p, {0.66f, open ? 0.3f : 0.38f}, {0.66f, 0.46f}, 0.0375f);
    float shackle = Union(shackleArc, open ? leftLeg : Union(leftLeg, rightLeg));
    // The right leg reaches into the body in both states and holds the open shackle to it.
    if (open) shackle = Union(shackle, rightLeg);
    float keyhole =
        Union(Circle(p, {0.5f, 0.6f}, 0.055f),
              Polygon(p, {{0.47f, 0.62f}, {0.53f, 0.62f}, {0.56f, 0.76f}, {0.44f, 0.76f}}));
    return Cut(Union(body, shackle), keyhole);
}

// Built on first use, which C++ makes safe when several threads arrive together, and only read
// afterwards. The row order is the order of Names and decides between sprites of equal height in
// the atlas, so a new row can move others.
const std::vector<SpriteDef>& Defs() {
    // Never destroyed: the painting worker may still be at it while the process ends.
    static const auto& defs = *new std::vector<SpriteDef>{
        {"white", 8, 8, {0, 0, 0, 0}, [](Canvas& k) { k.Fill([](vec2) { return -1.0f; }); }},
        {"panel",
         64,
         64,
         {24, 24, 24, 24},
         [](Canvas& k) { k.Fill([](vec2 p) {
                             // The half extent of 0.49 leaves 0.01, about 0.6 pixels at 64, free
                             // on each side, so the soft edge fits inside the sprite.
                             return Box(p, C, {0.49f, 0.49f}, 0.3f);
                         }); }},
        {"panel_outline",
         64,
         64,
         {24, 24, 24, 24},
         [](Canvas& k) {
             // A band 0.08 wide, about 5 pixels, whose outer edge lies at 0.45 + 0.04 = 0.49, the
             // same as the panel's, so the two line up when drawn over each other.
             k.Fill([](vec2 p) { return std::abs(Box(p, C, {0.45f, 0.45f}, 0.27f)) - 0.04f; });
         }},
        {"button",
         64,
         64,
         {22, 22, 22, 22},
         [](Canvas& k) {
             // A lighter top half and a darker lip at the bottom read as a raised key.
             k.Shade(
                 [](vec2 p) {
                     return Box(p, C, {0.49f, 0.49f}, 0.25f);
                 },
                 [](vec2 p) {
                     // At 64 rows, rows 0 to 28 get the full shade, 29 to 54 the middle one and 55
                     // to 63 the lip, which lies within the bottom border of 22.
                     float s = p.y > 0.86f ? 0.72f : (p.y < 0.45f ? 1.0f : 0.92f);
                     return vec4(s, s, s, 1);
                 });
         }},
        {"key",
         64,
         64,
         {22, 22, 22, 22},
         [](Canvas& k) {
             // A key of a row that one of them is chosen from (levels): the raised key a shade
             // below its colour, so that the chosen one ("key_lit") can be brighter.
             k.Shade(
                 [](vec2 p) {
                     return Box(p, C, {0.49f, 0.49f}, 0.25f);
                 },
                 [](vec2 p) {
                     // The same steps as the button, each at about 0.84 of its shade; change the
                     // two together to keep them related.
                     float s = p.y > 0.86f ? 0.6f : (p.y < 0.45f ? 0.84f : 0.77f);
                     return vec4(s, s, s, 1);
                 });
         }},
        {"key_lit",
         64,
         64,
         {24, 24, 24, 24},
         [](Canvas& k) {
             // The chosen key: its full colour inside a bright rim and a glow, so it reads as
             // lit rather than as switched off.
             k.Shade(
                 [](vec2 p) {
                     // Covers almost the whole sprite; the colour's alpha below shapes the glow
                     // inside it.
                     return Box(p, C, {0.5f, 0.5f}, 0.3f);
                 },
                 [](vec2 p) {
                     float d = Box(p, C, {0.42f, 0.42f}, 0.24f);
                     // t is 1 inside the inner box and falls to 0 at 0.08 outside it, which is the
                     // sprite's edge (0.42 + 0.08 = 0.5). Halfway, d = 0.04 gives t = 0.5 and an
                     // alpha of 0.35.
                     float t = std::clamp(1.0f - d / 0.08f, 0.0f, 1.0f);
                     return vec4(1, 1, 1, 0.7f * t);
                 });
             // The rim covers half extents of about 0.417 to 0.473. It comes after the glow, so it
             // lies over it.
             k.Fill([](vec2 p) { return std::abs(Box(p, C, {0.445f, 0.445f}, 0.26f)) - 0.028f; });
             k.Shade(
                 [](vec2 p) {
                     // The key's face ends at 0.39, short of the rim, and the glow shows in the
                     // narrow gap between them.
                     return Box(p, C, {0.39f, 0.39f}, 0.2f);
                 },
                 [](vec2 p) {
                     float s = p.y > 0.82f ? 0.8f : (p.y < 0.45f ? 1.0f : 0.95f);
                     return vec4(s, s, s, 1);
                 });
         }},
        {"pill",
         64,
         64,
         {31, 31, 31, 31},
         [](Canvas& k) { k.Fill([](vec2 p) {
                             // With the radius equal to the half extent this is a circle. Borders
                             // of 31 out of 64 leave two pixels in the middle.
                             return Box(p, C, {0.49f, 0.49f}, 0.49f);
                         }); }},
        {"frame",
         64,
         64,
         {16, 16, 16, 16},
         [](Canvas& k) {
             k.Fill([](vec2 p) { return std::abs(Box(p, C, {0.46f, 0.46f}, 0.1f)) - 0.04f; });
         }},
        {"gradient",
         8,
         64,
         {0, 0, 0, 0},
         [](Canvas& k) {
             // Opaque white at the top fading evenly to clear at the bottom: the alpha is about
             // 0.99 in the first row and 0.01 in the last.
             k.Shade([](vec2) { return -1.0f; }, [](vec2 p) { return vec4(1, 1, 1, 1 - p.y); });
         }},
        {"vignette",
         64,
         36,
         {0, 0, 0, 0},
         [](Canvas& k) {
             k.Shade([](vec2) { return -1.0f; },
                     [](vec2 p) {
                         // Scaled so that the middle of each side is at distance 1 and the corners
                         // are at 1.41. The alpha is 0 up to 0.55 and full from 1.15 on; at the
                         // middle of a side, r = 0.75 gives 0.56.
                         vec2 d = (p - C) * vec2(2.0f, 2.0f);
                         float r = std::clamp((glm::length(d) - 0.55f) / 0.6f, 0.0f, 1.0f);
                         return vec4(1, 1, 1, r * r);
                     });
         }},
        {"glow",
         64,
         64,
         {0, 0, 0, 0},
         [](Canvas& k) {
             k.Shade([](vec2 p) { return Circle(p, C, 0.5f); },
                     [](vec2 p) {
                         // Squaring makes the light gather in the centre: halfway out t is 0.5 and
                         // the alpha 0.25. It reaches zero at the disc's edge, so no outline
                         // shows.
                         float t = std::clamp(1 - glm::length(p - C) / 0.5f, 0.0f, 1.0f);
                         return vec4(1, 1, 1, t * t);
                     });
         }},
        {"circle",
         96,
         96,
         {0, 0, 0, 0},
         [](Canvas& k) { k.Fill([](vec2 p) { return Circle(p, C, 0.48f); }); }},
        {"ring",
         96,
         96,
         {0, 0, 0, 0},
         [](Canvas& k) { k.Fill([](vec2 p) { return Ring(p, C, 0.42f, 0.12f); }); }},
        {"lock",
         96,
         96,
         {0, 0, 0, 0},
         [](Canvas& k) { k.Fill([](vec2 p) { return Lock(p, false); }); }},
        {"lock_open",
         96,
         96,
         {0, 0, 0, 0},
         [](Canvas& k) { k.Fill([](vec2 p) { return Lock(p, true); }); }},
        {"coin",
         96,
         96,
         {0, 0, 0, 0},
         [](Canvas& k) {
             // The layers go from the largest to the smallest, each over the last; in another
             // order the full discs would hide the details.
             k.Fill([](vec2 p) { return Circle(p, C, 0.47f); }, {0.78f, 0.55f, 0.1f, 1});
             k.Fill([](vec2 p) { return Circle(p, C, 0.39f); }, {0.98f, 0.78f, 0.22f, 1});
             k.Fill([](vec2 p) { return Ring(p, C, 0.33f, 0.025f); }, {0.85f, 0.62f, 0.12f, 1});
             // Computed once and captured by value, so the ten vertices are not worked out again
             // for each pixel.
             auto star = StarPoints(C, 0.22f, 0.09f);
             k.Fill([star](vec2 p) { return Polygon(p, star); }, {0.88f, 0.64f, 0.14f, 1});
         }},
        {"pause",
         96,
         96,
         {0, 0, 0, 0},
         [](Canvas& k) {
             k.Fill([](vec2 p) {
                 return Union(Box(p, {0.34f, 0.5f}, {0.1f, 0.32f}, 0.03f),
                              Box(p, {0.66f, 0.5f}, {0.1f, 0.32f}, 0.03f));
             });
         }},
        {"play",
         96,
         96,
         {0, 0, 0, 0},
         [](Canvas& k) {
             k.Fill([](vec2 p) {
                 return Polygon(p, {{0.3f, 0.18f}, {0.82f, 0.5f}, {0.3f, 0.82f}}) - 0.03f;
             });
         }},
        {"sound_on",
         96,
         96,
         {0, 0, 0, 0},
         [](Canvas& k) {
             k.Fill([](vec2 p) {
                 // Two arcs about one centre, open to the right, reaching 0.8 radians (about 46
                 // degrees) above and below the level.
                 float waves = Union(Arc(p, {0.5f, 0.5f}, 0.15f, 0.06f, -0.8f, 0.8f),
                                     Arc(p, {0.5f, 0.5f}, 0.3f, 0.06f, -0.8f, 0.8f));
                 return Union(Speaker(p), waves);
             });
         }},
        {"sound_off",
         96,
         96,
         {0, 0, 0, 0},
         [](Canvas& k) {
             k.Fill([](vec2 p) {
                 float cross = Union(Segment(p, {0.62f, 0.38f}, {0.86f, 0.62f}, 0.035f),
                                     Segment(p, {0.62f, 0.62f}, {0.86f, 0.38f}, 0.035f));
                 return Union(Speaker(p), cross);
             });
         }},
        {"music", 96, 96, {0, 0, 0, 0}, [](Canvas& k) { k.Fill([](vec2 p) { return Note(p); }); }},
        {"music_off",
         96,
         96,
         {0, 0, 0, 0},
         [](Canvas& k) {
             k.Fill([](vec2 p) {
                 float slash = Segment(p, {0.12f, 0.12f}, {0.88f, 0.88f}, 0.07f);
                 // A wide slash is cut out of the note first and a line half as wide is laid in
                 // the cut, which leaves a clear gap of about 0.035 on either side of the line.
                 return Union(Cut(Note(p), slash),
                              Segment(p, {0.15f, 0.15f}, {0.85f, 0.85f}, 0.035f));
             });
         }},
        {"gear", 96, 96, {0, 0, 0, 0}, [](Canvas& k) { k.Fill([](vec2 p) { return Gear(p); }); }},
        {"arrow_left", 96, 96, {0, 0, 0, 0}, [](Canvas& k) { Arrow(k, kPi); }},
        {"arrow_right", 96, 96, {0, 0, 0, 0}, [](Canvas& k) { Arrow(k, 0); }},
        {"arrow_up", 96, 96, {0, 0, 0, 0}, [](Canvas& k) { Arrow(k, -kPi * 0.5f); }},
        {"arrow_down", 96, 96, {0, 0, 0, 0}, [](Canvas& k) { Arrow(k, kPi * 0.5f); }},
        {"chevron_left", 96, 96, {0, 0, 0, 0}, [](Canvas& k) { Chevron(k, kPi); }},
        {"chevron_right", 96, 96, {0, 0, 0, 0}, [](Canvas& k) { Chevron(k, 0); }},
        {"star",
         96,
         96,
         {0, 0, 0, 0},
         [](Canvas& k) {
             auto star = StarPoints({0.5f, 0.53f}, 0.46f, 0.19f);
             k.Fill([star](vec2 p) { return Polygon(p, star) - 0.01f; });
         }},
        {"star_outline",
         96,
         96,
         {0, 0, 0, 0},
         [](Canvas& k) {
             auto star = StarPoints({0.5f, 0.53f}, 0.43f, 0.18f);
             // A band 0.05 wide along the star's edge. The star is a little smaller than the
             // filled one, which allows for the half of the band that lies outside it.
             k.Fill([star](vec2 p) { return std::abs(Polygon(p, star)) - 0.025f; });
         }},
        {"horse",
         128,
         128,
         {0, 0, 0, 0},
         [](Canvas& k) { k.Fill([](vec2 p) { return Horse(p); }); }},
        {"sword", 96, 96, {0, 0, 0, 0}, [](Canvas& k) { k.Fill([](vec2 p) { return Sword(p); }); }},
        {"bow", 96, 96, {0, 0, 0, 0}, [](Canvas& k) { k.Fill([](vec2 p) { return Bow(p); }); }},
        {"axe", 96, 96, {0, 0, 0, 0}, [](Canvas& k) { k.Fill([](vec2 p) { return Axe(p); }); }},
        {"katana",
         96,
         96,
         {0, 0, 0, 0},
         [](Canvas& k) { k.Fill([](vec2 p) { return Katana(p); }); }},
        {"great_sword",
         96,
         96,
         {0, 0, 0, 0},
         [](Canvas& k) { k.Fill([](vec2 p) { return GreatSword(p); }); }},
        {"fist", 96, 96, {0, 0, 0, 0}, [](Canvas& k) { k.Fill([](vec2 p) { return Fist(p); }); }},
        {"jump", 96, 96, {0, 0, 0, 0}, [](Canvas& k) { k.Fill([](vec2 p) { return Jump(p); }); }},
        {"eye", 96, 96, {0, 0, 0, 0}, [](Canvas& k) { k.Fill([](vec2 p) { return Eye(p); }); }},
        {"hand", 96, 96, {0, 0, 0, 0}, [](Canvas& k) { k.Fill([](vec2 p) { return Hand(p); }); }},
        {"arrow",
         96,
         96,
         {0, 0, 0, 0},
         [](Canvas& k) { k.Fill([](vec2 p) { return SingleArrow(p); }); }},
        {"flag", 96, 96, {0, 0, 0, 0}, [](Canvas& k) { k.Fill([](vec2 p) { return Flag(p); }); }},
        {"shield",
         96,
         96,
         {0, 0, 0, 0},
         [](Canvas& k) { k.Fill([](vec2 p) { return Shield(p); }); }},
        {"heart", 96, 96, {0, 0, 0, 0}, [](Canvas& k) { k.Fill([](vec2 p) { return Heart(p); }); }},
        {"check",
         96,
         96,
         {0, 0, 0, 0},
         [](Canvas& k) {
             k.Fill([](vec2 p) {
                 return Union(Segment(p, {0.18f, 0.52f}, {0.4f, 0.74f}, 0.07f),
                              Segment(p, {0.4f, 0.74f}, {0.82f, 0.28f}, 0.07f));
             });
         }},
        {"close",
         96,
         96,
         {0, 0, 0, 0},
         [](Canvas& k) {
             k.Fill([](vec2 p) {
                 return Union(Segment(p, {0.22f, 0.22f}, {0.78f, 0.78f}, 0.07f),
                              Segment(p, {0.22f, 0.78f}, {0.78f, 0.22f}, 0.07f));
             });
         }},
        {"home",
         96,
         96,
         {0, 0, 0, 0},
         [](Canvas& k) {
             k.Fill([](vec2 p) {
                 float roof = Polygon(p, {{0.5f, 0.12f}, {0.9f, 0.48f}, {0.1f, 0.48f}}) - 0.02f;
                 float walls = Box(p, {0.5f, 0.66f}, {0.28f, 0.22f}, 0.02f);
                 float door = Box(p, {0.5f, 0.76f}, {0.08f, 0.13f}, 0.02f);
                 return Cut(Union(roof, walls), door);
             });
         }},
        {"restart",
         96,
         96,
         {0, 0, 0, 0},
         [](Canvas& k) {
             k.Fill([](vec2 p) {
                 // Runs from -1.1 to about 4.56 radians, which leaves a gap of roughly 36 degrees
                 // in the circle before the arrowhead.
                 float arc = Arc(p, C, 0.3f, 0.09f, -1.1f, kPi * 1.45f);
                 // The arc's starting point, where the head sits, at about (0.64, 0.23). Its
                 // radius and angle repeat those of the arc and must change with them.
                 vec2 end = C + 0.3f * vec2(std::cos(-1.1f), std::sin(-1.1f));
                 float head = Polygon(p, {end + vec2(-0.16f, -0.08f), end + vec2(0.12f, -0.12f),
                                          end + vec2(0.06f, 0.16f)});
                 return Union(arc, head);
             });
         }},
        {"info",
         96,
         96,
         {0, 0, 0, 0},
         [](Canvas& k) {
             k.Fill([](vec2 p) {
                 float dot = Circle(p, {0.5f, 0.3f}, 0.065f);
                 float bar = Box(p, {0.5f, 0.6f}, {0.055f, 0.17f}, 0.02f);
                 // The letter is a hole in the disc, so whatever lies behind the sprite shows
                 // through it.
                 return Cut(Circle(p, C, 0.47f), Union(dot, bar));
             });
         }},
        {"video",
         96,
         96,
         {0, 0, 0, 0},
         [](Canvas& k) {
             k.Fill([](vec2 p) {
                 float screen = Box(p, C, {0.42f, 0.3f}, 0.08f);
                 float play = Polygon(p, {{0.42f, 0.36f}, {0.64f, 0.5f}, {0.42f, 0.64f}});
                 return Cut(screen, play);
             });
         }},
        {"health",
         96,
         96,
         {0, 0, 0, 0},
         [](Canvas& k) {
             k.Fill([](vec2 p) {
                 return Union(Box(p, C, {0.14f, 0.38f}, 0.04f), Box(p, C, {0.38f, 0.14f}, 0.04f));
             });
         }},
        {"grenade",
         96,
         96,
         {0, 0, 0, 0},
         [](Canvas& k) {
             k.Fill([](vec2 p) {
                 float body = Ellipse(p, {0.48f, 0.6f}, {0.27f, 0.31f});
                 float grooves = Union(Segment(p, {0.22f, 0.6f}, {0.74f, 0.6f}, 0.015f),
                                       Segment(p, {0.48f, 0.32f}, {0.48f, 0.9f}, 0.015f));
                 float cap = Box(p, {0.48f, 0.25f}, {0.1f, 0.06f}, 0.02f);
                 float lever = Segment(p, {0.56f, 0.21f}, {0.78f, 0.42f}, 0.03f);
                 float pin = Ring(p, {0.34f, 0.18f}, 0.07f, 0.03f);
                 // The grooves are cut from the body before the other parts are joined on, so the
                 // cap and lever stay whole where a groove would cross them.
                 return Union(Union(Cut(body, grooves), cap), Union(lever, pin));
             });
         }},
        {"timer",
         96,
         96,
         {0, 0, 0, 0},
         [](Canvas& k) {
             k.Fill([](vec2 p) {
                 vec2 c(0.5f, 0.56f);
                 float face = Ring(p, c, 0.34f, 0.07f);
                 float hands = Union(Segment(p, c, {0.5f, 0.36f}, 0.035f),
                                     Segment(p, c, {0.64f, 0.62f}, 0.035f));
                 float button = Box(p, {0.5f, 0.12f}, {0.08f, 0.04f}, 0.015f);
                 return Union(Union(face, hands), button);
             });
         }},
        {"crosshair",
         96,
         96,
         {0, 0, 0, 0},
         [](Canvas& k) {
             k.Fill([](vec2 p) {
                 float ring = Ring(p, C, 0.3f, 0.05f);
                 float ticks = Union(Union(Segment(p, {0.5f, 0.06f}, {0.5f, 0.3f}, 0.025f),
                                           Segment(p, {0.5f, 0.7f}, {0.5f, 0.94f}, 0.025f)),
                                     Union(Segment(p, {0.06f, 0.5f}, {0.3f, 0.5f}, 0.025f),
                                           Segment(p, {0.7f, 0.5f}, {0.94f, 0.5f}, 0.025f)));
                 return Union(Union(ring, ticks), Circle(p, C, 0.04f));
             });
         }},
        {"marker",
         96,
         96,
         {0, 0, 0, 0},
         [](Canvas& k) {
             k.Fill([](vec2 p) {
                 float head = Circle(p, {0.5f, 0.38f}, 0.28f);
                 float tip = Polygon(p, {{0.26f, 0.5f}, {0.5f, 0.94f}, {0.74f, 0.5f}});
                 // The hole shares the head's centre and is cut after the tip is joined on, so the
                 // tip cannot fill it.
                 return Cut(Union(head, tip), Circle(p, {0.5f, 0.38f}, 0.11f));
             });
         }},
        {"player_arrow",
         96,
         96,
         {0, 0, 0, 0},
         [](Canvas& k) {
             k.Fill([](vec2 p) {
                 // The vertex at (0.5, 0.68) lies above the two rear corners and forms the notch
                 // at the back.
                 return Polygon(p, {{0.5f, 0.08f}, {0.84f, 0.88f}, {0.5f, 0.68f}, {0.16f, 0.88f}}) -
                        0.01f;
             });
         }},
        {"swipe",
         96,
         96,
         {0, 0, 0, 0},
         [](Canvas& k) {
             k.Fill([](vec2 p) {
                 float shaft = Segment(p, {0.25f, 0.5f}, {0.75f, 0.5f}, 0.045f);
                 float left = Polygon(p, {{0.08f, 0.5f}, {0.3f, 0.3f}, {0.3f, 0.7f}});
                 float right = Polygon(p, {{0.92f, 0.5f}, {0.7f, 0.3f}, {0.7f, 0.7f}});
                 return Union(shaft, Union(left, right));
             });
         }},
        {"minimap_frame",
         128,
         128,
         {0, 0, 0, 0},
         [](Canvas& k) {
             k.Fill([](vec2 p) { return Ring(p, C, 0.46f, 0.06f); });
             k.Fill([](vec2 p) {
                 // The tip touches the sprite's top edge, slightly beyond the ring, which sets
                 // this side apart from the short ticks on the other three.
                 float north = Polygon(p, {{0.5f, 0.0f}, {0.56f, 0.1f}, {0.44f, 0.1f}});
                 float ticks = Union(Segment(p, {0.5f, 0.86f}, {0.5f, 0.92f}, 0.012f),
                                     Union(Segment(p, {0.08f, 0.5f}, {0.14f, 0.5f}, 0.012f),
                                           Segment(p, {0.86f, 0.5f}, {0.92f, 0.5f}, 0.012f)));
                 return Union(north, ticks);
             });
         }},
        {"joystick_base",
         128,
         128,
         {0, 0, 0, 0},
         [](Canvas& k) {
             // A faint disc at alpha 0.3; the ring and arrowheads painted after it are opaque and
             // stand out on it.
             k.Fill([](vec2 p) { return Circle(p, C, 0.47f); }, {1, 1, 1, 0.3f});
             k.Fill([](vec2 p) { return Ring(p, C, 0.46f, 0.03f); });
             for (int i = 0; i < 4; ++i) {
                 k.Fill([i](vec2 p) {
                     // One arrowhead at the top, repeated in quarter turns by turning the sample
                     // point.
                     vec2 q = Rotate(p, C, -float(i) * kPi * 0.5f);
                     return Polygon(q, {{0.5f, 0.07f}, {0.56f, 0.15f}, {0.44f, 0.15f}});
                 });
             }
         }},
        {"joystick_knob",
         96,
         96,
         {0, 0, 0, 0},
         [](Canvas& k) {
             k.Shade([](vec2 p) { return Circle(p, C, 0.47f); },
                     [](vec2 p) {
                         // The brightest point lies up and to the left of the centre. The farthest
                         // point of the edge is about 0.6 away, so the shade falls from 1 to about
                         // 0.7.
                         float t = glm::length(p - vec2(0.42f, 0.4f)) / 0.6f;
                         float s = 1.0f - 0.3f * t;
                         return vec4(s, s, s, 1);
                     });
         }},
    };
    return defs;
}

}  // namespace

// In table order, built once on the first call; the returned reference stays valid until the
// program ends.
const std::vector<std::string>& SpriteLibrary::Names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const SpriteDef& d : Defs()) n.push_back(d.name);
        return n;
    }();
    return names;
}

namespace {

// A search through the table, null for an unknown name. The pointer stays valid because the table
// is not changed once built.
const SpriteDef* DefNamed(const std::string& name) {
    for (const SpriteDef& d : Defs())
        if (name == d.name) return &d;
    return nullptr;
}

// Paints a sprite into its place (x, y) of dst.
void PaintInto(const SpriteDef& d, Image& dst, int x, int y) {
    // Replaces the whole rectangle, clear pixels included, without blending. The caller must make
    // sure that it fits inside dst at (x, y).
    Canvas canvas(d.width, d.height);
    d.draw(canvas);
    for (int py = 0; py < d.height; ++py) {
        for (int px = 0; px < d.width; ++px) {
            // Keeps the rounded result within 0..255; a value above 1 would otherwise wrap round
            // in the byte. 0.5 becomes 127.5 and rounds to 128.
            glm::vec4 c = glm::clamp(canvas.At(px, py), glm::vec4(0), glm::vec4(1));
            uint8_t* out = dst.At(x + px, y + py);
            for (int k = 0; k < 4; ++k) out[k] = uint8_t(std::lround(c[k] * 255.0f));
        }
    }
}

}  // namespace

// Places the sprites and paints them all before returning.
SpriteLibrary::SpriteLibrary() : SpriteLibrary(true) {}

// Gives the same positions and atlas size as a painted library but no pixels: Find works, Extract
// returns an empty image, and Paint supplies single sprites.
SpriteLibrary SpriteLibrary::Placed() {
    return SpriteLibrary(false);
}

// Paints one sprite into an image of its own size, without the atlas or other member state. An
// unknown name gives an empty image.
Image SpriteLibrary::Paint(const std::string& name) {
    const SpriteDef* d = DefNamed(name);
    if (!d) return {};
    Image img(d->width, d->height);
    PaintInto(*d, img, 0, 0);
    return img;
}

// The layout is worked out in full before paint is looked at, so placed and painted libraries
// agree on every position and a sprite painted later fits its place.
SpriteLibrary::SpriteLibrary(bool paint) {
    // Each sprite keeps this margin on all sides, so neighbours are four pixels apart and
    // filtering at one's edge does not pick up the other. No sprite may be wider than 1020, since
    // a new shelf would not make it fit.
    const int atlasWidth = 1024, pad = 2;

    // Shelf packing, tallest first.
    std::vector<const SpriteDef*> order;
    for (const SpriteDef& d : Defs()) order.push_back(&d);
    // The stable sort leaves sprites of equal height in table order, so the layout comes out the
    // same on every run.
    std::stable_sort(order.begin(), order.end(),
                     [](const SpriteDef* a, const SpriteDef* b) { return a->height > b->height; });
    // x and y are where the next sprite goes, and shelf is the tallest height on the current row.
    int x = pad, y = pad, shelf = 0;
    std::vector<SpriteInfo> placed;
    for (const SpriteDef* d : order) {
        // Starts a new row when the sprite and its margin would pass the right edge. The three
        // 128-pixel sprites take x = 2, 134 and 266, then six 96-pixel ones follow from 398 to
        // 898; the next would start at 998 and need 1096, so it goes to x = 2, y = 2 + 128 + 4 =
        // 134.
        if (x + d->width + pad > atlasWidth) {
            x = pad;
            y += shelf + 2 * pad;
            shelf = 0;
        }
        SpriteInfo info;
        info.x = x;
        info.y = y;
        info.width = d->width;
        info.height = d->height;
        info.border = d->border;
        // Kept in step with order: placed[i] belongs to order[i], which the loops below rely on.
        placed.push_back(info);
        x += d->width + 2 * pad;
        shelf = std::max(shelf, d->height);
    }
    // Whole blocks of rows, with the padding below the last shelf.
    atlasWidth_ = atlasWidth;
    // Rounds up to a multiple of 64: 700 rows, for example, become 704.
    atlasHeight_ = (y + shelf + pad + 63) / 64 * 64;
    // A second pass, because the texture coordinates need the final height, known only once
    // everything is placed.
    for (size_t i = 0; i < order.size(); ++i) {
        SpriteInfo& info = placed[i];
        // Left, top, right and bottom as shares of the atlas, measured at the outer edges of the
        // sprite's pixels.
        info.uv = glm::vec4(float(info.x) / float(atlasWidth_), float(info.y) / float(atlasHeight_),
                            float(info.x + info.width) / float(atlasWidth_),
                            float(info.y + info.height) / float(atlasHeight_));
        sprites_[order[i]->name] = info;
    }
    // Leaves atlas_ without pixels, which is how Extract tells that nothing was painted; the size
    // and the sprite table are already filled in.
    if (!paint) return;

    atlas_ = Image(atlasWidth_, atlasHeight_);
    // Transparent white, as in the canvas, so bilinear filtering at the edges stays white.
    for (size_t i = 0; i < atlas_.rgba.size(); i += 4)
        atlas_.rgba[i] = atlas_.rgba[i + 1] = atlas_.rgba[i + 2] = 255;
    // Sprites are independent, so they are painted on several cores into their own places.
    std::atomic<size_t> next{0};
    auto work = [&] {
        // Each thread takes the next free index, and the atomic counter hands each one out once,
        // so a slow sprite does not hold up the rest. The rectangles do not overlap, so writing to
        // the shared atlas needs no lock.
        for (size_t i = next++; i < order.size(); i = next++)
            PaintInto(*order[i], atlas_, placed[i].x, placed[i].y);
    };
#if defined(__EMSCRIPTEN__)
    unsigned helpers = 0;  // the browser build has no threads
#else
    // One less than the number of cores, since the calling thread paints too, and at most seven.
    // hardware_concurrency may return 0 when the number is unknown; that counts as one core and
    // gives no helpers.
    unsigned helpers = std::min(7u, std::max(1u, std::thread::hardware_concurrency()) - 1);
#endif
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < helpers; ++i) threads.emplace_back(work);
    // With no helpers, this call paints everything on its own.
    work();
    // The threads use this constructor's locals by reference, so all must finish before it
    // returns; after this the atlas is complete.
    for (std::thread& t : threads) t.join();
}

// Null for an unknown name. The pointer leads into this library's own table, so it must not
// outlive the library.
const SpriteInfo* SpriteLibrary::Find(const std::string& name) const {
    auto it = sprites_.find(name);
    return it == sprites_.end() ? nullptr : &it->second;
}

// Copies a sprite's pixels without the margin around them. The image is empty when the name is
// unknown or the atlas was never painted.
Image SpriteLibrary::Extract(const std::string& name) const {
    const SpriteInfo* s = Find(name);
    if (!s || atlas_.rgba.empty()) return {};
    Image out(s->width, s->height);
    for (int y = 0; y < s->height; ++y)
        for (int x = 0; x < s->width; ++x)
            std::copy_n(atlas_.At(s->x + x, s->y + y), 4, out.At(x, y));
    return out;
}

}  // namespace iron::backend
