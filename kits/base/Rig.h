#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/Ref.h"

namespace iron {
class Object;
}

// Procedural animation of the primitive characters: the children named LegL, LegR, ArmL and
// ArmR (and Body, Head) turn about their rest pose with the stride, a swing, a bow draw and a
// hit; a dead body tips over. Characters without those children are left alone.
namespace rig {

struct Pose {
    float stride = 0;  // radians of the walk cycle, grows with the distance walked
    float speed = 0;   // 0 standing .. 1 full run
    float swing = -1;  // 0..1 through a weapon swing, -1 none
    float draw = -1;   // 0..1 drawing the bow, -1 none
    float flinch = 0;  // 1 just hit, fading to 0
    float climb = -1;  // climbing: the climb cycle in radians, -1 not climbing
    bool swimming = false;
};

struct Limbs {
    // Finds the limbs under ROOT the first time; false when it has none.
    bool Bind(iron::Object* root);
    void Apply(const Pose& p);
    bool bound = false;
    bool tried = false;
    iron::Ref<iron::Object> part[6];  // LegL, LegR, ArmL, ArmR, Body, Head
    glm::quat rest[6];
    glm::vec3 restPos[6];
};

}  // namespace rig
