#pragma once
#include <cstddef>

#include "engine/Engine.h"

// Shows an object of the level when play begins (GameStateManager::onGameStart): a tutorial
// that ran behind the objective screen would have shown its first panels to nobody.
class ShowOnGameStart : public iron::Component {
  public:
    iron::Ref<iron::Object> target;

    void OnEnable() override;
    void OnDisable() override;
    void Show();

  private:
    size_t token_ = 0;
};
