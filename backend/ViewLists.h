#pragma once
// The renderer's front end: from a RenderFrame to the lists its passes draw (what is in view,
// at which detail, in which order, and the shadow map's box and casters), with no GL, so it can
// be checked without a context. The back end (Renderer.cpp) only submits these lists.
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "backend/RenderFrame.h"

namespace iron::backend {

// Draw distance and lighting detail by quality level.
struct QualitySettings {
    float fogScale;
    bool specular;
    bool shadows;
    bool softShadows;
    int shadowMapSize;
    float shadowRadius;  // half-width of the shadowed area around the camera's focus
};
QualitySettings SettingsFor(int quality);

// Below this radius on screen, in pixels, round primitives are drawn coarse. A 12-sided
// outline strays from the circle by 3.4% of its radius: half a pixel at this size.
inline constexpr float kCoarseBelowPixels = 16.0f;
// How far the shadow map's box moves at a time, in its own texels (see FitShadowBox).
inline constexpr float kShadowSnapTexels = 32.0f;

// A mesh as the front end sees it: its bounds in model units. The back end's meshes extend it.
struct MeshShape {
    glm::vec3 centre{0};
    float radius = 0;
};

// What the view lists need of the meshes and textures the back end holds.
class ViewResources {
  public:
    virtual ~ViewResources() = default;
    // The mesh a draw shows at full detail; nullptr when there is nothing to draw (a height
    // field without usable heights).
    virtual const MeshShape* Mesh(const MeshDraw& draw) = 0;
    // The coarse version of a round primitive (HasCoarseDetail), with the full one's bounds.
    virtual const MeshShape* Coarse(Primitive primitive) = 0;
    // The texture a material names, as the back end tells textures apart (0 is never a real one
    // here: an empty name gives the plain white texture's id).
    virtual unsigned Texture(const std::string& name) = 0;
};

// One draw as a pass takes it: the mesh at the detail chosen, its bounds in the world.
struct ViewItem {
    const MeshDraw* draw = nullptr;
    const MeshShape* mesh = nullptr;
    glm::vec3 centre{0};
    float radius = 0;
    unsigned texture = 0;
    bool mirrored = false;  // the model and view together turn the winding round
    float distance = 0;     // of the centre from the camera
};

struct ShadowView {
    // The quality has shadows and something casts one (before the light's box is fitted: a map
    // with no caster in its box is drawn empty, not skipped).
    bool on = false;
    int mapSize = 0;
    float texel = 0;  // world units across one texel of the map
    glm::mat4 lightViewProj{1.0f};
    // In the light's box, sorted by mesh so each is one instanced call; stable, so a scene that
    // keeps its order keeps its casters' order and the map can be compared with the last one.
    std::vector<ViewItem> casters;
};

struct ViewLists {
    glm::mat4 view{1.0f}, proj{1.0f}, viewProj{1.0f};
    glm::vec3 cameraPos{0}, cameraForward{0, 0, 1};
    QualitySettings quality{};
    glm::vec2 fogRange{0};  // start and end, pulled in by the quality
    // As instanced batches (one mesh, texture, winding and lighting each), the batches near to
    // far by their nearest draw and the ground (planes, terrain) after them, near to far inside
    // each: the depth test then rejects hidden fragments before they are shaded.
    std::vector<ViewItem> opaque;
    std::vector<ViewItem> transparent;  // far to near, drawn blended
    ShadowView shadow;
    int meshDraws = 0, culled = 0, coarseDraws = 0;
};

struct ViewOptions {
    bool levelOfDetail = true;  // round primitives small on screen drawn coarse
};

// The camera's view matrix (right-handed, OpenGL-style), from its own when it gives one.
glm::mat4 ViewMatrix(const Camera& camera);

// The light's view and projection for the shadow map around the camera's focus. The box
// follows the focus in steps of kShadowSnapTexels whole texels, so shadow edges do not crawl
// as the camera moves and a still scene keeps its map while the camera moves within a step.
// texel: set to the world size of one texel.
glm::mat4 FitShadowBox(glm::vec3 cameraPos, glm::vec3 cameraForward, glm::vec3 lightDirection,
                       const QualitySettings& quality, float& texel);

// Culls (outside the view, wholly in complete fog when the fog matches the sky), picks the
// detail, sorts and fits the shadow box. The lists point into frame, which must outlive them.
ViewLists BuildViewLists(const RenderFrame& frame, int width, int height, ViewResources& resources,
                         const ViewOptions& options = {});

// What a shadow map was drawn of, to tell whether it still shows a frame's casters.
class ShadowRecord {
  public:
    void Record(const ShadowView& shadow);
    void Forget() { valid_ = false; }
    // Whether the map drawn last shows these casters closely enough: the same box and size, the
    // same meshes in the same order, none moved by more than `tolerance` world units.
    bool Shows(const ShadowView& shadow, float tolerance) const;

  private:
    struct Caster {
        const MeshShape* mesh = nullptr;
        uint32_t terrain = 0, revision = 0;
        glm::mat4 model{1.0f};
        float extent = 0;  // how far the mesh reaches from the model's origin, in model units
    };
    bool valid_ = false;
    int mapSize_ = 0;
    glm::mat4 lightViewProj_{1.0f};
    std::vector<Caster> casters_;
};

}  // namespace iron::backend
