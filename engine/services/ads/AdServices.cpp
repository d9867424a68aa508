#include "engine/services/ads/AdServices.h"

#include "engine/services/ads/HouseAdProvider.h"

namespace engine::ads {

AdServices::AdServices(AdSettings settings) : settings_(std::move(settings)) {
    auto post = [this](std::function<void()> fn) { Post(std::move(fn)); };
    primary_ = std::make_unique<HouseAdProvider>(settings_, post);
    secondary_ = std::make_unique<HouseAdProvider>(settings_, post);
}

AdServices::~AdServices() = default;

AdServices& AdServices::Of(Runtime& runtime) {
    if (auto* s = runtime.GetSystem<AdServices>()) return *s;
    const RuntimeOptions& o = runtime.Options();
    runtime.AddSystem(std::make_unique<AdServices>(AdSettings::Load(o.dataDir, o.contentDir)));
    return *runtime.GetSystem<AdServices>();
}

void AdServices::AfterFrameHooks() {
    // Events posted while these run (a reload from inside a close) wait for the next frame.
    std::vector<std::function<void()>> now;
    now.swap(pending_);
    for (auto& fn : now)
        fn();
}

}  // namespace engine::ads
