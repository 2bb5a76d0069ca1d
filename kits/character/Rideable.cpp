/*
 * Finds a mount by measuring each free, enabled one against its own reach, so a farther mount with
 * a long reach can win over a nearer one.
 */
#include "kits/character/Rideable.h"

#include "engine/Engine.h"
#include "kits/base/Motion.h"

Rideable* Rideable::NearestFree(const glm::vec3& pos) {
    Rideable* best = nullptr;
    float bestDist = 0;
    for (Rideable* m : iron::Engine::Get().FindObjectsOfType<Rideable>()) {
        if (m->Taken() || !m->IsActiveAndEnabled()) continue;
        float d = motion::FlatDistance(m->GetObject()->Position(), pos);
        if (d > m->Reach()) continue;
        if (!best || d < bestDist) {
            best = m;
            bestDist = d;
        }
    }
    return best;
}
