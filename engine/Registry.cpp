/*
 * Converts JSON values to typed fields and back, holds the table of registered classes, and
 * combines the two to read, write and call members of a component by name. Registry::Add fills the
 * table and links each class to its base; lookups then climb those links from the class of the
 * live component. Before an accessor runs, DeclaringClass and SelfFor turn the component into a
 * pointer of the class that declared the member. Bad values and mismatches travel up as
 * FieldError, which InvokeAction turns into a log line.
 */
#include "engine/Registry.h"

#include <cstdio>
#include <cstdlib>
#include <glm/gtx/quaternion.hpp>

#include "engine/Address.h"
#include "engine/Content.h"
#include "engine/Engine.h"
#include "engine/Format.h"
#include "engine/Log.h"

namespace iron {

float ContentFloat(const json& j, const char* expected) {
    if (!j.is_number()) throw FieldError(std::string("expected ") + expected);
    double d = j.get<double>();
    // The limit is the largest finite float, so 1e39 is refused here instead of becoming infinity
    // in the cast. Written as a negated range test, it also refuses NaN, for which both
    // comparisons are false.
    if (!(d >= -3.4028234663852886e38 && d <= 3.4028234663852886e38))
        throw FieldError(std::string("expected ") + expected + " within the float range");
    return static_cast<float>(d);
}

json Codec<float>::Write(const float& v) {
    // NaN, the infinities and values near the float limit skip the round trip through text and are
    // only widened.
    if (!(v == v) || v > 3.4e38f || v < -3.4e38f) return static_cast<double>(v);
    // Widening 0.1f directly would give about 0.10000000149; parsing its short decimal text gives
    // the double nearest to 0.1.
    return std::strtod(FormatFloat(v).c_str(), nullptr);
}

void Codec<glm::vec4>::Read(glm::vec4& v, const json& j, FieldContext&) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        unsigned r = 0, g = 0, b = 0, a = 255;
        bool ok = false;
        if (s.size() == 7 && s[0] == '#')
            ok = std::sscanf(s.c_str() + 1, "%02x%02x%02x", &r, &g, &b) == 3;
        else if (s.size() == 9 && s[0] == '#')
            ok = std::sscanf(s.c_str() + 1, "%02x%02x%02x%02x", &r, &g, &b, &a) == 4;
        if (!ok) throw FieldError("expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
        // "#ff8000" scans to 255, 128, 0 with alpha left at its initial 255, giving about (1,
        // 0.502, 0, 1).
        v = glm::vec4(r, g, b, a) / 255.0f;
        return;
    }
    if (j.is_array() && j.size() == 3) {
        // ReadFloats throws before it stores anything, so a refused colour keeps its old alpha as
        // well.
        ReadFloats<3>(&v.x, j, "a colour");
        v.w = 1.0f;
        return;
    }
    ReadFloats<4>(&v.x, j, "a colour [r, g, b, a] or \"#rrggbb\"");
}

void Codec<glm::quat>::Read(glm::quat& v, const json& j, FieldContext&) {
    glm::vec3 e;
    ReadFloats<3>(&e.x, j, "Euler angles [x, y, z] in degrees");
    v = glm::quat(glm::radians(e));
}

// The angles may differ from the ones read although the rotation is the same: the middle one comes
// back within -90 to 90, so [0, 180, 0] can be written as about [180, 0, 180].
json Codec<glm::quat>::Write(const glm::quat& v) {
    glm::vec3 e = glm::degrees(glm::eulerAngles(v));
    return json::array({e.x, e.y, e.z});
}

void Codec<TemplateRef>::Read(TemplateRef& v, const json& j, FieldContext& ctx) {
    if (j.is_null()) {
        v = {};
        return;
    }
    if (!j.is_string()) throw FieldError("expected a template name");
    v.name = j.get<std::string>();
    // An empty name, or a context without a content library, is accepted with no lookup.
    if (!v.name.empty() && ctx.Content() && !ctx.Content()->HasTemplate(v.name))
        throw FieldError("no template named \"" + v.name + "\"");
}

