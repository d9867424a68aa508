// Reflection: each component (and each plain struct used in its fields) declares its fields and its
// callable methods once, in a static Describe function next to the class:
//
//   static void Describe(engine::Describer<Vehicle>& d) {
//       d.Field("Health", &Vehicle::Health).Field("explosion", &Vehicle::explosion);
//       d.Method("ReceivedHit", &Vehicle::ReceivedHit);
//   }
//
// That one table serves the scene loader, the state dump, widget event bindings and remote calls.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <variant>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Handle.h"

namespace engine {

using Json = nlohmann::json;
class SceneObject;
class Component;
class Scene;

// One problem in a content file: the file, the JSON pointer of the bad value and a plain sentence.
struct ContentError {
    std::string file;
    std::string pointer;
    std::string message;
    std::string Text() const;
};
// Removes later copies of the same error (one broken template used thirty times is one fault).
void DropRepeatedErrors(std::vector<ContentError>& errors);

// Resolves references and collects errors while objects are built from JSON.
class LoadContext {
public:
    std::string file;
    std::vector<ContentError> errors;
    SceneObject* root = nullptr;  // relative paths start here (the template or instance root)
    Scene* scene = nullptr;       // absolute paths ("/A/B") start at the scene's roots

    void Error(const std::string& pointer, const std::string& message);
    // Records a reference to resolve once the whole tree exists; `assign` receives the target object.
    // `baseId` names the template instance a relative path starts from (-1: `root`).
    void DeferReference(const std::string& path, const std::string& pointer,
                        std::function<bool(SceneObject*)> assign, long long baseId = -1);
    // Template instance roots by id, filled while building.
    std::map<long long, SceneObject*> bases;
    // Accept {"$ptr": address} references to live objects (cloning a live subtree).
    bool allowPointers = false;
    // The content checker builds past errors, keeping half-built trees, so later faults and the
    // references of a broken object are reported too. A real load throws such trees away.
    bool buildPastErrors = false;
    // Resolves every deferred reference; unresolved ones become errors. `extraRoots` are objects not yet
    // in the scene that absolute paths may also name (a scene being loaded).
    void ResolveReferences(const std::vector<SceneObject*>& extraRoots = {});
    // Forgets references deferred after the first `count`: their owners were thrown away with a failed build.
    size_t PendingCount() const { return pending_.size(); }
    void DropPendingAfter(size_t count) {
        if (pending_.size() > count) pending_.resize(count);
    }

private:
    struct Pending {
        std::string path, pointer, file;
        long long baseId;
        std::function<bool(SceneObject*)> assign;
    };
    std::vector<Pending> pending_;
};

// Writes references as paths: relative to `root` for objects inside it, absolute otherwise.
struct SaveContext {
    const SceneObject* root = nullptr;
    bool pointersOutside = false;  // write {"$ptr": ...} for targets outside `root` (cloning)
    std::string PathOf(const SceneObject* target) const;
};

// A bound method's fixed argument.
using Arg = std::variant<std::monostate, bool, int, float, std::string, SceneObject*>;
enum class ArgKind { Void, Bool, Int, Float, Text, Object };
const char* ArgKindName(ArgKind k);

struct FieldInfo {
    std::string name;
    std::function<void(void* self, const Json& value, LoadContext& ctx, const std::string& pointer)> read;
    std::function<Json(const void* self, const SaveContext& ctx)> write;
};

// One argument of a call made with a list of values (remote calls arrive this way).
using CallValue = std::variant<bool, int, float, std::string, Vec3, Quat>;

struct MethodInfo {
    std::string name;
    ArgKind arg = ArgKind::Void;  // methods of two or more parameters take no bound argument
    std::function<void(void* self, const Arg& arg)> invoke;
    // Calls the method with one value per parameter: false, with `error` set, when the values do not fit
    // its parameters (an int is accepted for a float). Null for parameters no call value can carry.
    std::function<bool(void* self, const std::vector<CallValue>& args, std::string& error)> invokeList;
    size_t arity = 0;
};

// The per-frame hooks a component type overrides, so the frame loop calls only those that do work.
namespace hooks {
constexpr unsigned kPhysicsStep = 1, kFrame = 2, kAfterFrame = 4, kAll = 7;
}

class TypeInfo {
public:
    std::string name;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    std::function<std::shared_ptr<Component>()> create;  // set for registered components
    bool described = false;
    unsigned hooks = hooks::kAll;  // which of the per-frame hooks the type overrides (all, when unknown)

