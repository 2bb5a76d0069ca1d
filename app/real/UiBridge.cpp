/*
 * Turns the interface's object tree into two flat lists built in one pass: draws in pixels for the
 * renderer, and tap targets in reference units for input. Build empties the targets, finds the
 * topmost canvases, orders them and walks each one parent first, so a later entry in either list
 * lies above an earlier one. HitAt relies on that order and searches the targets from the end. The
 * targets stay as they are until the next Build, so taps are judged against the interface as last
 * built. Immediate labels are appended after the canvases and add no targets.
 */
#include "app/real/UiBridge.h"

#include <algorithm>
#include <cmath>

#include "backend/Text.h"
#include "engine/Engine.h"

namespace ironmane::real {

// The smaller of the two ratios wins, so the whole reference area fits and the spare room is split
// evenly. A drawable as tall as the reference but twice as wide gets scale 1 and a margin of half
// the reference width on each side.
UiView UiView::Fit(glm::ivec2 drawable) {
    UiView v;
    v.drawable = drawable;
    // A drawable of size 0 counts as 1 pixel, which keeps the scale above zero for the division in
    // ToReference.
    float w = float(std::max(drawable.x, 1)), h = float(std::max(drawable.y, 1));
    v.scale = std::min(w / kReferenceWidth, h / kReferenceHeight);
    v.offset = {(w - kReferenceWidth * v.scale) * 0.5f, (h - kReferenceHeight * v.scale) * 0.5f};
    return v;
}

backend::PixelRect UiView::ToPixels(const iron::ScreenRect& r) const {
    return {offset.x + r.x * scale, offset.y + r.y * scale, r.w * scale, r.h * scale};
}

// The inverse of ToPixels; a point in the margins comes out beyond the reference area, for
// instance with a negative x.
glm::vec2 UiView::ToReference(glm::vec2 p) const {
    return (p - offset) / scale;
}

// Gives the travel of the handle's centre, inset by its radius at both ends. Walk draws with it
// and the input router turns a pointer into a value with it, so both must use the same span. A
// rect at x 100, 200 wide and 40 high, has radius 22, left 122 and width 156. The width is at
// least 1 because the router divides by it.
void UiBridge::SliderSpan(const iron::ScreenRect& r, float& left, float& width) {
    float radius = std::min(r.h * 0.55f, r.w * 0.25f);
    left = r.x + radius;
    width = std::max(r.w - 2.0f * radius, 1.0f);
}

namespace {

// The search starts at the parent, so a canvas doesn't count itself. A nested canvas is reached by
// the walk of the one above it, and as a root too it would be drawn twice.
bool HasCanvasAbove(const iron::Object* o) {
    for (const iron::Object* p = o->Parent(); p; p = p->Parent())
        if (auto* c = p->GetComponent<iron::Canvas>(); c && c->Enabled()) return true;
    return false;
}

backend::UiDraw ImageDraw(const backend::PixelRect& r, const std::string& sprite, glm::vec4 color) {
    backend::UiDraw d;
    d.kind = backend::UiKind::Image;
    d.rect = r;
    d.sprite = sprite;
    d.color = color;
    return d;
}

backend::UiDraw TextDraw(const backend::PixelRect& r, const iron::Text& t, float scale,
                         glm::vec4 tint) {
    backend::UiDraw d;
    d.kind = backend::UiKind::Text;
    d.rect = r;
    d.text = t.text;
    d.color = t.color * tint;
    d.fontSize = float(std::max(t.fontSize, 1)) * scale;
    d.minFontSize = t.minFontSize > 0 ? float(t.minFontSize) * scale : 0.0f;
    // The engine's alignment is matched to the backend's by number, so both enums must keep the
    // same order.
    d.alignment = static_cast<backend::TextAlign>(std::clamp(int(t.alignment), 0, 8));
    d.wrap = t.wrap;
    d.bold = t.bold;
    return d;
}

// An outlined label is its text drawn in the outline's colour a little off to every side, then
// the text itself over it.
void AddText(const backend::PixelRect& r, const iron::Text& t, float scale, glm::vec4 tint,
             std::vector<backend::UiDraw>& out) {
    backend::UiDraw d = TextDraw(r, t, scale, tint);
    if (t.outline.a > 0.0f) {
        // The rim is 7% of the font size in pixels but never under one pixel: size 40 at scale 1
        // gives 2.8.
        float off = std::max(1.0f, float(std::max(t.fontSize, 1)) * scale * 0.07f);
        backend::UiDraw rim = d;
        rim.color = t.outline * tint;
        for (int i = 0; i < 8; ++i) {
            // An eighth of a turn in radians, so the eight copies form an even ring.
            float a = float(i) * 0.785398f;
            rim.rect = {r.x + std::cos(a) * off, r.y + std::sin(a) * off, r.w, r.h};
            out.push_back(rim);
        }
    }
    out.push_back(std::move(d));
}

// The caret sits after the last letter of the field's text, as its label lays it out.
void AddCaret(const iron::InputField& field, const UiView& view, double now, glm::vec4 tint,
              std::vector<backend::UiDraw>& out) {
    // Blinks: half a second on, half a second off.
    if (std::fmod(now, 1.0) >= 0.5) return;
    const iron::Text* label = field.textComponent.get();
    const iron::Object* where = label ? label->GetObject() : field.GetObject();
    if (!where || !where->rect) return;
    backend::PixelRect r = view.ToPixels(where->ScreenRectangle());
    float size = float(label ? std::max(label->fontSize, 1) : 28) * view.scale;
    bool bold = label && label->bold;
    bool wrap = label && label->wrap;
    backend::TextAlign align =
        label ? static_cast<backend::TextAlign>(std::clamp(int(label->alignment), 0, 8))
              : backend::TextAlign::MiddleLeft;
    const std::string& text = field.text;
    // A label with a minimum size can shrink its text to fit, so the caret has to measure at the
    // fitted size.
    if (label && label->minFontSize > 0 && !text.empty())
        size = backend::FitFontSize(text, size, float(label->minFontSize) * view.scale, r.w, r.h,
                                    wrap);
    // An empty field is laid out as one letter to get a line with a height. Its width is zeroed
    // before placement, so in a centred label the caret stands at the exact centre.
    backend::TextLayout layout =
        backend::LayoutText(text.empty() ? std::string("x") : text, size, wrap ? r.w : 0, bold);
    if (layout.lineWidths.empty()) return;
    if (text.empty()) layout.lineWidths[0] = 0;
    backend::TextPlacement place = backend::PlaceText(layout, r, align);
    size_t last = layout.lineWidths.size() - 1;
    float lineHeight = layout.metrics.lineHeight > 0 ? layout.metrics.lineHeight : size * 1.2f;
    float x = place.lineX[last] + layout.lineWidths[last] + std::max(1.0f, size * 0.06f);
    float y = place.top + float(last) * lineHeight + lineHeight * 0.1f;
    backend::UiDraw caret = ImageDraw({x, y, std::max(1.0f, size * 0.07f), lineHeight * 0.8f}, "",
                                      UiBridge::kCaret * tint);
    out.push_back(caret);
}

}  // namespace

void UiBridge::Build(const UiView& view, double now, std::vector<backend::UiDraw>& out) {
    targets_.clear();
    std::vector<iron::Canvas*> roots;
    for (iron::Canvas* c : iron::Engine::Get().FindObjectsOfType<iron::Canvas>())
        if (c->IsActiveAndEnabled() && !HasCanvasAbove(c->GetObject())) roots.push_back(c);
    // Stable, so canvases with equal sortOrder keep the order they were found in.
    std::stable_sort(roots.begin(), roots.end(), [](const iron::Canvas* a, const iron::Canvas* b) {
        return a->sortOrder < b->sortOrder;
    });
    for (iron::Canvas* c : roots) Walk(c->GetObject(), view, now, glm::vec4(1), nullptr, out);

    AddLabels(view, false, out);
}

void UiBridge::BuildPixelLabels(const UiView& view, std::vector<backend::UiDraw>& out) {
    AddLabels(view, true, out);
}

void UiBridge::AddLabels(const UiView& view, bool inPixels, std::vector<backend::UiDraw>& out) {
    for (const iron::ImmediateGui::Label& l : iron::ImmediateGui::Labels()) {
        if (l.text.empty() || l.inPixels != inPixels) continue;
        backend::UiDraw d;
        d.kind = backend::UiKind::Text;
        if (l.inPixels) {
            d.rect = {l.rect.x, l.rect.y, l.rect.w, l.rect.h};
            d.fontSize = float(std::max(l.fontSize, 1));
        } else {
            d.rect = view.ToPixels(l.rect);
            d.fontSize = float(std::max(l.fontSize, 1)) * view.scale;
        }
        d.text = l.text;
        d.color = l.color;
        d.alignment = static_cast<backend::TextAlign>(std::clamp(int(l.alignment), 0, 8));
        if (l.background.a > 0.0f) {
            // The plate hugs the text where its alignment puts it, with a little room round.
            backend::TextLayout layout = backend::LayoutText(d.text, d.fontSize, 0, false);
            backend::TextPlacement place = backend::PlaceText(layout, d.rect, d.alignment);
            // Until the plate is drawn, width holds the rightmost edge of the lines, not a width.
            // Lines spanning 100 to 180 and 90 to 190 give left 90 and width 190; at font size 20
            // the pad is 6, so the plate starts at 84 and is 112 wide.
            float width = 0;
            float left = d.rect.x + d.rect.w;
            for (size_t i = 0; i < layout.lineWidths.size(); ++i) {
                width = std::max(width, place.lineX[i] + layout.lineWidths[i]);
                left = std::min(left, place.lineX[i]);
            }
            float lineHeight =
                layout.metrics.lineHeight > 0 ? layout.metrics.lineHeight : d.fontSize * 1.2f;
            float pad = d.fontSize * 0.3f;
            float height = lineHeight * float(std::max<size_t>(layout.lineWidths.size(), 1));
            out.push_back(ImageDraw(
                {left - pad, place.top - pad * 0.5f, width - left + 2 * pad, height + pad}, "pill",
                l.background));
        }
        out.push_back(std::move(d));
    }
}

// tint and control are passed by value: what an object changes reaches its descendants but not its
// siblings. An inactive object ends its whole branch, while one without a rect is skipped but its
// children are still walked.
void UiBridge::Walk(iron::Object* o, const UiView& view, double now, glm::vec4 tint,
                    iron::Selectable* control, std::vector<backend::UiDraw>& out) {
    if (!o->ActiveInHierarchy()) return;
    iron::InputField* focusedField = nullptr;
    if (o->rect) {
        iron::ScreenRect rect = o->ScreenRectangle();
        backend::PixelRect px = view.ToPixels(rect);

        iron::Selectable* own = nullptr;
        for (auto& c : o->Components())
            if (auto* s = dynamic_cast<iron::Selectable*>(c.get());
                s && s->Enabled() && !s->IsDestroyed()) {
                own = s;
                break;
            }
        if (own) {
            control = own;
            if (!own->IsInteractable()) tint *= kDisabledTint;
            // A control is a target over its whole rect, even where it has no graphic of its
            // own (a toggle's row with its box and label).
            targets_.push_back({rect, o, own});
        }
        auto* button = dynamic_cast<iron::Button*>(own);
        // The input router sets pressedUntil far ahead while a pointer holds the button. The shade
        // applies to images on the button's own object, not to its children.
        bool pressed = button && button->pressedUntil > now;

        iron::Slider* slider = nullptr;
        for (auto& c : o->Components()) {
            if (!c->Enabled() || c->IsDestroyed()) continue;
            if (auto* img = dynamic_cast<iron::Image*>(c.get())) {
                glm::vec4 color = img->color * tint;
                if (pressed) color = glm::vec4(glm::vec3(color) * kPressedShade, color.a);
                backend::UiDraw d = ImageDraw(px, img->sprite, color);
                d.fillMethod =
                    static_cast<backend::FillMethod>(std::clamp(int(img->fillMethod), 0, 3));
                d.fillAmount = img->FillAmount();
                d.rotation = glm::radians(img->rotation);
                out.push_back(std::move(d));
                // Outside a control this adds a target with a null control, which is how a plain
                // panel stops taps from reaching what lies behind it.
                if (img->raycastTarget) targets_.push_back({rect, o, control});
            } else if (auto* text = dynamic_cast<iron::Text*>(c.get())) {
                if (!text->text.empty()) AddText(px, *text, view.scale, tint, out);
                // Labels pass taps to their control; elsewhere they let taps through.
                if (control) targets_.push_back({rect, o, control});
            } else if (auto* s = dynamic_cast<iron::Slider*>(c.get())) {
                slider = s;
            } else if (auto* f = dynamic_cast<iron::InputField*>(c.get())) {
                if (f->focused) focusedField = f;
            }
        }
        // Drawn after the loop so the fill and handle cover the object's own images in whatever
        // order the components come.
        if (slider) {
            float left = 0, width = 0;
            SliderSpan(rect, left, width);
            float t = std::clamp(slider->Normalized(), 0.0f, 1.0f);
            float handleX = left + t * width;
            float barH = rect.h * 0.5f;
            iron::ScreenRect fill{rect.x, rect.y + (rect.h - barH) * 0.5f, handleX - rect.x, barH};
            out.push_back(ImageDraw(view.ToPixels(fill), "pill", kSliderFill * tint));
            // This equals twice the radius from SliderSpan, so at value 0 the handle's left edge
            // meets the rect's.
            float d = std::min(rect.h * 1.1f, (left - rect.x) * 2.0f);
            iron::ScreenRect handle{handleX - d * 0.5f, rect.y + (rect.h - d) * 0.5f, d, d};
            out.push_back(ImageDraw(view.ToPixels(handle), "circle", kSliderHandle * tint));
        }
    }
    for (const auto& child : o->Children()) Walk(child.get(), view, now, tint, control, out);
    // The caret waits until the children are drawn, since the field's label or background may be
    // among them.
    if (focusedField) AddCaret(*focusedField, view, now, tint, out);
}

// Targets whose object has gone since Build are skipped. The result points into targets_, so it
// must not be kept past the next Build, and its control may be null.
const HitTarget* UiBridge::HitAt(glm::vec2 p) const {
    for (auto it = targets_.rbegin(); it != targets_.rend(); ++it)
        if (it->rect.Contains(p) && it->object) return &*it;
    return nullptr;
}

}  // namespace ironmane::real
