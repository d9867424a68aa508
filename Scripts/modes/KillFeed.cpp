#include "Scripts/modes/KillFeed.h"

#include "Scripts/modes/KillFeedElement.h"
#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Widget.h"

namespace game {

engine::SceneObject* KillFeed::Post(const std::string& color, const std::string& message) {
    engine::SceneObject* original = feedElement.Get();
    if (!original) {
        engine::log::Warning("KillFeed on \"" + Object().Path() + "\" has no line template; \"" + message +
                             "\" is not shown");
        return nullptr;
    }
    // The copy keeps the template's place relative to its parent, now under the feed.
    engine::SceneObject* line = GetScene().Clone(*original, Object().LocalToWorld(original->LocalPosition()),
                                                 Object().Rotation() * original->LocalRotation(), &Object());
    if (!line) return nullptr;
    if (auto* element = line->Get<KillFeedElement>()) element->Instantiation(color, message);
    // Lines stack downwards from the template's place, one line height apart, in posting order.
    if (auto* w = line->Get<engine::ui::Widget>())
        w->position.y -= static_cast<float>(spawnedLines.size()) * w->size.y;
    line->SetActive(false);
    spawnedLines.push_back(line->Self());
    return line;
}

void KillFeed::StartShowing() {
    StartRoutine(ActivateLines());
}

void KillFeed::ClearLines() {
    for (auto& line : spawnedLines)
        if (engine::SceneObject* o = line.Get()) GetScene().Destroy(o);
    spawnedLines.clear();
}

engine::Routine KillFeed::ActivateLines() {
    std::erase_if(spawnedLines, [](const engine::Handle<engine::SceneObject>& h) { return !h; });
    if (spawnedLines.empty()) co_return;
    // Walks the list as it stands now: lines posted while this run waits belong to the next run. Lines
    // already shown still take their turn, so the n-th line always appears n steps after the start.
    std::vector<engine::Handle<engine::SceneObject>> lines = spawnedLines;
    for (auto& line : lines) {
        co_await engine::Seconds(activationSpeed);
        if (engine::SceneObject* o = line.Get(); o && !o->IsDestroying()) o->SetActive(true);
    }
}

void KillFeed::Describe(engine::Describer<KillFeed>& d) {
    d.Field("feed", &KillFeed::feed)
        .Field("feedElement", &KillFeed::feedElement)
        .Field("activationSpeed", &KillFeed::activationSpeed)
        .Field("spawnedLines", &KillFeed::spawnedLines);
    d.Method("StartShowing", &KillFeed::StartShowing).Method("ClearLines", &KillFeed::ClearLines);
}

}  // namespace game
