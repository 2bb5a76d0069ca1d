#pragma once
#include <string>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/UI.h"
#include "game/widgets/TextTyper.h"

// The name entry panel: types a prompt, then offers the input field and the confirm button,
// and stores the player's name exactly as typed.
class NameManager : public iron::Component {
  public:
    iron::Ref<iron::Object> namePanel;
    iron::Ref<TextTyper> nameText;
    iron::Ref<iron::Object> nameInput;
    iron::Ref<iron::Object> okButton;
    iron::Ref<iron::Object> placeholderText;
    iron::Ref<iron::Object> required;
    // The last confirmed name.
    std::string name;
    iron::Ref<iron::AudioSource> buttonAudioSource;
    // The placeholder shows the stored name shortened to this many code points.
    int placeholderMaxCodePoints = 18;
    // Put before the stored name in the placeholder, so that it reads as a hint about the
    // current name rather than as text already typed into the field.
    std::string placeholderPrefix;

    static inline const std::string prompt = "Enter your name......!";

    void OnEnable() override { Initialization(); }
    void Initialization();
    void SetName();
    void EnterNameMethod();
    void ActiveButtons();
};
