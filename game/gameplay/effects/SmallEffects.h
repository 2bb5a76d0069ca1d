#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

// A constant spinner for wheels and the like: a fixed step every frame, not scaled by time.
class TyreRotation : public iron::Component {
  public:
    glm::vec3 rotationVector{1.0f, 0.0f, 0.0f};
    float speed = 0.0f;
    void Update() override;
};

// Hides the mouse cursor and keeps it locked at the window's centre.
class CursorLockHide : public iron::Component {
  public:
    void Start() override;
    void Update() override;
};

// A slow-motion view while it is on (the last enemy's fall): the world runs at 0.05 until it
// is switched off again.
class CustomActionCamera : public iron::Component {
  public:
    iron::Ref<iron::Object> dummyGun;
    void OnEnable() override;
    void OnDisable() override;
};

// Switches between variants of the environment: one patch on, the others off.
class EnvPatchLoader : public iron::Component {
  public:
    std::vector<iron::Ref<iron::Object>> patches;
    void HideAllPatches();
    // An index outside the list switches every patch off.
    void LoadPatch(int index);
};

// Gives the label on its object a face of the game's font ("bold" or "regular").
class FontFix : public iron::Component {
  public:
    std::string theFont;
    void OnEnable() override;
};

// Diagnostics: on the space key, the span of 12 hours in 100 ns ticks and in hours, logged.
class TimeTesting : public iron::Component {
  public:
    uint64_t diff = 0;
    uint64_t m = 0;
    float secondLeft = 0.0f;
    void Update() override;
};

// A placeholder a scene can bind a button to; it does nothing.
class Test : public iron::Component {
  public:
    iron::Ref<iron::Object> itemCollection;
    iron::Ref<iron::Object> action;
    iron::Ref<iron::Object> item;
    void OnButtonPress();
};
