#pragma once
#include <glm/glm.hpp>

#include "engine/Component.h"
#include "engine/Ref.h"

// Points the player at what the mission wants next: the active waypoint, the task volume, the
// nearest flag still to take, the door or the finish point. The goal gets a beacon in the world
// (with its own minimap icon); the HUD's GoalPointer marks it on screen. Nothing is shown before
// play begins or when the level has no such goal (a level won by clearing it: the enemies carry
// their own map markers).
class CurrentGoal : public iron::Component {
  public:
    // A beacon standing at the goal; carries the goal's MiniMapItem.
    iron::Ref<iron::Object> beacon;
    // Seconds between two searches of the scene for the goal.
    float searchInterval = 0.25f;

    // What the goal is, by the trigger that makes it one; in the order the mission asks for
    // them, so that a stage still open wins over a later one.
    enum class Kind {
        None,
        Waypoint,
        LevelSecondTask,
        LevelTask,
        LevelFlag,
        DoorOpen,
        FinishPoint
    };
    static const char* KindName(Kind kind);

    // The goal right now, or nullptr (KIND: None).
    static iron::Object* Target(Kind* kind = nullptr);
    // Searches the loaded scenes for the current goal as seen from FROM.
    static iron::Object* Find(const glm::vec3& from, Kind* kind);

    void LateUpdate() override;
    void OnDisable() override;

  private:
    static inline iron::Ref<iron::Object> target_;
    static inline Kind kind_ = Kind::None;
    double nextSearch_ = -1;
};
