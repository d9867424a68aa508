/*
 * Connects rendering to the engine: one function binds component types to their names in a
 * registry, the other gives a runtime its RenderSystem.
 */
#include "engine/render/Module.h"

#include "engine/render/AnimationState.h"
#include "engine/render/Atmosphere.h"
#include "engine/render/Camera.h"
#include "engine/render/DecalProjector.h"
#include "engine/render/GlitchEffect.h"
#include "engine/render/KeyframeAnimation.h"
#include "engine/render/MeshView.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SunLight.h"
#include "engine/render/TrackBelt.h"

namespace engine {

void RegisterRenderComponents(TypeRegistry& r) {
    // The string is passed separately from the C++ type, so renaming a class does not by itself
    // change its registered name.
    r.Register<render::MeshView>("MeshView");
    r.Register<render::Camera>("Camera");
    r.Register<render::SunLight>("SunLight");
    r.Register<render::Atmosphere>("Atmosphere");
    r.Register<render::ParticleEmitter>("ParticleEmitter");
    r.Register<render::DecalProjector>("DecalProjector");
    r.Register<render::KeyframeAnimation>("KeyframeAnimation");
    r.Register<render::AnimationState>("AnimationState");
    r.Register<render::GlitchEffect>("GlitchEffect");
    r.Register<render::TrackBelt>("TrackBelt");
}

void InstallRender(Runtime& runtime, const render::RenderOptions& options) {
    // The constructor opens the window right here, unless the runtime is headless.
    runtime.AddSystem(std::make_unique<render::RenderSystem>(runtime, options));
}

}  // namespace engine
