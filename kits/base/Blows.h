#pragma once
#include <glm/glm.hpp>

namespace iron {
class Object;
}
class Health;

// Blows shared by the player and the AI fighters.
namespace combat {

// Damage a blow of DAMAGE coming from FROM does to TARGET once its shield had its say: a
// shield stops its share of blows from the front half.
float AfterBlock(const Health& target, const glm::vec3& from, float damage);
// Strikes every living character of another team than TEAM within REACH (plus its body) and
// inside the ARC (whole degrees) in front of ATTACKER. Each is hit once; returns how many.
int StrikeArc(iron::Object* attacker, int team, float reach, float arcDegrees, float damage);
// Whether TARGET stands within REACH and inside ARC in front of ATTACKER.
bool InArc(const iron::Object* attacker, const iron::Object* target, float reach, float arcDegrees);

}  // namespace combat
