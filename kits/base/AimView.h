#pragma once
#include <glm/glm.hpp>

#include "engine/Component.h"

// The view state that a character's weapon and the camera following the character share, so
// that neither knows the other: the view reads a zoom, and shots go along the view. Each side
// writes its own part:
//   - the weapon (the bow): whether one that aims is in hand, whether it aims without the key
//     (the zoom control), how an aimed shot frames the view, when it last loosed;
//   - the character's controller: whether the aim key is held, as it read its input this frame;
//   - the camera that follows the character: where it looks from and along.
// The weapon puts it on its character; the others write and read it where they find it.
class AimView : public iron::Component {
  public:
    // The weapon's part.
    bool ready = false;         // a weapon that aims is in hand, and the one who holds it lives
    bool toggled = false;       // it aims without the key held
    float distance = 2.8f;      // the view's distance from its pivot while aiming
    float fieldOfView = 35.0f;  // the view's vertical degrees while aiming
    double lastShot = -1e9;     // when the weapon last loosed (scaled seconds)
    // The controller's part.
    bool held = false;
    // The camera's part.
    bool watched = false;  // a camera follows the character and wrote eye and forward
    glm::vec3 eye{0.0f};
    glm::vec3 forward{0.0f, 0.0f, 1.0f};

    bool Aiming() const { return ready && (toggled || held); }
    // Seconds since the weapon last loosed (large before the first shot).
    double SinceShot() const;
    // O's view state, made there the first time.
    static AimView* On(iron::Object* o);
};
