/*
 * Decides when a character swims and at what height it floats. Enabled WaterVolumes sit in a
 * shared list; Check looks up the one at the feet, compares its surface with the ground and passes
 * the result to Set, which tells listeners only when the state changes.
 */
#include "kits/character/Swimming.h"

#include <algorithm>
#include <cmath>

#include "engine/Registrar.h"
#include "engine/Registry.h"
#include "kits/base/Health.h"
#include "kits/base/Motion.h"

namespace {
std::vector<WaterVolume*>& LiveWaters() {
    static std::vector<WaterVolume*> v;
    return v;
}
}  // namespace

// WaterVolume ----------------------------------------------------------------------------------

const std::vector<WaterVolume*>& WaterVolume::All() {
    return LiveWaters();
}
void WaterVolume::OnEnable() {
    LiveWaters().push_back(this);
}
void WaterVolume::OnDisable() {
    auto& v = LiveWaters();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}
float WaterVolume::Surface() const {
    if (surfaceHeight != 0) return surfaceHeight;
    glm::vec3 lo, hi;
    motion::OwnBox(GetObject(), lo, hi);
    return hi.y;
}
bool WaterVolume::Contains(const glm::vec3& p) const {
    glm::vec3 lo, hi;
    motion::OwnBox(GetObject(), lo, hi);
    // The slack of 0.05 above the surface and 2 below the box still counts feet that are slightly
    // out of the volume. Where volumes overlap, At returns the one enabled first.
    return p.x >= lo.x && p.x <= hi.x && p.z >= lo.z && p.z <= hi.z && p.y <= Surface() + 0.05f &&
           p.y >= lo.y - 2.0f;
}
WaterVolume* WaterVolume::At(const glm::vec3& p) {
    for (WaterVolume* w : All())
        if (w->Contains(p)) return w;
    return nullptr;
}

// SwimAction -----------------------------------------------------------------------------------

float SwimAction::Check(const glm::vec3& feet, float ground) {
    WaterVolume* w = WaterVolume::At(feet);
    if (!w || !Health::Alive(GetObject())) {
        Set(false);
        // NaN does not equal even itself, so the caller has to test for it with std::isnan.
        return NAN;
    }
    float surface = w->Surface();
    // Measured from the ground and not from the feet, which float above it during a swim.
    float depth = surface - ground;
    // A little give, so that swimming over a sill does not flicker on and off.
    bool deep = depth > (isSwimming ? wadeDepth - 0.1f : wadeDepth);
    Set(deep);
    // With the surface at 5 and the ground at 3 the feet float at 3.7; ground at 3.95 would lift a
    // swimmer to 3.95, so the feet do not sink into it.
    return deep ? std::max(ground, surface - floatDepth) : NAN;
}

void SwimAction::Set(bool on) {
    if (on == isSwimming) return;
    // Changed before the events, so listeners see the new state and a repeated call with the same
    // value does nothing.
    isSwimming = on;
    iron::Ref<SwimAction> alive(this);
    if (on) {
        startSwim.Raise(*this);
        if (alive) iron::InvokeActions(onStartSwim);
    } else {
        endSwim.Raise(*this);
        if (alive) iron::InvokeActions(onEndSwim);
    }
}

void SwimAction::OnDisable() {
    // Listeners still hear the end of a swim cut short this way; when not swimming this does
    // nothing.
    Set(false);
}

namespace {
void RegisterSwimming() {
    auto& r = iron::Registry::Get();
    r.Class<WaterVolume>("WaterVolume").Field("surfaceHeight", &WaterVolume::surfaceHeight);
    r.Class<SwimAction>("SwimAction")
        .Field("isSwimming", &SwimAction::isSwimming)
        .Field("swimSpeedFactor", &SwimAction::swimSpeedFactor, iron::must::NotNegative{})
        .Field("wadeDepth", &SwimAction::wadeDepth)
        .Field("floatDepth", &SwimAction::floatDepth)
        .Field("onStartSwim", &SwimAction::onStartSwim)
        .Field("onEndSwim", &SwimAction::onEndSwim);
}
}  // namespace
IRON_REGISTER_CLASSES(RegisterSwimming);
