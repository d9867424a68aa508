/*
 * Holds one creative index per unit from a successful Load until Show uses it or Release or
 * another Load drops it. Requests that cannot go ahead end in FailLoad or FailShow, and every
 * result is queued through post_ before Notify hands it to the listeners. Playback is exclusive
 * across units: playing_ is set when the panel starts and cleared by the callback given to Play.
 */
#include "engine/services/ads/HouseAdProvider.h"

#include <algorithm>

#include "engine/services/ads/HouseAdPanel.h"

namespace engine::ads {

HouseAdProvider::HouseAdProvider(const AdSettings& settings, std::function<void(std::function<void()>)> post)
    : seconds_(settings.houseAdSeconds),
      failToLoad_(settings.houseAdFailToLoad),
      failToShow_(settings.houseAdFailToShow),
      post_(std::move(post)) {}

void HouseAdProvider::Initialise(const std::string&, bool,
                                 std::function<void(bool ok, const std::string& error)> done) {
    // The house player needs no account: it is ready at once.
    initialised_ = true;
    if (done) post_([done] { done(true, {}); });
}

// The lambda copies both strings, because the caller's references may be gone by the time the
// queued function runs.
void HouseAdProvider::FailLoad(const std::string& unitId, const std::string& error) {
    post_([this, unitId, error] { Notify([&](AdListener& l) { l.OnAdFailedToLoad(unitId, error); }); });
}

void HouseAdProvider::FailShow(const std::string& unitId, const std::string& error) {
    post_([this, unitId, error] { Notify([&](AdListener& l) { l.OnAdFailedToShow(unitId, error); }); });
}

void HouseAdProvider::Load(const std::string& unitId) {
    // Dropping the old creative first means that a failed reload leaves the unit with nothing to
    // show.
    loaded_.erase(unitId);
    if (!initialised_) return FailLoad(unitId, "the advertising service has not been initialised");
    if (unitId.empty()) return FailLoad(unitId, "no advertisement unit is configured");
    if (failToLoad_) return FailLoad(unitId, "house advertisements are set to fail to load");
    HouseAdPanel* panel = HouseAdPanel::Live();
    if (!panel || panel->CreativeCount() == 0)
        return FailLoad(unitId, "this scene has no house advertisement to show");
    // All units share the counter: with three creatives, successive loads get 0, 1, 2, 0. The
    // count check above also keeps the modulo from dividing by zero.
    loaded_[unitId] = nextCreative_++ % panel->CreativeCount();
    post_([this, unitId] { Notify([&](AdListener& l) { l.OnAdLoaded(unitId); }); });
}

bool HouseAdProvider::CanShow(const std::string& unitId) const {
    return !playing_ && loaded_.count(unitId) != 0;
}

void HouseAdProvider::Show(const std::string& unitId) {
    auto it = loaded_.find(unitId);
    if (it == loaded_.end()) return FailShow(unitId, "no advertisement is loaded");
    // This refusal comes before the erase, so the unit stays loaded and can be shown later. The
    // failures below the erase use the creative up and need a new Load.
    if (playing_) return FailShow(unitId, "another advertisement is playing");
    const int creative = it->second;
    loaded_.erase(it);  // an advertisement plays once
    if (failToShow_) return FailShow(unitId, "house advertisements are set to fail to show");
    if (seconds_ <= 0) return FailShow(unitId, "no playing time is configured for house advertisements");
    HouseAdPanel* panel = HouseAdPanel::Live();
    if (!panel) return FailShow(unitId, "this scene has no house advertisement panel");
    const bool started = panel->Play(creative, seconds_, [this, unitId](HouseAdPanel::Ending ending) {
        // Cleared at once and not in the queued event, so a listener told of the ending can
        // already show another advertisement.
        playing_ = false;
        post_([this, unitId, ending] {
            Notify([&](AdListener& l) {
                if (ending == HouseAdPanel::Ending::Completed)
                    l.OnAdCompleted(unitId);
                else
                    l.OnAdClosedEarly(unitId);
            });
        });
    });
    if (!started) return FailShow(unitId, "the loaded creative is no longer in this scene");
    // Set only after the panel has accepted the creative, so a refused start does not block later
    // shows.
    playing_ = true;
    post_([this, unitId] { Notify([&](AdListener& l) { l.OnAdShown(unitId); }); });
}

void HouseAdProvider::Release(const std::string& unitId) {
    loaded_.erase(unitId);
}

void RewardedAdProvider::AddListener(AdListener* listener) {
    // A listener added twice is kept once and so gets each event once.
    for (AdListener* l : listeners_)
        if (l == listener) return;
    listeners_.push_back(listener);
}

void RewardedAdProvider::RemoveListener(AdListener* listener) {
    std::erase(listeners_, listener);
}

void RewardedAdProvider::Notify(const std::function<void(AdListener&)>& event) {
    // Walking a copy lets a listener add or remove others during its event. The search in the live
    // list skips those removed earlier in the round; those added wait for the next event.
    const std::vector<AdListener*> now = listeners_;
    for (AdListener* l : now)
        if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end()) event(*l);
}

}  // namespace engine::ads
