#pragma once
#include <glm/glm.hpp>

#include "engine/Component.h"
#include "engine/Ref.h"

// A hostile fighter. It stands (or walks back to where it started) until it notices an
// opponent: anyone of another team closer than minDetectDistance, or closer than
// maxDetectDistance inside its field of view. It then walks up to attackRange and strikes every
// attackInterval seconds, and gives up once the target is further than distanceToLostTarget or
// dead. A dormant enemy has detection distances of 0 until something wakes it.
// It needs a Health on the same object.
class EnemyAI : public iron::Component {
  public:
    float fieldOfView = 95.0f;  // degrees, the whole cone
    float maxDetectDistance = 12.0f;
    float minDetectDistance = 4.0f;
    float distanceToLostTarget = 20.0f;
    float moveSpeed = 3.2f;
    float turnSpeed = 360.0f;
    float attackRange = 1.8f;  // an archer shoots from further away
    float attackDamage = 8.0f;
    float attackInterval = 1.5f;
    iron::Ref<iron::Object> currentTarget;

    // Whether the AI would notice O from where it stands now.
    bool CanSee(const iron::Object* o) const;

    void Start() override;
    void Update() override;

  private:
    glm::vec3 home_{0.0f};
    double nextAttack_ = 0;
};
