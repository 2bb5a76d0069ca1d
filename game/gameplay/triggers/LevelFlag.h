#pragma once
#include "engine/Audio.h"
#include "game/gameplay/triggers/TagTrigger.h"

// A capturable flag. Its first and third children show it free, the second taken. Taking the
// last active flag of the level completes it, whatever order they are taken in.
class LevelFlag : public TagTrigger {
  public:
    iron::Ref<iron::AudioSource> audioSource;
    void Start() override;

  protected:
    void OnTagEnter(iron::Object& entering) override;

  private:
    // False, with one log line, when the object lacks the three children it shows.
    bool HasFlagChildren() const;
};

// The level's group of capturable flags: hidden in the level that has none to take.
class Flags : public iron::Component {
  public:
    iron::Ref<iron::Object> flags;
    void Start() override;
};
