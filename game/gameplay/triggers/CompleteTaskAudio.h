#pragma once
#include <string>

#include "engine/Audio.h"
#include "game/gameplay/triggers/TagTrigger.h"

// Rings the task's sound once when the player walks in, in the one level that has it.
class CompleteTaskAudio : public TagTrigger {
  public:
    std::string CompleteTaskClip;
    iron::Ref<iron::AudioSource> CompleteTaskSource;

  protected:
    void OnTagEnter(iron::Object& entering) override;
};
