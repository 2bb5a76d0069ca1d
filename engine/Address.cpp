/*
 * Turns an address written as text into a live object by one of two routes. An address that starts
 * with '@' goes through a component found by class, and optionally through a reference field read
 * as JSON; other text goes to the engine's path search. Both routes leave a base object and
 * perhaps a remaining path, which is walked last. Failures end in a null result with a message.
 */
#include "engine/Address.h"

#include "engine/Engine.h"
#include "engine/Registry.h"

namespace iron {

Component* FindClassInstance(const std::string& className) {
    Engine& e = Engine::Get();
    if (Component* c = e.FindComponentByClass(className, true)) return c;
    return e.FindComponentByClass(className, false);
}

namespace {
Object* ObjectFromJson(const json& j) {
    if (!j.is_string()) return nullptr;
    return Engine::Get().FindPath(j.get<std::string>());
}
}  // namespace

// Returns null on failure and writes the reason to error if the caller gave one. On success error
// is left untouched, so test the returned pointer, not the text.
Object* ResolveAddress(const std::string& address, std::string* error) {
    auto fail = [&](const std::string& why) -> Object* {
        if (error) *error = why;
        return nullptr;
    };
    if (address.empty()) return fail("empty address");
    std::string head = address, rest;
    Object* base = nullptr;
    if (address[0] == '@') {
        size_t slash = address.find('/');
        // For "@Door.links[2]/Knob" head becomes "Door.links[2]" and rest "Knob"; the split below
        // then gives cls "Door", field "links" and index 2.
        head = address.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
        rest = slash == std::string::npos ? "" : address.substr(slash + 1);
        std::string cls = head, field;
        long index = -1;
        size_t dot = head.find('.');
        if (dot != std::string::npos) {
            cls = head.substr(0, dot);
            field = head.substr(dot + 1);
            size_t br = field.find('[');
            if (br != std::string::npos) {
                if (field.back() != ']') return fail("bad index in " + address);
                std::string digits = field.substr(br + 1, field.size() - br - 2);
                // The whole of it: "[1x]" is no index, not index 1.
                if (digits.empty() || digits.size() > 9 ||
                    digits.find_first_not_of("0123456789") != std::string::npos)
                    return fail("bad index in " + address);
                index = std::stol(digits);
                field = field.substr(0, br);
            }
        }
        Component* c = FindClassInstance(cls);
        if (!c) return fail("no object at " + address);
        if (field.empty()) {
            base = c->GetObject();
        } else {
            // typeid of the dereferenced pointer gives the dynamic class, so fields of a derived
            // class are found even when cls names its base.
            const ClassInfo* ci = Registry::Get().FindByType(std::type_index(typeid(*c)));
            const FieldInfo* f = ci ? Registry::Get().FindField(ci, field) : nullptr;
            if (!f) return fail("no field " + field + " on " + cls);
            json v;
            try {
                v = ReadField(c, ci, f);
            } catch (const FieldError& e) {
                return fail(e.what());
            }
            if (index >= 0) {
                if (!v.is_array() || index >= static_cast<long>(v.size()))
                    return fail("no object at " + address);
                v = v[index];
            }
            if (v.is_object() && v.contains("target")) v = v["target"];
            base = ObjectFromJson(v);
        }
    } else {
        // The longest prefix that names an object, then the remaining steps below it.
        base = Engine::Get().FindPath(address);
        if (!base) {
            size_t hash = address.find("/#");
            // "Root/#2/Name" splits here into base "Root" and rest "#2/Name".
            if (hash != std::string::npos) {
                base = Engine::Get().FindPath(address.substr(0, hash));
                rest = address.substr(hash + 1);
            }
        }
    }
    if (base && !rest.empty()) base = base->FindPath(rest);
    if (!base) return fail("no object at " + address);
    return base;
}

}  // namespace iron
