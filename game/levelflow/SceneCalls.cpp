/*
 * Lets code reach components by class, operation and field name through the registry, with no
 * compile-time dependency on their types. A caller usually gets a component from Find and passes
 * it on; Call and ObjectField accept null, so a failed search needs no check in between.
 */
#include "game/levelflow/SceneCalls.h"

#include <typeindex>

#include "engine/Address.h"
#include "engine/Log.h"

namespace SceneCalls {

namespace {
// The argument must not be null: typeid reads the object to get its runtime class, and on a null
// pointer it throws.
const iron::ClassInfo* InfoOf(iron::Component* c) {
    return iron::Registry::Get().FindByType(std::type_index(typeid(*c)));
}
}  // namespace

iron::Component* Find(const std::string& className) {
    auto& engine = iron::Engine::Get();
    if (iron::Component* c = engine.FindComponentByClass(className, true)) return c;
    return engine.FindComponentByClass(className, false);
}

bool Call(iron::Component* c, const std::string& op, const std::vector<iron::json>& args) {
    if (!c) return false;
    const iron::ClassInfo* ci = InfoOf(c);
    // The argument count is part of the lookup, so a known name with the wrong number of arguments
    // also ends as "No operation".
    const iron::OperationInfo* info =
        ci ? iron::Registry::Get().FindOperation(ci, op, static_cast<int>(args.size())) : nullptr;
    if (!info) {
        iron::Log::Write("No operation " + op + " on " + (ci ? ci->name : std::string("?")));
        return false;
    }
    iron::LiveContext ctx;
    try {
        info->invoke(iron::DeclaringClass(ci, info)->castComponent(c), args, ctx);
    } catch (const iron::FieldError& e) {
        iron::Log::Write(ci->name + "." + op + ": " + e.what());
        return false;
    }
    return true;
}

iron::Object* ObjectField(iron::Component* c, const std::string& field) {
    if (!c) return nullptr;
    const iron::ClassInfo* ci = InfoOf(c);
    const iron::FieldInfo* f = ci ? iron::Registry::Get().FindField(ci, field) : nullptr;
    if (!f) {
        iron::Log::Write("No field " + field + " on " + (ci ? ci->name : std::string("?")));
        return nullptr;
    }
    // An object reference is written out as its address string. Any other kind of value, or an
    // empty string, gives null without a log line.
    iron::json v = f->write(iron::DeclaringClass(ci, f)->castComponent(c));
    if (!v.is_string()) return nullptr;
    std::string path = v.get<std::string>();
    if (path.empty()) return nullptr;
    std::string error;
    return iron::ResolveAddress(path, &error);
}

}  // namespace SceneCalls
