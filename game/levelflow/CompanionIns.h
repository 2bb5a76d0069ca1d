#pragma once
#include <vector>

#include "engine/Engine.h"
#include "engine/Registry.h"

// The companion's spawn point.
class CompanionIns : public iron::Component {
  public:
    std::vector<iron::TemplateRef> companions;

    // Creates one companion, chosen at random, where the point stands, then hides the point.
    // Returns the companion (nullptr when none could be made).
    iron::Object* InstantiateCompanion();
    // For controls and the console.
    void InstantiateCompanionOp() { InstantiateCompanion(); }
};