void Codec<ActionBinding>::Read(ActionBinding& v, const json& j, FieldContext& ctx) {
    if (!j.is_object())
        throw FieldError("expected an action {\"target\", \"component\", \"operation\"}");
    // Refusing unknown keys makes a misspelt optional key, such as "arguments", an error instead
    // of a silently missing argument.
    for (auto& [k, val] : j.items())
        if (k != "target" && k != "component" && k != "operation" && k != "argument" &&
            k != "dynamic")
            throw FieldError("unknown key \"" + k + "\" in an action");
    if (!j.contains("component") || !j["component"].is_string())
        throw FieldError("an action needs \"component\" (a class name)");
    if (!j.contains("operation") || !j["operation"].is_string())
        throw FieldError("an action needs \"operation\"");
    v.component = j["component"].get<std::string>();
    v.operation = j["operation"].get<std::string>();
    v.argument = j.value("argument", json(nullptr));
    v.dynamic = j.value("dynamic", false);
    const ClassInfo* ci = Registry::Get().Find(v.component);
    if (!ci) throw FieldError("unknown class \"" + v.component + "\" in an action");
    // Must agree with how InvokeAction builds its argument list: a dynamic binding or a non-null
    // argument means one, otherwise none. An explicit null argument therefore counts as no
    // argument.
    int arity = (v.dynamic || !v.argument.is_null()) ? 1 : 0;
    if (!Registry::Get().FindOperation(ci, v.operation, arity))
        throw FieldError("class " + v.component + " has no operation " + v.operation + " taking " +
                         std::to_string(arity) + " argument(s)");
    v.targetPath = j.value("target", std::string("."));
    // This defers the path lookup, so it has to come before the Defer below, whose check expects
    // the target to be filled in already.
    Codec<Ref<Object>>::Read(v.target, json(v.targetPath), ctx);
    std::string path = v.targetPath;
    std::string cls = v.component;
    Ref<Object>* target = &v.target;
    // The lambda keeps the address of v.target, so the binding must stay where it is until
    // deferred calls have run. An empty or null target leaves the reference null and skips the
    // check.
    ctx.Defer([target, path, cls] {
        if (*target && !FindComponentOn(target->get(), cls))
            throw FieldError("the action's target \"" + path + "\" has no " + cls);
    });
}

json Codec<ActionBinding>::Write(const ActionBinding& v) {
    // The path is taken from where the object is now, not from targetPath, and a target that has
    // been destroyed is written as null.
    json j = {{"target", v.target ? json(PathOf(v.target.get())) : json(nullptr)},
              {"component", v.component},
              {"operation", v.operation}};
    if (!v.argument.is_null()) j["argument"] = v.argument;
    if (v.dynamic) j["dynamic"] = true;
    return j;
}

std::string PathOf(const Object* o) {
    return o ? o->Path() : std::string();
}

// Returns the first component not marked destroyed whose class is className or derives from it.
// The type lookup is exact, so a component whose own class is unregistered is passed over even if
// its base is registered.
Component* FindComponentOn(Object* o, const std::string& className) {
    if (!o) return nullptr;
    for (auto& c : o->Components()) {
        if (c->IsDestroyed()) continue;
        auto* ci = Registry::Get().FindByType(std::type_index(typeid(*c)));
        if (ci && ci->IsA(className)) return c.get();
    }
    return nullptr;
}

std::shared_ptr<DataAsset> LoadDataAssetErased(ContentLibrary* lib, const std::string& name) {
    if (!lib) throw FieldError("no content to load the data asset \"" + name + "\" from");
    try {
        return lib->Asset(name);
    } catch (const ContentError& e) {
        // Rethrown as FieldError so that callers such as the vector codec can catch it and add the
        // element's index.
        throw FieldError(e.what());
    }
}

// --- class table -----------------------------------------------------------------------------

