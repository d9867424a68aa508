// The desktop build's advertising service: the game's own house advertisements, played on the live
// HouseAdPanel of the scene. Loading picks the next creative of the panel in turn; showing plays it for the
// configured time. The settings can make every load or every show fail, for tests and for a machine whose
// content has no creatives.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/services/ads/AdSettings.h"
#include "engine/services/ads/RewardedAdProvider.h"

namespace engine::ads {

class HouseAdProvider : public RewardedAdProvider {
public:
    // `post` runs a function on the main thread after this frame's hooks (the events' delivery).
    HouseAdProvider(const AdSettings& settings, std::function<void(std::function<void()>)> post);

    void Initialise(const std::string& gameId, bool testMode,
                    std::function<void(bool ok, const std::string& error)> done) override;
    bool Initialised() const override { return initialised_; }
    void Load(const std::string& unitId) override;
    bool CanShow(const std::string& unitId) const override;
    void Show(const std::string& unitId) override;
    void Release(const std::string& unitId) override;

private:
    void FailLoad(const std::string& unitId, const std::string& error);
    void FailShow(const std::string& unitId, const std::string& error);

    float seconds_;
    bool failToLoad_, failToShow_;
    std::function<void(std::function<void()>)> post_;
    bool initialised_ = false;
    bool playing_ = false;
    int nextCreative_ = 0;
    std::map<std::string, int> loaded_;  // unit -> creative index
};

}  // namespace engine::ads
