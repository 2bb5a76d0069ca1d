#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Content.h"
#include "engine/Event.h"
#include "engine/Ref.h"

// Hit points of a character (player, companion, enemy, horse) and the one notification of its
// death. Characters on different teams fight each other; team 0 is the player's side.
class Health : public iron::Component {
  public:
    float maxHealth = 100.0f;
    float currentHealth = -1.0f;  // below 0 in content: start at maxHealth
    int team = 0;
    bool isDead = false;
    // Seconds after death until the body is switched off; 0 leaves it lying.
    float removeAfter = 0.0f;
    // Bound in content to whatever must hear of this death (mission rules, a boss fight).
    iron::ActionList onDeath;

    // Raised once per death, before the onDeath actions: this character's own listeners, then
    // everyone's.
    iron::Event<Health&> onDead;
    // Raised for every hit that took hit points (after they were taken): hit reactions,
    // sounds, a companion that defends.
    iron::Event<Health&, float> onDamaged;
    // When the last hit landed (scaled seconds), -1 before the first.
    double lastHitTime = -1;
    static iron::Event<Health&> onAnyDeath;

    void TakeDamage(float amount);
    // The same, remembering who struck (an AI turns on whoever hurt it).
    void TakeDamageFrom(float amount, iron::Object* attacker);
    iron::Ref<iron::Object> lastAttacker;
    void Heal(float amount);
    // Dies at once whatever is left. False when already dead.
    bool Kill();

    // Whether O is no dead character (anything without a Health counts as alive).
    static bool Alive(const iron::Object* o);
    // Characters that are active now, alive or dead, in the order they became active.
    static const std::vector<Health*>& All();
    // The nearest living character of another team than TEAM within RANGE of POS, or nullptr.
    static Health* NearestOpponent(int team, const glm::vec3& pos, float range,
                                   const iron::Object* except = nullptr);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void Die();
};
