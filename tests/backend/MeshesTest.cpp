/*
 * Checks the geometry that BuildPrimitive and BuildTerrain return, on the CPU alone, without
 * drawing anything. One parameterised test runs over a table of shapes, comparing bounds and then
 * walking the index list three at a time to compare each triangle's winding with its normals. The
 * terrain tests build a small ramp whose heights and slope can be worked out by hand, then pass in
 * fields that cannot make a surface or that hold non-finite heights.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "backend/Meshes.h"

namespace iron::backend {
namespace {

struct PrimitiveCase {
    // Also becomes the suffix of the generated test's name, so it must be unique in the table and
    // hold only letters, digits and underscores.
    const char* name;
    Primitive primitive;
    glm::vec3 boundsMin, boundsMax;
    bool closed;  // a solid: every face looks away from the centre
};

class PrimitiveMesh : public ::testing::TestWithParam<PrimitiveCase> {};

// Sizes follow the editors the content comes from; winding and normals must agree, or back-face
// culling eats faces and lighting turns inside out.
TEST_P(PrimitiveMesh, HasTheEditorSizeAndFacesPointOutwards) {
    const PrimitiveCase& c = GetParam();
    MeshData m = BuildPrimitive(c.primitive);
    // Fatal checks, since the loop below reads indices in threes and would run past the end on a
    // partial triangle.
    ASSERT_FALSE(m.indices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(m.boundsMin[i], c.boundsMin[i], 1e-4f) << "axis " << i;
        EXPECT_NEAR(m.boundsMax[i], c.boundsMax[i], 1e-4f) << "axis " << i;
    }
    for (const Vertex& v : m.vertices) EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
    int faces = 0;
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        ASSERT_LT(m.indices[i + 2], m.vertices.size());
        const Vertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]],
                     &d = m.vertices[m.indices[i + 2]];
        // The cross product follows the winding: swapping two corners flips its sign. Its length
        // is twice the triangle's area.
        glm::vec3 n = glm::cross(b.position - a.position, d.position - a.position);
        if (glm::length(n) < 1e-7f) continue;  // the pole of a sphere: zero area
        ++faces;
        // Only the sign of the dot product matters, so the sum needs no normalising.
        glm::vec3 shading = a.normal + b.normal + d.normal;
        EXPECT_GT(glm::dot(n, shading), 0.0f)
            << "triangle " << i / 3 << " winds against its normals";
        // The solids are convex and centred on the origin, so a triangle's centroid doubles as an
        // outward direction. The plane lies at y = 0, where this product would be zero.
        if (c.closed) {
            glm::vec3 centre = (a.position + b.position + d.position) / 3.0f;
            EXPECT_GT(glm::dot(n, centre), 0.0f) << "triangle " << i / 3 << " faces inwards";
        }
    }
    // Fails if every triangle was skipped as degenerate, which would leave the checks above
    // untested.
    EXPECT_GT(faces, 0);
}

INSTANTIATE_TEST_SUITE_P(
    All, PrimitiveMesh,
    ::testing::Values(
        PrimitiveCase{"Box", Primitive::Box, glm::vec3(-0.5f), glm::vec3(0.5f), true},
        PrimitiveCase{"Sphere", Primitive::Sphere, glm::vec3(-0.5f), glm::vec3(0.5f), true},
        PrimitiveCase{"Capsule", Primitive::Capsule, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
        PrimitiveCase{"Cylinder", Primitive::Cylinder, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
        PrimitiveCase{"Cone", Primitive::Cone, glm::vec3(-0.5f), glm::vec3(0.5f), true},
        PrimitiveCase{"Plane", Primitive::Plane, {-5, 0, -5}, {5, 0, 5}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TerrainMesh, FollowsTheHeightsAndTiltsNormalsDownhill) {
    // A ramp rising along x by 1 per unit: normals lean towards -x by 45 degrees.
    HeightField f;
    f.rows = 3;
    f.cols = 5;
    // Five columns span 4 units and three rows span 2, so cells are 1 by 1 and the slope is
    // exactly 1.
    f.size = {4, 2};
    for (int r = 0; r < f.rows; ++r)
        for (int c = 0; c < f.cols; ++c) f.heights.push_back(float(c));
    MeshData m = BuildTerrain(f);
    ASSERT_EQ(m.vertices.size(), 15u);
    // 2 x 4 cells, two triangles each, three indices per triangle: 48.
    EXPECT_EQ(m.indices.size(), size_t(2 * 4 * 2 * 3));
    EXPECT_NEAR(m.boundsMax.x, 4, 1e-5f);
    EXPECT_NEAR(m.boundsMax.z, 2, 1e-5f);
    EXPECT_NEAR(m.boundsMax.y, 4, 1e-5f);
    // Row 1, column 2 is vertex 7, an interior point with neighbours on all sides; its height
    // equals its column, 2.
    const Vertex& mid = m.vertices[1 * 5 + 2];
    EXPECT_NEAR(mid.position.y, 2, 1e-5f);
    // A slope of 1 gives the normal (-1, 1, 0) / sqrt(2), about (-0.707, 0.707, 0).
    EXPECT_NEAR(mid.normal.x, -std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(mid.normal.y, std::sqrt(0.5f), 1e-4f);
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        const glm::vec3 &a = m.vertices[m.indices[i]].position,
                        &b = m.vertices[m.indices[i + 1]].position,
                        &c = m.vertices[m.indices[i + 2]].position;
        EXPECT_GT(glm::cross(b - a, c - a).y, 0.0f) << "terrain must face up";
    }
}

TEST(TerrainMesh, UnusableFieldsGiveAnEmptyMeshNotACrash) {
    struct Case {
        const char* what;
        int rows, cols;
        // Set apart from rows and cols so the two can disagree: 4 x 4 needs 16 heights, and one
        // case gives 15.
        size_t heights;
        glm::vec2 size;
    } cases[] = {
        {"one row", 1, 4, 4, {10, 10}},
        {"too few heights", 4, 4, 15, {10, 10}},
        {"zero width", 4, 4, 16, {0, 10}},
        {"negative rows", -3, 4, 16, {10, 10}},
    };
    for (const Case& c : cases) {
        HeightField f;
        f.rows = c.rows;
        f.cols = c.cols;
        f.heights.assign(c.heights, 1.0f);
        f.size = c.size;
        MeshData m = BuildTerrain(f);
        EXPECT_TRUE(m.indices.empty()) << c.what;
    }
    HeightField nan;
    nan.rows = nan.cols = 2;
    nan.heights = {0, NAN, INFINITY, 0};
    MeshData m = BuildTerrain(nan);
    for (const Vertex& v : m.vertices) {
        EXPECT_TRUE(std::isfinite(v.position.y));
        EXPECT_TRUE(std::isfinite(v.normal.x) && std::isfinite(v.normal.y));
    }
}

}  // namespace
}  // namespace iron::backend
