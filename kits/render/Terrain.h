#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "engine/Component.h"

// Rolling ground made from a grid of heights, generated from a seed so content stays small.
// The grid starts at the object's position and spans size.x along x and size.y along z; the
// object is neither rotated nor scaled. Inside flatRadius of flatCenter the ground is level at
// the object's height (the village and the level areas stand there); hills rise beyond it.
class Terrain : public iron::Component {
  public:
    glm::vec2 size{400.0f, 400.0f};
    int resolution = 65;  // grid points along each side, at least 2
    float hillHeight = 12.0f;
    float noiseScale = 0.02f;  // hills per world unit
    int seed = 7;
    glm::vec2 flatCenter{0.0f, 0.0f};  // world x, z
    float flatRadius = 120.0f;
    float flatBlend = 60.0f;  // width of the rise from level ground to full hills

    // Row-major heights, resolution x resolution, relative to the object's height.
    const std::vector<float>& Heights();
    // Bumped whenever the heights are generated again, so a renderer knows to rebuild.
    uint32_t Revision() const { return revision_; }
    // Generates the heights again from the current fields.
    void Rebuild();
    // World height of the ground at world x, z (clamped to the grid's edge).
    float HeightAt(float x, float z);

    // The ground under a world position: the active terrain's height there, or fallback when
    // no terrain is active.
    static float GroundHeight(const glm::vec3& position, float fallback);
    static Terrain* Active();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    float Generate(float x, float z) const;
    friend class TerrainCut;
    static void RebuildAll();
    std::vector<float> heights_;
    int builtResolution_ = 0;
    uint32_t revision_ = 0;
};

// Ground dug out of the terrain while this is enabled: a river's bed, a ditch. The cut spans
// size.x by size.y (world x, z) round its object; its floor lies depth below the object's
// height and its sides slope up to the terrain over bankWidth. Terrains are generated again
// when a cut comes or goes, so a level can carry its own river bed.
class TerrainCut : public iron::Component {
  public:
    glm::vec2 size{10.0f, 10.0f};
    float depth = 2.0f;
    float bankWidth = 2.0f;

    // 1 on the floor, falling smoothly to 0 at the top of the banks and beyond.
    float Weight(float x, float z) const;
    float FloorHeight() const;
    static const std::vector<TerrainCut*>& All();

    void OnEnable() override;
    void OnDisable() override;
};
