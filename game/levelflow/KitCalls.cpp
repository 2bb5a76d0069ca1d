/*
 * Hands a follow target to a camera rig or minimap without knowing the kit's classes. Both public
 * calls reject a null holder or target, then share one search that walks the holder's tree and
 * looks up each component's registered class by its runtime type. The target travels as its path
 * in a JSON value, so the registry does the conversion to whatever the component expects.
 */
#include "game/levelflow/KitCalls.h"

#include <functional>
#include <typeindex>

#include "engine/Log.h"
#include "engine/Registry.h"

namespace KitCalls {

namespace {

// Gives TARGET to the first component on HOLDER or below it that takes a target: a one-argument
// "SetTarget" operation, or a reference field named "target" or "followTarget".
bool GiveTarget(iron::Object* holder, iron::Object* target) {
    // Shared by every level of the recursion through the capture, so the first component that
    // accepts the target ends the whole search.
    bool done = false;
    std::function<void(iron::Object*)> visit = [&](iron::Object* o) {
        for (auto& c : o->Components()) {
            if (done || c->IsDestroyed()) continue;
            const iron::ClassInfo* ci =
                iron::Registry::Get().FindByType(std::type_index(typeid(*c)));
            if (!ci) continue;
            iron::LiveContext ctx;
            iron::json path = target->Path();
            try {
                // A SetTarget operation wins over the fields, which are tried only when it is not
                // registered. The component is cast to the class that declares the member, since
                // the registry works on an untyped pointer.
                if (auto* op = iron::Registry::Get().FindOperation(ci, "SetTarget", 1)) {
                    op->invoke(iron::DeclaringClass(ci, op)->castComponent(c.get()), {path}, ctx);
                    done = true;
                } else {
                    for (const char* name : {"target", "followTarget"}) {
                        if (auto* f = iron::Registry::Get().FindField(ci, name)) {
                            f->read(iron::DeclaringClass(ci, f)->castComponent(c.get()), path, ctx);
                            done = true;
                            break;
                        }
                    }
                }
            } catch (const iron::FieldError& e) {
                // A refused value leaves done false, so the search goes on to the next component.
                iron::Log::Write("Could not give " + target->Path() + " to " + ci->name + ": " +
                                 e.what());
            }
        }
        for (auto& child : o->Children())
            if (!done) visit(child.get());
    };
    visit(holder);
    return done;
}

}  // namespace

bool SetCameraTarget(iron::Object* holder, iron::Object* target) {
    if (!holder || !target) return false;
    if (GiveTarget(holder, target)) return true;
    iron::Log::Write("The camera " + holder->Path() + " has no camera that takes a follow target");
    return false;
}

bool SetMiniMapTarget(iron::Object* holder, iron::Object* target) {
    if (!holder || !target) return false;
    if (GiveTarget(holder, target)) return true;
    iron::Log::Write("The minimap " + holder->Path() + " has no map that takes a target");
    return false;
}

}  // namespace KitCalls
