/*
 * Turns bindings from scene data into method calls. Read checks the JSON's form at once, then
 * leaves the target, its method and the argument's type to a callback passed to ReadReference.
 * Invoke searches the target's components anew on each call, chooses between the fixed argument
 * and the widget's value, and makes the call. Write produces the same keys that Read accepts.
 */
#include "engine/ui/EventBinding.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"

namespace engine::ui {

namespace {

// The component on `target` that answers `method`, or null.
Component* FindReceiver(SceneObject& target, const std::string& component, const std::string& method,
                        const MethodInfo** info) {
    // The first match in component order wins, and an empty component name matches every type. A
    // binding therefore needs the name only when an earlier component has a method of the same
    // name.
    for (auto& c : target.Components()) {
        if (!component.empty() && c->Type().name != component) continue;
        if (const MethodInfo* m = c->Type().FindMethod(method)) {
            *info = m;
            return c.get();
        }
    }
    return nullptr;
}

}  // namespace

// Why a fixed argument does not suit a method, or "" when it does.
std::string ArgumentProblem(ArgKind kind, const Json& a) {
    // Null means that no argument was fixed, which suits every kind, since Invoke then converts
    // the widget's value.
    if (a.is_null()) return {};
    switch (kind) {
        case ArgKind::Void:
            return "the method takes no argument";
        case ArgKind::Bool:
            return a.is_boolean() ? "" : "the method takes true or false";
        case ArgKind::Int:
            return a.is_number_integer() ? "" : "the method takes a whole number";
        case ArgKind::Float:
            // Whole numbers pass here too: 2 suits a Float method, while 2.5 does not suit an Int
            // one.
            return a.is_number() ? "" : "the method takes a number";
        case ArgKind::Text:
            return a.is_string() ? "" : "the method takes a text";
        case ArgKind::Object:
            // Only the form is checked; resolving the path is left to ReadReference.
            return a.is_object() && a.contains("ref") ? "" : "the method takes an object {\"ref\": path}";
    }
    return {};
}

namespace {

// The widget's own value converted to what the method takes.
Arg Convert(ArgKind kind, const Arg& v) {
    // Reads the value as a number: true counts as 1, false as 0, and a text or an object as 0.
    auto number = [&]() -> double {
        if (auto* f = std::get_if<float>(&v)) return *f;
        if (auto* i = std::get_if<int>(&v)) return *i;
        if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
        return 0;
    };
    switch (kind) {
        case ArgKind::Void:
            return {};
        case ArgKind::Bool:
            return number() != 0;
        case ArgKind::Int:
            // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
            return static_cast<int>(std::lround(number()));
        case ArgKind::Float:
            return static_cast<float>(number());
        case ArgKind::Text:
            // Numbers are not formatted as text, so a slider's value reaches a text method as an
            // empty string.
            if (auto* s = std::get_if<std::string>(&v)) return *s;
            return std::string();
        case ArgKind::Object:
            if (auto* o = std::get_if<SceneObject*>(&v)) return *o;
            return static_cast<SceneObject*>(nullptr);
    }
    return {};
}

}  // namespace

bool EventBinding::Invoke(const Arg& value) const {
    SceneObject* t = target.Get();
    if (!t) {
        log::Warning("a widget event calls \"" + method + "\" on an object that no longer exists");
        return false;
    }
    const MethodInfo* m = nullptr;
    Component* c = FindReceiver(*t, component, method, &m);
    if (!c) {
        log::Warning("no component on \"" + t->Name() + "\" has the method \"" + method + "\"");
        return false;
    }
    Arg arg;
    // A fixed object argument is recognised by its JSON but passed from the resolved handle. If
    // that object is gone, the method still does not get the widget's value in its place.
    if (m->arg == ArgKind::Object && !argument.is_null())
        arg = objectArgument.Get();
    else if (argument.is_boolean() && m->arg == ArgKind::Bool)
        arg = argument.get<bool>();
    else if (argument.is_number() && m->arg == ArgKind::Int)
        arg = argument.get<int>();
    else if (argument.is_number() && m->arg == ArgKind::Float)
        arg = argument.get<float>();
    else if (argument.is_string() && m->arg == ArgKind::Text)
        arg = argument.get<std::string>();
    else
        arg = Convert(m->arg, value);
    m->invoke(c, arg);
    return true;
}

void InvokeBindings(const std::vector<EventBinding>& bindings, const Arg& value) {
    // A handler may change the widget (and so the list); call a copy.
    std::vector<EventBinding> copy = bindings;
    for (const auto& b : copy)
        b.Invoke(value);
}

}  // namespace engine::ui

