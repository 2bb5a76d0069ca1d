/*
 * Offers one registered operation that deactivates the object it sits on, along with this
 * component; nothing here switches it back on.
 */
#include "game/gameplay/triggers/HideGameobject.h"

#include "engine/Object.h"
#include "engine/Registrar.h"
#include "engine/Registry.h"

void HideGameobject::HideThis() {
    GetObject()->SetActive(false);
}

namespace {
void RegisterHideGameobject() {
    iron::Registry::Get()
        .Class<HideGameobject>("HideGameobject")
        .Op("HideThis", &HideGameobject::HideThis);
}
}  // namespace
IRON_REGISTER_CLASSES(RegisterHideGameobject);
