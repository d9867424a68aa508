// The running game writes a change soon after it is made, not only at scene changes and exit: a phone OS
// kills a game without warning, and a killed game keeps only what reached the disk.
#include "engine/prefs/PreferenceSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/scene/Runtime.h"
#include "tests/prefs/TempDir.h"

using engine::PreferenceStore;
using engine::PreferenceSystem;
using engine::Runtime;
using prefs_test::ReadFile;
using prefs_test::TempDir;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// What a process killed right now would find on disk under `key`.
std::optional<float> OnDisk(const TempDir& dir, const std::string& key) {
    auto doc = nlohmann::json::parse(ReadFile(dir.File("preferences.json")), nullptr, false);
    if (doc.is_discarded() || !doc["values"].contains(key)) return std::nullopt;
    return doc["values"][key]["value"].get<float>();
}

struct Game {
    explicit Game(const TempDir& dir) : rt(engine::RuntimeOptions{.headless = true, .dataDir = dir.Path()}) {
        rt.AddSystem(std::make_unique<PreferenceSystem>(dir.Path()));
        rt.ResetScene("Menu");
    }
    PreferenceStore& Store() { return *engine::Preferences(rt); }
    Runtime rt;
};

}  // namespace

TEST(PreferenceSystem, AChangeReachesTheDiskWithinASecondPausedOrNot) {
    for (float timeScale : {1.0f, 0.0f}) {
        SCOPED_TRACE("time scale " + std::to_string(timeScale));
        TempDir dir;
        Game game(dir);
        game.rt.time.timeScale = timeScale;
        game.rt.Frame(kFrame);
        game.Store().SetFloat("Music", 0.25f);
        const double changedAt = game.rt.time.unscaledTime;
        while (OnDisk(dir, "Music") != 0.25f && game.rt.time.unscaledTime < changedAt + 5)
            game.rt.Frame(kFrame);
        EXPECT_LE(game.rt.time.unscaledTime - changedAt, 1.0 + 1e-6)
            << "a game killed a second after the change would have lost it";
        EXPECT_FALSE(game.Store().IsDirty());
    }
}

// A slider held and dragged changes the value every frame; the disk must keep up with it, not wait
// for the player to let go.
TEST(PreferenceSystem, AValueChangedEveryFrameIsNeverMoreThanASecondBehindOnDisk) {
    TempDir dir;
    Game game(dir);
    double worstLag = 0;
    for (int frame = 1; frame <= 240; ++frame) {
        game.Store().SetFloat("Sensitivity", static_cast<float>(frame));
        game.rt.Frame(kFrame);
        std::optional<float> saved = OnDisk(dir, "Sensitivity");
        double savedFrame = saved ? *saved : 0;
        worstLag = std::max(worstLag, (frame - savedFrame) * kFrame);
    }
    EXPECT_LE(worstLag, 1.0 + 1e-6) << "a game killed mid-drag would lose more than a second of it";
}