    const FieldInfo* FindField(std::string_view n) const;
    const MethodInfo* FindMethod(std::string_view n) const;
    // Reads every key of `object` into `self`; unknown keys are errors (they are typos in content).
    void ReadFields(void* self, const Json& object, LoadContext& ctx, const std::string& pointer,
                    const std::vector<std::string>& reservedKeys = {}) const;
    Json WriteFields(const void* self, const SaveContext& ctx) const;
};

template <class T>
class Describer;

namespace detail {
template <class T>
concept Describable = requires(Describer<T>& d) {
    T::Describe(d);
};
std::string Demangle(const char* name);
}  // namespace detail

namespace detail {
// Whether T (or a class between it and Component) overrides a hook: the address of a hook that only
// Component declares is a pointer to a member of Component. A hook T hides from view (declared private)
// counts as overridden.
template <class T>
constexpr bool OverridesPhysicsStep() {
    if constexpr (requires { &T::OnPhysicsStep; })
        return !std::is_same_v<decltype(&T::OnPhysicsStep), void (Component::*)()>;
    else
        return true;
}
template <class T>
constexpr bool OverridesFrame() {
    if constexpr (requires { &T::OnFrame; })
        return !std::is_same_v<decltype(&T::OnFrame), void (Component::*)()>;
    else
        return true;
}
template <class T>
constexpr bool OverridesAfterFrame() {
    if constexpr (requires { &T::OnAfterFrame; })
        return !std::is_same_v<decltype(&T::OnAfterFrame), void (Component::*)()>;
    else
        return true;
}
template <class T>
constexpr unsigned HooksOf() {
    if constexpr (std::is_base_of_v<Component, T>)
        return (OverridesPhysicsStep<T>() ? hooks::kPhysicsStep : 0u) |
               (OverridesFrame<T>() ? hooks::kFrame : 0u) |
               (OverridesAfterFrame<T>() ? hooks::kAfterFrame : 0u);
    else
        return hooks::kAll;
}
}  // namespace detail

// The type table of T, built from T::Describe on first use.
template <class T>
TypeInfo& TypeOf() {
    static TypeInfo info = [] {
        TypeInfo t;
        t.name = detail::Demangle(typeid(T).name());
        t.hooks = detail::HooksOf<T>();
        if constexpr (detail::Describable<T>) {
            Describer<T> d(t);
            T::Describe(d);
        }
        t.described = true;
        return t;
    }();
    return info;
}

// ---- value codecs: how one field type reads from and writes to JSON ----

template <class V, class = void>
struct ValueCodec;  // a field of an unsupported type fails to compile here

std::string JsonTypeName(const Json& j);
// A key as one JSON pointer segment ("~" and "/" escaped).
std::string EscapePointer(const std::string& key);
SceneObject* ComponentOwner(const Component* c);

template <>
struct ValueCodec<bool> {
    static void Read(bool& v, const Json& j, LoadContext& ctx, const std::string& p);
    static Json Write(const bool& v, const SaveContext&) { return v; }
};
template <>
struct ValueCodec<int> {
    static void Read(int& v, const Json& j, LoadContext& ctx, const std::string& p);
    static Json Write(const int& v, const SaveContext&) { return v; }
};
template <>
struct ValueCodec<unsigned> {
    static void Read(unsigned& v, const Json& j, LoadContext& ctx, const std::string& p);
    static Json Write(const unsigned& v, const SaveContext&) { return v; }
};
template <>
struct ValueCodec<float> {
    static void Read(float& v, const Json& j, LoadContext& ctx, const std::string& p);
    static Json Write(const float& v, const SaveContext&) { return v; }
};
template <>
struct ValueCodec<double> {
    static void Read(double& v, const Json& j, LoadContext& ctx, const std::string& p);
    static Json Write(const double& v, const SaveContext&) { return v; }
};
template <>
struct ValueCodec<std::string> {
    static void Read(std::string& v, const Json& j, LoadContext& ctx, const std::string& p);
    static Json Write(const std::string& v, const SaveContext&) { return v; }
};
template <>
struct ValueCodec<Vec2> {
    static void Read(Vec2& v, const Json& j, LoadContext& ctx, const std::string& p);
    static Json Write(const Vec2& v, const SaveContext&) { return Json::array({v.x, v.y}); }
};
template <>
struct ValueCodec<Vec3> {
    static void Read(Vec3& v, const Json& j, LoadContext& ctx, const std::string& p);
    static Json Write(const Vec3& v, const SaveContext&) { return Json::array({v.x, v.y, v.z}); }
};
// Colours and other 4-vectors: [r, g, b, a] (a defaults to 1 when only three are given) or "#rrggbb[aa]".
template <>
struct ValueCodec<Vec4> {
    static void Read(Vec4& v, const Json& j, LoadContext& ctx, const std::string& p);
    static Json Write(const Vec4& v, const SaveContext&) { return Json::array({v.x, v.y, v.z, v.w}); }
};
// Rotations are written as Euler angles in degrees.
template <>
struct ValueCodec<Quat> {
    static void Read(Quat& v, const Json& j, LoadContext& ctx, const std::string& p);
    static Json Write(const Quat& v, const SaveContext&);
};

template <class E>
struct ValueCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void Read(E& v, const Json& j, LoadContext& ctx, const std::string& p) {
        int i = static_cast<int>(v);
        ValueCodec<int>::Read(i, j, ctx, p);
        v = static_cast<E>(i);
    }
    static Json Write(const E& v, const SaveContext&) { return static_cast<int>(v); }
};

