/*
 * Keeps a list of the cameras switched on, in that order, and picks from it the one that shows.
 */
#include "kits/render/Camera.h"

#include <algorithm>
#include <vector>

namespace {
std::vector<Camera*>& LiveCameras() {
    static std::vector<Camera*> v;
    return v;
}
}  // namespace

Camera* Camera::Main() {
    Camera* best = nullptr;
    // The >= lets a later entry win a tie.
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