namespace engine {

void ValueCodec<ui::EventBinding>::Read(ui::EventBinding& v, const Json& j, LoadContext& ctx,
                                        const std::string& p) {
    if (!j.is_object()) {
        ctx.Error(p, "expected an event binding {\"target\": {\"ref\": path}, \"method\": name}, found " +
                         JsonTypeName(j));
        return;
    }
    // Unknown keys are reported without stopping, so one pass can also report a missing method or
    // target.
    for (auto& [k, val] : j.items())
        if (k != "target" && k != "method" && k != "argument" && k != "component")
            ctx.Error(p + "/" + EscapePointer(k),
                      "unknown key; a binding has \"target\", \"method\", \"argument\" and \"component\"");
    // This check and the target check come before the first write to the binding, so a failure in
    // either leaves its fields untouched.
    if (!j.contains("method") || !j["method"].is_string() || j["method"].get<std::string>().empty()) {
        ctx.Error(p + "/method", "the binding needs the name of the method to call");
        return;
    }
    if (!j.contains("target") || j["target"].is_null()) {
        ctx.Error(p + "/target", "the binding needs a target object {\"ref\": path}");
        return;
    }
    v.method = j["method"].get<std::string>();
    if (j.contains("component")) {
        if (!j["component"].is_string()) {
            ctx.Error(p + "/component", "expected a component type name");
            return;
        }
        v.component = j["component"].get<std::string>();
    }
    v.argument = j.contains("argument") ? j["argument"] : Json();
    // The callbacks below hold the binding by reference and may run after it is destroyed. Each
    // keeps a weak pointer to this token and tests it before touching the binding, so the token
    // has to exist before either is registered.
    v.loadToken = std::make_shared<char>();
    std::weak_ptr<char> alive = v.loadToken;
    if (v.argument.is_object()) {
        ReadReference(v.argument, ctx, p + "/argument", [&v, alive](SceneObject* o) {
            if (alive.expired()) return true;
            v.objectArgument = o ? o->Self() : Handle<SceneObject>();
            return true;
        });
    }
    // Copies let a late callback report this binding's file, path and method whatever the context
    // holds by then. The context itself is kept by pointer and must outlive the callback.
    std::string file = ctx.file;
    std::string method = v.method, component = v.component;
    Json argument = v.argument;
    LoadContext* context = &ctx;
    // The target's components exist once the whole tree is built, so the method is checked then.
    ReadReference(
        j["target"], ctx, p + "/target",
        [&v, alive, context, file, p, method, component, argument](SceneObject* o) {
            if (alive.expired()) return true;
            v.target = o ? o->Self() : Handle<SceneObject>();
            if (!o) return true;
            const MethodInfo* m = nullptr;
            bool found = false;
            // Follows the same matching rule as FindReceiver, so the method checked here is the
            // one Invoke will find while the components stay the same. The two searches have to
            // change together.
            for (auto& c : o->Components()) {
                if (!component.empty() && c->Type().name != component) continue;
                if ((m = c->Type().FindMethod(method))) {
                    found = true;
                    break;
                }
            }
            if (!found) {
                context->errors.push_back({file, p + "/method",
                                           "no component" + (component.empty() ? "" : " " + component) +
                                               " on \"" + o->Name() + "\" has a method \"" + method + "\""});
                return true;
            }
            // For example, an argument of 2 for a Bool method is reported under "/argument" as
            // "the method takes true or false".
            std::string problem = ui::ArgumentProblem(m->arg, argument);
            if (!problem.empty())
                context->errors.push_back(
                    {file, p + "/argument", problem + " (" + ArgKindName(m->arg) + ")"});
            return true;
        });
}

Json ValueCodec<ui::EventBinding>::Write(const ui::EventBinding& v, const SaveContext& ctx) {
    Json j;
    j["target"] = WriteReference(v.target.Get(), ctx);
    j["method"] = v.method;
    if (!v.component.empty()) j["component"] = v.component;
    // An object argument is written from its resolved handle and not from the JSON once read, so
    // the saved reference describes the object now held. Other arguments are saved unchanged.
    if (v.argument.is_object())
        j["argument"] = WriteReference(v.objectArgument.Get(), ctx);
    else if (!v.argument.is_null())
        j["argument"] = v.argument;
    return j;
}

}  // namespace engine
