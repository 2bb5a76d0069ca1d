#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/UI.h"

// Shows the player where the mission's current goal is (CurrentGoal picks it): a pin over the
// goal itself with its distance while it is in view, and an arrow at the edge of the screen,
// turned towards it, when it is not (behind the player, it points down and to the side to turn
// to). Laid over the 3D view under the controls; hidden whenever there is no goal or no play.
class GoalPointer : public iron::Component {
  public:
    // The pin and its distance label; the pin's tip (the bottom of its rect) stands on the goal.
    iron::Ref<iron::Object> marker;
    iron::Ref<iron::Text> markerDistance;
    // The arrow at the edge: its image turns (0 degrees points right), the label stays upright.
    iron::Ref<iron::Object> edgeArrow;
    iron::Ref<iron::Image> edgeArrowImage;
    iron::Ref<iron::Text> edgeDistance;
    // Metres above the goal's base where the pin's tip is shown.
    float markerHeight = 2.2f;
    // Reference pixels kept free along the screen's edges: a pin nearer to the edge than this
    // counts as off screen, and the arrow stays this far in.
    float edgeMargin = 64.0f;
    // The pin goes once the player stands this close (the goal's own column marks it then).
    float hideDistance = 2.5f;

    // Where the pointer goes for a goal at GOAL seen by a camera at CAMPOS turned CAMROT (looking
    // along +z), with a vertical field of view of FOV degrees, drawing into a window of SCREEN
    // pixels that shows the 1280x720 reference screen fitted whole and centred.
    struct Placement {
        bool onScreen = false;
        glm::vec2 at{0.0f};  // reference pixels from the top left
        float angle = 0.0f;  // the edge arrow's turn, degrees counter-clockwise (0: right)
    };
    static Placement Place(const glm::vec3& goal, const glm::vec3& camPos, const glm::quat& camRot,
                           float fov, glm::vec2 screen, float margin);
    // "12 m", whole metres.
    static std::string DistanceText(float metres);

    void Awake() override;
    void OnDestroy() override;
    void OnDisable() override;
    void LateUpdate() override;

  private:
    void Hide();
    size_t startToken_ = 0;
};
