#pragma once
#include <glm/glm.hpp>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace iron {
class Object;
class Collider;
}  // namespace iron

// Keeps the player in sight of the following camera: whatever stands between the camera and
// the player that the camera does not pull in for (a tree, a prop, another character, a horse)
// is faded while it is in the way, and a camera that would stand inside a character's or a
// horse's body is brought in front of it.
namespace occlusion {

// How see-through a faded occluder is drawn.
constexpr float kFadedAlpha = 0.28f;

// Called by the camera once it is placed for the frame: EYE where it stands, PIVOT the point it
// looks at on TARGET (the player, or the horse ridden). Returns where the camera should stand
// (EYE unless that is inside a body).
glm::vec3 Clear(const glm::vec3& eye, const glm::vec3& pivot, const iron::Object* target);

}  // namespace occlusion

// Put on an occluder by the camera: fades its meshes while the camera keeps marking it, and
// brings them back once it no longer does.
class OcclusionFade : public iron::Component {
  public:
    float alpha = 1.0f;  // drawn now
    bool faded = false;  // marked this frame
    void Mark() { marked_ = true; }
    void LateUpdate() override;

  private:
    void Apply(float a);
    bool marked_ = false;
    long long markedFrame_ = -10;
    bool kept_ = false;
    std::vector<std::pair<iron::Ref<iron::Object>, float>> alphas_;
};
