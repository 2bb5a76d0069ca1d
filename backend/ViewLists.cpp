#include "backend/ViewLists.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <tuple>

#include "backend/Meshes.h"

namespace iron::backend {
namespace {

// Frustum planes (a, b, c, d) with normals pointing inwards.
std::array<glm::vec4, 6> FrustumPlanes(const glm::mat4& m) {
    glm::mat4 t = glm::transpose(m);
    std::array<glm::vec4, 6> p = {t[3] + t[0], t[3] - t[0], t[3] + t[1],
                                  t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    for (glm::vec4& plane : p) plane /= glm::length(glm::vec3(plane));
    return p;
}

bool SphereVisible(const std::array<glm::vec4, 6>& planes, glm::vec3 c, float r) {
    for (const glm::vec4& p : planes)
        if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
    return true;
}

float Det3(const glm::mat4& m) {
    return glm::determinant(glm::mat3(m));
}

bool SameColor(glm::vec3 a, glm::vec3 b) {
    return glm::all(glm::lessThan(glm::abs(a - b), glm::vec3(1.5f / 255.0f)));
}

// The largest of the model's axis lengths: a bounding sphere scaled by it holds the mesh.
float MaxScale(const glm::mat4& m) {
    return std::sqrt(std::max({glm::dot(glm::vec3(m[0]), glm::vec3(m[0])),
                               glm::dot(glm::vec3(m[1]), glm::vec3(m[1])),
                               glm::dot(glm::vec3(m[2]), glm::vec3(m[2]))}));
}

// What the per-draw step needs of the view, worked out once a frame.
struct ViewContext {
    std::array<glm::vec4, 6> planes;
    float viewDet = 1;
    // Pixels across half the view's height per world unit at a distance of one.
    float pixelsPerUnit = 1;
    float fogEnd = 0;
    bool fogCulls = false;
    bool levelOfDetail = true;
};

// Places one draw in the lists: a caster, then in view (opaque or blended) or culled.
void Classify(const MeshDraw& d, const ViewContext& c, ViewResources& res, ViewLists& out) {
    ++out.meshDraws;
    const MeshShape* mesh = res.Mesh(d);
    if (!mesh) {
        ++out.culled;
        return;
    }
    ViewItem item{&d, mesh};
    item.centre = glm::vec3(d.model * glm::vec4(mesh->centre, 1));
    item.radius = mesh->radius * MaxScale(d.model);
    item.mirrored = c.viewDet * Det3(d.model) < 0.0f;
    item.distance = glm::length(item.centre - out.cameraPos);
    // A round primitive that is a few dozen pixels across is drawn coarse: a busy level's
    // frame was bound by the triangles of its many small, far figures, not by pixels.
    if (c.levelOfDetail && HasCoarseDetail(d.primitive) &&
        item.radius * c.pixelsPerUnit < kCoarseBelowPixels * item.distance) {
        item.mesh = res.Coarse(d.primitive);
        ++out.coarseDraws;
    }
    // A flat plane is a floor: it receives shadows but has nothing above it to shade, and
    // drawing it into the shadow map would cost a fill of the whole map.
    if (d.material.color.a > 0.0f && out.quality.shadows && d.primitive != Primitive::Plane)
        out.shadow.casters.push_back(item);
    if (d.material.color.a <= 0.0f || !SphereVisible(c.planes, item.centre, item.radius) ||
        (c.fogCulls && item.distance - item.radius > c.fogEnd)) {
        ++out.culled;
        return;
    }
    item.texture = res.Texture(d.material.texture);
    (d.material.color.a < 1.0f ? out.transparent : out.opaque).push_back(item);
}

void FitShadow(const RenderFrame& frame, ViewLists& out) {
    ShadowView& s = out.shadow;
    s.on = out.quality.shadows && !s.casters.empty();
    if (!s.on) return;
    s.mapSize = out.quality.shadowMapSize;
    s.lightViewProj =
        FitShadowBox(out.cameraPos, out.cameraForward, frame.light.direction, out.quality, s.texel);
    // Casters outside the light's box cannot shade anything we draw.
    auto lightPlanes = FrustumPlanes(s.lightViewProj);
    std::erase_if(s.casters, [&](const ViewItem& i) {
        return !SphereVisible(lightPlanes, i.centre, i.radius);
    });
    std::stable_sort(s.casters.begin(), s.casters.end(),
                     [](const ViewItem& a, const ViewItem& b) { return a.mesh < b.mesh; });
}

// The floor: flat and under what stands on it, so drawn after it.
bool IsGround(const ViewItem& i) {
    return i.draw->primitive == Primitive::Plane || i.draw->primitive == Primitive::Terrain;
}

// Opaque draws as instanced batches (alike draws: one mesh, texture, winding and lighting),
// the batches near to far by their nearest draw and the ground last, near to far inside each:
// what is drawn first hides what is behind it from the shading.
void SortOpaque(std::vector<ViewItem>& items) {
    auto batchKey = [](const ViewItem& i) {
        return std::make_tuple(IsGround(i), i.draw->material.unlit, i.texture, i.mesh, i.mirrored);
    };
    std::sort(items.begin(), items.end(), [&](const ViewItem& a, const ViewItem& b) {
        auto ka = batchKey(a), kb = batchKey(b);
        if (ka != kb) return ka < kb;
        return a.distance < b.distance;
    });
    struct Run {
        size_t first, end;
        bool ground;
        float nearest;
    };
    std::vector<Run> runs;
    for (size_t i = 0; i < items.size();) {
        size_t j = i + 1;
        while (j < items.size() && batchKey(items[j]) == batchKey(items[i])) ++j;
        runs.push_back({i, j, IsGround(items[i]), items[i].distance});
        i = j;
    }
    std::stable_sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) {
        if (a.ground != b.ground) return b.ground;
        return a.nearest < b.nearest;
    });
    std::vector<ViewItem> sorted;
    sorted.reserve(items.size());
    for (const Run& r : runs)
        sorted.insert(sorted.end(), items.begin() + std::ptrdiff_t(r.first),
                      items.begin() + std::ptrdiff_t(r.end));
    items = std::move(sorted);
}

void Sort(ViewLists& out) {
    SortOpaque(out.opaque);
    std::stable_sort(out.transparent.begin(), out.transparent.end(),
                     [](const ViewItem& a, const ViewItem& b) { return a.distance > b.distance; });
}

}  // namespace

