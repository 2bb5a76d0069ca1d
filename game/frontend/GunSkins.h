#pragma once
#include <vector>

#include "engine/Engine.h"

// The skins of one character's preview model: one object per skin, exactly one shown.
class GunSkins : public iron::Component {
  public:
    std::vector<iron::Ref<iron::Object>> guns;

    // A character shown afresh starts on its first skin.
    void OnEnable() override { ActiveGun(0); }
    // Shows skin index and stores it as the selected skin.
    void ActiveGun(int index);
};
