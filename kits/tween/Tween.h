#pragma once
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Content.h"

// Moves and turns its object by a fixed amount over a duration, started by id from anywhere
// ("OpenDoor" raising every gate of a level) or on its own.
class Tween : public iron::Component {
  public:
    std::string id;
    glm::vec3 moveBy{0.0f};    // local units
    glm::vec3 rotateBy{0.0f};  // degrees about the local axes
    float duration = 1.0f;     // scaled seconds; 0 jumps to the end
    bool playOnStart = false;
    bool isPlaying = false;
    bool finished = false;
    iron::ActionList onFinished;

    // Starts (again from where the object stands now). A finished tween plays once more only
    // after Play(); PlayAll starts only those not yet played. An object put under another
    // parent while its tween plays carries on from where it then stands (a rider thrown from
    // the saddle falls beside the horse, not where the saddle was).
    void Play();
    // Starts every active tween with this id that has not played yet; returns how many.
    static int PlayAll(const std::string& id);
    // The same from content or the console, through any tween.
    void PlayAllWithId(std::string tweenId) { PlayAll(tweenId); }

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    glm::vec3 fromPos_{0.0f};
    glm::quat fromRot_{1, 0, 0, 0};
    const iron::Object* parent_ = nullptr;  // the parent fromPos_ and fromRot_ are taken in
    float eased_ = 0;
    float elapsed_ = 0;
    bool played_ = false;
};

// A named motion an Animator runs when its trigger is set: a turn by angle degrees about the
// object's local axis and a move by moveBy, over duration seconds.
struct AnimatorTrigger {
    std::string name;
    float angle = 0.0f;
    glm::vec3 axis{0.0f, 1.0f, 0.0f};
    glm::vec3 moveBy{0.0f};
    float duration = 1.0f;
};

namespace iron {
template <>
struct Codec<AnimatorTrigger> {
    static void Read(AnimatorTrigger& v, const json& j, FieldContext& ctx);
    static json Write(const AnimatorTrigger& v);
};
}  // namespace iron

// Runs named motions on its object: SetTrigger("Open") swings a door open.
class Animator : public iron::Component {
  public:
    std::vector<AnimatorTrigger> triggers;
    std::string lastTrigger;  // the last trigger set, whether known or not
    bool isPlaying = false;

    // Starts the motion named NAME; an unknown name is logged and changes nothing.
    void SetTrigger(const std::string& name);
    void Update() override;

  private:
    const AnimatorTrigger* running_ = nullptr;
    glm::vec3 fromPos_{0.0f};
    glm::quat fromRot_{1, 0, 0, 0};
    float elapsed_ = 0;
};
