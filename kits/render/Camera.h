#pragma once
#include <glm/glm.hpp>

#include "engine/Component.h"

// A view into the scene from its object's position, looking along the object's forward (+z).
// When several cameras are on, the one with the highest depth shows; among equals, the one
// switched on last, so a cut-scene camera takes over while it runs and hands back when it ends.
class Camera : public iron::Component {
  public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    glm::vec4 clearColor{0.45f, 0.62f, 0.85f, 1.0f};  // the sky behind everything
    int depth = 0;

    // The camera that shows now, or nullptr.
    static Camera* Main();

    void OnEnable() override;
    void OnDisable() override;
};
