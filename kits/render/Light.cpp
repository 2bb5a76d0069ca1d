/*
 * Tracks the lights and the render settings that are switched on, one list for each type, and
 * answers with the latest entry.
 */
#include "kits/render/Light.h"

#include <algorithm>
#include <vector>

#include "engine/Object.h"

namespace {
// Each T gets its own static list, so lights and settings do not mix.
template <class T>
std::vector<T*>& LiveLights() {
    static std::vector<T*> v;
    return v;
}
template <class T>
void Forget(T* c) {
    auto& v = LiveLights<T>();
    v.erase(std::remove(v.begin(), v.end(), c), v.end());
}
}  // namespace

// When the last one goes off, the one switched on before it takes over.
Light* Light::Main() {
    return LiveLights<Light>().empty() ? nullptr : LiveLights<Light>().back();
}
glm::vec3 Light::Direction() const {
    return GetObject()->Forward();
}
void Light::OnEnable() {
    LiveLights<Light>().push_back(this);
}
void Light::OnDisable() {
    Forget(this);
}

RenderSettings* RenderSettings::Current() {
    return LiveLights<RenderSettings>().empty() ? nullptr : LiveLights<RenderSettings>().back();
}
void RenderSettings::OnEnable() {
    LiveLights<RenderSettings>().push_back(this);
}
void RenderSettings::OnDisable() {
    Forget(this);
}
