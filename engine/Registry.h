#pragma once
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/Object.h"

namespace iron {

using json = nlohmann::json;

class ContentLibrary;
class DataAsset;

// Raised while reading a field or an argument; the loader adds the file and JSON path.
struct FieldError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Where a reference is looked up while a value is read: the scope of the scene or template
// being built (references resolve after the whole tree exists), or the live scenes for the
// console and controls.
class FieldContext {
  public:
    virtual ~FieldContext() = default;
    // The object at PATH, or nullptr. An empty path means "none".
    virtual Object* Resolve(const std::string& path) = 0;
    // Runs fn once every object of the load exists (at once for live lookups).
    virtual void Defer(std::function<void()> fn) = 0;
    virtual ContentLibrary* Content() = 0;
};

// A named template that can be instantiated ("Player", "Enemy_Raider").
struct TemplateRef {
    std::string name;
    bool Empty() const { return name.empty(); }
};

// A control's action: one public operation of a component on an object, with at most one
// argument. dynamic passes the control's own value (a toggle's state, a slider's value).
struct ActionBinding {
    Ref<Object> target;
    std::string targetPath;
    std::string component;
    std::string operation;
    json argument;
    bool dynamic = false;
};
using ActionList = std::vector<ActionBinding>;

// Data assets are plain objects of a registered class loaded from content/data.
class DataAsset : public Trackable {
  public:
    ~DataAsset() override = default;
};
template <class T>
struct AssetRef {
    std::string name;
    std::shared_ptr<T> asset;
    T* get() const { return asset.get(); }
    T* operator->() const { return asset.get(); }
    explicit operator bool() const { return asset != nullptr; }
};

std::shared_ptr<DataAsset> LoadDataAssetErased(ContentLibrary* lib, const std::string& name);
std::string PathOf(const Object* o);
Component* FindComponentOn(Object* o, const std::string& className);

// How each field type is read from and written to JSON.
template <class T, class Enable = void>
struct Codec;

// A content number as a float: a value beyond the float range is a content error, not an
// infinity that would spread through positions and timers.
float ContentFloat(const json& j, const char* expected);

template <>
struct Codec<int> {
    static const char* Kind() { return "an integer"; }
    // A number that does not fit is refused, never wrapped (4294967496 must not read as 200).
    static void Read(int& v, const json& j, FieldContext&) {
        if (j.is_number_unsigned()) {
            if (j.get<uint64_t>() > static_cast<uint64_t>(INT32_MAX))
                throw FieldError("expected an integer that fits 32 bits");
            v = static_cast<int>(j.get<uint64_t>());
        } else if (j.is_number_integer()) {
            int64_t i = j.get<int64_t>();
            if (i < INT32_MIN || i > INT32_MAX)
                throw FieldError("expected an integer that fits 32 bits");
            v = static_cast<int>(i);
        } else if (j.is_number_float()) {
            double d = j.get<double>();
            if (!(d >= INT32_MIN && d <= INT32_MAX) ||
                d != static_cast<double>(static_cast<int>(d)))
                throw FieldError("expected an integer that fits 32 bits");
            v = static_cast<int>(d);
        } else {
            throw FieldError("expected an integer");
        }
    }
    static json Write(const int& v) { return v; }
};
template <>
struct Codec<uint64_t> {
    static void Read(uint64_t& v, const json& j, FieldContext&) {
        if (!j.is_number_unsigned() && !(j.is_number_integer() && j.get<int64_t>() >= 0))
            throw FieldError("expected a whole number of 0 or more");
        v = j.get<uint64_t>();
    }
    static json Write(const uint64_t& v) { return v; }
};
template <>
struct Codec<float> {
    static void Read(float& v, const json& j, FieldContext&) { v = ContentFloat(j, "a number"); }
    // The shortest decimal that reads back as the same float, so 0.1f shows as 0.1.
    static json Write(const float& v);
};
template <>
struct Codec<double> {
    static void Read(double& v, const json& j, FieldContext&) {
        if (!j.is_number()) throw FieldError("expected a number");
        v = j.get<double>();
    }
    static json Write(const double& v) { return v; }
};
template <>
struct Codec<bool> {
    static void Read(bool& v, const json& j, FieldContext&) {
        if (!j.is_boolean()) throw FieldError("expected true or false");
        v = j.get<bool>();
    }
    static json Write(const bool& v) { return v; }
};
template <>
struct Codec<std::string> {
    static void Read(std::string& v, const json& j, FieldContext&) {
        if (!j.is_string()) throw FieldError("expected a text");
        v = j.get<std::string>();
    }
    static json Write(const std::string& v) { return v; }
};
// An enumeration declares the values content may give it with a function found next to it:
//     constexpr std::pair<int, int> ContentRange(LevelType) { return {0, 1}; }
// (first and last, inclusive). One without such a function takes any integer.
template <class E, class = void>
struct HasContentRange : std::false_type {};
template <class E>
struct HasContentRange<E, std::void_t<decltype(ContentRange(E{}))>> : std::true_type {};

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void Read(E& v, const json& j, FieldContext& ctx) {
        int i = 0;
        Codec<int>::Read(i, j, ctx);
        if constexpr (HasContentRange<E>::value) {
            constexpr std::pair<int, int> range = ContentRange(E{});
            if (i < range.first || i > range.second)
                throw FieldError("expected a value from " + std::to_string(range.first) + " to " +
                                 std::to_string(range.second) + ", found " + std::to_string(i));
        }
        v = static_cast<E>(i);
    }
    static json Write(const E& v) { return static_cast<int>(v); }
};

