/*
 * Spawns one randomly picked companion at the point's position and rotation, then retires the
 * point.
 */
#include "game/levelflow/CompanionIns.h"

#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Registrar.h"

iron::Object* CompanionIns::InstantiateCompanion() {
    iron::Object* point = GetObject();
    iron::Object* made = nullptr;
    if (companions.empty()) {
        iron::Log::Write("CompanionIns on " + point->Path() + " has no companion templates");
    } else {
        // The result indexes the list directly, so the upper bound counts as exclusive: 3
        // templates give 0 to 2.
        int index = iron::Random::Range(0, static_cast<int>(companions.size()));
        const iron::TemplateRef& chosen = companions[static_cast<size_t>(index)];
        if (!chosen.Empty())
            made =
                iron::Engine::Get().Instantiate(chosen.name, point->Position(), point->Rotation());
    }
    // Reached on each path, so the point is hidden even when the list or the chosen entry is empty
    // and nullptr is returned.
    point->SetActive(false);
    return made;
}

static void RegisterCompanionIns() {
    iron::Registry::Get()
        .Class<CompanionIns>("CompanionIns")
        .Field("companions", &CompanionIns::companions)
        .Op("InstantiateCompanion", &CompanionIns::InstantiateCompanionOp);
}
IRON_REGISTER_CLASSES(RegisterCompanionIns);
