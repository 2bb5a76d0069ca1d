/*
 * On each enabling, reads the stored skin index and gives the renderer the texture name at that
 * place in mats. A skin stored while the object stays enabled is not picked up until the next
 * enabling.
 */
#include "game/frontend/ApplyGunTexture.h"

#include "engine/Log.h"
#include "engine/Registrar.h"
#include "engine/Registry.h"
#include "game/progress/PlayerPrefsManager.h"
#include "kits/render/MeshRenderer.h"

void ApplyGunTexture::OnEnable() {
    int skin = PlayerPrefsManager::GetCurrentlySelectedSkinPref();
    auto* renderer = GetComponent<MeshRenderer>();
    // Tested before the index, so an object without a renderer writes no log line.
    if (!renderer) return;
    if (skin < 0 || skin >= static_cast<int>(mats.size())) {
        // A skin this model has no texture for keeps the model's own look.
        iron::Log::Write("ApplyGunTexture on " + GetObject()->Name() + " has no texture for skin " +
                         std::to_string(skin));
        return;
    }
    renderer->texture = mats[skin];
}

static void RegisterApplyGunTexture() {
    iron::Registry::Get()
        .Class<ApplyGunTexture>("ApplyGunTexture")
        .Field("mats", &ApplyGunTexture::mats);
}
IRON_REGISTER_CLASSES(RegisterApplyGunTexture);
