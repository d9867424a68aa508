// One advertising service as the game sees it: initialise once a run, load a rewarded advertisement for a
// unit identifier, ask whether it can be shown, show it, release it. Results arrive as events on the
// engine's main thread (between frames, never inside the call that caused them), so a listener may load
// or show again from inside an event.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine::ads {

class AdListener {
public:
    virtual ~AdListener() = default;
    virtual void OnAdLoaded(const std::string& /*unitId*/) {}
    virtual void OnAdFailedToLoad(const std::string& /*unitId*/, const std::string& /*error*/) {}
    virtual void OnAdShown(const std::string& /*unitId*/) {}
    // The player watched to the end and has earned the reward; the full-screen content has closed.
    virtual void OnAdCompleted(const std::string& /*unitId*/) {}
    // The player closed the advertisement before the end: no reward.
    virtual void OnAdClosedEarly(const std::string& /*unitId*/) {}
    virtual void OnAdFailedToShow(const std::string& /*unitId*/, const std::string& /*error*/) {}
};

class RewardedAdProvider {
public:
    virtual ~RewardedAdProvider() = default;

    // `done` is told whether the service is ready, with the reason when it is not.
    virtual void Initialise(const std::string& gameId, bool testMode,
                            std::function<void(bool ok, const std::string& error)> done) = 0;
    virtual bool Initialised() const = 0;
    // Requests one rewarded advertisement for `unitId`; ends in OnAdLoaded or OnAdFailedToLoad.
    virtual void Load(const std::string& unitId) = 0;
    virtual bool CanShow(const std::string& unitId) const = 0;
    // Shows the loaded advertisement; ends in OnAdCompleted, OnAdClosedEarly or OnAdFailedToShow.
    virtual void Show(const std::string& unitId) = 0;
    // Forgets the loaded advertisement of `unitId`, if any.
    virtual void Release(const std::string& unitId) = 0;

    void AddListener(AdListener* listener);
    void RemoveListener(AdListener* listener);

protected:
    // Listeners present at the time of the call (one removed meanwhile is skipped).
    void Notify(const std::function<void(AdListener&)>& event);

private:
    std::vector<AdListener*> listeners_;
};

}  // namespace engine::ads
