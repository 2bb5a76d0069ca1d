/*
 * Ties one object's appearance to the start event of GameStateManager: the handler is subscribed
 * from OnEnable to OnDisable, so a start announced while the component is disabled is missed.
 */
#include "game/levelflow/ShowOnGameStart.h"

#include "engine/Registrar.h"
#include "engine/Registry.h"
#include "game/levelflow/GameStateManager.h"

void ShowOnGameStart::OnEnable() {
    // The handler keeps a Ref rather than a bare this and tests it first, so a start event does
    // nothing for a component already gone.
    iron::Ref<ShowOnGameStart> self(this);
    token_ = GameStateManager::onGameStart.Subscribe([self] {
        if (self) self->Show();
    });
}

void ShowOnGameStart::OnDisable() {
    GameStateManager::onGameStart.Unsubscribe(token_);
    token_ = 0;
}

void ShowOnGameStart::Show() {
    if (target) target->SetActive(true);
}

static void RegisterShowOnGameStart() {
    iron::Registry::Get()
        .Class<ShowOnGameStart>("ShowOnGameStart")
        .Field("target", &ShowOnGameStart::target)
        .Op("Show", &ShowOnGameStart::Show);
}
IRON_REGISTER_CLASSES(RegisterShowOnGameStart);
