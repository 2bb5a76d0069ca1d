#pragma once
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/UI.h"

// Blanks the tip label on its own object each time it is shown.
class Tips : public iron::Component {
  public:
    iron::Ref<iron::Text> text;
    // Tip texts kept with the scene; nothing shows them yet.
    std::vector<std::string> tips;

    void OnEnable() override { ShowTip(); }
    void ShowTip();
};
