#pragma once
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/Component.h"

// A primitive shape drawn at its object's transform. Everything in the 3D view is built from
// these: the renderer walks All() each frame and draws what it finds.
class MeshRenderer : public iron::Component {
  public:
    // One of MeshNames(): "box", "sphere", "capsule", "cylinder", "cone", "plane", "terrain".
    // A "terrain" mesh takes its heights from the Terrain component on the same object.
    std::string mesh = "box";
    glm::vec4 color{1, 1, 1, 1};  // alpha below 1 draws see-through
    // A generated texture by name ("checker:#aa3322:#221100"); empty draws the plain colour.
    std::string texture;
    glm::vec2 tiling{1, 1};
    bool unlit = false;

    static const std::vector<std::string>& MeshNames();
    static bool IsKnownMesh(const std::string& name);
    // The renderers that are active and enabled now, in the order they became so.
    static const std::vector<MeshRenderer*>& All();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};
