// The advertising services of a run, kept by the runtime so they outlive scene changes: the primary
// service (the advertising controller's) and the second one (the components of the second provider), and
// the settings they were made with. Their events are delivered here, after each frame's hooks, on the
// main thread. The desktop build plays house advertisements behind both; a mobile build constructs its
// SDK's providers here instead.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/scene/Runtime.h"
#include "engine/services/ads/AdSettings.h"
#include "engine/services/ads/RewardedAdProvider.h"

namespace engine::ads {

class AdServices : public System {
public:
    explicit AdServices(AdSettings settings);
    ~AdServices() override;

    // The runtime's services, made (from the data directory's or the content's settings) on first use.
    static AdServices& Of(Runtime& runtime);

    const AdSettings& Settings() const { return settings_; }
    RewardedAdProvider& Primary() { return *primary_; }
    RewardedAdProvider& Secondary() { return *secondary_; }

    void Post(std::function<void()> fn) { pending_.push_back(std::move(fn)); }
    void AfterFrameHooks() override;

private:
    AdSettings settings_;
    std::vector<std::function<void()>> pending_;
    std::unique_ptr<RewardedAdProvider> primary_, secondary_;
};

}  // namespace engine::ads
