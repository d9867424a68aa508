#include "app/Modules.h"

#include "engine/core/Log.h"
#include "engine/scene/BasicComponents.h"
#include "engine/scene/Runtime.h"

#ifdef STRIKEFEED_HAS_PHYSICS
#include "engine/physics/Module.h"
#endif
#ifdef STRIKEFEED_HAS_PREFS
#include "engine/prefs/PreferenceSystem.h"
#endif
#ifdef STRIKEFEED_HAS_AUDIO
#include "engine/audio/Module.h"
#endif
#ifdef STRIKEFEED_HAS_NAV
#include "engine/nav/Module.h"
#endif
#ifdef STRIKEFEED_HAS_RENDER
#include "engine/render/Module.h"
#include "engine/render/RenderSystem.h"
#endif

namespace app {

void RegisterAllComponents(engine::TypeRegistry& types) {
    engine::RegisterSceneComponents(types);
#ifdef STRIKEFEED_HAS_PHYSICS
    engine::RegisterPhysicsComponents(types);
#endif
#ifdef STRIKEFEED_HAS_AUDIO
    engine::RegisterAudioComponents(types);
#endif
#ifdef STRIKEFEED_HAS_NAV
    engine::RegisterNavComponents(types);
#endif
#ifdef STRIKEFEED_HAS_RENDER
    engine::RegisterRenderComponents(types);
#endif
}

bool InstallModules(engine::Runtime& runtime, const ModuleOptions& options) {
#ifdef STRIKEFEED_HAS_PREFS
    if (!options.dataDir.empty())
        runtime.AddSystem(std::make_unique<engine::PreferenceSystem>(options.dataDir));
#endif
#ifdef STRIKEFEED_HAS_PHYSICS
    engine::InstallPhysics(runtime);
#endif
#ifdef STRIKEFEED_HAS_NAV
    engine::InstallNav(runtime);  // after physics: it bakes from the physics world's static shapes
#endif
#ifdef STRIKEFEED_HAS_RENDER
    engine::InstallRender(runtime);  // creates no window when headless
#endif
#ifdef STRIKEFEED_HAS_AUDIO
    engine::InstallAudio(runtime);  // silent when headless or when no device opens
#endif
    (void)runtime;
    (void)options;
    return true;
}

bool RequestScreenshot(engine::Runtime& runtime, const std::string& file) {
#ifdef STRIKEFEED_HAS_RENDER
    if (auto* r = runtime.GetSystem<engine::render::RenderSystem>(); r && !runtime.Options().headless) {
        r->RequestScreenshot(file);
        return true;
    }
#endif
    (void)runtime;
    engine::log::Warning("no renderer in this build; the screenshot " + file + " is not written");
    return false;
}

}  // namespace app