template <int N>
inline void ReadFloats(float* out, const json& j, const char* what) {
    if (!j.is_array() || j.size() != N) throw FieldError(std::string("expected ") + what);
    float read[N];
    for (int i = 0; i < N; ++i) read[i] = ContentFloat(j[i], what);
    // Only a whole set of numbers is taken: a refused one leaves the field as it was.
    for (int i = 0; i < N; ++i) out[i] = read[i];
}
template <>
struct Codec<glm::vec2> {
    static void Read(glm::vec2& v, const json& j, FieldContext&) {
        ReadFloats<2>(&v.x, j, "an array of 2 numbers");
    }
    static json Write(const glm::vec2& v) { return json::array({v.x, v.y}); }
};
template <>
struct Codec<glm::vec3> {
    static void Read(glm::vec3& v, const json& j, FieldContext&) {
        ReadFloats<3>(&v.x, j, "an array of 3 numbers");
    }
    static json Write(const glm::vec3& v) { return json::array({v.x, v.y, v.z}); }
};
// Colours are [r, g, b, a] in 0..1 or "#rrggbb" / "#rrggbbaa".
template <>
struct Codec<glm::vec4> {
    static void Read(glm::vec4& v, const json& j, FieldContext&);
    static json Write(const glm::vec4& v) { return json::array({v.x, v.y, v.z, v.w}); }
};
template <>
struct Codec<glm::quat> {
    // Euler angles in degrees.
    static void Read(glm::quat& v, const json& j, FieldContext&);
    static json Write(const glm::quat& v);
};
template <>
struct Codec<TemplateRef> {
    static void Read(TemplateRef& v, const json& j, FieldContext& ctx);
    static json Write(const TemplateRef& v) {
        return v.name.empty() ? json(nullptr) : json(v.name);
    }
};
template <>
struct Codec<json> {
    static void Read(json& v, const json& j, FieldContext&) { v = j; }
    static json Write(const json& v) { return v; }
};
template <>
struct Codec<ActionBinding> {
    static void Read(ActionBinding& v, const json& j, FieldContext& ctx);
    static json Write(const ActionBinding& v);
};

// Checks for Field(name, member, check): the values a field's meaning allows. A size, a radius,
// a health or an interval of nothing (or less) and a damage or a speed below nothing load but
// break whatever plays with them.
namespace must {
inline std::string Shown(float v) {
    return Codec<float>::Write(v).dump();
}
// .Field("maxHealth", &Health::maxHealth, must::Positive{})
struct Positive {
    void operator()(float v) const {
        if (!(v > 0)) throw FieldError("expected a number above 0, found " + Shown(v));
    }
    template <class V, class = decltype(V::length())>
    void operator()(const V& v) const {
        for (int i = 0; i < V::length(); ++i)
            if (!(v[i] > 0))
                throw FieldError("expected every number above 0, found " + Shown(v[i]) + " at [" +
                                 std::to_string(i) + "]");
    }
};
struct NotNegative {
    void operator()(float v) const {
        if (!(v >= 0)) throw FieldError("expected a number of 0 or more, found " + Shown(v));
    }
};
}  // namespace must