QualitySettings SettingsFor(int quality) {
    static const QualitySettings table[] = {
        {0.55f, false, false, false, 0, 0},  {0.7f, false, false, false, 0, 0},
        {0.85f, true, false, false, 0, 0},   {1.0f, true, true, false, 1024, 30},
        {1.0f, true, true, false, 2048, 45}, {1.0f, true, true, true, 2048, 45},
    };
    return table[std::clamp(quality, 0, 5)];
}

glm::mat4 ViewMatrix(const Camera& cam) {
    if (cam.view) return *cam.view;
    return glm::scale(glm::mat4(1), glm::vec3(1, 1, -1)) *
           glm::inverse(glm::translate(glm::mat4(1), cam.position) *
                        glm::mat4_cast(glm::normalize(cam.rotation)));
}

glm::mat4 FitShadowBox(glm::vec3 cameraPos, glm::vec3 cameraForward, glm::vec3 lightDirection,
                       const QualitySettings& q, float& texel) {
    glm::vec3 dir = lightDirection;
    dir = glm::length(dir) > 1e-6f ? glm::normalize(dir) : glm::vec3(0, -1, 0);
    glm::vec3 focus = cameraPos + cameraForward * (q.shadowRadius * 0.6f);
    glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    glm::mat4 lightView = glm::lookAt(glm::vec3(0), dir, up);
    // Stepped by whole texels, and by many at once; the box is wider by that step to make up
    // for the focus lying anywhere inside it.
    const float radius = q.shadowRadius / (1.0f - kShadowSnapTexels / float(q.shadowMapSize));
    texel = 2.0f * radius / float(q.shadowMapSize);
    const float step = kShadowSnapTexels * texel;
    const float depth = q.shadowRadius * 4.0f + step;
    glm::vec3 f = glm::vec3(lightView * glm::vec4(focus, 1));
    f = (glm::floor(f / step) + 0.5f) * step;
    glm::mat4 lightProj = glm::ortho(f.x - radius, f.x + radius, f.y - radius, f.y + radius,
                                     -f.z - depth, -f.z + depth);
    return lightProj * lightView;
}

