/*
 * Builds a grid of ground heights from seeded noise, lowers it where cuts overlap it, and answers
 * height queries by interpolating between grid points. Enabled terrains and cuts enter themselves
 * in two static lists: Rebuild reads the cuts, and GroundHeight asks the first terrain listed. A
 * cut changes its list first and then has the listed terrains that are already built regenerate.
 * Heights are stored relative to the object's y, which HeightAt adds back.
 */
#include "kits/render/Terrain.h"

#include <algorithm>
#include <cmath>

#include "engine/Object.h"
#include "engine/Registrar.h"
#include "engine/Registry.h"

namespace {
std::vector<Terrain*>& LiveTerrains() {
    static std::vector<Terrain*> v;
    return v;
}
std::vector<TerrainCut*>& LiveCuts() {
    static std::vector<TerrainCut*> v;
    return v;
}

// Mixes in unsigned arithmetic, where overflow wraps, so negative cells are fine. The low 24 bits
// fit a float exactly, giving 0 to 1 with both ends possible.
float Hash(int x, int z, int seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(z) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xffffff) / static_cast<float>(0xffffff);
}

float Smooth(float t) {
    return t * t * (3.0f - 2.0f * t);
}

// Value noise in 0..1.
float Noise(float x, float z, int seed) {
    // floor rather than a plain cast, which rounds toward zero: x = -0.25 must fall in cell -1
    // with a fraction of 0.75, or the cells on either side of 0 would not join.
    float fx = std::floor(x), fz = std::floor(z);
    int ix = static_cast<int>(fx), iz = static_cast<int>(fz);
    float tx = Smooth(x - fx), tz = Smooth(z - fz);
    float a = Hash(ix, iz, seed), b = Hash(ix + 1, iz, seed);
    float c = Hash(ix, iz + 1, seed), d = Hash(ix + 1, iz + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * tz;
}
}  // namespace

float Terrain::Generate(float x, float z) const {
    float dist = glm::length(glm::vec2(x, z) - flatCenter);
    // With the default radius 120 and blend 60, a point 150 from the centre gets rise 0.5. A blend
    // of 0 makes a sheer step and avoids the division.
    float rise = flatBlend > 0 ? std::clamp((dist - flatRadius) / flatBlend, 0.0f, 1.0f)
                               : (dist > flatRadius ? 1.0f : 0.0f);
    if (rise <= 0) return 0.0f;
    float n = 0, amp = 1, total = 0, freq = noiseScale;
    for (int octave = 0; octave < 3; ++octave) {
        // Each octave has half the weight and twice the frequency of the one before, and its own
        // seed so the layers don't repeat one pattern. Dividing by total (1.75) below brings the
        // sum back to 0..1.
        n += Noise(x * freq, z * freq, seed + octave * 101) * amp;
        total += amp;
        amp *= 0.5f;
        freq *= 2.0f;
    }
    // The 0.35 share keeps fully risen ground off the level: a hillHeight of 12 gives 4.2 to 12.
    return Smooth(rise) * hillHeight * (0.35f + 0.65f * n / total);
}

void Terrain::Rebuild() {
    // Two points a side is the least that leaves n - 1 usable as a divisor and gives HeightAt a
    // cell to read.
    int n = std::max(2, resolution);
    glm::vec3 origin = GetObject() ? GetObject()->Position() : glm::vec3(0);
    heights_.assign(static_cast<size_t>(n) * n, 0.0f);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            float x = origin.x + c * size.x / (n - 1);
            float z = origin.z + r * size.y / (n - 1);
            float h = Generate(x, z);
            for (const TerrainCut* cut : LiveCuts()) {
                float w = cut->Weight(x, z);
                if (w <= 0) continue;
                // The floor is a world height, so it is made relative like h. With h 4, floor -2
                // and weight 0.5 the ground drops to 1; min keeps a floor above the ground from
                // raising it. Overlapping cuts each work on what the previous one left.
                float floor = cut->FloorHeight() - origin.y;
                h = std::min(h, h + (floor - h) * w);
            }
            heights_[static_cast<size_t>(r) * n + c] = h;
        }
    builtResolution_ = n;
    ++revision_;
}

const std::vector<float>& Terrain::Heights() {
    if (heights_.empty()) Rebuild();
    return heights_;
}