const FieldInfo* ClassInfo::Field(const std::string& n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const OperationInfo* ClassInfo::Operation(const std::string& n, int arity) const {
    // Overloads share a name and differ in arity; entries under one key keep insertion order, so
    // the first registered match wins.
    auto range = operations.equal_range(n);
    for (auto it = range.first; it != range.second; ++it)
        if (arity < 0 || it->second.arity == arity) return &it->second;
    return nullptr;
}

const StaticInfo* ClassInfo::Static(const std::string& n) const {
    for (auto& s : statics)
        if (s.name == n) return &s;
    return base ? base->Static(n) : nullptr;
}

bool ClassInfo::IsA(const std::string& className) const {
    for (const ClassInfo* c = this; c; c = c->base)
        if (c->name == className) return true;
    return false;
}

ClassInfo& DiscardedClass() {
    static ClassInfo discarded;
    // The object is shared by all failed Extend calls, so it is emptied on each request to keep
    // earlier additions from piling up.
    discarded.operations.clear();
    discarded.fields.clear();
    discarded.statics.clear();
    return discarded;
}

void Registry::ReportMissingExtension(const std::string& name) {
    Log::Write("Cannot extend the class \"" + name +
               "\": it is not registered under that name and type");
}

Registry& Registry::Get() {
    // Built on first use, so registrations running during static initialisation find it whatever
    // their order.
    static Registry r;
    return r;
}

ClassInfo& Registry::Add(ClassInfo info, std::type_index t) {
    auto& slot = classes_[info.name];
    if (slot) {
        // Registering twice (tests that set up the table again) keeps the first entry.
        return *slot;
    }
    // Held by unique_ptr so its address never changes: byType_, the base links and the builders
    // all keep plain pointers or references to it.
    slot = std::make_unique<ClassInfo>(std::move(info));
    if (!slot->baseName.empty()) {
        auto b = classes_.find(slot->baseName);
        // If the base is not registered yet, base stays null until the base's own Add runs the
        // loop below.
        if (b != classes_.end()) slot->base = b->second.get();
    }
    // Classes register from their own files, in the order the linker put those: a class
    // registered before its base finds the base here.
    for (auto& [name, other] : classes_)
        if (other && !other->base && other->baseName == slot->name) other->base = slot.get();
    byType_[t] = slot.get();
    return *slot;
}

const ClassInfo* Registry::Find(const std::string& name) const {
    auto it = classes_.find(name);
    return it == classes_.end() ? nullptr : it->second.get();
}

const ClassInfo* Registry::FindByType(std::type_index t) const {
    auto it = byType_.find(t);
    return it == byType_.end() ? nullptr : it->second;
}

std::vector<std::string> Registry::ClassNames() const {
    std::vector<std::string> out;
    for (auto& [n, c] : classes_) out.push_back(n);
    return out;
}

std::vector<const FieldInfo*> Registry::AllFields(const ClassInfo* ci) const {
    std::vector<const ClassInfo*> chain;
    // Inserting at the front reverses the climb: for C deriving from B deriving from A, the fields
    // come out as A, B, C.
    for (const ClassInfo* c = ci; c; c = c->base) chain.insert(chain.begin(), c);
    std::vector<const FieldInfo*> out;
    // The pointers lead into each class's fields vector, so registering another field on that
    // class can invalidate them.
    for (auto* c : chain)
        for (auto& f : c->fields) out.push_back(&f);
    return out;
}

const FieldInfo* Registry::FindField(const ClassInfo* ci, const std::string& name) const {
    // The nearest class wins, so a derived field hides a base field of the same name.
    for (const ClassInfo* c = ci; c; c = c->base)
        if (auto* f = c->Field(name)) return f;
    return nullptr;
}

const OperationInfo* Registry::FindOperation(const ClassInfo* ci, const std::string& name,
                                             int arity) const {
    // Arity is part of the match at each level: a one-argument operation in a derived class does
    // not hide a base operation of that name taking none, unlike C++ name hiding.
    for (const ClassInfo* c = ci; c; c = c->base)
        if (auto* op = c->Operation(name, arity)) return op;
    return nullptr;
}

// The class that declared a field or operation, to hand it a pointer of the right type.
const ClassInfo* DeclaringClass(const ClassInfo* ci, const FieldInfo* f) {
    // Compares addresses, not names, since a base may have a field of the same name. The pointer
    // must come from the registry; a copy of the FieldInfo would match nothing and fall back to
    // ci.
    for (const ClassInfo* c = ci; c; c = c->base)
        for (auto& mine : c->fields)
            if (&mine == f) return c;
    return ci;
}
const ClassInfo* DeclaringClass(const ClassInfo* ci, const OperationInfo* op) {
    for (const ClassInfo* c = ci; c; c = c->base)
        for (auto& [n, mine] : c->operations)
            if (&mine == op) return c;
    return ci;
}

namespace {
void* SelfFor(Component* c, const ClassInfo* ci, const ClassInfo* declaring,
              const std::string& member) {
    // castComponent is a dynamic_cast to the declaring class, which also shifts the pointer to
    // that base's part of the object. A null component, a data asset class or an unrelated type
    // gives null and ends in the error below.
    void* self = c && declaring && declaring->castComponent ? declaring->castComponent(c) : nullptr;
    if (!self)
        throw FieldError((ci ? ci->name : std::string("?")) + "." + member +
                         ": the component is not a " +
                         (declaring ? declaring->name : std::string("registered class")));
    return self;
}
}  // namespace

void CallOperationOn(Component* c, const ClassInfo* ci, const OperationInfo* op,
                     const std::vector<json>& args, FieldContext& ctx) {
    op->invoke(SelfFor(c, ci, DeclaringClass(ci, op), op->name), args, ctx);
}

json ReadField(Component* c, const ClassInfo* ci, const FieldInfo* f) {
    // The accessors are named from the JSON side: write produces JSON from the member, and read,
    // used by WriteField, stores JSON into it.
    return f->write(SelfFor(c, ci, DeclaringClass(ci, f), f->name));
}

void WriteField(Component* c, const ClassInfo* ci, const FieldInfo* f, const json& v,
                FieldContext& ctx) {
    f->read(SelfFor(c, ci, DeclaringClass(ci, f), f->name), v, ctx);
}

// --- controls --------------------------------------------------------------------------------

void InvokeAction(const ActionBinding& action, const json& value) {
    // Null both for a target that was never set and for one destroyed since.
    Object* target = action.target.get();
    if (!target) {
        Log::Write("A control's target " + action.targetPath + " is gone");
        return;
    }
    Component* c = FindComponentOn(target, action.component);
    if (!c) {
        Log::Write("A control's target " + action.targetPath + " has no " + action.component);
        return;
    }
    // Uses the component's actual class, which may derive from action.component, so its own
    // operations are found before inherited ones. It cannot be null here, because FindComponentOn
    // only returns components whose type is registered.
    const ClassInfo* ci = Registry::Get().FindByType(std::type_index(typeid(*c)));
    std::vector<json> args;
    // The control's value takes precedence: a fixed argument is ignored when dynamic is set.
    if (action.dynamic)
        args.push_back(value);
    else if (!action.argument.is_null())
        args.push_back(action.argument);
    const OperationInfo* op =
        Registry::Get().FindOperation(ci, action.operation, static_cast<int>(args.size()));
    if (!op) {
        Log::Write("A control names " + action.component + "." + action.operation +
                   ", which does not exist");
        return;
    }
    // Arguments are converted inside this call, so a value of the wrong type is logged too.
    // Exceptions other than FieldError still pass through.
    try {
        LiveContext ctx;
        CallOperationOn(c, ci, op, args, ctx);
    } catch (const FieldError& e) {
        Log::Write("A control's call of " + action.component + "." + action.operation +
                   " failed: " + e.what());
    }
}

void InvokeActions(const ActionList& actions, const json& value) {
    // A call may change or destroy the control; act on a copy.
    ActionList copy = actions;
    // A logged failure does not stop the actions after it, and a target destroyed by an earlier
    // action reads as null when its turn comes.
    for (auto& a : copy) InvokeAction(a, value);
}

Object* LiveContext::Resolve(const std::string& path) {
    std::string err;
    // The error text is dropped; a caller such as ReadReference sees only the null and raises its
    // own message with the path.
    return ResolveAddress(path, &err);
}

ContentLibrary* LiveContext::Content() {
    return Engine::Get().Content();
}

}  // namespace iron
