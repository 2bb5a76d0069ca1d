#pragma once
// The interface as the player sees it: every active canvas, walked in tree order, turned into
// the renderer's draw list, together with the rectangles a tap can land on.
#include <glm/glm.hpp>
#include <vector>

#include "backend/RenderFrame.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/UI.h"

namespace ironmane::real {

namespace backend = iron::backend;

// Where the 1280x720 reference screen sits in the drawable: scaled uniformly to fit, centred.
// Whatever the window's shape, the whole interface stays on screen and keeps its proportions.
struct UiView {
    static constexpr float kReferenceWidth = 1280.0f;
    static constexpr float kReferenceHeight = 720.0f;

    glm::ivec2 drawable{1280, 720};
    float scale = 1.0f;
    glm::vec2 offset{0.0f};

    static UiView Fit(glm::ivec2 drawable);
    backend::PixelRect ToPixels(const iron::ScreenRect& r) const;
    glm::vec2 ToReference(glm::vec2 drawablePixel) const;
};

// Something a tap can land on, in draw order. A tap reaches the topmost one under it; that one
// hands the tap to its control (the nearest enabled button, toggle, slider or input field at or
// above it), or swallows it when there is none, as a dim layer or a panel does.
struct HitTarget {
    iron::ScreenRect rect;  // reference pixels
    iron::Ref<iron::Object> object;
    iron::Ref<iron::Selectable> control;
};

class UiBridge {
  public:
    // The look of controls that cannot be pressed, multiplied into them and everything below.
    static constexpr glm::vec4 kDisabledTint{0.62f, 0.62f, 0.62f, 0.7f};
    // A held or just released button's graphic.
    static constexpr float kPressedShade = 0.78f;
    static constexpr glm::vec4 kSliderFill{0.94f, 0.71f, 0.16f, 1.0f};
    static constexpr glm::vec4 kSliderHandle{0.96f, 0.94f, 0.9f, 1.0f};
    static constexpr glm::vec4 kCaret{0.95f, 0.95f, 0.95f, 1.0f};

    // Appends the draws of every active canvas (by sort order, then in tree order) and the
    // engine's immediate labels, and records the tap targets. now: the engine's unscaled time,
    // for pressed looks and the caret's blink.
    void Build(const UiView& view, double now, std::vector<backend::UiDraw>& out);
    // The labels laid out in window pixels (diagnostic overlays), meant to go over everything
    // else, the ad overlay included.
    void BuildPixelLabels(const UiView& view, std::vector<backend::UiDraw>& out);

    const std::vector<HitTarget>& Targets() const { return targets_; }
    // The topmost target under a point of the reference screen, or nullptr.
    const HitTarget* HitAt(glm::vec2 reference) const;

    // Where a slider's handle travels, in reference pixels: its rect inset by the handle's
    // radius, so the handle stays inside. Taps and drags map onto the same span.
    static void SliderSpan(const iron::ScreenRect& r, float& left, float& width);

  private:
    void AddLabels(const UiView& view, bool inPixels, std::vector<backend::UiDraw>& out);
    void Walk(iron::Object* o, const UiView& view, double now, glm::vec4 tint,
              iron::Selectable* control, std::vector<backend::UiDraw>& out);
    std::vector<HitTarget> targets_;
};

}  // namespace ironmane::real
