#pragma once
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/UI.h"

// The camera-sensitivity slider of a settings panel, kept in "Sensitivity".
class SenstivitySettings : public iron::Component {
  public:
    float sen = 0.0f;
    iron::Ref<iron::Slider> slider;
    iron::Ref<iron::AudioSource> source;

    void OnEnable() override { Init(); }
    // Shows the stored value rounded to a whole number (halves to the even neighbour). The
    // store keeps the exact value: showing it never writes it back.
    void Init();
    // The slider's handler: stores the slider's exact value.
    void Test();
    void LoadSetting() {}

    // Nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
    static float RoundHalfToEven(float v);
};
