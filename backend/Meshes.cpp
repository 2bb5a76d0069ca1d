/*
 * Builds vertex and index lists for the primitives and for height fields, entirely on the CPU.
 * Round shapes start as a side profile, which Revolve sweeps around the y axis; Cap closes flat
 * ends, while the box, the plane and the terrain lay out their own grids. The helpers append to a
 * MeshData and index from its current vertex count, so several can fill one mesh in turn. Bounds
 * come last, once the vertices are in place.
 */
#include "backend/Meshes.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

namespace iron::backend {
namespace {

constexpr float kPi = glm::pi<float>();

// Starts from the first vertex, not from the default zeros, so a mesh lying wholly between y = 5
// and y = 9 does not get a minimum of 0. An empty mesh keeps zero bounds.
void ComputeBounds(MeshData& m) {
    if (m.vertices.empty()) return;
    m.boundsMin = m.boundsMax = m.vertices[0].position;
    for (const Vertex& v : m.vertices) {
        m.boundsMin = glm::min(m.boundsMin, v.position);
        m.boundsMax = glm::max(m.boundsMax, v.position);
    }
}

// Splits the quad along a-c. The indices are absolute, so callers add their own base first.
void AddQuad(MeshData& m, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    // a b c d counter-clockwise
    m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
}

// Each face has four vertices of its own, 24 in all, because a shared corner could hold just one
// normal and the edges would shade as if rounded.
MeshData Box() {
    MeshData m;
    struct Face {
        glm::vec3 n, u, v;
    };
    // u x v == n keeps every face counter-clockwise from outside.
    const Face faces[] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    for (const Face& f : faces) {
        uint32_t base = uint32_t(m.vertices.size());
        const glm::vec2 corners[] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (glm::vec2 c : corners) {
            // For the +x face, corner (-1, -1) gives 0.5 * ((1, 0, 0) + (0, 0, 1) + (0, -1, 0)) =
            // (0.5, -0.5, 0.5) with uv (0, 0).
            glm::vec3 p = 0.5f * (f.n + c.x * f.u + c.y * f.v);
            m.vertices.push_back({p, f.n, (c + 1.0f) * 0.5f});
        }
        AddQuad(m, base, base + 1, base + 2, base + 3);
    }
    return m;
}

// A surface of revolution around y: profile points (radius, y) from bottom to top with their
// 2D normals (radial, y).
struct ProfilePoint {
    float radius, y;
    glm::vec2 normal;
    // Texture coordinate along the profile, 0 at the bottom and 1 at the top.
    float v;
};

// Makes one ring of vertices per profile point and joins neighbouring rings with quads. The
// profile must run from bottom to top, since the reverse order would turn the triangles inside
// out.
void Revolve(MeshData& m, const std::vector<ProfilePoint>& profile, int segments) {
    uint32_t base = uint32_t(m.vertices.size());
    for (const ProfilePoint& p : profile) {
        // The last vertex repeats the first one's position but has u = 1 instead of 0; without it
        // the final segment would squeeze the whole texture backwards.
        for (int s = 0; s <= segments; ++s) {
            float u = float(s) / float(segments);
            float a = u * 2.0f * kPi;
            glm::vec3 dir(std::sin(a), 0, std::cos(a));
            glm::vec3 pos = dir * p.radius + glm::vec3(0, p.y, 0);
            glm::vec3 n = glm::normalize(dir * p.normal.x + glm::vec3(0, p.normal.y, 0));
            m.vertices.push_back({pos, n, {u, p.v}});
        }
    }
    uint32_t ring = uint32_t(segments + 1);
    for (uint32_t r = 0; r + 1 < profile.size(); ++r) {
        for (uint32_t s = 0; s < uint32_t(segments); ++s) {
            // With 24 segments a ring holds 25 vertices, so for base 0, r = 1 and s = 2 the
            // corners are 27, 28, 53 and 52.
            uint32_t a = base + r * ring + s, b = a + 1, c = a + ring + 1, d = a + ring;
            AddQuad(m, a, b, c, d);
        }
    }
}

// A fan around a centre vertex. The rim is not shared with the side from Revolve, so the flat
// normal here leaves a hard edge.
void Cap(MeshData& m, float y, float radius, bool up, int segments) {
    glm::vec3 n(0, up ? 1 : -1, 0);
    uint32_t centre = uint32_t(m.vertices.size());
    m.vertices.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
    for (int s = 0; s <= segments; ++s) {
        float a = float(s) / float(segments) * 2.0f * kPi;
        glm::vec3 p(std::sin(a) * radius, y, std::cos(a) * radius);
        m.vertices.push_back({p, n, {0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)}});
    }
    for (int s = 0; s < segments; ++s) {
        uint32_t a = centre + 1 + uint32_t(s), b = a + 1;
        // Growing angles turn from +z towards +x, which is counter-clockwise seen from above; a
        // cap facing down needs the opposite order.
        if (up)
            m.indices.insert(m.indices.end(), {centre, a, b});
        else
            m.indices.insert(m.indices.end(), {centre, b, a});
    }
}

// Hemisphere rings for spheres and capsules: from the bottom pole up to the top pole, with the
// upper half raised by lift and the lower half lowered by it.
std::vector<ProfilePoint> RoundProfile(float radius, float lift, int stacks) {
    std::vector<ProfilePoint> profile;
    // Length of the whole outline, straight part included. Dividing by it makes v follow distance
    // along the surface, so the texture is not stretched: radius 0.5 and lift 0.5 put the ends of
    // the straight part at v of about 0.31 and 0.69.
    float total = 2.0f * lift + kPi * radius;
    for (int i = 0; i <= stacks; ++i) {
        float t = float(i) / float(stacks);
        float phi = -kPi * 0.5f + t * kPi;  // -90..90 degrees
        float y = std::sin(phi) * radius;
        float r = std::cos(phi) * radius;
        glm::vec2 n(std::cos(phi), std::sin(phi));
        float offset = phi < 0 ? -lift : lift;
        // Chosen by index because phi may not come out as exactly 0. A sphere has no lift and
        // needs no second row.
        if (i == stacks / 2 && lift > 0) {
            // Duplicate the equator so the straight part of a capsule gets its own rows.
            float arc = kPi * 0.5f * radius;
            profile.push_back({r, y - lift, n, arc / total});
            profile.push_back({r, y + lift, n, (arc + 2.0f * lift) / total});
            continue;
        }
        float arc = (phi + kPi * 0.5f) * radius + (phi < 0 ? 0.0f : 2.0f * lift);
        // At a pole the cosine can round to just below zero, and a negative radius would put the
        // vertex on the opposite side.
        profile.push_back({std::max(r, 0.0f), y + offset, n, arc / total});
    }
    return profile;
}

// Segments around, and stacks from pole to pole, at each detail.
int Segments(Detail d) {
    return d == Detail::Full ? 24 : 12;
}
// Keep these even: RoundProfile takes stacks / 2 as the equator.
int Stacks(Detail d) {
    return d == Detail::Full ? 16 : 8;
}

MeshData Sphere(Detail d) {
    MeshData m;
    Revolve(m, RoundProfile(0.5f, 0.0f, Stacks(d)), Segments(d));
    return m;
}

// Radius 0.5 plus lift 0.5 puts the poles at y = -1 and y = 1.
MeshData Capsule(Detail d) {
    MeshData m;
    Revolve(m, RoundProfile(0.5f, 0.5f, Stacks(d)), Segments(d));
    return m;
}

// Two rings are enough for the straight side; the caps bring their own rims.
MeshData Cylinder(Detail d) {
    MeshData m;
    const int seg = Segments(d);
    Revolve(m, {{0.5f, -1.0f, {1, 0}, 0}, {0.5f, 1.0f, {1, 0}, 1}}, seg);
    Cap(m, 1.0f, 0.5f, true, seg);
    Cap(m, -1.0f, 0.5f, false, seg);
    return m;
}

MeshData Cone(Detail d) {
    MeshData m;
    const int seg = Segments(d);
    // Slant normal: the side rises 1 over a run of 0.5.
    glm::vec2 n = glm::normalize(glm::vec2(1.0f, 0.5f));
    // The apex is a ring of zero radius so every segment gets its own normal.
    Revolve(m, {{0.5f, -0.5f, n, 0}, {0.0f, 0.5f, n, 1}}, seg);
    Cap(m, -0.5f, 0.5f, false, seg);
    return m;
}

// An 11 x 11 grid of vertices one unit apart, with the texture spread once over the whole plane.
MeshData Plane() {
    MeshData m;
    const int cells = 10;
    for (int r = 0; r <= cells; ++r) {
        for (int c = 0; c <= cells; ++c) {
            float u = float(c) / cells, v = float(r) / cells;
            m.vertices.push_back({{(u - 0.5f) * 10.0f, 0, (v - 0.5f) * 10.0f}, {0, 1, 0}, {u, v}});
        }
    }
    for (uint32_t r = 0; r < cells; ++r) {
        for (uint32_t c = 0; c < cells; ++c) {
            uint32_t a = r * (cells + 1) + c;
            // Goes along +z before +x so that the quad faces +y; the first one is 0, 11, 12, 1.
            AddQuad(m, a, a + cells + 1, a + cells + 2, a + 1);
        }
    }
    return m;
}

}  // namespace

