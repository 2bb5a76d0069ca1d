/*
 * Gives each press of the back key to a single handler. Every handler's Update calls Dispatch; the
 * first call in a frame does the work and stores the result in function statics, which later calls
 * return. Topmost picks the handler drawn last, and Answer clicks its button or, with none set,
 * runs onBack.
 */
#include "game/widgets/BackKeyHandler.h"

#include <climits>

#include "engine/Device.h"
#include "engine/Engine.h"
#include "engine/Registrar.h"

namespace {
// The canvas sort order an object is drawn under (the outermost enabled canvas above it).
int SortOrderOf(const iron::Object* o) {
    int order = 0;
    // Going up, each enabled canvas overwrites the one below, so the outermost wins; with none the
    // order is 0.
    for (; o; o = o->Parent())
        if (auto* c = o->GetComponent<iron::Canvas>(); c && c->Enabled()) order = c->sortOrder;
    return order;
}
}  // namespace

BackKeyHandler* BackKeyHandler::Topmost() {
    // Drawn last is on top: the highest canvas order, then the latest in tree order.
    BackKeyHandler* best = nullptr;
    int bestOrder = INT_MIN;
    iron::Engine::Get().ForEachObject([&](iron::Object* o) {
        if (!o->ActiveInHierarchy()) return;
        auto* h = o->GetComponent<BackKeyHandler>();
        if (!h || !h->IsActiveAndEnabled()) return;
        int order = SortOrderOf(o);
        // With >= a tie goes to the later object visited.
        if (!best || order >= bestOrder) {
            best = h;
            bestOrder = order;
        }
    });
    return best;
}

bool BackKeyHandler::Dispatch() {
    static uint64_t run = 0;
    static long long frame = -1;
    static bool taken = false;
    long long now = iron::Time().frameCount;
    // The run is compared too, as frame numbers can repeat in another run.
    if (run == iron::Engine::Get().Run() && frame == now) return taken;
    run = iron::Engine::Get().Run();
    frame = now;
    taken = false;
    if (!iron::Input::GetKeyDown(iron::Key::Back)) return false;
    BackKeyHandler* h = Topmost();
    if (!h) return false;
    // Set before Answer, so a nested Dispatch reports the press as taken.
    taken = true;
    h->Answer();
    return true;
}

void BackKeyHandler::Answer() {
    ++presses;
    if (button) {
        button->Click();
        return;
    }
    iron::InvokeActions(onBack);
}

static void RegisterBackKeyHandler() {
    iron::Registry::Get()
        .Class<BackKeyHandler>("BackKeyHandler")
        .Field("button", &BackKeyHandler::button)
        .Field("onBack", &BackKeyHandler::onBack)
        .Field("presses", &BackKeyHandler::presses);
}
IRON_REGISTER_CLASSES(RegisterBackKeyHandler);
