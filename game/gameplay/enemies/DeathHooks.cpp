// The game's death hooks on the kit's characters: content binds each character's
// Health.onDeath to the hook of its kind, and the hook forwards to the level's enemy tracking.
#include "engine/Log.h"
#include "engine/Registrar.h"
#include "engine/Registry.h"
#include "game/gameplay/enemies/EnemyManager.h"
#include "kits/ai/CompanionAI.h"
#include "kits/ai/EnemyAI.h"
#include "kits/character/ThirdPersonController.h"

namespace {

EnemyManager* Tracking(const char* hook) {
    if (EnemyManager::instance) return EnemyManager::instance.get();
    iron::Log::Write(std::string(hook) +
                     ": there is no EnemyManager in the scene; the death is not counted");
    return nullptr;
}

void OnDeathEnemy(EnemyAI& self) {
    if (auto* m = Tracking("OnDeathEnemy")) m->EnemyKilled(self.GetObject());
}
void OnDeathCompanion(CompanionAI& self) {
    if (auto* m = Tracking("OnDeathCompanion")) m->CompanionKilled(self.GetObject());
}
void OnDeathPlayer(ThirdPersonController&) {
    if (auto* m = Tracking("OnDeathPlayer")) m->PlayerKilled();
}

void RegisterDeathHooks() {
    auto& r = iron::Registry::Get();
    r.Extend<EnemyAI>("EnemyAI").Op("OnDeathEnemy", &OnDeathEnemy);
    r.Extend<CompanionAI>("CompanionAI").Op("OnDeathCompanion", &OnDeathCompanion);
    r.Extend<ThirdPersonController>("ThirdPersonController").Op("OnDeathPlayer", &OnDeathPlayer);
}

}  // namespace
IRON_REGISTER_EXTENSIONS(RegisterDeathHooks);
