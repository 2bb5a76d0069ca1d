/*
 * Finds or creates the aiming state on a character, tells how long ago it last shot, and registers
 * its fields by name.
 */
#include "kits/base/AimView.h"

#include "engine/Engine.h"
#include "engine/Registrar.h"
#include "engine/Registry.h"

double AimView::SinceShot() const {
    return iron::Time().time - lastShot;
}

// Null in gives null out, so a caller that may pass no object must check the result.
AimView* AimView::On(iron::Object* o) {
    if (!o) return nullptr;
    if (auto* v = o->GetComponent<AimView>()) return v;
    return o->AddComponent<AimView>();
}

namespace {
void RegisterAimView() {
    iron::Registry::Get()
        .Class<AimView>("AimView")
        .Field("ready", &AimView::ready)
        .Field("toggled", &AimView::toggled)
        .Field("held", &AimView::held)
        .Field("distance", &AimView::distance)
        .Field("fieldOfView", &AimView::fieldOfView)
        .Field("watched", &AimView::watched)
        .Field("eye", &AimView::eye)
        .Field("forward", &AimView::forward);
}
}  // namespace
IRON_REGISTER_CLASSES(RegisterAimView);