ViewLists BuildViewLists(const RenderFrame& frame, int width, int height, ViewResources& resources,
                         const ViewOptions& options) {
    ViewLists out;
    width = std::max(width, 1);
    height = std::max(height, 1);
    const Camera& cam = frame.camera;
    out.view = ViewMatrix(cam);
    glm::mat4 invView = glm::inverse(out.view);
    out.cameraPos = glm::vec3(invView[3]);
    out.cameraForward = -glm::normalize(glm::vec3(invView[2]));
    float nearPlane = cam.nearPlane > 0 ? cam.nearPlane : 0.3f;
    // A far plane at or before the near one would show nothing; take the usual distance.
    float farPlane = cam.farPlane > nearPlane ? cam.farPlane : nearPlane + 1000.0f;
    float fov = std::clamp(cam.verticalFov, 1.0f, 179.0f);
    out.proj =
        glm::perspective(glm::radians(fov), float(width) / float(height), nearPlane, farPlane);
    out.viewProj = out.proj * out.view;
    out.quality = SettingsFor(frame.quality);
    out.fogRange = {frame.fog.start * out.quality.fogScale, frame.fog.end * out.quality.fogScale};

    ViewContext c;
    c.planes = FrustumPlanes(out.viewProj);
    c.viewDet = Det3(out.view);
    c.pixelsPerUnit = 0.5f * float(height) / std::tan(glm::radians(fov) * 0.5f);
    c.fogEnd = out.fogRange.y;
    // Something wholly in complete fog looks like the sky only when fog and sky match, so only
    // then can it be left out.
    c.fogCulls = frame.fog.enabled && SameColor(frame.fog.color, glm::vec3(frame.clearColor));
    c.levelOfDetail = options.levelOfDetail;
    for (const MeshDraw& d : frame.meshes) Classify(d, c, resources, out);
    FitShadow(frame, out);
    Sort(out);
    return out;
}

void ShadowRecord::Record(const ShadowView& shadow) {
    valid_ = true;
    mapSize_ = shadow.mapSize;
    lightViewProj_ = shadow.lightViewProj;
    casters_.clear();
    for (const ViewItem& i : shadow.casters) {
        const HeightField* t = i.draw->terrain.get();
        casters_.push_back({i.mesh, t ? t->id : 0u, t ? t->revision : 0u, i.draw->model,
                            glm::length(i.mesh->centre) + i.mesh->radius});
    }
}

bool ShadowRecord::Shows(const ShadowView& shadow, float tolerance) const {
    if (!valid_ || mapSize_ != shadow.mapSize || lightViewProj_ != shadow.lightViewProj ||
        casters_.size() != shadow.casters.size())
        return false;
    for (size_t k = 0; k < casters_.size(); ++k) {
        const Caster& was = casters_[k];
        const MeshDraw& now = *shadow.casters[k].draw;
        const HeightField* t = now.terrain.get();
        if (was.mesh != shadow.casters[k].mesh || was.terrain != (t ? t->id : 0u) ||
            was.revision != (t ? t->revision : 0u))
            return false;
        // The farthest any point of the mesh moved: the origin's move, plus the change of the
        // axes over the mesh's reach (Cauchy-Schwarz on the 3x3 part).
        glm::vec3 moved = glm::vec3(now.model[3] - was.model[3]);
        float axes = 0;
        for (int c = 0; c < 3; ++c) {
            glm::vec3 d = glm::vec3(now.model[c] - was.model[c]);
            axes += glm::dot(d, d);
        }
        if (glm::length(moved) + std::sqrt(axes) * was.extent > tolerance) return false;
    }
    return true;
}

}  // namespace iron::backend
