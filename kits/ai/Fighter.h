#pragma once
#include <glm/glm.hpp>
#include <vector>

#include "engine/Ref.h"
#include "kits/base/Motion.h"
#include "kits/base/Rig.h"

namespace iron {
class Object;
}
class Health;

// What the enemy and companion AI share: finding a way round walls, the timed blow and shot,
// and the pose.
namespace nav {

// Waypoints for BODY from A to B around static solids (characters are not planned around), on a
// coarse grid over the area between them; B is the last point. Empty when there is no way.
std::vector<glm::vec3> FindPath(const glm::vec3& a, const glm::vec3& b, const motion::Body& body,
                                const iron::Object* self);

}  // namespace nav

struct Fighter {
    // Walks SELF towards TARGET, straight when the way is clear and along a planned path when a
    // wall is between them, stopping STOP short. Returns the flat distance left.
    float Approach(iron::Object* self, const glm::vec3& target, float speed, float stop,
                   float turnSpeed, float dt);
    // Starts a blow if the last one is over and the interval has passed.
    bool StartSwing(double interval, float windup);
    // Lands a started blow once its wind-up is over; true when it struck this frame.
    bool SwingDue();
    // Looses an arrow at TARGET from SELF, leading for gravity, with a little scatter.
    static void ShootAt(iron::Object* self, int team, const iron::Object* target, float speed,
                        float damage, float spreadDegrees);
    // Whether nothing solid stands between the chests of A and B.
    static bool LineOfSight(const iron::Object* a, const iron::Object* b);
    void Animate(iron::Object* self, float speedFraction, float swingLength, const Health* h);

    motion::Body body;
    std::vector<glm::vec3> path;
    size_t next = 0;
    glm::vec3 goal{0.0f};
    double plannedAt = -1e9;
    double clearCheckedAt = -1e9;
    bool clear = true;
    double swingStart = -1e9;
    double nextBlow = 0;
    bool pending = false;
    float windup = 0.3f;
    float stride = 0;
    glm::vec3 lastPos{0.0f};
    bool lastPosSet = false;
    rig::Limbs limbs;
};
