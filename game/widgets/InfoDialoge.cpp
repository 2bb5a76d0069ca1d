/*
 * Shows a message dialog and keeps track of the other panels that must vanish with it. The
 * overloads that take extras first show the message through the plain one, then store the extras.
 * Dismissal switches off the menu, the single extra and the listed ones, forgets them, and raises
 * the event. Calls arriving by name carry object paths as JSON, which are resolved to objects
 * before they reach the typed overloads.
 */
#include "game/widgets/InfoDialoge.h"

#include "engine/Address.h"
#include "engine/Log.h"
#include "engine/Registrar.h"

void InfoDialoge::ShowInformation(std::string msg) {
    if (infoText) infoText->SetText(msg);
    if (infoDialogeMenu) infoDialogeMenu->SetActive(true);
}

void InfoDialoge::ShowInformation(std::string msg, iron::Ref<iron::Object> extraObj) {
    ShowInformation(std::move(msg));
    // Replaces the single slot even with null; a list kept from an earlier message is untouched.
    extraDialogeToHide = extraObj;
}

void InfoDialoge::ShowInformation(std::string msg, SharedObjectList extraObjs) {
    ShowInformation(std::move(msg));
    extraDialogesToHide = std::move(extraObjs);
}

void InfoDialoge::HideDialoges() {
    if (infoDialogeMenu) infoDialogeMenu->SetActive(false);
    if (extraDialogeToHide) extraDialogeToHide->SetActive(false);
    if (extraDialogesToHide) {
        // Hiding a panel may run its components' callbacks; walk a copy so nothing they do to
        // the list can invalidate this loop.
        auto panels = *extraDialogesToHide;
        for (auto& panel : panels)
            if (panel) panel->SetActive(false);
    }
    extraDialogeToHide = nullptr;
    // Tested again because a callback run by the hiding may have dropped the list.
    if (extraDialogesToHide) extraDialogesToHide->clear();

    // Raised last, so a listener that shows another message registers its panels after the old
    // ones were cleared.
    onDialogesHidden.Raise();
}

void InfoDialoge::ShowInformationWithExtras(std::string msg, iron::json extras) {
    auto resolve = [](const iron::json& j) -> iron::Object* {
        // A value that is not a string gives null without a log entry; a path that fails to
        // resolve is logged.
        if (!j.is_string()) return nullptr;
        std::string error;
        iron::Object* o = iron::ResolveAddress(j.get<std::string>(), &error);
        if (!o) iron::Log::Write("InfoDialoge: " + error);
        return o;
    };
    if (extras.is_array()) {
        auto list = std::make_shared<std::vector<iron::Ref<iron::Object>>>();
        for (auto& e : extras)
            if (iron::Object* o = resolve(e)) list->push_back(o);
        ShowInformation(std::move(msg), list);
    } else {
        // The message shows even when nothing resolves.
        ShowInformation(std::move(msg), iron::Ref<iron::Object>(resolve(extras)));
    }
}

static void RegisterInfoDialoge() {
    iron::Registry::Get()
        .Class<InfoDialoge>("InfoDialoge")
        .Field("infoText", &InfoDialoge::infoText)
        .Field("infoDialogeMenu", &InfoDialoge::infoDialogeMenu)
        .Field("extraDialogeToHide", &InfoDialoge::extraDialogeToHide)
        .Field("extraDialogesToHide", &InfoDialoge::extraDialogesToHide)
        .Op("ShowInformation",
            static_cast<void (InfoDialoge::*)(std::string)>(&InfoDialoge::ShowInformation))
        .Op("ShowInformation", &InfoDialoge::ShowInformationWithExtras)
        .Op("HideDialoges", &InfoDialoge::HideDialoges);
}
IRON_REGISTER_CLASSES(RegisterInfoDialoge);