// Reads a reference: null or "" clears it, a path is resolved once the whole tree exists and
// handed to assign, which turns the object into what the field holds.
template <class R>
void ReadReference(R& v, const json& j, FieldContext& ctx,
                   std::function<void(R&, Object*, const std::string&)> assign) {
    // A refused path leaves the reference as it was; only null or "" clears it.
    if (j.is_null()) {
        v = nullptr;
        return;
    }
    if (!j.is_string()) throw FieldError("expected an object path");
    std::string path = j.get<std::string>();
    if (path.empty()) {
        v = nullptr;
        return;
    }
    R* target = &v;
    // The referring field lives in a component whose lifetime covers the deferred call.
    ctx.Defer([target, path, &ctx, assign] {
        Object* o = ctx.Resolve(path);
        if (!o) throw FieldError("no object at \"" + path + "\"");
        assign(*target, o, path);
    });
}

template <>
struct Codec<Ref<Object>> {
    static void Read(Ref<Object>& v, const json& j, FieldContext& ctx) {
        ReadReference<Ref<Object>>(v, j, ctx,
                                   [](Ref<Object>& r, Object* o, const std::string&) { r = o; });
    }
    static json Write(const Ref<Object>& v) { return v ? json(PathOf(v.get())) : json(nullptr); }
};

template <class T>
struct Codec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static void Read(Ref<T>& v, const json& j, FieldContext& ctx) {
        ReadReference<Ref<T>>(v, j, ctx, [](Ref<T>& r, Object* o, const std::string& path) {
            T* c = o->GetComponent<T>();
            if (!c)
                throw FieldError("the object at \"" + path +
                                 "\" has no component of the expected class");
            r = c;
        });
    }
    static json Write(const Ref<T>& v) { return v ? json(PathOf(v->GetObject())) : json(nullptr); }
};

template <class T>
struct Codec<AssetRef<T>> {
    static void Read(AssetRef<T>& v, const json& j, FieldContext& ctx) {
        if (j.is_null()) {
            v = {};
            return;
        }
        if (!j.is_string()) throw FieldError("expected the name of a data asset");
        v.name = j.get<std::string>();
        auto erased = LoadDataAssetErased(ctx.Content(), v.name);
        v.asset = std::dynamic_pointer_cast<T>(erased);
        if (!v.asset) throw FieldError("the data asset \"" + v.name + "\" is of another class");
    }
    static json Write(const AssetRef<T>& v) { return v.name; }
};

template <class T>
struct Codec<std::vector<T>> {
    static void Read(std::vector<T>& v, const json& j, FieldContext& ctx) {
        if (!j.is_array()) throw FieldError("expected an array");
        // Read aside: a list refused half-way leaves the field as it was. (A reference resolved
        // later keeps pointing at its element: the move hands the elements over in place.)
        std::vector<T> read(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            try {
                Codec<T>::Read(read[i], j[i], ctx);
            } catch (const FieldError& e) {
                throw FieldError("[" + std::to_string(i) + "]: " + e.what());
            }
        }
        v = std::move(read);
    }
    static json Write(const std::vector<T>& v) {
        json a = json::array();
        for (auto& e : v) a.push_back(Codec<T>::Write(e));
        return a;
    }
};

struct FieldInfo {
    std::string name;
    std::function<void(void* self, const json&, FieldContext&)> read;
    std::function<json(const void* self)> write;
};

struct OperationInfo {
    std::string name;
    int arity = 0;
    std::function<void(void* self, const std::vector<json>& args, FieldContext&)> invoke;
};

struct StaticInfo {
    std::string name;
    std::function<json()> write;
    std::function<void(const json&)> read;
};

struct ClassInfo {
    std::string name;
    std::string baseName;
    const ClassInfo* base = nullptr;
    bool isComponent = true;
    std::function<std::unique_ptr<Component>()> createComponent;
    std::function<std::shared_ptr<DataAsset>()> createAsset;
    std::function<void*(Component*)> castComponent;  // nullptr when not of this class
    std::vector<FieldInfo> fields;
    std::multimap<std::string, OperationInfo> operations;
    std::vector<StaticInfo> statics;

