#pragma once
#include "engine/Audio.h"
#include "engine/Engine.h"

// Generic show and hide actions for buttons; the menus start with the banner hidden.
class OnOffManager : public iron::Component {
  public:
    iron::Ref<iron::AudioSource> buttonAudioSource;

    void Start() override;
    void SetFasle(iron::Ref<iron::Object> g);
    void SetActive(iron::Ref<iron::Object> g);
};
