/*
 * Paints square textures from names such as "checker:#ff00ff:#000000:8" and caches them by name.
 * Generate splits the name at its colons, finds the pattern in PatternTable, checks colours and
 * count, and runs that pattern's painter over the pixels. The painters share a seeded hash noise
 * that repeats at the edges, so a name gives the same tileable noise each time. Get puts the cache
 * in front of Generate and stores the "missing" checker for a bad name, which bad_ remembers for
 * IsValid.
 */
#include "backend/TextureLibrary.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <functional>

#include "engine/Log.h"

namespace iron::backend {
namespace {

constexpr int N = TextureLibrary::kSize;
constexpr float kTau = 6.28318530718f;

// Gives at least one part, and keeps empty ones: "a::b" yields "a", "" and "b". Generate can
// therefore read parts[0] unchecked, and an empty colour reaches ParseHexColor, which refuses it.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t p = s.find(sep, start);
        parts.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos) break;
        start = p + 1;
    }
    return parts;
}

// Unsigned arithmetic wraps by definition, so the same cell and seed always give the same value.
uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

float Lattice(int x, int y, int periodX, int periodY, uint32_t seed) {
    // The second modulo brings negative cells into range: with period 8, -1 becomes 7 and 8
    // becomes 0. This wrap is what makes the noise tile; periods must be above zero.
    uint32_t px = uint32_t(((x % periodX) + periodX) % periodX);
    uint32_t py = uint32_t(((y % periodY) + periodY) % periodY);
    return float(Hash(px, py, seed) & 0xffffu) / 65535.0f;
}

// Value noise over the texture square, periodX by periodY cells, wrapping at the edges.
float ValueNoise(float u, float v, int periodX, int periodY, uint32_t seed) {
    float x = u * float(periodX), y = v * float(periodY);
    int ix = int(std::floor(x)), iy = int(std::floor(y));
    float fx = x - float(ix), fy = y - float(iy);
    // Smoothstep flattens the slope at cell borders so the grid does not show; 0.25 becomes 0.156.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    auto at = [&](int dx, int dy) { return Lattice(ix + dx, iy + dy, periodX, periodY, seed); };
    float a = at(0, 0), b = at(1, 0), c = at(0, 1), d = at(1, 1);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Adds four octaves, each with twice the cells and half the weight of the one before. The weights
// sum to 0.9375, and dividing by that brings the result back to 0..1. Whole-number periods keep
// each octave tiling.
float Fbm(float u, float v, int period, uint32_t seed) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < 4; ++o) {
        sum += amp * ValueNoise(u, v, period << o, period << o, seed + uint32_t(o) * 101u);
        norm += amp;
        amp *= 0.5f;
    }
    return sum / norm;
}

glm::vec4 Mix(const glm::vec4& a, const glm::vec4& b, float t) {
    return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}

// Samples at pixel centres and clamps before converting to bytes, so a painter may overshoot 1, as
// the brick tone does. The callback runs only during this call, which is why painters can capture
// their colours by reference.
Image Paint(const std::function<glm::vec4(float u, float v, int x, int y)>& f) {
    Image img(N, N);
    for (int y = 0; y < N; ++y) {
        for (int x = 0; x < N; ++x) {
            glm::vec4 c = glm::clamp(f((float(x) + 0.5f) / N, (float(y) + 0.5f) / N, x, y),
                                     glm::vec4(0), glm::vec4(1));
            uint8_t* p = img.At(x, y);
            for (int i = 0; i < 4; ++i) p[i] = uint8_t(std::lround(c[i] * 255.0f));
        }
    }
    return img;
}

// Soft edge for a band of width w around a boundary, in texture units, so patterns do not
// shimmer when minified.
float Smooth(float d, float w = 1.0f / N) {
    // Takes a signed distance and returns 0.5 on the boundary, reaching 0 and 1 half a width to
    // each side: d 0.005 with w 0.02 gives 0.75.
    return std::clamp(0.5f + d / w, 0.0f, 1.0f);
}

