#pragma once
#include <glm/glm.hpp>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

// The frame-time overlay: a strip along the top of the window with the smoothed frame time
// and rate, on a plate of its own, over everything else on screen. Off unless the game was started
// with --fps; F3 switches it at any time. It lives on one object that survives scene loads, made
// when the game starts.
class FPSDisplay : public iron::Component {
  public:
    float deltaTime = 0.0f;
    bool visible = false;

    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void Toggle();

    struct Layout {
        iron::ScreenRect rect;  // window pixels, from the top left
        int fontSize;
    };
    static Layout LayoutFor(int screenWidth, int screenHeight);
    // "20.0 ms (50 fps)" for a smoothed frame time of 0.02 s.
    static std::string Label(float deltaTime);
    static constexpr glm::vec4 kPlate{0.93f, 0.92f, 0.87f, 1.0f};
};
