/*
 * Puts one InputSystem into a runtime and hands out a reference to it.
 */
#include "engine/input/Module.h"

#include <memory>

namespace engine::input {

void RegisterInputComponents(engine::TypeRegistry&) {}

InputSystem& InstallInput(engine::Runtime& runtime, const InputSettings& settings) {
    // The settings of a repeat call are not applied.
    if (InputSystem* existing = InputSystem::Of(runtime)) return *existing;
    auto system = std::make_unique<InputSystem>(runtime, settings);
    InputSystem& ref = *system;
    runtime.AddSystem(std::move(system));
    return ref;
}

}  // namespace engine::input
