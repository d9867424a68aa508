// The UI module: canvases, anchored widgets, text, images, controls and the on-screen joystick.
#pragma once

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/ModalPanel.h"
#include "engine/ui/Panel.h"
#include "engine/ui/RowStack.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextInput.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widget.h"

namespace engine {
class TypeRegistry;
class Runtime;
}  // namespace engine

namespace engine::ui {

// Registers "Canvas", "Widget", "Image", "Panel", "ModalPanel", "RowStack", "TextLabel", "Button", "Slider",
// "Toggle", "Dropdown", "TextInput" and "Joystick".
void RegisterUiComponents(engine::TypeRegistry& types);
// Adds the UI system (after the input system, which it installs first when it is missing) and lets
// input timelines tap widgets by path. Returns the one already there when called twice.
UiSystem& InstallUi(engine::Runtime& runtime);

}  // namespace engine::ui