// References: {"ref": "Child/Part"} relative to the template root, {"ref": "/Game Manager"} absolute,
// {"ref": "."} the root itself, or null.
void ReadReference(const Json& j, LoadContext& ctx, const std::string& p,
                   std::function<bool(SceneObject*)> assign);
Json WriteReference(const SceneObject* target, const SaveContext& ctx);

template <>
struct ValueCodec<Handle<SceneObject>> {
    static void Read(Handle<SceneObject>& v, const Json& j, LoadContext& ctx, const std::string& p);
    static Json Write(const Handle<SceneObject>& v, const SaveContext& ctx) {
        return WriteReference(v.Get(), ctx);
    }
};

template <class C>
struct ValueCodec<Handle<C>, std::enable_if_t<std::is_base_of_v<Component, C>>> {
    static void Read(Handle<C>& v, const Json& j, LoadContext& ctx, const std::string& p);
    static Json Write(const Handle<C>& v, const SaveContext& ctx) {
        const C* c = v.Get();
        return WriteReference(c ? ComponentOwner(c) : nullptr, ctx);
    }
};

template <class V>
struct ValueCodec<std::vector<V>> {
    static void Read(std::vector<V>& v, const Json& j, LoadContext& ctx, const std::string& p) {
        if (!j.is_array()) {
            ctx.Error(p, "expected an array, found " + JsonTypeName(j));
            return;
        }
        v.clear();
        v.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i)
            ValueCodec<V>::Read(v[i], j[i], ctx, p + "/" + std::to_string(i));
    }
    static Json Write(const std::vector<V>& v, const SaveContext& ctx) {
        Json a = Json::array();
        for (const auto& e : v)
            a.push_back(ValueCodec<V>::Write(e, ctx));
        return a;
    }
};
// std::vector<bool> is a proxy container; lock lists use it, so it gets its own codec.
template <>
struct ValueCodec<std::vector<bool>> {
    static void Read(std::vector<bool>& v, const Json& j, LoadContext& ctx, const std::string& p);
    static Json Write(const std::vector<bool>& v, const SaveContext&);
};

// Plain structs with their own Describe (table rows such as a warhead's values).
template <class S>
struct ValueCodec<S, std::enable_if_t<detail::Describable<S> && !std::is_base_of_v<Component, S>>> {
    static void Read(S& v, const Json& j, LoadContext& ctx, const std::string& p) {
        if (!j.is_object()) {
            ctx.Error(p, "expected an object, found " + JsonTypeName(j));
            return;
        }
        TypeOf<S>().ReadFields(&v, j, ctx, p);
    }
    static Json Write(const S& v, const SaveContext& ctx) { return TypeOf<S>().WriteFields(&v, ctx); }
};

// ---- the describer ----

template <class A>
constexpr ArgKind ArgKindOf() {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, bool>)
        return ArgKind::Bool;
    else if constexpr (std::is_same_v<D, int>)
        return ArgKind::Int;
    else if constexpr (std::is_same_v<D, float>)
        return ArgKind::Float;
    else if constexpr (std::is_same_v<D, std::string>)
        return ArgKind::Text;
    else if constexpr (std::is_same_v<D, SceneObject*>)
        return ArgKind::Object;
    else
        static_assert(sizeof(A) == 0,
                      "bound methods take no argument or one bool, int, float, text or object");
}

namespace detail {
template <class D>
constexpr bool kCallValueType =
    std::is_same_v<D, bool> || std::is_same_v<D, int> || std::is_same_v<D, float> ||
    std::is_same_v<D, std::string> || std::is_same_v<D, Vec3> || std::is_same_v<D, Quat>;
const char* CallValueName(const CallValue& v);
void WarnListOnlyMethod(const std::string& method);
template <class D>
bool TakeCallValue(const CallValue& v, D& out, size_t index, std::string& error) {
    if (const D* exact = std::get_if<D>(&v)) {
        out = *exact;
        return true;
    }
    if constexpr (std::is_same_v<D, float>) {
        if (const int* widened = std::get_if<int>(&v)) {
            out = static_cast<float>(*widened);
            return true;
        }
    }
    error = "argument " + std::to_string(index + 1) + " is " + CallValueName(v) + ", not the expected kind";
    return false;
}
}  // namespace detail

template <class T>
class Describer {
public:
    explicit Describer(TypeInfo& t) : t_(t) {}

