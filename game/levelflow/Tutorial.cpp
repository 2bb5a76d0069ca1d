#include "game/levelflow/Tutorial.h"

#include "engine/Registrar.h"
#include "game/progress/PlayerPrefsManager.h"

void Tutorial::OnEnable() {
    // A component switched off and on again without its object keeps its routines; one
    // sequence at a time, starting again at the first panel.
    StopAllCoroutines();
    if (tutorials.empty()) {
        PlayerPrefsManager::SetTutorials(static_cast<int>(type));
        return;
    }
    ShowTutorial(0);
    StartCoroutine(Sequence());
}

void Tutorial::ShowTutorial(size_t index) {
    for (auto& panel : tutorials)
        if (panel) panel->SetActive(false);
    if (index < tutorials.size() && tutorials[index]) tutorials[index]->SetActive(true);
}

iron::Routine Tutorial::Sequence() {
    for (size_t i = 1; i < tutorials.size(); ++i) {
        co_await iron::WaitForSeconds{waitForNextTut};
        ShowTutorial(i);
    }
    co_await iron::WaitForSeconds{waitForNextTut};
    PlayerPrefsManager::SetTutorials(static_cast<int>(type) + 1);
    GetObject()->SetActive(false);
}

static void RegisterTutorial() {
    iron::Registry::Get()
        .Class<Tutorial>("Tutorial")
        .Field("tutorials", &Tutorial::tutorials)
        .Field("waitForNextTut", &Tutorial::waitForNextTut)
        .Field("type", &Tutorial::type);
}
IRON_REGISTER_CLASSES(RegisterTutorial);
