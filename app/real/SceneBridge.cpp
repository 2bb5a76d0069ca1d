/*
 * Copies the live scene into the frame the renderer draws and keeps terrain height fields between
 * frames. Build reads the main camera, light and settings, then goes through the mesh renderers;
 * for a terrain it asks FieldFor, which copies the heights again only when their revision changes.
 * frame_ counts the builds and shows how long a terrain has gone undrawn. The id of a dropped
 * terrain waits in forgotten_ until TakeForgotten hands it over.
 */
#include "app/real/SceneBridge.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/Device.h"
#include "engine/Object.h"
#include "kits/render/Camera.h"
#include "kits/render/Light.h"
#include "kits/render/MeshRenderer.h"
#include "kits/render/Terrain.h"

namespace ironmane::real {
namespace {

// The match is exact, so "Sphere" with a capital S is not found and becomes a box.
backend::Primitive PrimitiveFor(const std::string& mesh) {
    // Unknown names are drawn as boxes; MeshRenderer says so in the log when it wakes.
    static const std::pair<const char*, backend::Primitive> kNames[] = {
        {"box", backend::Primitive::Box},         {"sphere", backend::Primitive::Sphere},
        {"capsule", backend::Primitive::Capsule}, {"cylinder", backend::Primitive::Cylinder},
        {"cone", backend::Primitive::Cone},       {"plane", backend::Primitive::Plane},
        {"terrain", backend::Primitive::Terrain}};
    for (const auto& [name, p] : kNames)
        if (mesh == name) return p;
    return backend::Primitive::Box;
}

}  // namespace

void SceneBridge::Build(backend::RenderFrame& f) {
    ++frame_;
    f.quality = std::clamp(iron::QualitySettings::GetQualityLevel(), 0, 5);
    // Emptied before the camera is looked for, so a frame without one keeps no meshes from an
    // earlier build.
    f.meshes.clear();

    Camera* cam = Camera::Main();
    if (cam && cam->GetObject()) {
        const iron::Object* o = cam->GetObject();
        f.clearColor = cam->clearColor;
        f.camera.position = o->Position();
        f.camera.rotation = o->Rotation();
        f.camera.view.reset();
        // At 0 or 180 degrees a perspective projection breaks down, so both ends are kept out.
        f.camera.verticalFov = std::clamp(cam->fieldOfView, 1.0f, 179.0f);
        f.camera.nearPlane = std::max(cam->nearClip, 0.001f);
        // Keeps the depth range from being empty or reversed: a near clip of 0.5 with a far clip
        // of 0.2 gives a far plane of 1.0.
        f.camera.farPlane = std::max(cam->farClip, f.camera.nearPlane * 2.0f);
    } else {
        f.clearColor = kNoCameraClear;
    }

    if (Light* light = Light::Main(); light && light->GetObject()) {
        f.light.direction = light->Direction();
        f.light.color = glm::vec3(light->color);
        f.light.intensity = light->intensity;
    } else {
        f.light.intensity = 0.0f;
    }

    if (RenderSettings* rs = RenderSettings::Current()) {
        f.ambient = glm::vec3(rs->ambientColor);
        f.fog.enabled = rs->fog;
        f.fog.color = glm::vec3(rs->fogColor);
        f.fog.start = rs->fogStart;
        // The fog's range stays at least about 0.01 wide: a start of 50 with an end of 30 gives an
        // end of 50.01.
        f.fog.end = std::max(rs->fogEnd, rs->fogStart + 0.01f);
    } else {
        // Takes the frame type's own default, so the ambient light of an earlier scene does not
        // linger.
        f.ambient = backend::RenderFrame{}.ambient;
        f.fog.enabled = false;
    }

    if (cam) {
        const auto& all = MeshRenderer::All();
        f.meshes.reserve(all.size());
        for (MeshRenderer* mr : all) {
            iron::Object* o = mr->GetObject();
            if (!o) continue;
            backend::MeshDraw d;
            d.primitive = PrimitiveFor(mr->mesh);
            d.material.color = mr->color;
            d.material.texture = mr->texture;
            d.material.tiling = mr->tiling;
            d.material.unlit = mr->unlit;
            if (d.primitive == backend::Primitive::Terrain) {
                Terrain* t = o->GetComponent<Terrain>();
                if (!t) continue;  // nothing to draw the ground from
                d.terrain = FieldFor(*t);
                // FieldFor gives null when the heights do not form a square grid.
                if (!d.terrain) continue;
                // The grid starts at the object's position and is neither rotated nor scaled.
                d.model = glm::translate(glm::mat4(1.0f), o->Position());
            } else {
                d.model = o->WorldMatrix();
            }
            f.meshes.push_back(std::move(d));
        }
    }

    // A terrain that comes back after being dropped gets a new id and a fresh copy of its heights.
    for (auto it = terrains_.begin(); it != terrains_.end();) {
        // Gone, or not drawn for a while (a level switched off): free its mesh.
        if (!it->second.terrain || frame_ - it->second.lastFrame > 120) {
            forgotten_.push_back(it->second.id);
            it = terrains_.erase(it);
        } else {
            ++it;
        }
    }
}

std::shared_ptr<const backend::HeightField> SceneBridge::FieldFor(Terrain& t) {
    auto it = terrains_.find(&t);
    // A stale entry whose terrain is gone may share the address of a new one.
    if (it != terrains_.end() && it->second.terrain.get() != &t) {
        forgotten_.push_back(it->second.id);
        terrains_.erase(it);
        it = terrains_.end();
    }
    if (it == terrains_.end()) {
        TerrainEntry e;
        e.terrain = &t;
        e.id = nextTerrainId_++;
        it = terrains_.emplace(&t, std::move(e)).first;
    }
    TerrainEntry& e = it->second;
    // Marked on every call, so the sweep at the end of Build counts from the last build that asked
    // for this terrain.
    e.lastFrame = frame_;
    const std::vector<float>& heights = t.Heights();
    if (!e.field || e.revision != t.Revision()) {
        // The heights are one flat list for a square grid, so the side is the root of the count:
        // 289 heights give 17. For 300 the root also rounds to 17, but 17 x 17 is not 300, so the
        // answer is null and the check runs again on the next call.
        int n = int(std::lround(std::sqrt(double(heights.size()))));
        if (n < 2 || size_t(n) * size_t(n) != heights.size()) return nullptr;
        // A new field replaces the old one instead of changing it, since a frame built earlier may
        // still share the old one.
        auto field = std::make_shared<backend::HeightField>();
        field->id = e.id;
        field->revision = t.Revision();
        field->rows = field->cols = n;
        field->heights = heights;
        field->size = t.size;
        e.field = std::move(field);
        e.revision = t.Revision();
    }
    return e.field;
}

// The swap empties the list as it is read, so a dropped id is handed over once.
std::vector<uint32_t> SceneBridge::TakeForgotten() {
    std::vector<uint32_t> out;
    out.swap(forgotten_);
    return out;
}

}  // namespace ironmane::real
