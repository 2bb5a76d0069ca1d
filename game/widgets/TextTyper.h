#pragma once
#include <string>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/UI.h"

// The typewriter text: types a text into a label one character at a time with a click per
// character, and switches itself off a second after the label shows the whole text.
class TextTyper : public iron::Component {
  public:
    iron::Ref<iron::Text> textt;
    float letterPause = 0.2f;
    iron::Ref<iron::AudioSource> audioSource;
    std::string typingSound;
    std::string myText;

    // Starts after half a second, without stopping a typing already under way.
    void StartTexting(std::string s);
    // Starts afresh: stops the typing and the self-disable waits, clears the label.
    void StartTexting(std::string s, float startDelay);
    // Ends the typing; the label keeps what has been typed. A pending start still happens.
    void Stop();
    // The delayed start: begins typing myText.
    void Method();

    void Update() override;

  private:
    iron::Routine TypeText();
    iron::Routine DisableAfterASecond();
    void SetLabel(const std::string& s);
};