    const FieldInfo* Field(const std::string& n) const;
    // The operation of that name taking ARITY arguments (-1: the first one of that name).
    const OperationInfo* Operation(const std::string& n, int arity = -1) const;
    const StaticInfo* Static(const std::string& n) const;
    bool IsA(const std::string& className) const;
};

template <class C>
class ClassBuilder;

// The one table of classes: the content loader, the console and the inspector all read it.
class Registry {
  public:
    static Registry& Get();

    template <class C>
    ClassBuilder<C> Class(const std::string& name, const std::string& baseName = "");
    template <class C>
    ClassBuilder<C> Asset(const std::string& name);
    // Adds fields and operations to a class that another part of the program registered (a
    // game's hooks on a kit's classes). Run it from IRON_REGISTER_EXTENSIONS so the class is
    // there; when it is not, one log line says so and what is added goes nowhere.
    template <class C>
    ClassBuilder<C> Extend(const std::string& name);

    const ClassInfo* Find(const std::string& name) const;
    const ClassInfo* FindByType(std::type_index t) const;
    std::vector<std::string> ClassNames() const;
    // All fields of a class, base classes first.
    std::vector<const FieldInfo*> AllFields(const ClassInfo* ci) const;
    const FieldInfo* FindField(const ClassInfo* ci, const std::string& name) const;
    const OperationInfo* FindOperation(const ClassInfo* ci, const std::string& name,
                                       int arity) const;

    ClassInfo& Add(ClassInfo info, std::type_index t);

  private:
    static void ReportMissingExtension(const std::string& name);
    std::map<std::string, std::unique_ptr<ClassInfo>> classes_;
    std::map<std::type_index, ClassInfo*> byType_;
};

template <class C>
class ClassBuilder {
  public:
    explicit ClassBuilder(ClassInfo& info) : info_(info) {}

