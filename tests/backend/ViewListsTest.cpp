// The renderer's front end without GL: what is in view, at which detail, in which order, and
// the shadow map's box and casters, checked on the lists themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "backend/Meshes.h"
#include "backend/ViewLists.h"

namespace iron::backend {
namespace {

// Meshes with the real primitives' bounds and textures numbered by name, as the back end has.
class FakeResources : public ViewResources {
  public:
    // The radius is half the box's diagonal, so the sphere encloses the whole box: a cube of side
    // 1 gets about 0.87. The coarse shape copies the same figures, so only its address tells it
    // from the full one.
    FakeResources() {
        for (int i = 0; i < kPrimitiveCount; ++i) {
            if (Primitive(i) == Primitive::Terrain) continue;
            MeshData data = BuildPrimitive(Primitive(i));
            full[size_t(i)].centre = (data.boundsMin + data.boundsMax) * 0.5f;
            full[size_t(i)].radius = glm::length(data.boundsMax - data.boundsMin) * 0.5f;
            coarse[size_t(i)] = full[size_t(i)];
        }
    }
    // Null stands for a draw that has no mesh. The other pointers lead into this object, so it
    // must outlive the use of any list built from it.
    const MeshShape* Mesh(const MeshDraw& d) override {
        if (d.primitive == Primitive::Terrain) return nullptr;
        return &full[size_t(d.primitive)];
    }
    const MeshShape* Coarse(Primitive p) override { return &coarse[size_t(p)]; }
    // The number is the name's place in the list plus one, so 0 is never handed out and a repeated
    // name keeps its number: wood, brick, wood gives 1, 2, 1. The counter rises on repeats too.
    unsigned Texture(const std::string& name) override {
        ++textureAsks;
        auto it = std::find(names.begin(), names.end(), name);
        if (it == names.end()) it = names.insert(names.end(), name);
        return unsigned(it - names.begin()) + 1;
    }
    std::array<MeshShape, kPrimitiveCount> full{}, coarse{};
    std::vector<std::string> names;
    int textureAsks = 0;
};

MeshDraw At(Primitive p, glm::vec3 pos, float scale = 1, std::string texture = {}) {
    MeshDraw d;
    d.primitive = p;
    d.model = glm::scale(glm::translate(glm::mat4(1), pos), glm::vec3(scale));
    d.material.texture = std::move(texture);
    return d;
}

// Looking along +z from the origin.
RenderFrame Ahead(int quality = 2) {
    RenderFrame f;
    f.quality = quality;
    f.camera.position = {0, 0, 0};
    return f;
}

constexpr int kW = 640, kH = 360;

// Each row draws one sphere, which must land either in the opaque list or in the culled count.
// meshDraws stays 1 both ways, as it counts what was asked for.
TEST(ViewLists, CullsWhatCannotShowAndCountsIt) {
    struct Case {
        const char* what;
        glm::vec3 pos;
        float alpha;
        bool fogLikeSky;
        bool drawn;
    } cases[] = {
        {"ahead", {0, 0, 10}, 1, false, true},
        {"behind the camera", {0, 0, -10}, 1, false, false},
        {"far off to the side", {200, 0, 10}, 1, false, false},
        {"fully transparent", {0, 0, 10}, 0, false, false},
        {"wholly in fog that matches the sky", {0, 0, 100}, 1, true, false},
        {"in fog of another colour than the sky", {0, 0, 100}, 1, false, true},
        {"half in the fog's end", {0, 0, 40.5f}, 1, true, true},
    };
    for (const Case& c : cases) {
        RenderFrame f = Ahead(3);
        // In the last row the centre at 40.5 lies past the fog's end at 40 and the sphere is still
        // drawn, so the cull must judge by the near side, not the centre.
        f.fog = {true, {0.5f, 0.6f, 0.7f}, 5, 40};
        // Full fog hides a shape only against a background of the same colour. Against black, the
        // sphere at 100 would still show as a fog-coloured patch.
        f.clearColor = c.fogLikeSky ? glm::vec4(0.5f, 0.6f, 0.7f, 1) : glm::vec4(0, 0, 0, 1);
        f.meshes = {At(Primitive::Sphere, c.pos)};
        f.meshes[0].material.color.a = c.alpha;
        FakeResources res;
        ViewLists v = BuildViewLists(f, kW, kH, res);
        EXPECT_EQ(v.meshDraws, 1) << c.what;
        EXPECT_EQ(v.opaque.size(), c.drawn ? 1u : 0u) << c.what;
        EXPECT_EQ(v.culled, c.drawn ? 0 : 1) << c.what;
    }
    // A draw without a mesh (a broken height field) is culled, never listed.
    RenderFrame f = Ahead();
    f.meshes = {At(Primitive::Terrain, {0, 0, 10})};
    FakeResources res;
    ViewLists v = BuildViewLists(f, kW, kH, res);
    EXPECT_EQ(v.culled, 1);
    EXPECT_TRUE(v.opaque.empty() && v.transparent.empty());
    EXPECT_EQ(res.textureAsks, 0) << "no texture is made for what is not drawn";
}

// Coarse detail needs the option on, a round shape and a small size on screen. The rows take these
// away in turn: the sphere at 5 is too large, one at 200 has the option off, and the box and plane
// are not round.
TEST(ViewLists, SmallRoundShapesOnScreenAreDrawnCoarseOnlyWhenAllowed) {
    struct Case {
        Primitive p;
        float distance;
        bool lod;
        bool coarse;
    } cases[] = {
        {Primitive::Sphere, 5, true, false},    {Primitive::Sphere, 200, true, true},
        {Primitive::Sphere, 200, false, false}, {Primitive::Capsule, 200, true, true},
        {Primitive::Box, 200, true, false},     {Primitive::Plane, 400, true, false},
    };
    for (const Case& c : cases) {
        RenderFrame f = Ahead();
        f.meshes = {At(c.p, {0, 0, c.distance})};
        FakeResources res;
        ViewLists v = BuildViewLists(f, kW, kH, res, {c.lod});
        ASSERT_EQ(v.opaque.size(), 1u);
        const MeshShape* want = c.coarse ? &res.coarse[size_t(c.p)] : &res.full[size_t(c.p)];
        EXPECT_EQ(v.opaque[0].mesh, want) << int(c.p) << " at " << c.distance;
        EXPECT_EQ(v.coarseDraws, c.coarse ? 1 : 0);
    }
}

TEST(ViewLists, OpaqueDrawsGroupByLookThenNearToFarAndBlendedOnesFarToNear) {
    RenderFrame f = Ahead();
    f.meshes = {At(Primitive::Box, {0, 0, 30}, 1, "wood"), At(Primitive::Box, {0, 0, 10}),
                At(Primitive::Box, {0, 0, 20}, 1, "wood"), At(Primitive::Box, {0, 0, 25}),
                At(Primitive::Sphere, {1, 0, 12}),         At(Primitive::Sphere, {0, 0, 8}),
                At(Primitive::Sphere, {0, 0, 15}),         At(Primitive::Box, {0, 0, 40})};
    // Half alpha sends the spheres at 8 and 15 and the box at 40 to the transparent list. What
    // stays is plain boxes at 10 and 25, wooden ones at 20 and 30 and a sphere at 12, which a sort
    // by distance alone would mix.
    f.meshes[5].material.color.a = 0.5f;
    f.meshes[6].material.color.a = 0.5f;
    f.meshes[7].material.color.a = 0.5f;
    FakeResources res;
    ViewLists v = BuildViewLists(f, kW, kH, res);
    ASSERT_EQ(v.opaque.size(), 5u);
    ASSERT_EQ(v.transparent.size(), 3u);
    // Draws that look alike are neighbours (one instanced batch each), near to far inside.
    for (size_t i = 1; i < v.opaque.size(); ++i) {
        const ViewItem &a = v.opaque[i - 1], &b = v.opaque[i];
        bool same = a.texture == b.texture && a.draw->primitive == b.draw->primitive;
        if (same) {
            EXPECT_LE(a.distance, b.distance) << i;
        }
    }
    // The loop above skips neighbours that look different, so it would miss a look split into two
    // runs. Here three unbroken runs give two changes and 3 groups, and a split would add at least
    // one.
    int groups = 1;
    for (size_t i = 1; i < v.opaque.size(); ++i)
        groups += v.opaque[i].texture != v.opaque[i - 1].texture ||
                  v.opaque[i].draw->primitive != v.opaque[i - 1].draw->primitive;
    EXPECT_EQ(groups, 3) << "plain boxes, wooden boxes, plain spheres";
    EXPECT_EQ(v.transparent[0].draw, &f.meshes[7]);
    EXPECT_EQ(v.transparent[1].draw, &f.meshes[6]);
    EXPECT_EQ(v.transparent[2].draw, &f.meshes[5]);
    // A mirroring transform is told apart (its winding turns round) and never shares a batch.
    f.meshes = {At(Primitive::Box, {0, 0, 10}), At(Primitive::Box, {0, 0, 12})};
    // A scale of -1 on one axis makes the determinant negative but keeps the position, so the
    // boxes agree in primitive and texture and differ in handedness.
    f.meshes[1].model = glm::scale(f.meshes[1].model, glm::vec3(-1, 1, 1));
    // The earlier lists point into the vector that was just refilled, so v must not be read
    // through from here on.
    ViewLists m = BuildViewLists(f, kW, kH, res);
    ASSERT_EQ(m.opaque.size(), 2u);
    EXPECT_NE(m.opaque[0].mirrored, m.opaque[1].mirrored);
}

// A batch takes its place from its nearest member and brings the rest along: the wooden box at 30
// comes second, ahead of the plain box at 14, and the sphere at 40 comes before the floor placed
// at 20.
TEST(ViewLists, BatchesGoNearToFarAndTheGroundAfterWhatStandsOnIt) {
    RenderFrame f = Ahead();
    f.meshes = {At(Primitive::Plane, {0, -1, 20}, 4), At(Primitive::Box, {0, 0, 30}, 1, "wood"),
                At(Primitive::Sphere, {0, 0, 18}),    At(Primitive::Box, {1, 0, 9}, 1, "wood"),
                At(Primitive::Box, {0, 0, 14}),       At(Primitive::Sphere, {2, 0, 40})};
    FakeResources res;
    ViewLists v = BuildViewLists(f, kW, kH, res);
    ASSERT_EQ(v.opaque.size(), 6u);
    // Wooden boxes (nearest at 9), the plain box (14), the spheres (18), then the floor.
    const MeshDraw* want[] = {&f.meshes[3], &f.meshes[1], &f.meshes[4],
                              &f.meshes[2], &f.meshes[5], &f.meshes[0]};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(v.opaque[i].draw, want[i]) << i;
}

TEST(ViewLists, TheShadowBoxFollowsTheCameraInStepsAndHoldsItsCasters) {
    // Returns, in this order, whether shadows are on, the light's matrix, the caster count, the
    // texel size and the map size. The std::get indices below rely on that order.
    auto lists = [](int quality, glm::vec3 camera, std::vector<MeshDraw> meshes) {
        RenderFrame f = Ahead(quality);
        f.camera.position = camera;
        f.meshes = std::move(meshes);
        FakeResources res;
        ViewLists v = BuildViewLists(f, kW, kH, res);
        // The lists point into the frame; only the shadow's plain figures are kept here.
        return std::make_tuple(v.shadow.on, v.shadow.lightViewProj, v.shadow.casters.size(),
                               v.shadow.texel, v.shadow.mapSize);
    };
    std::vector<MeshDraw> scene = {At(Primitive::Plane, {0, 0, 10}, 3),
                                   At(Primitive::Box, {0, 0.5f, 10}),
                                   At(Primitive::Box, {0, 0.5f, -10}),  // behind: still casts
                                   At(Primitive::Box, {500, 0.5f, 10})};
    auto [off, m0, n0, t0, s0] = lists(2, {0, 0, 0}, scene);
    EXPECT_FALSE(off) << "no shadows below quality 3";
    auto [on, box, casters, texel, size] = lists(3, {0, 0, 0}, scene);
    EXPECT_TRUE(on);
    EXPECT_EQ(size, 1024);
    EXPECT_EQ(casters, 2u) << "the floor casts nothing; the far box is outside the light's box";
    EXPECT_GT(texel, 0);
    // A move far smaller than a step keeps the box; a move of many steps moves it.
    EXPECT_EQ(std::get<1>(lists(3, {texel * 0.5f, 0, 0}, scene)), box);
    // One step is kShadowSnapTexels texels long. The matrices are compared exactly, so within a
    // step the box must come out identical, not just close.
    EXPECT_NE(std::get<1>(lists(3, {texel * kShadowSnapTexels * 3, 0, 0}, scene)), box);
    EXPECT_EQ(std::get<4>(lists(4, {0, 0, 0}, scene)), 2048);
    // Nothing that casts, no map at all.
    EXPECT_FALSE(std::get<0>(lists(3, {0, 0, 0}, {At(Primitive::Plane, {0, 0, 10})})));
}

// The record compares a new caster list with the one its map was drawn from, within a tolerance.
// Empty or forgotten, it matches nothing.
TEST(ViewLists, AShadowRecordKnowsWhenItsMapStillShowsTheCasters) {
    RenderFrame f = Ahead(3);
    f.meshes = {At(Primitive::Box, {0, 0.5f, 10}), At(Primitive::Sphere, {2, 0.5f, 10})};
    FakeResources res;
    ViewLists drawn = BuildViewLists(f, kW, kH, res);
    ShadowRecord record;
    EXPECT_FALSE(record.Shows(drawn.shadow, 0.01f)) << "nothing drawn yet";
    record.Record(drawn.shadow);
    EXPECT_TRUE(record.Shows(drawn.shadow, 0.01f));
    struct Case {
        const char* what;
        glm::mat4 model;
        bool shows;
    } cases[] = {
        {"a move under the tolerance", glm::translate(f.meshes[0].model, {0.004f, 0, 0}), true},
        {"a move over it", glm::translate(f.meshes[0].model, {0.05f, 0, 0}), false},
        {"a turn whose far corner moves over it",
         glm::rotate(f.meshes[0].model, 0.05f, glm::vec3(0, 1, 0)), false},
    };
    // A move of 0.004 stays under the tolerance of 0.01, and 0.05 goes over it. The turn keeps the
    // box's position, yet a corner 0.7 from the axis travels about 0.7 * 0.05 = 0.035, so
    // comparing positions alone would miss it.
    for (const Case& c : cases) {
        RenderFrame g = f;
        g.meshes[0].model = c.model;
        ViewLists now = BuildViewLists(g, kW, kH, res);
        EXPECT_EQ(record.Shows(now.shadow, 0.01f), c.shows) << c.what;
    }
    RenderFrame fewer = f;
    // The box that is left has not moved, so the missing caster itself must be noticed, or the map
    // would keep the sphere's shadow.
    fewer.meshes.pop_back();
    EXPECT_FALSE(record.Shows(BuildViewLists(fewer, kW, kH, res).shadow, 0.01f)) << "one went";
    record.Forget();
    EXPECT_FALSE(record.Shows(drawn.shadow, 0.01f));
}

}  // namespace
}  // namespace iron::backend
