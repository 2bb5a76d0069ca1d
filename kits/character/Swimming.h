#pragma once
#include <glm/glm.hpp>
#include <vector>

#include "engine/Component.h"
#include "engine/Content.h"
#include "engine/Event.h"

// Water: a trigger volume whose surface is at surfaceHeight (world y; 0: the volume's top).
class WaterVolume : public iron::Component {
  public:
    float surfaceHeight = 0.0f;
    float Surface() const;
    // Whether the world point lies inside the volume's footprint and below its surface.
    bool Contains(const glm::vec3& p) const;
    // The water whose footprint holds P, or nullptr.
    static WaterVolume* At(const glm::vec3& p);
    static const std::vector<WaterVolume*>& All();
    void OnEnable() override;
    void OnDisable() override;
};

// Swimming for the player: deep water (deeper than wadeDepth at the feet) makes it float with
// its head above the surface, slower; leaving it (shallow ground or the bank) ends it.
class SwimAction : public iron::Component {
  public:
    bool isSwimming = false;
    float swimSpeedFactor = 0.5f;
    float wadeDepth = 1.1f;   // water shallower than this is walked through
    float floatDepth = 1.3f;  // the feet below the surface while swimming
    iron::ActionList onStartSwim;
    iron::ActionList onEndSwim;
    iron::Event<SwimAction&> startSwim;
    iron::Event<SwimAction&> endSwim;

    // Called by the controller each frame with where its feet are and where the ground is:
    // starts or ends the swim. Returns the height the feet should float at, or NAN when not
    // swimming.
    float Check(const glm::vec3& feet, float ground);
    void OnDisable() override;

  private:
    void Set(bool on);
};