    template <class V, class C>
    requires std::is_base_of_v<C, T> Describer& Field(const char* name, V C::*member) {
        FieldInfo f;
        f.name = name;
        f.read = [member](void* self, const Json& j, LoadContext& ctx, const std::string& p) {
            ValueCodec<V>::Read(static_cast<T*>(self)->*member, j, ctx, p);
        };
        f.write = [member](const void* self, const SaveContext& ctx) {
            return ValueCodec<V>::Write(static_cast<const T*>(self)->*member, ctx);
        };
        Replace(t_.fields, std::move(f));
        return *this;
    }

    template <class C>
    requires std::is_base_of_v<C, T> Describer& Method(const char* name, void (C::*m)()) {
        MethodInfo mi{name, ArgKind::Void, [m](void* self, const Arg&) { (static_cast<T*>(self)->*m)(); }};
        mi.invokeList = [m](void* self, const std::vector<CallValue>& args, std::string& error) {
            if (!args.empty()) {
                error = "it takes no arguments, not " + std::to_string(args.size());
                return false;
            }
            (static_cast<T*>(self)->*m)();
            return true;
        };
        Replace(t_.methods, std::move(mi));
        return *this;
    }

    // Methods of two or more parameters, each a bool, int, float, text, Vec3 or Quat: called with a list
    // of values (remote calls), never bound to a widget.
    template <class C, class A1, class A2, class... Rest>
    requires std::is_base_of_v<C, T> Describer& Method(const char* name, void (C::*m)(A1, A2, Rest...)) {
        static_assert((detail::kCallValueType<std::remove_cvref_t<A1>> &&
                       detail::kCallValueType<std::remove_cvref_t<A2>> &&
                       (detail::kCallValueType<std::remove_cvref_t<Rest>> && ...)),
                      "methods of several parameters take bool, int, float, text, Vec3 or Quat");
        MethodInfo mi;
        mi.name = name;
        mi.arity = 2 + sizeof...(Rest);
        mi.invoke = [n = std::string(name)](void*, const Arg&) { WarnListOnly(n); };
        mi.invokeList = [m](void* self, const std::vector<CallValue>& args, std::string& error) {
            constexpr size_t kCount = 2 + sizeof...(Rest);
            if (args.size() != kCount) {
                error =
                    "it takes " + std::to_string(kCount) + " arguments, not " + std::to_string(args.size());
                return false;
            }
            std::tuple<std::remove_cvref_t<A1>, std::remove_cvref_t<A2>, std::remove_cvref_t<Rest>...> values;
            bool ok = true;
            size_t index = 0;
            std::apply(
                [&](auto&... v) {
                    ((ok = ok && detail::TakeCallValue(args[index], v, index, error), ++index), ...);
                },
                values);
            if (!ok) return false;
            std::apply([&](auto&... v) { (static_cast<T*>(self)->*m)(v...); }, values);
            return true;
        };
        Replace(t_.methods, std::move(mi));
        return *this;
    }

    template <class C, class A>
    requires std::is_base_of_v<C, T> Describer& Method(const char* name, void (C::*m)(A)) {
        using D = std::remove_cvref_t<A>;
        MethodInfo mi{name, ArgKindOf<A>(), [m](void* self, const Arg& a) {
                          if (const D* v = std::get_if<D>(&a))
                              (static_cast<T*>(self)->*m)(*v);
                          else
                              (static_cast<T*>(self)->*m)(D{});
                      }};
        mi.arity = 1;
        if constexpr (detail::kCallValueType<D>) {
            mi.invokeList = [m](void* self, const std::vector<CallValue>& args, std::string& error) {
                if (args.size() != 1) {
                    error = "it takes 1 argument, not " + std::to_string(args.size());
                    return false;
                }
                D value{};
                if (!detail::TakeCallValue(args[0], value, 0, error)) return false;
                (static_cast<T*>(self)->*m)(value);
                return true;
            };
        }
        Replace(t_.methods, std::move(mi));
        return *this;
    }

private:
    static void WarnListOnly(const std::string& method);
    template <class I>
    static void Replace(std::vector<I>& list, I item) {
        for (auto& e : list)
            if (e.name == item.name) {
                e = std::move(item);
                return;
            }
        list.push_back(std::move(item));
    }
    TypeInfo& t_;
};

// Calls a method by name with an argument; false (and a warning) when no such method exists.
bool InvokeMethod(Component& target, const std::string& method, const Arg& arg = {});
// Calls a method by name with one value per parameter; false, with `error` set, when there is no such
// method or the values do not fit it.
bool InvokeMethodWithValues(Component& target, const std::string& method, const std::vector<CallValue>& args,
                            std::string& error);

template <class T>
void Describer<T>::WarnListOnly(const std::string& method) {
    detail::WarnListOnlyMethod(method);
}

}  // namespace engine