    template <class T>
    ClassBuilder& Field(const std::string& name, T C::*member) {
        FieldInfo f;
        f.name = name;
        f.read = [member](void* self, const json& j, FieldContext& ctx) {
            Codec<T>::Read(static_cast<C*>(self)->*member, j, ctx);
        };
        f.write = [member](const void* self) {
            return Codec<T>::Write(static_cast<const C*>(self)->*member);
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // A field whose content value must also pass check, which throws FieldError; the member
    // keeps its value when it does not.
    template <class T, class Check>
    ClassBuilder& Field(const std::string& name, T C::*member, Check check) {
        Field(name, member);
        info_.fields.back().read = [member, check](void* self, const json& j, FieldContext& ctx) {
            T value{};
            Codec<T>::Read(value, j, ctx);
            check(value);
            static_cast<C*>(self)->*member = std::move(value);
        };
        return *this;
    }

    template <class R, class... A>
    ClassBuilder& Op(const std::string& name, R (C::*fn)(A...)) {
        OperationInfo op;
        op.name = name;
        op.arity = sizeof...(A);
        op.invoke = [fn](void* self, const std::vector<json>& args, FieldContext& ctx) {
            if (args.size() != sizeof...(A))
                throw FieldError("expected " + std::to_string(sizeof...(A)) + " argument(s)");
            CallWith<R, A...>(static_cast<C*>(self), fn, args, ctx,
                              std::index_sequence_for<A...>{});
        };
        info_.operations.emplace(name, std::move(op));
        return *this;
    }

    // An operation written outside the class: fn gets the component as its first argument.
    template <class R, class... A>
    ClassBuilder& Op(const std::string& name, R (*fn)(C&, A...)) {
        OperationInfo op;
        op.name = name;
        op.arity = sizeof...(A);
        op.invoke = [fn](void* self, const std::vector<json>& args, FieldContext& ctx) {
            if (args.size() != sizeof...(A))
                throw FieldError("expected " + std::to_string(sizeof...(A)) + " argument(s)");
            CallFreeWith<R, A...>(*static_cast<C*>(self), fn, args, ctx,
                                  std::index_sequence_for<A...>{});
        };
        info_.operations.emplace(name, std::move(op));
        return *this;
    }

    template <class T>
    ClassBuilder& Static(const std::string& name, T* ptr) {
        StaticInfo s;
        s.name = name;
        s.write = [ptr] { return Codec<T>::Write(*ptr); };
        info_.statics.push_back(std::move(s));
        return *this;
    }

  private:
    template <class R, class... A, size_t... I>
    static void CallWith(C* self, R (C::*fn)(A...), const std::vector<json>& args,
                         FieldContext& ctx, std::index_sequence<I...>) {
        std::tuple<std::decay_t<A>...> values;
        ((ReadArg<std::decay_t<A>>(std::get<I>(values), args[I], ctx, I)), ...);
        (self->*fn)(std::get<I>(values)...);
    }
    template <class R, class... A, size_t... I>
    static void CallFreeWith(C& self, R (*fn)(C&, A...), const std::vector<json>& args,
                             FieldContext& ctx, std::index_sequence<I...>) {
        std::tuple<std::decay_t<A>...> values;
        ((ReadArg<std::decay_t<A>>(std::get<I>(values), args[I], ctx, I)), ...);
        fn(self, std::get<I>(values)...);
    }
    template <class T>
    static void ReadArg(T& out, const json& j, FieldContext& ctx, size_t index) {
        try {
            Codec<T>::Read(out, j, ctx);
        } catch (const FieldError& e) {
            throw FieldError("argument " + std::to_string(index + 1) + ": " + e.what());
        }
    }
    ClassInfo& info_;
};

template <class C>
ClassBuilder<C> Registry::Class(const std::string& name, const std::string& baseName) {
    static_assert(std::is_base_of_v<Component, C>);
    ClassInfo info;
    info.name = name;
    info.baseName = baseName;
    if constexpr (std::is_default_constructible_v<C> && !std::is_abstract_v<C>)
        info.createComponent = [] { return std::unique_ptr<Component>(new C()); };
    info.castComponent = [](Component* c) -> void* { return dynamic_cast<C*>(c); };
    return ClassBuilder<C>(Add(std::move(info), std::type_index(typeid(C))));
}

template <class C>
ClassBuilder<C> Registry::Asset(const std::string& name) {
    static_assert(std::is_base_of_v<DataAsset, C>);
    ClassInfo info;
    info.name = name;
    info.isComponent = false;
    info.createAsset = [] { return std::shared_ptr<DataAsset>(new C()); };
    return ClassBuilder<C>(Add(std::move(info), std::type_index(typeid(C))));
}

// Where Extend puts what it adds when the class is missing.
ClassInfo& DiscardedClass();

template <class C>
ClassBuilder<C> Registry::Extend(const std::string& name) {
    static_assert(std::is_base_of_v<Component, C>);
    auto it = classes_.find(name);
    auto byType = byType_.find(std::type_index(typeid(C)));
    if (it == classes_.end() || byType == byType_.end() || byType->second != it->second.get()) {
        ReportMissingExtension(name);
        return ClassBuilder<C>(DiscardedClass());
    }
    return ClassBuilder<C>(*it->second);
}

// The class in the chain of CI that declared F or OP: field and operation accessors expect a
// pointer to that class.
const ClassInfo* DeclaringClass(const ClassInfo* ci, const FieldInfo* f);
const ClassInfo* DeclaringClass(const ClassInfo* ci, const OperationInfo* op);

// Every use of a registered member of a component goes through these three. CI is the class C
// is registered as; the member may be declared by a base class, whose part of C can sit at
// another address (multiple inheritance), so each hands the accessor the pointer of the class
// that declared it. A component that is not of CI's chain is a FieldError, never a bad cast.
void CallOperationOn(Component* c, const ClassInfo* ci, const OperationInfo* op,
                     const std::vector<json>& args, FieldContext& ctx);
// The field's value as content writes it.
json ReadField(Component* c, const ClassInfo* ci, const FieldInfo* f);
// Sets the field from V (as content reads it).
void WriteField(Component* c, const ClassInfo* ci, const FieldInfo* f, const json& v,
                FieldContext& ctx);

// Calls a bound action (a button's click, a toggle's change). value is the control's own value
// for dynamic bindings. Problems are logged, never thrown: a broken control must not stop play.
void InvokeAction(const ActionBinding& action, const json& value = nullptr);
void InvokeActions(const ActionList& actions, const json& value = nullptr);

// Resolves paths against the live scenes (console, controls).
class LiveContext : public FieldContext {
  public:
    Object* Resolve(const std::string& path) override;
    void Defer(std::function<void()> fn) override { fn(); }
    ContentLibrary* Content() override;
};

}  // namespace iron
