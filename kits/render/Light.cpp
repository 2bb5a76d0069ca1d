/*
 * Tracks the enabled lights and render settings, and answers which of each is current. Both types
 * work alike: OnEnable appends to a list, OnDisable removes, and the last entry is the current
 * one, so disabling it hands over to the one enabled before it.
 */
#include "kits/render/Light.h"

#include <algorithm>
#include <vector>

#include "engine/Object.h"
#include "engine/Registrar.h"
#include "engine/Registry.h"

namespace {
// Each type T gets a static list of its own, so lights and render settings never mix.
template <class T>
std::vector<T*>& LiveLights() {
    static std::vector<T*> v;
    return v;
}
// T follows from the pointer passed in, so Forget(this) picks the list that matches the calling
// class.
template <class T>
void Forget(T* c) {
    auto& v = LiveLights<T>();
    v.erase(std::remove(v.begin(), v.end(), c), v.end());
}
}  // namespace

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

namespace {
void RegisterLight() {
    auto& r = iron::Registry::Get();
    r.Class<Light>("Light").Field("color", &Light::color).Field("intensity", &Light::intensity);
    r.Class<RenderSettings>("RenderSettings")
        .Field("ambientColor", &RenderSettings::ambientColor)
        .Field("fog", &RenderSettings::fog)
        .Field("fogColor", &RenderSettings::fogColor)
        .Field("fogStart", &RenderSettings::fogStart)
        .Field("fogEnd", &RenderSettings::fogEnd);
}
}  // namespace
IRON_REGISTER_CLASSES(RegisterLight);
