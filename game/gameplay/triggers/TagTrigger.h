#pragma once
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Physics.h"

// A volume that reacts when an object with one tag enters it; every other entry is ignored.
// Tags are compared by their exact text ("Player", "Flag", "Untagged").
class TagTrigger : public iron::Component {
  public:
    void OnTriggerEnter(iron::Collider& other) override {
        iron::Object* entering = other.GetObject();
        if (entering && entering->CompareTag(tag_)) OnTagEnter(*entering);
    }

  protected:
    explicit TagTrigger(std::string tag = "Player") : tag_(std::move(tag)) {}
    virtual void OnTagEnter(iron::Object& entering) = 0;
    // Switches the volume off (keeps the object), so it fires no more.
    void SwitchOffVolume();

  private:
    std::string tag_;
};
