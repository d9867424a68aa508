/*
 * Connects the UI to the engine: one function registers the component types under their names, the
 * other adds the UI system to a runtime and links it to input.
 */
#include "engine/ui/Module.h"

#include <memory>

#include "engine/input/Module.h"
#include "engine/scene/TypeRegistry.h"

namespace engine::ui {

void RegisterUiComponents(engine::TypeRegistry& types) {
    types.Register<Canvas>("Canvas");
    types.Register<Widget>("Widget");
    types.Register<Image>("Image");
    types.Register<Panel>("Panel");
    types.Register<ModalPanel>("ModalPanel");
    types.Register<RowStack>("RowStack");
    types.Register<TextLabel>("TextLabel");
    types.Register<Button>("Button");
    types.Register<Slider>("Slider");
    types.Register<Toggle>("Toggle");
    types.Register<Dropdown>("Dropdown");
    types.Register<TextInput>("TextInput");
    types.Register<Joystick>("Joystick");
}

UiSystem& InstallUi(engine::Runtime& runtime) {
    // Stops a second call from adding another system and replacing the widget locator.
    if (UiSystem* existing = UiSystem::Of(runtime)) return *existing;
    input::InputSystem& in = input::InstallInput(runtime);
    auto system = std::make_unique<UiSystem>(runtime);
    // Taken before the move; the object itself stays put when its ownership passes to the runtime,
    // so the reference, which the locator also captures, remains good.
    UiSystem& ui = *system;
    runtime.AddSystem(std::move(system));
    in.SetWidgetLocator([&ui](const std::string& path) { return ui.WidgetCentre(path); });
    return ui;
}

}  // namespace engine::ui
