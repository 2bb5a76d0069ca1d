#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

class DeviceTip;
namespace combat {
struct Blow;
}

// The first fight taught in play, one step at a time, in the words of the device the player
// uses: the first step shows once a raider comes near, and each step stays until the player has
// done what it asks (landed a blow, locked on, blocked) or, for a step that only explains, for
// its seconds. The panel hides between steps and once the lesson is over.
class FightLesson : public iron::Component {
  public:
    iron::Ref<iron::Object> panel;  // shown while a step is up
    iron::Ref<DeviceTip> tip;       // its wording, set for the step
    // One entry a step: the wording for touch, keyboard and mouse, and a controller; what ends
    // it ("blow": a blow the player lands; "lock": locking onto a raider; "block": a blow taken
    // on the shield; "time": its seconds); and its seconds (the longest it stays for "time").
    std::vector<std::string> touch;
    std::vector<std::string> keyboard;
    std::vector<std::string> gamepad;
    std::vector<std::string> waitFor;
    std::vector<float> seconds;
    float startDistance = 12.0f;  // the first step shows once a raider is this close
    int step = -1;                // the step showing; -1 before the first, the count once done

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    void Show(int index);
    void OnBlow(const combat::Blow& b);
    bool done_ = false;
    double shownAt_ = 0;
    size_t blowToken_ = 0;
};
