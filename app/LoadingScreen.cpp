#include "app/LoadingScreen.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/Widget.h"

namespace app {

namespace {

void SetLabel(engine::SceneObject* screen, const char* path, const std::string& text, bool active = true) {
    engine::SceneObject* o = screen ? screen->Find(path) : nullptr;
    if (!o) return;
    o->SetActive(active);
    if (auto* label = o->Get<engine::ui::TextLabel>()) label->text = text;
}

}  // namespace

void LoadingScreen::AfterFrameHooks() {
    auto latest = runtime_.LatestBackgroundLoad();
    if (latest && latest != handled_) {
        Hide();
        handled_ = latest;
        load_ = latest;
        // A load that succeeded within the frame it began in needs no screen.
        if (!load_->done || load_->failed) Show(*load_);
    }
    if (!load_) return;
    if (load_->failed) {
        if (noticeUntil_ < 0) ShowFailure(*load_);
        auto* input = engine::input::InputSystem::Of(runtime_);
        bool goOn = input && (input->AnyKeyHeld() || input->MousePressed(0) || input->TouchCount() > 0);
        if (runtime_.time.unscaledTime >= noticeUntil_ || goOn) {
            Hide();
            load_.reset();
        }
        return;
    }
    if (load_->done) {
        // The scene it was shown over has gone, and the screen with it (or, put up again over the new
        // scene while that one was finished, it goes now).
        Hide();
        load_.reset();
        return;
    }
    // The new scene is in but still being finished off the main thread (its navigation bake): the
    // screen went with the old scene and comes up again over the new one until the load is done.
    if (!screen_.Get()) Show(*load_);
    Update(*load_);
}

void LoadingScreen::Show(const engine::SceneLoadOperation& load) {
    if (!runtime_.Content().HasTemplate(kTemplate)) return;
    engine::SceneObject* screen = runtime_.GetScene().Spawn(kTemplate, engine::Vec3(0), engine::Identity());
    screen_ = engine::HandleTo(screen);
    SetLabel(screen, "Panel/Scene Name", load.sceneName);
    noticeUntil_ = -1;
    Update(load);
}

void LoadingScreen::Update(const engine::SceneLoadOperation& load) {
    engine::SceneObject* screen = screen_.Get();
    if (!screen) return;
    float progress = std::clamp(load.progress, 0.0f, 1.0f);
    if (engine::SceneObject* fill = screen->Find("Panel/Bar/Fill"))
        if (auto* w = fill->Get<engine::ui::Widget>()) w->anchorMax.x = progress;
    SetLabel(screen, "Panel/Percent", engine::FormatInt(std::lround(progress * 100)) + "%");
}

void LoadingScreen::ShowFailure(const engine::SceneLoadOperation& load) {
    noticeUntil_ = runtime_.time.unscaledTime + kNoticeSeconds;
    engine::SceneObject* screen = screen_.Get();
    SetLabel(screen, "Panel/Title", "THE SCENE DID NOT LOAD");
    SetLabel(screen, "Panel/Percent", "", false);
    if (engine::SceneObject* bar = screen ? screen->Find("Panel/Bar") : nullptr) bar->SetActive(false);
    std::string reason = load.errors.empty() ? "no reason was given" : load.errors.front().Text();
    if (load.errors.size() > 1)
        reason += " (and " + engine::FormatInt(static_cast<long long>(load.errors.size()) - 1) +
                  " more in the log)";
    SetLabel(screen, "Panel/Reason", reason);
}

void LoadingScreen::Hide() {
    if (engine::SceneObject* screen = screen_.Get()) screen->GetScene()->Destroy(screen);
    screen_ = {};
    noticeUntil_ = -1;
}

}  // namespace app
