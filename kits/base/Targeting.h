#pragma once
#include <glm/glm.hpp>
#include <vector>

#include "engine/Ref.h"

namespace iron {
class Object;
}
class Health;

// Which opponent a blow goes to. An attack turns the attacker to the best target in front of
// it: inside a cone (about 120 degrees), within its reach plus a step, the one nearest in angle
// and distance together; the target it already has is kept while it stays valid, so the blows
// of a fight do not hop between raiders. A lock holds one target for the camera and the blows
// until the control is pressed again or the target falls or gets away.
namespace combat {

struct TargetRules {
    float cone = 120.0f;      // whole degrees in front
    float step = 1.2f;        // metres beyond the reach still worth turning for
    float keepSlack = 1.0f;   // the current target stays valid this much further out
    float keepCone = 200.0f;  // and this far round (it is already being fought)
};

// The index in CANDIDATES (positions of living opponents) of the best target for an attacker at
// FROM facing FACING (flat) with REACH, or -1; CURRENT (an index, -1 none) is kept while valid.
int ChooseTarget(const glm::vec3& from, const glm::vec3& facing, float reach,
                 const std::vector<glm::vec3>& candidates, int current,
                 const TargetRules& rules = {});

// The same over the living opponents of TEAM in the scene; CURRENT is kept while valid.
Health* BestTarget(const iron::Object* attacker, int team, float reach, const iron::Object* current,
                   const TargetRules& rules = {});

// The lock of PLAYER: set, cleared, and the target it holds (nullptr when none, or when the
// target has fallen, gone or got further than LOCKRANGE away, which also ends the lock).
constexpr float kLockRange = 18.0f;
void Lock(const iron::Object* player, iron::Object* target);
void Unlock(const iron::Object* player);
iron::Object* LockedTarget(const iron::Object* player);
// The lock control: locks onto the best target within the lock range in front of the player
// (or the nearest one anywhere), or lets go when locked. True when a lock holds afterwards.
bool ToggleLock(iron::Object* player, int team);

}  // namespace combat
