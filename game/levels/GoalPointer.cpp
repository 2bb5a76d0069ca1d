#include "game/levels/GoalPointer.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Registrar.h"
#include "engine/Registry.h"
#include "game/levelflow/GameStateManager.h"
#include "game/levels/CurrentGoal.h"
#include "kits/render/Camera.h"

namespace {
constexpr float kRefW = 1280.0f, kRefH = 720.0f;

void Show(const iron::Ref<iron::Object>& o, bool on) {
    if (o && o->ActiveSelf() != on) o->SetActive(on);
}

// Moves a rect anchored at the bottom left so that its pivot lands on AT (reference pixels
// from the top left).
void PutAt(iron::Object* o, glm::vec2 at) {
    if (!o || !o->rect) return;
    o->rect->anchorMin = o->rect->anchorMax = glm::vec2(0.0f);
    o->rect->pos = glm::vec2(at.x, kRefH - at.y);
}
}  // namespace

GoalPointer::Placement GoalPointer::Place(const glm::vec3& goal, const glm::vec3& camPos,
                                          const glm::quat& camRot, float fov, glm::vec2 screen,
                                          float margin) {
    Placement p;
    glm::vec3 local = glm::inverse(glm::normalize(camRot)) * (goal - camPos);
    screen = glm::max(screen, glm::vec2(1.0f));
    float aspect = screen.x / screen.y;
    float tanHalf = std::tan(glm::radians(std::clamp(fov, 1.0f, 179.0f)) * 0.5f);
    // The reference screen as the window fits it: uniform scale, centred.
    float scale = std::min(screen.x / kRefW, screen.y / kRefH);
    glm::vec2 offset = (screen - glm::vec2(kRefW, kRefH) * scale) * 0.5f;
    const glm::vec2 centre(kRefW * 0.5f, kRefH * 0.5f);

    glm::vec2 dir;
    if (local.z > 0.05f) {
        glm::vec2 ndc(local.x / (local.z * tanHalf * aspect), local.y / (local.z * tanHalf));
        glm::vec2 pixel((ndc.x + 1.0f) * 0.5f * screen.x, (1.0f - ndc.y) * 0.5f * screen.y);
        glm::vec2 ref = (pixel - offset) / scale;
        if (ref.x >= margin && ref.x <= kRefW - margin && ref.y >= margin &&
            ref.y <= kRefH - margin) {
            p.onScreen = true;
            p.at = ref;
            return p;
        }
        dir = ref - centre;
    } else {
        // Behind: the side to turn to, and below the middle, as a goal behind the player is
        // below the view's lower edge once the camera swings round.
        dir = glm::vec2(local.x, std::max(-local.y, 0.0f) + std::abs(local.z) * 0.25f);
    }
    if (glm::length(dir) < 1e-4f) dir = glm::vec2(0.0f, 1.0f);
    glm::vec2 half = centre - glm::vec2(margin);
    float t = std::min(std::abs(dir.x) > 1e-6f ? half.x / std::abs(dir.x) : 1e30f,
                       std::abs(dir.y) > 1e-6f ? half.y / std::abs(dir.y) : 1e30f);
    p.at = centre + dir * t;
    p.angle = glm::degrees(std::atan2(-dir.y, dir.x));
    return p;
}

std::string GoalPointer::DistanceText(float metres) {
    return std::to_string(static_cast<int>(std::lround(std::max(metres, 0.0f)))) + " m";
}

void GoalPointer::Awake() {
    // The camera that follows the player is made when play begins and moves in its own late
    // update; joining the frame's list after it places the pointer on the view being drawn, not
    // on the one before.
    iron::Ref<GoalPointer> self(this);
    startToken_ = GameStateManager::onGameStart.Subscribe([self] {
        if (self && self->IsActiveAndEnabled()) {
            self->SetEnabled(false);
            self->SetEnabled(true);
        }
    });
}

void GoalPointer::OnDestroy() {
    GameStateManager::onGameStart.Unsubscribe(startToken_);
}

void GoalPointer::OnDisable() {
    Hide();
}

void GoalPointer::Hide() {
    Show(marker, false);
    Show(edgeArrow, false);
}

void GoalPointer::LateUpdate() {
    GameStateManager* flow = GameStateManager::instance.get();
    iron::Object* player = flow ? flow->player.get() : nullptr;
    iron::Object* goal = CurrentGoal::Target();
    Camera* cam = Camera::Main();
    if (!player || !goal || !cam || !GameStateManager::isGameRunning) {
        Hide();
        return;
    }
    glm::vec3 to = goal->Position() - player->Position();
    float distance = glm::length(glm::vec2(to.x, to.z));
    glm::vec3 top = goal->Position() + glm::vec3(0.0f, markerHeight, 0.0f);
    iron::Object* eye = cam->GetObject();
    Placement p = Place(top, eye->Position(), eye->Rotation(), cam->fieldOfView,
                        glm::vec2(iron::ImmediateGui::ScreenPixels()), edgeMargin);
    std::string label = DistanceText(distance);
    if (p.onScreen) {
        Show(edgeArrow, false);
        bool near = distance < hideDistance;
        Show(marker, !near);
        if (near) return;
        PutAt(marker.get(), p.at);
        if (markerDistance && markerDistance->text != label) markerDistance->SetText(label);
        return;
    }
    Show(marker, false);
    Show(edgeArrow, true);
    PutAt(edgeArrow.get(), p.at);
    if (edgeArrowImage) edgeArrowImage->rotation = p.angle;
    if (edgeDistance && edgeDistance->text != label) edgeDistance->SetText(label);
}

static void RegisterGoalPointer() {
    iron::Registry::Get()
        .Class<GoalPointer>("GoalPointer")
        .Field("marker", &GoalPointer::marker)
        .Field("markerDistance", &GoalPointer::markerDistance)
        .Field("edgeArrow", &GoalPointer::edgeArrow)
        .Field("edgeArrowImage", &GoalPointer::edgeArrowImage)
        .Field("edgeDistance", &GoalPointer::edgeDistance)
        .Field("markerHeight", &GoalPointer::markerHeight)
        .Field("edgeMargin", &GoalPointer::edgeMargin)
        .Field("hideDistance", &GoalPointer::hideDistance);
}
IRON_REGISTER_CLASSES(RegisterGoalPointer);
