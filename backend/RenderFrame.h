#pragma once
// One frame as the renderer sees it: plain data, filled by whoever owns the scene each frame.
// Nothing here knows about scene objects or components, so the engine bridges to it by copying.
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace iron::backend {

// World conventions follow the engine: +x right, +y up, +z forward. Primitive sizes follow the
// editors the content was designed in, so a unit scale looks the same as there.
enum class Primitive : uint8_t {
    Box,       // 1 x 1 x 1, centred
    Sphere,    // diameter 1, centred
    Capsule,   // height 2 (y), diameter 1, centred
    Cylinder,  // height 2 (y), diameter 1, centred
    Cone,      // height 1 (y), base diameter 1, centred, apex at +y
    Plane,     // 10 x 10 in x/z, facing +y, centred
    Terrain,   // a height field, see HeightField
};
inline constexpr int kPrimitiveCount = 7;

// A grid of heights; vertex (r, c) sits at x = c * size.x / (cols - 1), z = r * size.y / (rows -
// 1), y = heights[r * cols + c], so the field spans [0, size.x] x [0, size.y] from its origin. The
// renderer builds the mesh once per id and rebuilds it when revision changes.
struct HeightField {
    uint32_t id = 0;
    uint32_t revision = 0;
    int rows = 0;
    int cols = 0;
    std::vector<float> heights;
    glm::vec2 size{100.0f, 100.0f};
    float textureTile = 10.0f;  // world units per texture repeat
};

struct Material {
    glm::vec4 color{1, 1, 1, 1};  // alpha below 1 draws blended, after the opaque draws
    // A TextureLibrary name ("checker:#aa3322:#221100"); empty draws the plain colour.
    std::string texture;
    glm::vec2 tiling{1, 1};
    bool unlit = false;
};

struct MeshDraw {
    Primitive primitive = Primitive::Box;
    glm::mat4 model{1.0f};
    Material material;
    std::shared_ptr<const HeightField> terrain;  // only for Primitive::Terrain
};

struct Camera {
    glm::vec3 position{0, 1, -10};
    // Looks along rotation * +z with rotation * +y up, like any scene object.
    glm::quat rotation{1, 0, 0, 0};
    // When set, used as is (a right-handed, OpenGL-style view matrix) instead of position and
    // rotation.
    std::optional<glm::mat4> view;
    float verticalFov = 60.0f;  // degrees
    float nearPlane = 0.3f;
    float farPlane = 1000.0f;
};

struct DirectionalLight {
    glm::vec3 direction{0.3f, -1.0f, 0.5f};  // the way the light travels
    glm::vec3 color{1, 0.96f, 0.9f};
    float intensity = 1.0f;
};

struct Fog {
    bool enabled = false;
    glm::vec3 color{0.6f, 0.7f, 0.8f};
    float start = 50.0f;  // distance from the camera where fog begins
    float end = 300.0f;   // where it is complete
};

// Screen rectangles are in drawable pixels, origin at the top left, y down.
struct PixelRect {
    float x = 0, y = 0, w = 0, h = 0;
};

enum class UiKind : uint8_t { Rect, Image, Text };

enum class FillMethod : uint8_t { None = 0, Radial360 = 1, Horizontal = 2, Vertical = 3 };

// Radial360: 0 bottom, 1 right, 2 top, 3 left. Horizontal: 0 left, 1 right.
// Vertical: 0 bottom, 1 top.
using FillOrigin = int;

enum class TextAlign : uint8_t {
    UpperLeft = 0,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// Vertical overflow: Overflow lets lines run past the rect; Truncate drops the lines that do not
// fit whole. With wrap off, lines also run past the rect horizontally.
enum class TextOverflow : uint8_t { Overflow, Truncate };

struct UiDraw {
    UiKind kind = UiKind::Rect;
    PixelRect rect;
    glm::vec4 color{1, 1, 1, 1};
    std::optional<PixelRect> clip;

    // Image: a SpriteLibrary name; empty draws a plain rect. A name starting with "tex:" draws a
    // TextureLibrary texture instead ("tex:checker:#ffffff:#000000").
    std::string sprite;
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1.0f;
    FillOrigin fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;
    // Radians, counter-clockwise on screen, about the rect's centre; sliced sprites ignore it.
    float rotation = 0.0f;

    // Text
    std::string text;  // UTF-8
    float fontSize = 28.0f;
    TextAlign alignment = TextAlign::MiddleCenter;
    bool wrap = true;
    TextOverflow overflow = TextOverflow::Overflow;
    bool bold = false;
    float lineSpacing = 1.0f;
    // Shrinks the text until it fits its rect, down to this size (0: never shrink).
    float minFontSize = 0.0f;
};

struct RenderFrame {
    glm::vec4 clearColor{0.45f, 0.62f, 0.85f, 1.0f};
    Camera camera;
    DirectionalLight light;
    glm::vec3 ambient{0.35f, 0.38f, 0.45f};
    Fog fog;
    // 0 (fastest) .. 5 (best): 0-1 lambert only and a shorter fog-culled draw distance,
    // 2+ specular highlights, 3+ a shadow map from the directional light, 5 softened shadows.
    int quality = 3;
    std::vector<MeshDraw> meshes;
    std::vector<UiDraw> ui;  // drawn in order, over the scene
};

}  // namespace iron::backend
