/*
 * Registers enabled renderers in a shared list for drawing, and checks mesh names against a fixed
 * set when a renderer wakes.
 */
#include "kits/render/MeshRenderer.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Object.h"

namespace {
std::vector<MeshRenderer*>& LiveRenderers() {
    static std::vector<MeshRenderer*> v;
    return v;
}
}  // namespace

const std::vector<std::string>& MeshRenderer::MeshNames() {
    static const std::vector<std::string> names = {"box",  "sphere", "capsule", "cylinder",
                                                   "cone", "plane",  "terrain"};
    return names;
}

// The match is exact and case-sensitive: "box" is known, "Box" is not.
bool MeshRenderer::IsKnownMesh(const std::string& name) {
    auto& n = MeshNames();
    return std::find(n.begin(), n.end(), name) != n.end();
}

// Returns the live list itself, so switching a renderer on or off during a walk over it
// invalidates the walk's iterators.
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
