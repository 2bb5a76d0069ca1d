/*
 * Orbits a camera around a target and shares the view with the target's AimView. LateUpdate turns
 * the look input into yaw and pitch and eases the pivot after the target; Place derives rotation,
 * distance and field of view from them, and Stand shortens the distance at walls and lifts the
 * camera off the terrain. SetTarget and OnDisable release the old AimView through LeaveTarget. The
 * sensitivity scale is static, so one CameraSensitivity setting acts on every rig.
 */
#include "kits/character/ThirdPersonCamera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/Engine.h"
#include "engine/Physics.h"
#include "engine/Registrar.h"
#include "engine/Registry.h"
#include "kits/base/AimView.h"
#include "kits/base/Health.h"
#include "kits/base/Motion.h"
#include "kits/character/PlayerInput.h"
#include "kits/render/Camera.h"
#include "kits/render/Terrain.h"

float ThirdPersonCamera::sensitivityScale = 1.0f;

namespace {
std::vector<ThirdPersonCamera*>& LiveCameraRigs() {
    static std::vector<ThirdPersonCamera*> v;
    return v;
}
}  // namespace

ThirdPersonCamera* ThirdPersonCamera::Following(const iron::Object* o) {
    for (auto* c : LiveCameraRigs())
        if (c->target.get() == o) return c;
    return nullptr;
}

// Prefers the rig following O, then the main camera. The result may be null, which
// motion::ViewRelative takes as the world's axes.
const iron::Object* ThirdPersonCamera::ViewFor(const iron::Object* o) {
    if (auto* cam = Following(o)) return cam->GetObject();
    if (auto* main = Camera::Main()) return main->GetObject();
    return nullptr;
}

void ThirdPersonCamera::OnEnable() {
    LiveCameraRigs().push_back(this);
}

void ThirdPersonCamera::OnDisable() {
    auto& v = LiveCameraRigs();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    LeaveTarget();
}

void ThirdPersonCamera::LeaveTarget() {
    // Its target's weapon no longer aims along this view.
    if (AimView* view = target ? target->GetComponent<AimView>() : nullptr) view->watched = false;
}

void ThirdPersonCamera::SetTarget(iron::Ref<iron::Object> t) {
    // Must run before target changes, or the old target's AimView would stay marked as watched.
    LeaveTarget();
    target = t;
    placed_ = false;
    if (!target) return;
    glm::vec3 f = motion::PlanarForward(target.get());
    // Starts the view behind the target, looking the way it faces.
    yaw = glm::degrees(std::atan2(f.x, f.z));
    // Set outright, so the camera does not glide across the scene from the previous target.
    pivot_ = target->Position() + glm::vec3(0, height, 0);
    placed_ = true;
    Place();
}

void ThirdPersonCamera::LateUpdate() {
    if (!target) return;
    float dt = iron::Time().deltaTime;
    float scale = sensitivityScale;
    glm::vec2 look = ReadInput().look;
    yaw += look.x * xMouseSensitivity * scale * dt;
    // Folds the angle into -180 to 180, so 190 becomes -170 and yaw does not grow without end.
    yaw = std::remainder(yaw, 360.0f);
    // Dragging up raises the view, as a phone player expects.
    pitch -= look.y * yMouseSensitivity * scale * dt;
    // std::clamp needs minPitch to be no greater than maxPitch.
    pitch = std::clamp(pitch, minPitch, maxPitch);

    glm::vec3 want = target->Position() + glm::vec3(0, height, 0);
    if (!placed_ || followSpeed <= 0) {
        pivot_ = want;
        placed_ = true;
    } else {
        // The exponential makes the easing independent of frame rate: at followSpeed 10, one frame
        // of 0.1 s closes about 63% of the gap, as do two of 0.05 s.
        pivot_ += (want - pivot_) * (1.0f - std::exp(-followSpeed * dt));
    }
    Place();
}

