/*
 * Describes the built-in widget, audio and collider classes to the registry, giving each a name,
 * its exposed fields and its operations as pointers to members. One function does it as a series
 * of call chains. A class that names a base is registered after that base, so Selectable comes
 * before its widgets and Collider before its shapes. Object::AddComponentRaw later finds a
 * component's entry by its C++ type. The strings stand apart from the identifiers, so renaming a
 * member doesn't change its registered name.
 */
#include "engine/EngineClasses.h"

#include "engine/Audio.h"
#include "engine/Physics.h"
#include "engine/Registry.h"
#include "engine/UI.h"

namespace iron {

// AddComponentRaw looks up the class when a component is attached, so these entries have to be in
// place before the first engine component is added.
void RegisterEngineClasses() {
    auto& r = Registry::Get();
    r.Class<Canvas>("Canvas").Field("sortOrder", &Canvas::sortOrder);
    r.Class<Text>("Text")
        .Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("color", &Text::color)
        .Field("alignment", &Text::alignment)
        .Field("wrap", &Text::wrap)
        .Field("bold", &Text::bold)
        .Field("minFontSize", &Text::minFontSize)
        .Field("outline", &Text::outline)
        .Op("SetText", &Text::SetText);
    r.Class<Image>("Image")
        .Field("sprite", &Image::sprite)
        .Field("color", &Image::color)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillAmount", &Image::fillAmount)
        .Field("raycastTarget", &Image::raycastTarget)
        .Field("rotation", &Image::rotation)
        .Op("SetFillAmount", &Image::SetFillAmount);
    r.Class<Selectable>("Selectable")
        .Field("interactable", &Selectable::interactable)
        .Op("SetInteractable", &Selectable::SetInteractable);
    // The second argument names the base class, which is why interactable and SetInteractable
    // aren't listed again here.
    r.Class<Button>("Button", "Selectable")
        .Field("onClick", &Button::onClick)
        .Op("Click", &Button::Click);
    r.Class<Toggle>("Toggle", "Selectable")
        .Field("isOn", &Toggle::isOn)
        .Field("onValueChanged", &Toggle::onValueChanged)
        .Field("graphic", &Toggle::graphic)
        .Op("SetIsOn", &Toggle::SetIsOn);
    r.Class<Slider>("Slider", "Selectable")
        .Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("wholeNumbers", &Slider::wholeNumbers)
        .Field("value", &Slider::value)
        .Field("onValueChanged", &Slider::onValueChanged)
        .Op("SetValue", &Slider::SetValue);
    r.Class<InputField>("InputField", "Selectable")
        .Field("text", &InputField::text)
        .Field("textComponent", &InputField::textComponent)
        .Field("placeholder", &InputField::placeholder)
        .Field("characterLimit", &InputField::characterLimit)
        .Field("onValueChanged", &InputField::onValueChanged)
        .Field("onEndEdit", &InputField::onEndEdit)
        .Field("onSubmit", &InputField::onSubmit)
        .Field("focused", &InputField::focused)
        .Op("SetText", &InputField::SetText)
        .Op("EndEdit", &InputField::EndEdit)
        .Op("Submit", &InputField::Submit)
        .Op("RequestFocus", &InputField::RequestFocus);
    r.Class<AudioSource>("AudioSource")
        .Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("mute", &AudioSource::mute)
        .Field("lastClip", &AudioSource::lastClip)
        .Field("plays", &AudioSource::plays)
        .Op("Play", &AudioSource::Play)
        .Op("PlayOneShot", &AudioSource::PlayOneShot)
        .Op("Stop", &AudioSource::Stop);
    r.Class<AudioListener>("AudioListener").Static("volume", &AudioListener::volume);
    r.Class<Collider>("Collider")
        .Field("isTrigger", &Collider::isTrigger)
        .Field("center", &Collider::center);
    // WorldHalfExtents halves the size without taking its absolute value, so a width of -2 would
    // give a half extent of -1 and turn the bounds inside out.
    r.Class<BoxCollider>("BoxCollider", "Collider")
        .Field("size", &BoxCollider::size, must::Positive{});
    r.Class<SphereCollider>("SphereCollider", "Collider")
        .Field("radius", &SphereCollider::radius, must::Positive{});
    // Height includes the round ends: height 2 with radius 0.5 leaves an inner segment of length
    // 1, and a height under twice the radius shrinks it to a point.
    r.Class<CapsuleCollider>("CapsuleCollider", "Collider")
        .Field("radius", &CapsuleCollider::radius, must::Positive{})
        .Field("height", &CapsuleCollider::height, must::Positive{});
}

}  // namespace iron
