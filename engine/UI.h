#pragma once
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Registry.h"

namespace iron {

// The root of an interface tree; everything below it with a rect is laid out on a 1280x720
// reference screen and scaled to the window.
class Canvas : public Component {
  public:
    int sortOrder = 0;
};

enum class TextAnchor {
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
constexpr std::pair<int, int> ContentRange(TextAnchor) {
    return {0, 8};
}

class Text : public Component {
  public:
    std::string text;
    int fontSize = 28;
    glm::vec4 color{1, 1, 1, 1};
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = true;
    bool bold = false;
    // Shrinks the font until the text fits its rect, down to this size (0: never shrink).
    int minFontSize = 0;
    // A rim of this colour round every letter, so a label over the moving 3D view reads on
    // sky, water and grass alike (alpha 0: none).
    glm::vec4 outline{0, 0, 0, 0};
    void SetText(const std::string& t) { text = t; }
};

class Image : public Component {
  public:
    enum class FillMethod { None = 0, Radial360 = 1, Horizontal = 2, Vertical = 3 };
    friend constexpr std::pair<int, int> ContentRange(FillMethod) { return {0, 3}; }
    std::string sprite;
    glm::vec4 color{1, 1, 1, 1};
    FillMethod fillMethod = FillMethod::None;
    bool raycastTarget = true;
    // Degrees, counter-clockwise as seen on screen, about the rect's centre (a pointer that
    // turns towards what it points at).
    float rotation = 0.0f;
    // Kept within 0..1, as the widgets this mirrors do.
    float FillAmount() const { return fillAmount; }
    void SetFillAmount(float f);
    void Awake() override { SetFillAmount(fillAmount); }
    float fillAmount = 1.0f;
};

// The base of the controls a tap can reach.
class Selectable : public Component {
  public:
    bool interactable = true;
    bool IsInteractable() const { return interactable; }
    void SetInteractable(bool v) { interactable = v; }
    // Whether a tap would reach it: active in the hierarchy, enabled and interactable.
    bool CanBePressed() const { return IsActiveAndEnabled() && interactable; }
};

class Button : public Selectable {
  public:
    ActionList onClick;
    // Presses the button as a tap would; false when it cannot be pressed.
    bool Click();
    // Extra listeners added from code (tests, the ad overlay).
    std::vector<std::function<void()>> listeners;
    // The moment the pointer went down on it, for the pressed look.
    double pressedUntil = -1;
};

class Toggle : public Selectable {
  public:
    bool isOn = false;
    ActionList onValueChanged;
    Ref<Object> graphic;  // shown while on
    void SetIsOn(bool on);
    // Sets without firing the change event.
    void SetIsOnWithoutNotify(bool on);
    void LateUpdate() override;
};

class Slider : public Selectable {
  public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    float value = 0;
    ActionList onValueChanged;
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float Normalized() const;
};

class InputField : public Selectable {
  public:
    std::string text;
    Ref<Text> textComponent;
    Ref<Text> placeholder;
    int characterLimit = 0;  // 0: unlimited
    ActionList onValueChanged;
    ActionList onEndEdit;
    // The player confirmed the text with the Return key (after onEndEdit).
    ActionList onSubmit;
    bool focused = false;
    void SetText(const std::string& t);
    void SetTextWithoutNotify(const std::string& t);
    void EndEdit();
    void Submit();
    // Puts the text cursor in this field, as a tap on it would, so typing goes straight in (the
    // window's input takes the request on its next frame; without a window it is only marked).
    void RequestFocus();
    // The field that asked for the focus since the last call, if it is still there.
    static InputField* TakeFocusRequest();
    void LateUpdate() override;

  private:
    static inline Ref<InputField> focusRequest_;
};

// Labels drawn for one frame from code (diagnostic overlays).
class ImmediateGui {
  public:
    struct Label {
        ScreenRect rect;
        std::string text;
        int fontSize;
        glm::vec4 color;
        TextAnchor alignment = TextAnchor::UpperLeft;
        // Rect and font size in the window's pixels (from its top left) instead of
        // reference units.
        bool inPixels = false;
        // A plate drawn behind the text itself (alpha 0: none).
        glm::vec4 background{0, 0, 0, 0};
    };
    static void DrawLabel(const ScreenRect& r, const std::string& text, int fontSize = 20,
                          glm::vec4 color = {1, 1, 1, 1});
    // A label laid out in the window's pixels, as an overlay that keeps its pixel size.
    // Pixel labels are drawn over everything, banners and full-screen ads included.
    static void DrawPixelLabel(const ScreenRect& pixels, const std::string& text, int fontSize,
                               glm::vec4 color, TextAnchor alignment,
                               glm::vec4 background = {0, 0, 0, 0});
    // The window's drawable size in pixels, as the window last reported it (1280x720 without
    // a window).
    static glm::ivec2 ScreenPixels();
    static void SetScreenPixels(glm::ivec2 size);
    static const std::vector<Label>& Labels();
    static void BeginFrame();
};

// Widgets use UTF-8 text; these helpers count and cut it by code point.
size_t Utf8Length(const std::string& s);
std::string Utf8Prefix(const std::string& s, size_t codePoints);
// S with every byte that is not part of a valid UTF-8 character (and every NUL) left out.
// The code point that starts at byte I of S and its length in bytes; 0 (CP untouched) when no
// well-formed UTF-8 sequence starts there (a stray byte, a cut sequence, an overlong form, a
// surrogate, a value past U+10FFFF).
size_t NextUtf8(const std::string& s, size_t i, char32_t& cp);
std::string ValidUtf8(const std::string& s);

}  // namespace iron