void ThirdPersonCamera::Place() {
    // Pitch is applied first and yaw about the world's vertical after it, which keeps the horizon
    // level.
    glm::quat rot = glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0)) *
                    glm::angleAxis(glm::radians(pitch), glm::vec3(1, 0, 0));
    glm::vec3 forward = rot * glm::vec3(0, 0, 1);
    // Unscaled time, so the aim blend keeps its pace when the game's time is slowed.
    float dt = iron::Time().unscaledDeltaTime;
    // Aiming (a bow, as the target's AimView says): in over the shoulder, narrower.
    AimView* view = target ? target->GetComponent<AimView>() : nullptr;
    bool aiming = view && view->Aiming() && Health::Alive(target.get());
    float wantDistance = aiming ? view->distance : distance;
    float wantShoulder = aiming ? 0.7f : 0.0f;
    float ease = placed_ && dt > 0 ? 1.0f - std::exp(-10.0f * dt) : 1.0f;
    aimBlend_ += ((aiming ? 1.0f : 0.0f) - aimBlend_) * ease;
    // A negative distance means none has been set yet; the first placing takes the wanted one
    // without easing.
    currentDistance_ = currentDistance_ < 0
                           ? wantDistance
                           : currentDistance_ + (wantDistance - currentDistance_) * ease;
    glm::vec3 right = rot * glm::vec3(1, 0, 0);
    glm::vec3 pivot = pivot_ + right * wantShoulder * aimBlend_;
    // The distance Stand shortens is its own copy. currentDistance_ keeps the unobstructed value,
    // so the camera moves back out as soon as the wall is gone.
    GetObject()->SetPosition(Stand(pivot, forward, currentDistance_));
    GetObject()->SetRotation(rot);
    if (auto* cam = GetComponent<Camera>()) {
        // Remembered once, because the next line overwrites the camera's own value. With a base of
        // 60, an aiming view of 40 and a blend of 0.5, the result is 50.
        if (baseFov_ < 0) baseFov_ = cam->fieldOfView;
        cam->fieldOfView = view ? baseFov_ + (view->fieldOfView - baseFov_) * aimBlend_ : baseFov_;
    }
    // Done after the camera has been moved and turned, so eye and forward match this frame's view.
    if (view) {
        view->watched = true;
        view->eye = GetObject()->Position();
        view->forward = GetObject()->Forward();
    }
}

glm::vec3 ThirdPersonCamera::Stand(const glm::vec3& pivot, const glm::vec3& forward,
                                   float d) const {
    // Never behind a wall: pulled in along the line from the pivot to where it would stand.
    // Characters (the target among them) do not count: the view looks past bodies.
    std::vector<const iron::Object*> bodies;
    bodies.reserve(Health::All().size() + 1);
    // Added separately because the target may have no Health and would then be missing from the
    // list below.
    bodies.push_back(target.get());
    for (const Health* h : Health::All()) bodies.push_back(h->GetObject());
    iron::RaycastHit hit;
    // The ray runs 0.3 past the camera to keep that gap from walls behind it: at distance 5, a
    // wall at 5.2 pulls it in to 4.9. The distance does not drop below 0.3.
    if (iron::Physics::Raycast(pivot, -forward, hit, d + 0.3f, false,
                               std::span<const iron::Object* const>(bodies)))
        d = std::max(0.3f, hit.distance - 0.3f);
    glm::vec3 at = pivot - forward * d;
    if (!Terrain::Active()) return at;
    // Nor under the ground on a slope.
    at.y = std::max(at.y, Terrain::GroundHeight(at, at.y) + 0.3f);
    return at;
}

void CameraSensitivity::LateUpdate() {
    // While a slider is set it has the last word: a different value passed to SetSensitivity
    // directly is replaced at the next LateUpdate.
    if (slider && slider->value != applied_) SetSensitivity(slider->value);
}

void CameraSensitivity::SetSensitivity(float value) {
    applied_ = value;
    // value == value is false only for NaN. A refused value leaves the scale as it was; otherwise
    // a reference of 2 and a value of 3 give 1.5.
    if (referenceValue <= 0 || !(value == value)) return;
    // A zero or negative setting would freeze or invert the view; keep a small floor.
    ThirdPersonCamera::sensitivityScale = std::max(0.05f, value / referenceValue);
}

namespace {
void RegisterThirdPersonCamera() {
    auto& r = iron::Registry::Get();
    // Writing the target field directly skips SetTarget, and with it the turn behind the target
    // and the release of the old AimView.
    r.Class<ThirdPersonCamera>("ThirdPersonCamera")
        .Field("target", &ThirdPersonCamera::target)
        .Field("distance", &ThirdPersonCamera::distance)
        .Field("height", &ThirdPersonCamera::height)
        .Field("followSpeed", &ThirdPersonCamera::followSpeed)
        .Field("xMouseSensitivity", &ThirdPersonCamera::xMouseSensitivity)
        .Field("yMouseSensitivity", &ThirdPersonCamera::yMouseSensitivity)
        .Field("minPitch", &ThirdPersonCamera::minPitch)
        .Field("maxPitch", &ThirdPersonCamera::maxPitch)
        .Field("yaw", &ThirdPersonCamera::yaw)
        .Field("pitch", &ThirdPersonCamera::pitch)
        .Op("SetTarget", &ThirdPersonCamera::SetTarget)
        .Static("sensitivityScale", &ThirdPersonCamera::sensitivityScale);
    r.Class<CameraSensitivity>("CameraSensitivity")
        .Field("referenceValue", &CameraSensitivity::referenceValue)
        .Field("slider", &CameraSensitivity::slider)
        .Op("SetSensitivity", &CameraSensitivity::SetSensitivity);
}
}  // namespace
IRON_REGISTER_CLASSES(RegisterThirdPersonCamera);