struct PatternInfo {
    int colours;  // how many colours the pattern takes
    // Zero marks a pattern that accepts no count.
    int defaultCount;
    // Receives exactly as many colours as stated above, since Generate checks that first; painters
    // index them without a test.
    std::function<Image(const std::vector<glm::vec4>&, int)> paint;
};

// A vector rather than a map, so Patterns() lists the names in this order.
const std::vector<std::pair<std::string, PatternInfo>>& PatternTable() {
    static const std::vector<std::pair<std::string, PatternInfo>> patterns = {
        {"solid",
         {1, 0,
          [](const std::vector<glm::vec4>& c, int) {
              return Paint([&](float, float, int, int) { return c[0]; });
          }}},
        {"checker",
         {2, 8,
          [](const std::vector<glm::vec4>& c, int n) {
              return Paint([&, n](float, float, int x, int y) {
                  // Multiplying before dividing gives n cells even when n does not divide N. With
                  // an even count the colours also alternate across the tiled edge.
                  return ((x * n / N + y * n / N) % 2) ? c[1] : c[0];
              });
          }}},
        {"stripes",
         {2, 8,
          [](const std::vector<glm::vec4>& c, int n) {
              return Paint(
                  [&, n](float, float, int, int y) { return ((y * n / N) % 2) ? c[1] : c[0]; });
          }}},
        {"vstripes",
         {2, 8,
          [](const std::vector<glm::vec4>& c, int n) {
              return Paint(
                  [&, n](float, float, int x, int) { return ((x * n / N) % 2) ? c[1] : c[0]; });
          }}},
        {"diagonal",
         {2, 8,
          [](const std::vector<glm::vec4>& c, int n) {
              return Paint([&, n](float, float, int x, int y) {
                  // Moving N pixels along either axis advances n bands, so an even count continues
                  // unbroken from tile to tile.
                  return ((((x + y) * n / N) % 2) != 0) ? c[1] : c[0];
              });
          }}},
        {"dots",
         {2, 8,
          [](const std::vector<glm::vec4>& c, int n) {
              return Paint([&, n](float u, float v, int, int) {
                  float fu = u * n - std::floor(u * n) - 0.5f,
                        fv = v * n - std::floor(v * n) - 0.5f;
                  // Positive inside a dot of radius 0.3 cells. Dividing by n below turns cells
                  // into the texture units Smooth expects: 0.2 cells at n 8 is 0.025.
                  float d = 0.3f - std::sqrt(fu * fu + fv * fv);
                  return Mix(c[0], c[1], Smooth(d / float(n)));
              });
          }}},
        {"noise",
         {2, 8,
          [](const std::vector<glm::vec4>& c, int n) {
              return Paint(
                  [&, n](float u, float v, int, int) { return Mix(c[0], c[1], Fbm(u, v, n, 7u)); });
          }}},
        {"wood",
         {2, 6,
          [](const std::vector<glm::vec4>& c, int n) {
              return Paint([&, n](float u, float v, int, int) {
                  // Rings run along u; the grain wobbles them so boards do not look printed.
                  float wobble = Fbm(u, v, 4, 11u) * 2.0f - 1.0f;
                  // The wobble shifts a ring by up to 0.6 of its spacing. A whole n lets the sine
                  // end where it began, so the rings tile.
                  float ring = std::sin((v * float(n) + wobble * 0.6f) * kTau) * 0.5f + 0.5f;
                  // Few cells along u and many along v draw the grain out into streaks along the
                  // rings.
                  float grain = ValueNoise(u, v, 8, 64, 3u) * 0.25f;
                  // Cubing narrows the bands of the second colour: a ring value of 0.5 contributes
                  // only 0.1. Ring and grain can sum to 1.05, which Mix clamps.
                  return Mix(c[0], c[1], std::pow(ring, 3.0f) * 0.8f + grain);
              });
          }}},
        {"cloth",
         {2, 32,
          [](const std::vector<glm::vec4>& c, int n) {
              return Paint([&, n](float u, float v, int, int) {
                  // The twill repeats every four threads, so a count divisible by four, like the
                  // default 32, joins up at the edges.
                  int tx = int(u * n), ty = int(v * n);
                  // 2/2 twill: the weft shows where the diagonal count is in its upper half.
                  bool weft = ((tx + ty) % 4) < 2;
                  float fu = u * n - float(tx), fv = v * n - float(ty);
                  // Brightness runs from 0.7 at a cell's sides to 1 in its middle, which makes the
                  // thread look round.
                  float thread = weft ? std::sin(fu * 3.14159f) : std::sin(fv * 3.14159f);
                  glm::vec4 base = weft ? c[1] : c[0];
                  glm::vec4 shade = base * (0.7f + 0.3f * thread);
                  // The shading scaled alpha as well, so the colour's own alpha is put back.
                  shade.a = base.a;
                  return shade;
              });
          }}},
        {"brick",
         {2, 8,
          [](const std::vector<glm::vec4>& c, int n) {
              return Paint([&, n](float u, float v, int, int) {
                  float row = v * float(n);
                  int r = int(row);
                  // Half as many columns as rows makes bricks twice as wide as high: 8 rows get 4
                  // columns. The minimum of 1 covers n = 1, where the period would otherwise be
                  // zero.
                  int cols = std::max(1, n / 2);
                  float x = u * float(cols) + ((r % 2) ? 0.5f : 0.0f);
                  float fx = x - std::floor(x), fy = row - float(r);
                  float edge = std::min({fx, 1 - fx, (fy)*2, (1 - fy) * 2});
                  // Full mortar up to an edge value of 0.05, fading to none at 0.07.
                  float mortar = 1.0f - Smooth(edge - 0.06f, 0.02f);
                  // One tone per brick, from 0.85 to 1.15. In shifted rows the brick cut by the
                  // right edge has index cols, which Lattice wraps to 0, so both halves match
                  // across the tile.
                  float tone = 0.85f + 0.3f * Lattice(int(std::floor(x)), r, cols, n, 5u);
                  glm::vec4 brick = c[0] * tone;
                  brick.a = c[0].a;
                  return Mix(brick, c[1], mortar);
              });
          }}},
        {"camo",
         {3, 4,
          [](const std::vector<glm::vec4>& c, int n) {
              return Paint([&, n](float u, float v, int, int) {
                  // Different seeds keep the two patch layers independent; the third colour is
                  // mixed in last and covers the second where they overlap.
                  float a = Fbm(u, v, n, 21u), b = Fbm(u, v, n, 42u);
                  glm::vec4 out = c[0];
                  out = Mix(out, c[1], Smooth(a - 0.5f, 0.01f));
                  out = Mix(out, c[2], Smooth(b - 0.55f, 0.01f));
                  return out;
              });
          }}},
    };
    return patterns;
}

}  // namespace