// Must agree with the cases in BuildPrimitive that pass detail on.
bool HasCoarseDetail(Primitive primitive) {
    return primitive == Primitive::Sphere || primitive == Primitive::Capsule ||
           primitive == Primitive::Cylinder || primitive == Primitive::Cone;
}

MeshData BuildPrimitive(Primitive primitive, Detail detail) {
    MeshData m;
    switch (primitive) {
        case Primitive::Box:
            m = Box();
            break;
        case Primitive::Sphere:
            m = Sphere(detail);
            break;
        case Primitive::Capsule:
            m = Capsule(detail);
            break;
        case Primitive::Cylinder:
            m = Cylinder(detail);
            break;
        case Primitive::Cone:
            m = Cone(detail);
            break;
        case Primitive::Plane:
            m = Plane();
            break;
        // Stays empty here, as terrain needs a height field and goes through BuildTerrain.
        case Primitive::Terrain:
            break;
    }
    ComputeBounds(m);
    return m;
}

MeshData BuildTerrain(const HeightField& f) {
    MeshData m;
    if (f.rows < 2 || f.cols < 2 || f.heights.size() < size_t(f.rows) * size_t(f.cols)) return m;
    // Written as a negated comparison so that NaN is refused as well as zero and negative sizes.
    if (!(f.size.x > 0) || !(f.size.y > 0)) return m;
    float dx = f.size.x / float(f.cols - 1), dz = f.size.y / float(f.rows - 1);
    float tile = f.textureTile > 0 ? f.textureTile : 1.0f;
    // Clamping lets the slope code below ask for neighbours beyond the border. A height that is
    // not finite counts as 0, or it would spread into the normals around it.
    auto h = [&](int r, int c) {
        r = std::clamp(r, 0, f.rows - 1);
        c = std::clamp(c, 0, f.cols - 1);
        float v = f.heights[size_t(r) * size_t(f.cols) + size_t(c)];
        return std::isfinite(v) ? v : 0.0f;
    };
    m.vertices.reserve(size_t(f.rows) * size_t(f.cols));
    for (int r = 0; r < f.rows; ++r) {
        for (int c = 0; c < f.cols; ++c) {
            glm::vec3 p(c * dx, h(r, c), r * dz);
            // Central differences, one-sided at the border.
            float sx = (h(r, c + 1) - h(r, c - 1)) /
                       (float(std::min(c + 1, f.cols - 1) - std::max(c - 1, 0)) * dx);
            // The divisor counts the rows really spanned: two inside the field, one at its border.
            float sz = (h(r + 1, c) - h(r - 1, c)) /
                       (float(std::min(r + 1, f.rows - 1) - std::max(r - 1, 0)) * dz);
            // A surface y = h(x, z) has the normal (-dh/dx, 1, -dh/dz) before scaling; a slope of
            // 1 along x gives about (-0.71, 0.71, 0).
            glm::vec3 n = glm::normalize(glm::vec3(-sx, 1.0f, -sz));
            // World distance sets the uv, so a field 100 wide with a tile of 10 runs u from 0 to
            // 10.
            m.vertices.push_back({p, n, {p.x / tile, p.z / tile}});
        }
    }
    for (int r = 0; r + 1 < f.rows; ++r) {
        for (int c = 0; c + 1 < f.cols; ++c) {
            uint32_t a = uint32_t(r * f.cols + c);
            uint32_t right = a + 1, up = a + uint32_t(f.cols), diag = up + 1;
            AddQuad(m, a, up, diag, right);
        }
    }
    ComputeBounds(m);
    return m;
}

}  // namespace iron::backend
