#pragma once
// The 3D view as the renderer sees it: the showing camera, the sun, ambient light and fog, the
// quality level and every mesh renderer, copied from the scene each frame.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "backend/RenderFrame.h"
#include "engine/Ref.h"

class Terrain;

namespace ironmane::real {

namespace backend = iron::backend;

class SceneBridge {
  public:
    // What the frame shows when no camera is on: no 3D view, only the interface on this.
    static constexpr glm::vec4 kNoCameraClear{0.05f, 0.06f, 0.08f, 1.0f};

    // Fills the camera, light, fog, quality and meshes of the frame (the interface is not
    // touched).
    void Build(backend::RenderFrame& frame);
    // Height fields of terrains that have gone since the last call; the renderer drops their
    // meshes.
    std::vector<uint32_t> TakeForgotten();

  private:
    std::shared_ptr<const backend::HeightField> FieldFor(Terrain& t);

    struct TerrainEntry {
        iron::Ref<Terrain> terrain;
        uint32_t id = 0;
        uint32_t revision = 0;
        std::shared_ptr<backend::HeightField> field;
        long long lastFrame = 0;
    };
    std::unordered_map<const Terrain*, TerrainEntry> terrains_;
    std::vector<uint32_t> forgotten_;
    uint32_t nextTerrainId_ = 1;
    long long frame_ = 0;
};

}  // namespace ironmane::real
