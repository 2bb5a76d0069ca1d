#include "kits/render/Light.h"

#include <algorithm>
#include <vector>

#include "engine/Object.h"

namespace {
template <class T>
std::vector<T*>& Live() {
    static std::vector<T*> v;
    return v;
}
template <class T>
void Forget(T* c) {
    auto& v = Live<T>();
    v.erase(std::remove(v.begin(), v.end(), c), v.end());
}
}  // namespace

Light* Light::Main() {
    return Live<Light>().empty() ? nullptr : Live<Light>().back();
}
glm::vec3 Light::Direction() const {
    return GetObject()->Forward();
}
void Light::OnEnable() {
    Live<Light>().push_back(this);
}
void Light::OnDisable() {
    Forget(this);
}

RenderSettings* RenderSettings::Current() {
    return Live<RenderSettings>().empty() ? nullptr : Live<RenderSettings>().back();
}
void RenderSettings::OnEnable() {
    Live<RenderSettings>().push_back(this);
}
void RenderSettings::OnDisable() {
    Forget(this);
}