// Accepts 3, 6 or 8 digits after '#'; other lengths give nothing. A short digit is divided by 15,
// so "8" gives 0.533, the same as "88" over 255.
std::optional<glm::vec4> ParseHexColor(const std::string& text) {
    if (text.size() < 2 || text[0] != '#') return std::nullopt;
    std::string h = text.substr(1);
    // Checking each character first means stoul below cannot throw or accept a sign or a space.
    for (char ch : h)
        if (!std::isxdigit(static_cast<unsigned char>(ch))) return std::nullopt;
    auto hex = [&](size_t i, size_t len) {
        return float(std::stoul(h.substr(i, len), nullptr, 16)) / (len == 1 ? 15.0f : 255.0f);
    };
    if (h.size() == 3) return glm::vec4(hex(0, 1), hex(1, 1), hex(2, 1), 1.0f);
    if (h.size() == 6) return glm::vec4(hex(0, 2), hex(2, 2), hex(4, 2), 1.0f);
    if (h.size() == 8) return glm::vec4(hex(0, 2), hex(2, 2), hex(4, 2), hex(6, 2));
    return std::nullopt;
}

const std::vector<std::string>& TextureLibrary::Patterns() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const auto& [name, info] : PatternTable()) n.push_back(name);
        return n;
    }();
    return names;
}

