#pragma once
#include "game/gameplay/triggers/TagTrigger.h"

class EnemyAI;

// Around a dormant enemy: when the player comes close, the enemy gets its detection settings
// and the volume switches itself off, so it wakes the enemy once.
class vActiveEnemyFromStealth : public TagTrigger {
  public:
    iron::Ref<iron::Object> stealthTrigger;
    int fieldOfView = 95;
    float maxDetectDistance = 5.0f;
    float minDetectDistance = 3.5f;
    float distanceToLostTarget = 5.0f;
    iron::Ref<EnemyAI> characterAI;

  protected:
    void OnTagEnter(iron::Object& entering) override;
};
