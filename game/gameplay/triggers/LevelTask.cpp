/*
 * Turns the player's entry into a task volume into a level outcome or a change of stage.
 * TagTrigger filters entries by tag and calls OnTagEnter here; the rule tables in
 * TriggerLevelRules.h then pick the reaction from the current level index. Completion is handed
 * with a delay to the level flow, which may be absent, so its pointer is tested first.
 */
#include "game/gameplay/triggers/LevelTask.h"

#include "engine/Log.h"
#include "engine/Registrar.h"
#include "engine/Registry.h"
#include "game/gameplay/GameplayContext.h"
#include "game/gameplay/hud/PlayerUIManager.h"
#include "game/gameplay/triggers/TriggerLevelRules.h"
#include "game/levelflow/GameStateManager.h"
#include "kits/tween/Tween.h"

// Level 1 removes the next stage, levels 8 and 19 open it, and other indices fall through the
// table to CompleteLevel.
void LevelTask::OnTagEnter(iron::Object&) {
    switch (gameplay::LevelTaskRuleFor(gameplay::CurrentLevel())) {
        case gameplay::TaskRule::RemoveNextStage:
            SwitchNextStage(false);
            GetObject()->SetActive(false);
            break;
        case gameplay::TaskRule::OpenNextStage:
            SwitchNextStage(true);
            GetObject()->SetActive(false);
            break;
        case gameplay::TaskRule::CompleteLevel:
            // Entered twice, completion is scheduled twice: the level flow takes the first.
            if (auto* flow = gameplay::LevelFlow("LevelTask"))
                flow->LevelCompleted(gameplay::kTaskCompleteDelay);
            break;
    }
}

// A missing reference is logged and not fatal; the caller still switches the task off afterwards.
void LevelTask::SwitchNextStage(bool on) {
    if (EnableAfterComplete)
        EnableAfterComplete->SetActive(on);
    else
        iron::Log::Write("LevelTask " + GetObject()->Path() + " has no EnableAfterComplete");
}

void LevelTask::OpenGate() {
    Tween::PlayAll("OpenDoor");
}

void LevelSecondTask::OnTagEnter(iron::Object&) {
    switch (gameplay::LevelSecondTaskRuleFor(gameplay::CurrentLevel())) {
        case gameplay::SecondTaskRule::BowStand:
            if (PlayerUIManager::instance)
                PlayerUIManager::instance->ShowBowStand();
            else
                iron::Log::Write("LevelSecondTask: there is no PlayerUIManager for the bow stand");
            break;
        case gameplay::SecondTaskRule::CompleteLevel:
            if (auto* flow = gameplay::LevelFlow("LevelSecondTask"))
                flow->LevelCompleted(gameplay::kSecondTaskCompleteDelay);
            break;
    }
    // Runs after both rules, even when the HUD or the level flow was missing, so the volume fires
    // once.
    GetObject()->SetActive(false);
}

namespace {
void RegisterTasks() {
    auto& r = iron::Registry::Get();
    r.Class<LevelTask>("LevelTask")
        .Field("EnableAfterComplete", &LevelTask::EnableAfterComplete)
        .Op("OpenGate", &LevelTask::OpenGate);
    r.Class<LevelSecondTask>("LevelSecondTask");
}
}  // namespace
IRON_REGISTER_CLASSES(RegisterTasks);
