#pragma once
#include "engine/Engine.h"

// What the level flow asks of the platform kits when it spawns a level: the camera rig's
// third-person camera follows the player, and the minimap centres on the player.
namespace KitCalls {

// HOLDER is the camera instance; its third-person camera component (on it or below it) gets
// TARGET as its follow target. False, with a log line, when the rig has no such component.
bool SetCameraTarget(iron::Object* holder, iron::Object* target);
// HOLDER carries the minimap kit's map component; TARGET becomes its target.
bool SetMiniMapTarget(iron::Object* holder, iron::Object* target);

}  // namespace KitCalls
