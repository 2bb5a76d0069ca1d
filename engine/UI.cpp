/*
 * Turns requests to change a control into stored state and, where the setter notifies, into calls
 * on its action list. The setters of Toggle, Slider and InputField fire only when the stored state
 * changes, and their WithoutNotify forms stay silent. LateUpdate in Toggle and InputField carries
 * that state to linked objects again, so a direct write to a public member still shows. Labels
 * drawn from code gather in one shared list until BeginFrame empties it, so it must run before a
 * frame's labels are added. Input text goes through ValidUtf8, which walks the bytes with
 * NextUtf8, before Utf8Prefix cuts it.
 */
#include "engine/UI.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/Engine.h"

namespace iron {

void Image::SetFillAmount(float f) {
    if (!(f >= 0.0f)) f = 0.0f;  // also catches NaN
    fillAmount = std::min(f, 1.0f);
}

bool Button::Click() {
    if (!CanBePressed()) return false;
    pressedUntil = Engine::Get().time.unscaledTime + 0.15;
    // An action may destroy this button; the Ref then tests false and no member is touched
    // afterwards.
    Ref<Button> self(this);
    InvokeActions(onClick);
    if (!self) return true;
    // Listeners run from a copy, so one that adds or removes listeners does not invalidate the
    // loop.
    auto copy = listeners;
    for (auto& l : copy) l();
    return true;
}

void Toggle::SetIsOn(bool on) {
    // Returning here also stops a handler that sets the same state again from firing the event
    // endlessly.
    if (isOn == on) return;
    isOn = on;
    if (graphic) graphic->SetActive(isOn);
    InvokeActions(onValueChanged, json(isOn));
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn = on;
    if (graphic) graphic->SetActive(isOn);
}

void Toggle::LateUpdate() {
    if (graphic && graphic->ActiveSelf() != isOn) graphic->SetActive(isOn);
}

void Slider::SetValueWithoutNotify(float v) {
    if (!(v == v)) v = minValue;
    // std::clamp needs its low bound first, so reversed limits are put in order: with minValue 10
    // and maxValue 0, 12 becomes 10.
    v = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
    if (wholeNumbers) v = std::round(v);
    value = v;
}

void Slider::SetValue(float v) {
    float before = value;
    SetValueWithoutNotify(v);
    // Compared after clamping, so asking for 5 on a slider already at its maximum of 1 fires
    // nothing.
    if (value != before) InvokeActions(onValueChanged, json(value));
}

float Slider::Normalized() const {
    // An empty range would divide by zero. Reversed limits work: from 10 to 0, the value 8 gives
    // -2 / -10 = 0.2.
    return maxValue == minValue ? 0.0f : (value - minValue) / (maxValue - minValue);
}

void InputField::SetTextWithoutNotify(const std::string& t) {
    // Typed text reaches the store and the console's JSON answers: it must be valid UTF-8.
    std::string clean = ValidUtf8(t);
    // Cutting comes after cleaning, so dropped bytes do not use up the limit, which counts code
    // points.
    text = characterLimit > 0 ? Utf8Prefix(clean, static_cast<size_t>(characterLimit)) : clean;
    if (textComponent) textComponent->text = text;
    if (placeholder) placeholder->SetEnabled(text.empty());
}

void InputField::SetText(const std::string& t) {
    std::string before = text;
    SetTextWithoutNotify(t);
    if (text != before) InvokeActions(onValueChanged, json(text));
}

void InputField::EndEdit() {
    focused = false;
    InvokeActions(onEndEdit, json(text));
}

void InputField::Submit() {
    InvokeActions(onSubmit, json(text));
}

void InputField::RequestFocus() {
    focused = true;
    focusRequest_ = this;
}

InputField* InputField::TakeFocusRequest() {
    InputField* f = focusRequest_.get();
    // Cleared after reading, so each request is handed out once.
    focusRequest_ = nullptr;
    return f;
}

void InputField::LateUpdate() {
    if (textComponent && textComponent->text != text) textComponent->text = text;
    if (placeholder && placeholder->Enabled() != text.empty())
        placeholder->SetEnabled(text.empty());
}

namespace {
std::vector<ImmediateGui::Label>& GuiLabels() {
    static std::vector<ImmediateGui::Label> v;
    return v;
}
}  // namespace

void ImmediateGui::DrawLabel(const ScreenRect& r, const std::string& text, int fontSize,
                             glm::vec4 color) {
    GuiLabels().push_back({r, text, fontSize, color});
}
void ImmediateGui::DrawPixelLabel(const ScreenRect& pixels, const std::string& text, int fontSize,
                                  glm::vec4 color, TextAnchor alignment, glm::vec4 background) {
    GuiLabels().push_back({pixels, text, fontSize, color, alignment, true, background});
}
namespace {
glm::ivec2 screenPixels{1280, 720};
}
glm::ivec2 ImmediateGui::ScreenPixels() {
    return screenPixels;
}
void ImmediateGui::SetScreenPixels(glm::ivec2 size) {
    if (size.x > 0 && size.y > 0) screenPixels = size;
}
const std::vector<ImmediateGui::Label>& ImmediateGui::Labels() {
    return GuiLabels();
}
void ImmediateGui::BeginFrame() {
    GuiLabels().clear();
}

size_t Utf8Length(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::string Utf8Prefix(const std::string& s, size_t codePoints) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if ((c & 0xC0) != 0x80) {
            // Cuts only in front of a lead byte, so no character is split: two code points of
            // "aéb" end at byte 3, where b starts.
            if (n == codePoints) return s.substr(0, i);
            ++n;
        }
    }
    return s;
}

size_t NextUtf8(const std::string& s, size_t i, char32_t& cp) {
    if (i >= s.size()) return 0;
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t len = c < 0x80           ? 1
                 : (c >> 5) == 0x6  ? 2
                 : (c >> 4) == 0xE  ? 3
                 : (c >> 3) == 0x1E ? 4
                                    : 0;
    if (len == 0 || i + len > s.size()) return 0;
    char32_t v = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (size_t k = 1; k < len; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        v = (v << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values beyond U+10FFFF are not UTF-8 either.
    static const char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    // The minimum is indexed by length: C0 80 decodes to 0, below the 0x80 that two bytes need,
    // and is refused.
    if (v < minimum[len] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
    cp = v;
    return len;
}

std::string ValidUtf8(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        char32_t cp = 0;
        size_t len = NextUtf8(s, i, cp);
        if (len > 0 && cp != 0) {  // a NUL would cut the text short in C strings
            out.append(s, i, len);
            i += len;
        } else {
            ++i;  // the stray byte is dropped; the next one starts afresh
        }
    }
    return out;
}

}  // namespace iron