float Terrain::HeightAt(float x, float z) {
    Heights();
    // The size the grid was built with, since resolution may have been changed after that.
    int n = builtResolution_;
    glm::vec3 origin = GetObject() ? GetObject()->Position() : glm::vec3(0);
    // Beyond the edge reads the edge; a place that is no number (NaN) reads the first corner,
    // never a height outside the grid.
    auto along = [n](float offset, float extent) {
        float t = extent > 0 ? offset / extent : 0.0f;
        // Written as a negation because comparisons with NaN are false: t < 0 would let it
        // through.
        if (!(t >= 0.0f)) t = 0.0f;
        return std::min(t, 1.0f) * static_cast<float>(n - 1);
    };
    float gx = along(x - origin.x, size.x);
    float gz = along(z - origin.z, size.y);
    // Capped at n - 2 so r + 1 and c + 1 stay in the grid. On the far edge of a 65-point side gx
    // is 64, so c is 63 and tx 1, which reads the last point.
    int c = std::min(static_cast<int>(gx), n - 2), r = std::min(static_cast<int>(gz), n - 2);
    float tx = gx - c, tz = gz - r;
    auto h = [&](int rr, int cc) { return heights_[static_cast<size_t>(rr) * n + cc]; };
    float top = h(r, c) + (h(r, c + 1) - h(r, c)) * tx;
    float bottom = h(r + 1, c) + (h(r + 1, c + 1) - h(r + 1, c)) * tx;
    return origin.y + top + (bottom - top) * tz;
}

float Terrain::GroundHeight(const glm::vec3& position, float fallback) {
    Terrain* t = Active();
    return t ? t->HeightAt(position.x, position.z) : fallback;
}

// The terrain enabled first wins; when it is disabled the next in the list takes over.
Terrain* Terrain::Active() {
    return LiveTerrains().empty() ? nullptr : LiveTerrains().front();
}

void Terrain::RebuildAll() {
    // Only terrains already made: one yet to wake builds itself with the cuts there are then.
    for (Terrain* t : LiveTerrains())
        if (!t->heights_.empty()) t->Rebuild();
}

void Terrain::Awake() {
    Rebuild();
}
void Terrain::OnEnable() {
    LiveTerrains().push_back(this);
}
void Terrain::OnDisable() {
    auto& v = LiveTerrains();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

float TerrainCut::Weight(float x, float z) const {
    glm::vec3 c = GetObject() ? GetObject()->Position() : glm::vec3(0);
    // How far inside the cut's outline the point is, on the nearer axis.
    float inside = std::min(size.x * 0.5f - std::abs(x - c.x), size.y * 0.5f - std::abs(z - c.z));
    if (inside <= 0) return 0.0f;
    if (bankWidth <= 0 || inside >= bankWidth) return 1.0f;
    return Smooth(inside / bankWidth);
}

float TerrainCut::FloorHeight() const {
    return (GetObject() ? GetObject()->Position().y : 0.0f) - depth;
}

const std::vector<TerrainCut*>& TerrainCut::All() {
    return LiveCuts();
}

void TerrainCut::OnEnable() {
    LiveCuts().push_back(this);
    Terrain::RebuildAll();
}

// The cut must leave the list before the rebuild, or the new heights would still contain it.
void TerrainCut::OnDisable() {
    auto& v = LiveCuts();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    Terrain::RebuildAll();
}

namespace {
void RegisterTerrain() {
    auto& r = iron::Registry::Get();
    r.Class<Terrain>("Terrain")
        .Field("size", &Terrain::size, iron::must::Positive{})
        .Field("resolution", &Terrain::resolution)
        .Field("hillHeight", &Terrain::hillHeight)
        .Field("noiseScale", &Terrain::noiseScale)
        .Field("seed", &Terrain::seed)
        .Field("flatCenter", &Terrain::flatCenter)
        .Field("flatRadius", &Terrain::flatRadius)
        .Field("flatBlend", &Terrain::flatBlend)
        .Op("Rebuild", &Terrain::Rebuild);
    r.Class<TerrainCut>("TerrainCut")
        .Field("size", &TerrainCut::size, iron::must::Positive{})
        .Field("depth", &TerrainCut::depth, iron::must::NotNegative{})
        .Field("bankWidth", &TerrainCut::bankWidth, iron::must::NotNegative{});
}
}  // namespace
IRON_REGISTER_CLASSES(RegisterTerrain);
