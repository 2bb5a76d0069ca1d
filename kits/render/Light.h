#pragma once
#include <glm/glm.hpp>

#include "engine/Component.h"

// The sun: a directional light shining along its object's forward (+z) axis.
class Light : public iron::Component {
  public:
    glm::vec4 color{1.0f, 0.96f, 0.9f, 1.0f};
    float intensity = 1.0f;

    // The light that lights the scene now (the last one switched on), or nullptr.
    static Light* Main();
    glm::vec3 Direction() const;

    void OnEnable() override;
    void OnDisable() override;
};

// The scene's ambient light and distance fog; one per scene.
class RenderSettings : public iron::Component {
  public:
    glm::vec4 ambientColor{0.35f, 0.38f, 0.45f, 1.0f};
    bool fog = false;
    glm::vec4 fogColor{0.6f, 0.7f, 0.8f, 1.0f};
    float fogStart = 50.0f;  // distance from the camera where the fog begins
    float fogEnd = 300.0f;   // where it hides everything

    static RenderSettings* Current();

    void OnEnable() override;
    void OnDisable() override;
};
