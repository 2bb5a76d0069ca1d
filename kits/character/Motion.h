#pragma once
#include <glm/glm.hpp>

namespace iron {
class Object;
}

// Ground movement shared by the player, the horse and the AI: everything walks on the x/z
// plane and stands on the terrain when there is one.
namespace motion {

// The object's forward direction flattened onto the ground; +z when it looks straight down.
glm::vec3 PlanarForward(const iron::Object* o);
// Movement for stick input (h right, v forward) as seen from VIEWER (a camera), on the ground
// and at most 1 long. Without a viewer the world's axes are used.
glm::vec3 ViewRelative(float h, float v, const iron::Object* viewer);
// Turns O about the vertical axis towards DIR, at most degreesPerSecond * dt.
void TurnTowards(iron::Object* o, const glm::vec3& dir, float degreesPerSecond, float dt);
// Moves O by DELTA on the ground and puts it on the terrain.
void MoveOnGround(iron::Object* o, const glm::vec3& delta);
// Walks O towards TARGET until it is STOP away; returns the distance left afterwards.
float WalkTowards(iron::Object* o, const glm::vec3& target, float speed, float stop, float dt);
// Flat distance between two points, ignoring height.
float FlatDistance(const glm::vec3& a, const glm::vec3& b);

}  // namespace motion
