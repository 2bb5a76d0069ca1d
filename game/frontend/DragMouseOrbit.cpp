/*
 * Turns drag and scroll input into an orbiting camera position around targetToLook. Start takes
 * over the camera's present angles, so the first frame doesn't jump. LateUpdate then adds input to
 * the velocities, the velocities to the angles, and places the camera from angles and distance.
 * The velocities outlive the frame and are damped at its end, which gives the glide after a drag.
 */
#include "game/frontend/DragMouseOrbit.h"

#include <algorithm>
#include <glm/gtc/quaternion.hpp>

#include "engine/Device.h"
#include "engine/Physics.h"
#include "engine/Registrar.h"
#include "engine/Registry.h"

float DragMouseOrbit::ClampAngle(float angle, float min, float max) {
    // One turn is removed at most: 370 becomes 10, while 725 becomes 365 and is then cut to max.
    if (angle < -360.0f) angle += 360.0f;
    if (angle > 360.0f) angle -= 360.0f;
    return std::clamp(angle, min, max);
}

void DragMouseOrbit::Start() {
    glm::vec3 euler = GetObject()->EulerAngles();
    rotationYAxis = euler.y;
    rotationXAxis = euler.x;
    iron::Time().timeScale = 1.0f;
}

void DragMouseOrbit::LateUpdate() {
    if (!targetToLook) return;
    iron::Object* cam = GetObject();
    velocityX += xSpeed * iron::Input::GetAxis("Mouse X") * distance * 0.02f;
    velocityY += ySpeed * iron::Input::GetAxis("Mouse Y") * 0.02f;
    rotationYAxis += velocityX;
    rotationXAxis -= velocityY;
    rotationXAxis = ClampAngle(rotationXAxis, yMinLimit, yMaxLimit);
    glm::quat rotation(glm::radians(glm::vec3(rotationXAxis, rotationYAxis, 0.0f)));

    distance = std::clamp(distance - iron::Input::GetAxis("Mouse ScrollWheel") * 5.0f, distanceMin,
                          distanceMax);
    glm::vec3 target = targetToLook->Position();
    iron::RaycastHit hit;
    if (iron::Physics::Linecast(target, cam->Position(), hit)) {
        // The hit is measured from the model; a camera that scrolled in this frame could
        // otherwise end up behind the model, looking away from it.
        distance = std::max(distance - hit.distance, distanceMin);
    }
    cam->SetRotation(rotation);
    // The offset points back along the rotated z axis, so the camera faces the model: unrotated at
    // distance 5, it sits at target + (0, 0, -5).
    cam->SetPosition(target + rotation * glm::vec3(0.0f, 0.0f, -distance));

    // With smoothTime 2 and a 0.02 s frame, t is 0.04, so 4% of the speed goes. The cap at 1 keeps
    // a long frame from reversing the spin.
    float t = std::clamp(iron::Time().deltaTime * smoothTime, 0.0f, 1.0f);
    velocityX += (0.0f - velocityX) * t;
    velocityY += (0.0f - velocityY) * t;
}

static void RegisterDragMouseOrbit() {
    iron::Registry::Get()
        .Class<DragMouseOrbit>("DragMouseOrbit")
        .Field("targetToLook", &DragMouseOrbit::targetToLook)
        .Field("distance", &DragMouseOrbit::distance)
        .Field("xSpeed", &DragMouseOrbit::xSpeed)
        .Field("ySpeed", &DragMouseOrbit::ySpeed)
        .Field("yMinLimit", &DragMouseOrbit::yMinLimit)
        .Field("yMaxLimit", &DragMouseOrbit::yMaxLimit)
        .Field("distanceMin", &DragMouseOrbit::distanceMin)
        .Field("distanceMax", &DragMouseOrbit::distanceMax)
        .Field("smoothTime", &DragMouseOrbit::smoothTime)
        .Field("rotationYAxis", &DragMouseOrbit::rotationYAxis)
        .Field("rotationXAxis", &DragMouseOrbit::rotationXAxis)
        .Field("velocityX", &DragMouseOrbit::velocityX)
        .Field("velocityY", &DragMouseOrbit::velocityY)
        .Op("SetTarget", &DragMouseOrbit::SetTarget);
}
IRON_REGISTER_CLASSES(RegisterDragMouseOrbit);
