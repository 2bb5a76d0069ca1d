/*
 * Chooses which camera shows. Cameras enter a shared list when enabled and leave it when disabled,
 * and Main searches that list on each call, so a change of depth counts at once.
 */
#include "kits/render/Camera.h"

#include <algorithm>
#include <vector>

#include "engine/Registrar.h"
#include "engine/Registry.h"

namespace {
std::vector<Camera*>& LiveCameras() {
    static std::vector<Camera*> v;
    return v;
}
}  // namespace

Camera* Camera::Main() {
    Camera* best = nullptr;
    // The list is in order of enabling, and >= lets a later camera win a tie: depths 0, 5, 5 pick
    // the third.
    for (Camera* c : LiveCameras())
        if (!best || c->depth >= best->depth) best = c;
    return best;
}

void Camera::OnEnable() {
    LiveCameras().push_back(this);
}

void Camera::OnDisable() {
    auto& v = LiveCameras();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

namespace {
void RegisterCamera() {
    auto& r = iron::Registry::Get();
    r.Class<Camera>("Camera")
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClip", &Camera::nearClip)
        .Field("farClip", &Camera::farClip)
        .Field("clearColor", &Camera::clearColor)
        .Field("depth", &Camera::depth);
}
}  // namespace
IRON_REGISTER_CLASSES(RegisterCamera);
