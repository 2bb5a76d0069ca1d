#pragma once
#include "engine/Component.h"

// Lets a control or a scene event switch its own object off.
class HideGameobject : public iron::Component {
  public:
    void HideThis();
};
