/*
 * Runs flag capture and the visibility of the flag group. Each LevelFlag drops its tag when taken
 * and then searches for remaining "Flag" objects, so the tag itself is the count and no shared
 * counter is needed. Flags decides at its Start whether the group shows on this level.
 */
#include "game/gameplay/triggers/LevelFlag.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Registrar.h"
#include "engine/Registry.h"
#include "game/gameplay/GameplayContext.h"
#include "game/gameplay/triggers/TriggerLevelRules.h"
#include "game/levelflow/GameStateManager.h"

bool LevelFlag::HasFlagChildren() const {
    if (GetObject()->ChildCount() >= 3) return true;
    iron::Log::Write("LevelFlag " + GetObject()->Path() +
                     " needs three children (free, taken, free); it shows no change");
    return false;
}

void LevelFlag::Start() {
    if (!HasFlagChildren()) return;
    GetObject()->Child(0)->SetActive(true);
    GetObject()->Child(1)->SetActive(false);
    GetObject()->Child(2)->SetActive(true);
}

void LevelFlag::OnTagEnter(iron::Object&) {
    if (audioSource)
        audioSource->Play();
    else
        iron::Log::Write("LevelFlag " + GetObject()->Path() + " has no audioSource to play");
    // Missing children only cost the visual change; the capture below still counts.
    if (HasFlagChildren()) {
        GetObject()->Child(0)->SetActive(false);
        GetObject()->Child(1)->SetActive(true);
        GetObject()->Child(2)->SetActive(false);
    }
    // Must come before the search, or this flag would find itself and the level would not
    // complete. With two flags, the first capture finds one left and the second finds none.
    GetObject()->SetTag("Untagged");
    auto left = iron::Engine::Get().FindObjectsWithTag("Flag");
    if (left.empty()) {
        iron::Log::Write(std::to_string(left.size()));
        if (auto* flow = gameplay::LevelFlow("LevelFlag"))
            flow->LevelCompleted(gameplay::kFlagCompleteDelay);
    }
    // A taken flag reacts no more; its object and children stay.
    iron::Engine::Get().Destroy(this);
}

void Flags::Start() {
    if (!flags) {
        iron::Log::Write("Flags on " + GetObject()->Path() + " has no flags group to show or hide");
        return;
    }
    // Every level except the one without flags shows the group.
    flags->SetActive(gameplay::CurrentLevel() != gameplay::kLevelWithoutFlags);
}

namespace {
void RegisterFlags() {
    auto& r = iron::Registry::Get();
    r.Class<LevelFlag>("LevelFlag").Field("audioSource", &LevelFlag::audioSource);
    r.Class<Flags>("Flags").Field("flags", &Flags::flags);
}
}  // namespace
IRON_REGISTER_CLASSES(RegisterFlags);
