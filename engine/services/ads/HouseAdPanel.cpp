/*
 * Plays one house advertisement at a time on a scene's panel and tells the caller how it ended.
 * Play() fills the widgets and starts the countdown, and OnFrame() runs it down. Finish() is the
 * one way out, whether time runs out, the player closes the panel or the panel is destroyed.
 * g_live holds the panel created last, through which other code finds it.
 */
#include "engine/services/ads/HouseAdPanel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Image.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/SpriteLibrary.h"
#include "engine/ui/UiSystem.h"

namespace engine::ads {
namespace {
Handle<HouseAdPanel> g_live;
}

HouseAdPanel* HouseAdPanel::Live() {
    HouseAdPanel* live = g_live.Get();
    return live && !live->IsDestroying() ? live : nullptr;
}

void HouseAdPanel::OnCreated() {
    g_live = HandleTo(this);
}

void HouseAdPanel::OnDestroyed() {
    // A newer panel may already have registered itself, and its handle must survive the
    // destruction of this one.
    if (g_live.Get() == this) g_live.Reset();
    // A scene change in the middle of an advertisement: it did not run to the end.
    if (playing_) Finish(Ending::ClosedEarly);
}

int HouseAdPanel::CreativeCount() const {
    // Three titles with two texts give two creatives, indexes 0 and 1. Pictures are optional and
    // so do not count.
    return static_cast<int>(std::min(creativeTitles.size(), creativeTexts.size()));
}

bool HouseAdPanel::Play(int index, float seconds, std::function<void(Ending)> ended) {
    // Refusing before anything is changed leaves a running advertisement and its callback intact.
    // The refused `ended` is never called.
    if (playing_ || index < 0 || index >= CreativeCount() || seconds <= 0) return false;
    if (auto* l = title.Get()) l->SetText(creativeTitles[index]);
    if (auto* l = text.Get()) l->SetText(creativeTexts[index]);
    if (auto* p = picture.Get(); p && index < static_cast<int>(creativeSprites.size()))
        p->sprite = LoadPicture(creativeSprites[index]) ? creativeSprites[index] : "";
    playing_ = true;
    remaining_ = seconds;
    ended_ = std::move(ended);
    // Set before the screen appears, so the previous advertisement's last number is not shown.
    ShowCountdown();
    if (auto* s = screen.Get()) s->SetActive(true);
    return true;
}

void HouseAdPanel::Close() {
    if (!playing_) return;
    Finish(remaining_ <= 0 ? Ending::Completed : Ending::ClosedEarly);
}

void HouseAdPanel::OnFrame() {
    if (!playing_) return;
    // Unscaled time keeps the countdown running at real speed when the game's time scale is
    // changed.
    remaining_ -= Time().unscaledDeltaTime;
    if (remaining_ <= 0) {
        Finish(Ending::Completed);
        return;
    }
    ShowCountdown();
}

bool HouseAdPanel::LoadPicture(const std::string& name) {
    if (name.empty()) return false;
    ui::UiSystem* uiSystem = ui::UiSystem::Of(GetRuntime());
    if (!uiSystem) return false;
    // A picture added by an earlier play is found here. A failed load adds nothing, so the next
    // play tries again and warns again.
    if (uiSystem->Sprites().Get(name)) return true;
    // A picture of the content, by its path in the content folder; loaded once a run.
    const std::string& contentDir = GetRuntime().Options().contentDir;
    render::Image image;
    std::string error;
    if (contentDir.empty() || !render::Image::LoadPng(contentDir + "/" + name, image, &error)) {
        log::Warning("House advertisement: the picture " + name + " cannot be shown (" +
                     (contentDir.empty() ? std::string("no content folder") : error) + "); it plays without");
        return false;
    }
    uiSystem->Sprites().Add(name, image.width, image.height, std::move(image.pixels));
    return true;
}

void HouseAdPanel::ShowCountdown() {
    // Rounding up shows 4.2 seconds as 5 and 0.4 as 1; zero is not shown, since OnFrame finishes
    // first.
    if (auto* l = countdown.Get()) l->SetText(std::to_string(static_cast<int>(std::ceil(remaining_))));
}

void HouseAdPanel::Finish(Ending ending) {
    playing_ = false;
    remaining_ = 0;
    // The callback is moved out and called last, when the panel is already idle. It can therefore
    // start another advertisement through Play() without this call wiping the new state.
    auto ended = std::move(ended_);
    ended_ = nullptr;
    if (auto* s = screen.Get(); s && !IsDestroying()) s->SetActive(false);
    if (ended) ended(ending);
}

void HouseAdPanel::Describe(Describer<HouseAdPanel>& d) {
    d.Field("creativeTitles", &HouseAdPanel::creativeTitles)
        .Field("creativeTexts", &HouseAdPanel::creativeTexts)
        .Field("creativeSprites", &HouseAdPanel::creativeSprites)
        .Field("title", &HouseAdPanel::title)
        .Field("text", &HouseAdPanel::text)
        .Field("countdown", &HouseAdPanel::countdown)
        .Field("picture", &HouseAdPanel::picture)
        .Field("screen", &HouseAdPanel::screen);
    d.Method("Close", &HouseAdPanel::Close);
}

}  // namespace engine::ads
