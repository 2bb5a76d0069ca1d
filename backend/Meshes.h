#pragma once
// The primitive meshes, built on the CPU once; the renderer uploads them.
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "backend/RenderFrame.h"

namespace iron::backend {

struct Vertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
};

// Triangles wind counter-clockwise seen from outside, in a right-handed frame.
struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    glm::vec3 boundsMin{0.0f};
    glm::vec3 boundsMax{0.0f};
};

// How finely the round primitives are divided. Coarse is for things a few dozen pixels across
// on screen, where the difference does not show; it has a quarter of the triangles.
enum class Detail { Full, Coarse };
// Box, Sphere, Capsule, Cylinder, Cone, Plane (not Terrain). The box and the plane are the same
// at either detail.
MeshData BuildPrimitive(Primitive primitive, Detail detail = Detail::Full);
// Whether the primitive has a coarse version of its own.
bool HasCoarseDetail(Primitive primitive);
// Smooth normals from the neighbouring heights. A field with fewer than 2 rows or columns, or
// with too few heights, yields an empty mesh.
MeshData BuildTerrain(const HeightField& field);

}  // namespace iron::backend