// On failure the reason goes to error, which may be null. Names are checked in full before any
// pixel is painted.
std::optional<Image> TextureLibrary::Generate(const std::string& name, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<Image> {
        if (error) *error = why;
        return std::nullopt;
    };
    static const std::pair<const char*, const char*> shorthands[] = {
        {"white", "solid:#ffffff"},
        {"black", "solid:#000000"},
        {"grey", "solid:#808080"},
        {"missing", "checker:#ff00ff:#000000:8"},
    };
    // Only a whole name matches, and the expansions contain colons, so this recursion goes one
    // level deep.
    for (const auto& [shortName, full] : shorthands)
        if (name == shortName) return Generate(full, error);

    std::vector<std::string> parts = Split(name, ':');
    const PatternInfo* info = nullptr;
    for (const auto& [pattern, s] : PatternTable())
        if (pattern == parts[0]) info = &s;
    if (!info) return fail("unknown pattern \"" + parts[0] + "\"");

    size_t args = parts.size() - 1;
    size_t colours = size_t(info->colours);
    // The count is optional and comes last: checker takes two colours, so a third argument is read
    // as its count. For solid an extra argument is an error.
    bool hasCount = info->defaultCount > 0 && args == colours + 1;
    if (args != colours && !hasCount)
        return fail("\"" + parts[0] + "\" takes " + std::to_string(colours) + " colour(s)" +
                    (info->defaultCount > 0 ? " and an optional count" : ""));
    std::vector<glm::vec4> cs;
    for (size_t i = 0; i < colours; ++i) {
        std::optional<glm::vec4> c = ParseHexColor(parts[1 + i]);
        if (!c) return fail("\"" + parts[1 + i] + "\" is not a colour like #rrggbb");
        cs.push_back(*c);
    }
    int count = info->defaultCount;
    if (hasCount) {
        const std::string& t = parts.back();
        // At most three plain digits, so stoi cannot overflow or meet a sign.
        if (t.empty() || t.size() > 3 ||
            !std::all_of(t.begin(), t.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
            return fail("\"" + t + "\" is not a count between 1 and 128");
        count = std::stoi(t);
        // A count of zero would be a zero period in the noise, and above N the cells would be
        // smaller than a pixel.
        if (count < 1 || count > N) return fail("\"" + t + "\" is not a count between 1 and 128");
    }
    return info->paint(cs, count);
}

// A bad name is logged once, because the substitute is cached under that name and later calls
// return before Generate.
const Image& TextureLibrary::Get(const std::string& name) {
    auto it = cache_.find(name);
    if (it != cache_.end()) return it->second;
    std::string error;
    std::optional<Image> img = Generate(name, &error);
    if (!img) {
        Log::Write("texture \"" + name + "\": " + error + "; drawing the missing texture");
        bad_.insert(name);
        // This shorthand expands to a valid checker, so img holds a value when it is moved from
        // below.
        img = Generate("missing");
    }
    return cache_.emplace(name, std::move(*img)).first->second;
}

// An image already cached under the name stays and is the one returned; the new one is used only
// for an unknown name.
const Image& TextureLibrary::Adopt(const std::string& name, Image image) {
    return cache_.try_emplace(name, std::move(image)).first->second;
}

bool TextureLibrary::IsValid(const std::string& name) {
    // Called for its effect: bad_ is filled only when Get has tried the name, so this check may
    // also paint and cache the texture.
    Get(name);
    return !bad_.count(name);
}

}  // namespace iron::backend
