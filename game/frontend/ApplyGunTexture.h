#pragma once
#include <string>
#include <vector>

#include "engine/Engine.h"

// Dresses a model in the stored skin whenever it is shown: the renderer on the same object
// takes the texture of that skin. mats holds one texture name per skin index.
class ApplyGunTexture : public iron::Component {
  public:
    std::vector<std::string> mats;

    void OnEnable() override;
};
