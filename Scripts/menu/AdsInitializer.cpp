/*
 * Copies the advertising settings into the first live instance and starts the secondary service
 * with them. The result arrives in a callback that only logs, so nothing here waits for it or
 * retries.
 */
#include "Scripts/menu/AdsInitializer.h"

#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/services/ads/AdServices.h"

namespace game {
namespace {
engine::Handle<AdsInitializer> g_instance;
}

AdsInitializer* AdsInitializer::Instance() {
    AdsInitializer* live = g_instance.Get();
    return live && !live->IsDestroying() ? live : nullptr;
}

// Chosen when compiling: Apple builds use the iOS identifier and every other build, desktop
// included, the Android one.
const std::string& AdsInitializer::GameId() const {
#if defined(__APPLE__)
    return _iOSGameId;
#else
    return _androidGameId;
#endif
}

void AdsInitializer::OnCreated() {
    AdsInitializer* live = Instance();
    // Returning here keeps a duplicate from initialising the service again while the first copy
    // lives.
    if (live && live != this) {
        GetScene().Destroy(&Object());
        return;
    }
    g_instance = engine::HandleTo(this);
    GetScene().KeepAcrossScenes(&Object());
    engine::ads::AdServices& services = engine::ads::AdServices::Of(GetRuntime());
    _androidGameId = services.Settings().androidGameId;
    _iOSGameId = services.Settings().iOSGameId;
    _testMode = services.Settings().testMode;
    if (GameId().empty())
        engine::log::Warning("Advertisements: no game identifier is configured for this platform");
    services.Secondary().Initialise(GameId(), _testMode, [](bool ok, const std::string& error) {
        if (ok)
            engine::log::Info("Advertising initialization complete.");
        else
            engine::log::Error("Advertising initialization failed: " + error);
    });
}

void AdsInitializer::OnDestroyed() {
    // A duplicate being destroyed must not clear the link to the live copy.
    if (g_instance.Get() == this) g_instance.Reset();
}

void AdsInitializer::Describe(engine::Describer<AdsInitializer>&) {}

}  // namespace game
