// A widget event bound in scene data to a method of a component, with a fixed argument:
//
//   "onClick": [{"target": {"ref": "/Menu Manager"}, "method": "LoadMission", "argument": 2}]
//
// "component" (optional) names the component type when several on the target have the method. The
// argument is checked against the method when the scene loads: none for a method without one, true or
// false, a whole number, a number, a text, or an object reference {"ref": path}. Leaving the argument
// out of a method that takes one passes the widget's own value (a slider's value, a toggle's state, a
// drop-down's index, a text field's text).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Handle.h"
#include "engine/scene/Reflection.h"

namespace engine::ui {

struct EventBinding {
    Handle<SceneObject> target;
    std::string component;
    std::string method;
    Json argument;                       // null when none is given
    Handle<SceneObject> objectArgument;  // an object argument, resolved
    // Lives as long as this binding; references resolved after a failed load find it gone and leave
    // the (freed) binding alone.
    std::shared_ptr<char> loadToken;

    // Calls the method; `value` is the widget's own value, used when no argument is fixed.
    // False (and a warning) when the target is gone or has no such method.
    bool Invoke(const Arg& value = {}) const;
};

// Calls every binding in order.
void InvokeBindings(const std::vector<EventBinding>& bindings, const Arg& value = {});

}  // namespace engine::ui

template <>
struct engine::ValueCodec<engine::ui::EventBinding> {
    static void Read(engine::ui::EventBinding& v, const Json& j, LoadContext& ctx, const std::string& p);
    static Json Write(const engine::ui::EventBinding& v, const SaveContext& ctx);
};
