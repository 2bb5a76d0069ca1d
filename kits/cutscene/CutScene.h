#pragma once
#include <glm/glm.hpp>
#include <vector>

#include "engine/Component.h"
#include "engine/Content.h"
#include "engine/Ref.h"

// A short camera move that opens a level: the camera object glides through the path's points
// over duration seconds of game time, looking at lookAt, and the onFinished actions run once
// when it arrives (the level flow hears that the cut-scene is over). It plays each time it is
// switched on unless playOnEnable is off.
class CutScene : public iron::Component {
  public:
    iron::Ref<iron::Object> cameraObject;  // the object moved; this object when unset
    std::vector<glm::vec3> path;           // world positions, first to last
    glm::vec3 lookAt{0.0f};
    float duration = 4.0f;
    bool playOnEnable = true;
    iron::ActionList onFinished;
    // A control shown only while the move plays (the skip button of a skippable cut-scene).
    iron::Ref<iron::Object> skipControl;
    bool isPlaying = false;
    bool finished = false;
    float elapsed = 0.0f;

    void Play();
    // Jumps to the end and reports it, as if the move had run its course.
    void Finish();
    // The camera's position at a fraction (0..1) of the move.
    glm::vec3 PositionAt(float t) const;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    // The cut-scenes playing now.
    static const std::vector<CutScene*>& Playing();

  private:
    void Apply(float t);
    void SetPlaying(bool playing);
};

// On a skip control: ends whatever cut-scene is playing, which reports its end as usual.
class CutSceneSkipper : public iron::Component {
  public:
    void SkipPlaying();
};
