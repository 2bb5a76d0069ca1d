/*
 * Runs the player through naming themselves: a typed prompt appears first, the input field and
 * confirm button follow two seconds later, and a confirmed name goes to PlayerPrefsManager.
 * Enabling the component starts the sequence through Initialization, which resets the widgets and
 * schedules the two later steps by method name. SetName ends it by storing the name, closing the
 * panel and having the active top bars read the store again.
 */
#include "game/frontend/NameManager.h"

#include "engine/Device.h"
#include "engine/Registrar.h"
#include "engine/Registry.h"
#include "game/frontend/MenuSupport.h"
#include "game/frontend/TopBarScript.h"
#include "game/progress/PlayerPrefsManager.h"

namespace {
// Widgets are optional: an empty reference is skipped, so a scene may leave one out.
void ShowIfThere(const iron::Ref<iron::Object>& o, bool on) {
    if (o) o->SetActive(on);
}
}  // namespace

void NameManager::Initialization() {
    if (nameText) {
        nameText->GetObject()->SetActive(true);
        if (auto* label = nameText->GetObject()->GetComponent<iron::Text>()) label->SetText("");
    }
    // With the default limit of 18, a stored name of 25 code points shows as its first 17 and an
    // ellipsis, after the prefix.
    if (placeholderText) {
        if (auto* label = placeholderText->GetComponent<iron::Text>())
            label->SetText(placeholderPrefix +
                           menu::ShortenForLabel(PlayerPrefsManager::GetPlayerName(),
                                                 placeholderMaxCodePoints));
    }
    ShowIfThere(nameInput, false);
    ShowIfThere(okButton, false);
    ShowIfThere(required, false);
    // Invoke finds its method by name, so renaming either method means changing these strings and
    // the registration below.
    Invoke("EnterNameMethod", 0.1);
    Invoke("ActiveButtons", 2.0);
}

void NameManager::EnterNameMethod() {
    if (nameText) nameText->StartTexting(prompt);
}

void NameManager::ActiveButtons() {
    ShowIfThere(nameInput, true);
    ShowIfThere(okButton, true);
    // The cursor waits in the field, so the name can be typed at once.
    if (auto* field = nameInput ? nameInput->GetComponent<iron::InputField>() : nullptr)
        field->RequestFocus();
}

// Without an input field the typed text counts as empty, so the call ends in the refusal branch
// and the panel stays open.
void NameManager::SetName() {
    menu::PlayClick(buttonAudioSource);
    auto* field = nameInput ? nameInput->GetComponent<iron::InputField>() : nullptr;
    std::string typed = field ? field->text : std::string();
    // Only the empty text is refused: blanks, any script and any length are a name.
    if (typed.empty()) {
        iron::Device::Vibrate();
        ShowIfThere(required, true);
        return;
    }
    name = typed;
    PlayerPrefsManager::SetPlayerName(typed);
    PlayerPrefsManager::SetIsPlayerNameSet(PlayerPrefsManager::kYes);
    ShowIfThere(namePanel, false);
    ShowIfThere(required, false);
    // The name must be in the store before this loop, because the bars read it from there.
    // Inactive bars are skipped, as their own OnEnable reads the store later.
    for (TopBarScript* bar : iron::Engine::Get().FindObjectsOfType<TopBarScript>())
        if (bar->IsActiveAndEnabled()) bar->Initialization();
}

static void RegisterNameManager() {
    iron::Registry::Get()
        .Class<NameManager>("NameManager")
        .Field("namePanel", &NameManager::namePanel)
        .Field("nameText", &NameManager::nameText)
        .Field("nameInput", &NameManager::nameInput)
        .Field("okButton", &NameManager::okButton)
        .Field("placeholderText", &NameManager::placeholderText)
        .Field("required", &NameManager::required)
        .Field("name", &NameManager::name)
        .Field("buttonAudioSource", &NameManager::buttonAudioSource)
        .Field("placeholderMaxCodePoints", &NameManager::placeholderMaxCodePoints)
        .Field("placeholderPrefix", &NameManager::placeholderPrefix)
        .Op("Initialization", &NameManager::Initialization)
        .Op("SetName", &NameManager::SetName)
        .Op("EnterNameMethod", &NameManager::EnterNameMethod)
        .Op("ActiveButtons", &NameManager::ActiveButtons);
}
IRON_REGISTER_CLASSES(RegisterNameManager);
