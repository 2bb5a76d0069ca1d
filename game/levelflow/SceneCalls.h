#pragma once
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Registry.h"

// Calls from the level flow into components of other subsystems (the HUD, the start-up
// screen, the level selection) by their registered class and operation names, so the level
// flow builds and runs whether or not those subsystems are in the program. Every call is
// skipped, with a log line, when its class, operation or field is not there.
namespace SceneCalls {

// The class's component in the loaded scenes: the first active-and-enabled one, else the
// first one at all (a screen that is hidden right now still has its fields and operations).
iron::Component* Find(const std::string& className);
// Calls OP with ARGS; false when there is no such operation.
bool Call(iron::Component* c, const std::string& op, const std::vector<iron::json>& args = {});
// The object a reference field of C names, or nullptr.
iron::Object* ObjectField(iron::Component* c, const std::string& field);

}  // namespace SceneCalls
