#pragma once
#include "game/gameplay/triggers/TagTrigger.h"

// A task volume: entering it completes the level or switches the level's next stage, by
// level index.
class LevelTask : public TagTrigger {
  public:
    iron::Ref<iron::Object> EnableAfterComplete;
    // Opens the level's gate: starts every tween with the id "OpenDoor".
    void OpenGate();

  protected:
    void OnTagEnter(iron::Object& entering) override;

  private:
    void SwitchNextStage(bool on);
};

// The second task of a level: completes it, or in the last stand puts the player on the bow.
class LevelSecondTask : public TagTrigger {
  protected:
    void OnTagEnter(iron::Object& entering) override;
};
