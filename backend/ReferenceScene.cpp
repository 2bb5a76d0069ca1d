/*
 * Builds one fixed frame in memory and returns it, touching no GL and keeping no state, so equal
 * arguments give equal frames. The 3D part comes first: fog, camera, ground and a grid of
 * primitives. The interface follows through two local helpers that scale design pixels and append
 * to the draw list, whose order is the stacking order.
 */
#include "backend/ReferenceScene.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace iron::backend {

RenderFrame ReferenceScene(int quality, float uiScale) {
    RenderFrame f;
    f.quality = quality;
    // Fog and clear colour are the same so that distance fades into the background; change both
    // together. The last row, z = 31, lies 49 units ahead of the camera's z = -18, so it is about
    // (49 - 30) / 90, a fifth, fogged.
    f.fog = {true, {0.55f, 0.7f, 0.88f}, 30, 120};
    f.clearColor = {0.55f, 0.7f, 0.88f, 1};
    f.camera.position = {0, 6, -18};
    // The left-handed variant turns +z onto the given direction, as the camera expects; this one
    // pitches down about 17 degrees.
    f.camera.rotation =
        glm::quatLookAtLH(glm::normalize(glm::vec3(0, -0.3f, 1)), glm::vec3(0, 1, 0));
    MeshDraw ground;
    ground.primitive = Primitive::Plane;
    // The plane is 10 x 10 at unit scale, so this covers -60..60 in x and z.
    ground.model = glm::scale(glm::mat4(1), glm::vec3(12, 1, 12));
    ground.material = {{1, 1, 1, 1}, "noise:#6f8f48:#a8c070:8", {12, 12}, false};
    f.meshes.push_back(ground);
    const Primitive kinds[] = {Primitive::Box, Primitive::Sphere, Primitive::Capsule,
                               Primitive::Cylinder, Primitive::Cone};
    const char* textures[] = {"", "wood:#c89a5e:#7a5230", "brick:#a0523a:#d8cfc0",
                              "cloth:#3355aa:#aa8833"};
    for (int i = 0; i < 200; ++i) {
        // Twenty columns by ten rows: x runs from -30 to 27 and z from -5 to 31. The integer
        // division i / 20 picks the row, so i = 45 gives x = -15, z = 3.
        float x = float(i % 20) * 3.0f - 30.0f, z = float(i / 20) * 4.0f - 5.0f;
        MeshDraw d;
        d.primitive = kinds[i % 5];
        d.model = glm::rotate(glm::translate(glm::mat4(1), {x, 1, z}), float(i) * 0.3f,
                              glm::vec3(0, 1, 0));
        d.material.color = {0.5f + 0.5f * std::sin(float(i)), 0.6f,
                            0.5f + 0.5f * std::cos(float(i)), 1};
        // Five kinds and four textures repeat together every 20 draws, exactly one row, so each
        // column keeps a single kind and texture.
        d.material.texture = textures[i % 4];
        f.meshes.push_back(d);
    }
    auto scaled = [uiScale](PixelRect r) {
        return PixelRect{r.x * uiScale, r.y * uiScale, r.w * uiScale, r.h * uiScale};
    };
    auto image = [&](PixelRect r, const char* sprite, glm::vec4 c) {
        UiDraw d;
        d.kind = UiKind::Image;
        d.rect = scaled(r);
        d.sprite = sprite;
        d.color = c;
        f.ui.push_back(d);
    };
    auto text = [&](PixelRect r, const char* t, float size, TextAlign a) {
        UiDraw d;
        d.kind = UiKind::Text;
        d.rect = scaled(r);
        d.text = t;
        // Scaled along with the rect, so text keeps its proportion to its box: 30 becomes 7.5 at
        // 0.25.
        d.fontSize = size * uiScale;
        d.alignment = a;
        f.ui.push_back(d);
    };
    image({0, 0, 1280, 70}, "gradient", {0, 0, 0, 0.5f});
    image({20, 12, 46, 46}, "coin", {1, 1, 1, 1});
    text({76, 12, 200, 46}, "12 500", 30, TextAlign::MiddleLeft);
    text({440, 8, 400, 54}, "Level 7 — The Old Mill", 30, TextAlign::MiddleCenter);
    image({1130, 10, 50, 50}, "sound_on", {1, 1, 1, 1});
    image({1200, 10, 50, 50}, "pause", {1, 1, 1, 1});
    image({40, 100, 420, 190}, "panel", {0.1f, 0.1f, 0.2f, 0.8f});
    text({60, 110, 380, 40}, "OBJECTIVE", 26, TextAlign::UpperLeft);
    text(
        {60, 150, 380, 130},
        "Ride to the old mill before nightfall and capture the three flags guarded by the bandits.",
        22, TextAlign::UpperLeft);
    image({1140, 100, 110, 110}, "ring", {1, 0.8f, 0.2f, 1});
    // Changes the ring just appended, so it must come before the next helper call.
    f.ui.back().fillMethod = FillMethod::Radial360;
    f.ui.back().fillAmount = 0.6f;
    text({1140, 100, 110, 110}, "1:24", 28, TextAlign::MiddleCenter);
    image({1080, 470, 180, 180}, "circle", {0.15f, 0.25f, 0.15f, 0.7f});
    image({1080, 470, 180, 180}, "minimap_frame", {1, 1, 1, 1});
    image({1160, 550, 20, 20}, "player_arrow", {0.3f, 0.7f, 1, 1});
    image({40, 480, 200, 200}, "joystick_base", {1, 1, 1, 0.8f});
    image({95, 535, 90, 90}, "joystick_knob", {1, 1, 1, 0.9f});
    const char* icons[] = {"sword", "bow", "horse", "shield"};
    const char* labels[] = {"Sword", "Bow", "Mount", "Block"};
    for (int i = 0; i < 4; ++i) {
        image({760.0f + i * 90, 600, 80, 80}, "button", {0.15f, 0.18f, 0.25f, 0.85f});
        image({772.0f + i * 90, 606, 56, 56}, icons[i], {1, 1, 1, 1});
        text({760.0f + i * 90, 680, 80, 24}, labels[i], 18, TextAlign::MiddleCenter);
    }
    image({300, 660, 400, 24}, "pill", {0, 0, 0, 0.5f});
    image({302, 662, 396, 20}, "", {0.85f, 0.15f, 0.15f, 1});
    f.ui.back().fillMethod = FillMethod::Horizontal;
    // Matches the 70 / 100 label: about 277 of the bar's 396 pixels.
    f.ui.back().fillAmount = 0.7f;
    text({300, 630, 400, 28}, "Health 70 / 100", 20, TextAlign::MiddleCenter);
    for (int i = 0; i < 4; ++i) {
        image({480.0f + i * 80, 100, 70, 70}, "star", {1, 0.85f, 0.2f, 1});
    }
    text({480, 175, 320, 30}, "Enemies left: 4", 22, TextAlign::MiddleCenter);
    return f;
}

}  // namespace iron::backend
