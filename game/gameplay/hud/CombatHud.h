#pragma once
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/UI.h"

class Health;
namespace combat {
struct Blow;
}

// What the in-play screen tells a player about the fight: a health bar over every enemy once it
// is hurt or targeted, the damage a blow did rising from where it struck (a setting, on by
// default), a marker at the screen's edge on the side a blow came from, the player's health bar
// flashing on a loss, and, below a quarter of the player's health, a red vignette and a
// heartbeat. It builds its widgets under its own object (a full-screen rect of the gameplay
// screen, so they hide with it).
class CombatHud : public iron::Component {
  public:
    bool damageNumbers = true;     // the setting, kept in the store under kDamageNumbersKey
    float lowHealthShare = 0.25f;  // below this share of health the warning shows
    float barRange = 30.0f;        // metres within which hurt enemies show their bars
    iron::Ref<iron::Toggle> damageNumbersToggle;  // the pause screen's switch
    iron::Ref<iron::Image> healthFill;            // the player's bar, flashed on a loss
    // The enemy the player has targeted (locked onto, or last turned to by an attack): its bar
    // shows even before it is hurt, and a ring lies under it (gold while locked).
    iron::Ref<iron::Object> target;
    bool followPlayerTarget = true;  // take the target from the player's lock and attacks

    static constexpr const char* kDamageNumbersKey = "DamageNumbers";

    // The pause screen's switch was flipped: store it.
    void DamageNumbersChanged();
    // Where a world position shows on the 1280x720 reference screen, from its centre (x right,
    // y up); false when it is behind the camera.
    static bool ToScreen(const glm::vec3& world, glm::vec2& out);

    // For tests and the console: how many enemy bars, damage numbers show now; whether the
    // low-health warning and the hit-direction marker do.
    int ShownBars() const;
    int ShownNumbers() const;
    bool LowHealthWarning() const;
    bool HitMarkerShown() const;
    // The ring under the target, or nullptr before there is one.
    iron::Object* TargetMarker() const { return ring_.get(); }
    // The marker's direction on screen (unit, x right, y up), towards where the blow came from.
    glm::vec2 HitMarkerDirection() const { return markerDir_; }

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    struct Bar {
        iron::Ref<iron::Object> root;
        iron::Ref<iron::Image> fill;
    };
    struct Number {
        iron::Ref<iron::Object> root;
        iron::Ref<iron::Text> text;
        glm::vec3 at{0.0f};
        double born = 0;
    };
    void Build();
    void OnBlow(const combat::Blow& b);
    void OnPlayerHurt(Health& h, float amount);
    void PlaceBars();
    void PlaceNumbers();
    void PlaceMarker();
    void PlaceRing(bool locked);
    void Warn(float share);
    iron::Object* Player() const;
    bool built_ = false;
    std::vector<Bar> bars_;
    std::vector<Number> numbers_;
    iron::Ref<iron::Object> vignette_;
    iron::Ref<iron::Image> vignetteImage_;
    iron::Ref<iron::Object> marker_;
    iron::Ref<iron::Image> markerImage_;
    glm::vec3 markerFrom_{0.0f};
    glm::vec2 markerDir_{0.0f};
    double markerUntil_ = -1;
    double nextBeat_ = 0;
    double flashUntil_ = -1;
    glm::vec4 fillColor_{-1.0f};
    size_t blowToken_ = 0;
    size_t hurtToken_ = 0;
    iron::Ref<Health> watched_;
    iron::Ref<iron::Object> ring_;
};
