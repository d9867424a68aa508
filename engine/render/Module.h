// engine/render: window, renderer, meshes, cameras, lights, particles, decals, animations, post effects.
#pragma once

#include "engine/render/RenderOptions.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/TypeRegistry.h"

namespace engine {

// Registers MeshView, Camera, SunLight, Atmosphere, ParticleEmitter, DecalProjector, KeyframeAnimation,
// AnimationState, GlitchEffect and TrackBelt by those names.
void RegisterRenderComponents(TypeRegistry& registry);
// Adds the render system (window and GL only when the runtime is not headless).
void InstallRender(Runtime& runtime, const render::RenderOptions& options = {});

}  // namespace engine
