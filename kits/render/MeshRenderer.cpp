/*
 * Maintains the list of enabled mesh renderers that All hands out, and the set of shape names they
 * may use. Names are checked in two places: the registered field check throws on an unknown one,
 * while Awake merely logs it and leaves mesh unchanged.
 */
#include "kits/render/MeshRenderer.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Registrar.h"
#include "engine/Registry.h"

namespace {
std::vector<MeshRenderer*>& LiveRenderers() {
    static std::vector<MeshRenderer*> v;
    return v;
}
}  // namespace

const std::vector<std::string>& MeshRenderer::MeshNames() {
    // The one source for valid names: IsKnownMesh and the error text of the field check both read
    // it.
    static const std::vector<std::string> names = {"box",  "sphere", "capsule", "cylinder",
                                                   "cone", "plane",  "terrain"};
    return names;
}

bool MeshRenderer::IsKnownMesh(const std::string& name) {
    auto& n = MeshNames();
    return std::find(n.begin(), n.end(), name) != n.end();
}

// Returns the live list itself, not a copy. Enabling or disabling a renderer while walking it
// changes the vector and can invalidate the iterators.
const std::vector<MeshRenderer*>& MeshRenderer::All() {
    return LiveRenderers();
}

void MeshRenderer::Awake() {
    // A misspelt shape should be visible to the designer, not silently vanish.
    if (!IsKnownMesh(mesh))
        iron::Log::Write("MeshRenderer on " + GetObject()->Path() + ": unknown mesh \"" + mesh +
                         "\", drawn as a box");
}

void MeshRenderer::OnEnable() {
    LiveRenderers().push_back(this);
}

void MeshRenderer::OnDisable() {
    auto& v = LiveRenderers();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

namespace {
void RegisterMeshRenderer() {
    iron::Registry::Get()
        .Class<MeshRenderer>("MeshRenderer")
        .Field(
            "mesh", &MeshRenderer::mesh,
            [](const std::string& mesh) {
                if (MeshRenderer::IsKnownMesh(mesh)) return;
                std::string names;
                // Joins the names with commas, so the message for a wrong shape lists the valid
                // ones: box, sphere, capsule and so on.
                for (const auto& n : MeshRenderer::MeshNames())
                    names += (names.empty() ? "" : ", ") + n;
                throw iron::FieldError("unknown mesh \"" + mesh + "\"; expected one of " + names);
            })
        .Field("color", &MeshRenderer::color)
        .Field("texture", &MeshRenderer::texture)
        .Field("tiling", &MeshRenderer::tiling)
        .Field("unlit", &MeshRenderer::unlit);
}
}  // namespace
IRON_REGISTER_CLASSES(RegisterMeshRenderer);
