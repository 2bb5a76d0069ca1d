#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Event.h"
#include "engine/Registry.h"
#include "engine/UI.h"

// A list of scene objects that the caller and the dialog share: the dialog hides them on
// dismissal and then empties that same list, so the caller sees it emptied.
using SharedObjectList = std::shared_ptr<std::vector<iron::Ref<iron::Object>>>;

namespace iron {
// The shared list shows and reads like any list of object paths.
template <>
struct Codec<SharedObjectList> {
    static void Read(SharedObjectList& v, const json& j, FieldContext& ctx) {
        if (j.is_null()) {
            v = nullptr;
            return;
        }
        v = std::make_shared<std::vector<Ref<Object>>>();
        Codec<std::vector<Ref<Object>>>::Read(*v, j, ctx);
    }
    static json Write(const SharedObjectList& v) {
        return v ? Codec<std::vector<Ref<Object>>>::Write(*v) : json::array();
    }
};
}  // namespace iron

// The information dialog: one message, and the panels its dismissal also hides.
class InfoDialoge : public iron::Component {
  public:
    iron::Ref<iron::Text> infoText;
    iron::Ref<iron::Object> infoDialogeMenu;
    iron::Ref<iron::Object> extraDialogeToHide;
    SharedObjectList extraDialogesToHide;

    // Panels registered by an earlier message stay registered until the next dismissal.
    void ShowInformation(std::string msg);
    void ShowInformation(std::string msg, iron::Ref<iron::Object> extraObj);
    void ShowInformation(std::string msg, SharedObjectList extraObjs);
    // The close control.
    void HideDialoges();

    // Raised after every dismissal. The start-up scene waits for its messages to be read
    // before it goes on loading; the screens above this widget listen here instead of the
    // dialog knowing them.
    static inline iron::Event<> onDialogesHidden;

    // What controls and the console reach as the two-argument ShowInformation: a single
    // object path, or a JSON array of object paths for a list.
    void ShowInformationWithExtras(std::string msg, iron::json extras);
};
