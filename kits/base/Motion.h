#pragma once
#include <glm/glm.hpp>

#include "engine/Physics.h"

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

// A character's body for collisions: an upright cylinder standing on its feet.
struct Body {
    float radius = 0.35f;
    float height = 1.8f;
    float stepHeight = 0.45f;  // ledges up to this high are walked onto
    iron::RayIgnore ignore;    // other bodies it never bumps into (each with all below it)
};

// Whether C is a solid collider that bodies cannot enter (not a trigger, on, not part of SELF's
// own hierarchy).
bool Solid(const iron::Collider* c, const iron::Object* self);
// Whether C belongs to a character (something with a Health above it): characters push each
// other but navigation does not plan around them.
bool OnCharacter(const iron::Collider* c);
// Moves O by the flat DELTA without letting its body into solid colliders, in steps no longer
// than half its radius so that no wall is skipped. Returns the collider that stopped it most,
// or nullptr when the way was free.
iron::Collider* Slide(iron::Object* o, const glm::vec3& delta, const Body& body);
// The highest ground under the body standing at P that its feet can reach (terrain, or the top
// of a solid box no higher than a step above the feet); NAN when there is none.
float Support(const glm::vec3& p, const Body& body, const iron::Object* self);
// Slide, then stand on what is under the new place (or keep the height when nothing is).
iron::Collider* MoveBody(iron::Object* o, const glm::vec3& delta, const Body& body);
// Whether a body can stand at P without entering a static solid (characters do not count).
bool FreeAt(const glm::vec3& p, const Body& body, const iron::Object* self);
// Whether a body can walk straight from A to B past static solids.
bool ClearPath(const glm::vec3& a, const glm::vec3& b, const Body& body, const iron::Object* self);
// The box a marker object stands for (a climbable face, water, a trigger zone): its first
// collider's, or a 2 m cube round it when it has none.
void OwnBox(const iron::Object* o, glm::vec3& lo, glm::vec3& hi);
// Where a shot from O leaves: its shoulder, a little in front of its body.
glm::vec3 ShotOrigin(const iron::Object* o);

}  // namespace motion
