// How the window hears about SDL events. engine/input pumps SDL's queue; it hands window events (resize,
// close, focus) to HandleWindowEvent. Until SetExternalEventPump(true) is called the render system pumps
// the queue itself once per frame (tests and tools without an input system). F11 and F3 are read from
// SDL's key state, so they need no forwarding.
#pragma once

#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"

union SDL_Event;

namespace engine::render::detail {

void HandleWindowEvent(const SDL_Event& event);
void SetExternalEventPump(bool pumpsElsewhere);
bool ExternalEventPump();

// Wires an input system (engine::input::InputSystem) to the window: it receives the SDL window, sends
// window events here, and from now on it alone pumps. A template so engine/render need not link
// engine/input.
template <class InputSystem>
void ConnectInput(InputSystem& input, RenderSystem& render) {
    if (!render.GetWindow()) return;  // headless: input keeps its scripted or injected events
    input.AttachWindow(render.GetWindow()->Handle());
    input.SetWindowEventHandler([](const SDL_Event& e) { HandleWindowEvent(e); });
    SetExternalEventPump(true);
}

}  // namespace engine::render::detail
