// Puts the "Loading Screen" template over the current scene while another scene loads in the
// background: the scene's name, a bar and the percentage that follow the load. The screen goes with the
// old scene when the new one takes over; when the new scene still has work done for it off the main
// thread (a navigation bake), the screen is put over it until the load is done. A load that fails leaves the
// player in the scene they were in, with the screen turned into a notice of what went wrong, until a key,
// click or tap or kNoticeSeconds.
#pragma once

#include <memory>

#include "engine/scene/Handle.h"
#include "engine/scene/Runtime.h"

namespace app {

class LoadingScreen : public engine::System {
public:
    static constexpr const char* kTemplate = "Loading Screen";
    static constexpr double kNoticeSeconds = 8;

    explicit LoadingScreen(engine::Runtime& runtime) : runtime_(runtime) {}

    // System
    void AfterFrameHooks() override;

private:
    void Show(const engine::SceneLoadOperation& load);
    void Update(const engine::SceneLoadOperation& load);
    void ShowFailure(const engine::SceneLoadOperation& load);
    void Hide();

    engine::Runtime& runtime_;
    // The latest load seen, so one is shown once; the one the screen is showing, while it shows.
    std::shared_ptr<const engine::SceneLoadOperation> handled_, load_;
    engine::Handle<engine::SceneObject> screen_;
    double noticeUntil_ = -1;  // on the unscaled clock, while a failure is shown
};

}  // namespace app
