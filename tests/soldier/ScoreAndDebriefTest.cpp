// The scoreboard line's ratio and the match debrief in the menu.
#include <gtest/gtest.h>

#include "Scripts/menu/MenuManager.h"
#include "Scripts/multiplayer/ScoreboardItem.h"
#include "Scripts/shared/Vocabulary.h"
#include "app/Modules.h"
#include "engine/core/Log.h"
#include "engine/prefs/PreferenceSystem.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextLabel.h"
#include "tests/support/GameRuntime.h"

namespace {

using namespace engine;

TEST(ScoreboardItemTest, TheRatioIsKillsOverDeathsOrTheKillsAloneAndUnreadableTextCountsAsZero) {
    game_test::TempDataDir data{"scoreboard"};
    Runtime rt{game_test::HeadlessOptions(data.Path())};
    game_test::InstallSystems(rt, data.Path());
    app::RegisterAllComponents(rt.Types());
    rt.Content().AddScene("Board", Json::parse(R"({"scene": "Board", "objects": []})"));
    ASSERT_TRUE(rt.LoadSceneNow("Board"));
    SceneObject* line = rt.GetScene().CreateObject("Line");
    auto* item = line->Add<game::ScoreboardItem>();
    // The ratio is worked out from the text of these two labels, which is why the cases set text
    // and not numbers.
    item->Kills = HandleTo(rt.GetScene().CreateObject("Kills", line)->Add<ui::TextLabel>());
    item->Deaths = HandleTo(rt.GetScene().CreateObject("Deaths", line)->Add<ui::TextLabel>());
    struct Case {
        const char *kills, *deaths;
        float kd;
    };
    // Text counts only if all of it is a number: "2x" deaths are zero deaths, so 7 kills give 7
    // and not 3.5, and "four" kills over 1 death give 0.
    for (Case c : {Case{"3", "0", 3}, Case{"5", "2", 2.5f}, Case{"0", "4", 0}, Case{"four", "1", 0},
                   Case{"6", "", 6}, Case{"7", "2x", 7}}) {
        SCOPED_TRACE(std::string(c.kills) + "/" + c.deaths);
        item->Kills->SetText(c.kills);
        item->Deaths->SetText(c.deaths);
        EXPECT_FLOAT_EQ(item->GetKD(), c.kd);
    }
}

class DebriefTest : public ::testing::Test {
protected:
    // Loads no scene: the preferences have to be filled in first, which OpenMenuAfterMatch does.
    DebriefTest() {
        log::SetEchoLevel(LogLevel::Error);
        game::DefineGameVocabulary();
        game_test::InstallSystems(rt, data.Path());
        app::RegisterAllComponents(rt.Types());
    }
    PreferenceStore& Prefs() { return *Preferences(rt); }
    // Needs the menu to be loaded and `row` to name one of the debrief's lines, since nothing here
    // is checked for null.
    std::string Value(const char* row) {
        return rt.GetScene()
            .Find(std::string("/Menu Canvas/Match Debrief/") + row + "/Value")
            ->Get<ui::TextLabel>()
            ->text;
    }
    // Puts the preferences in the state a finished match leaves behind and only then loads the
    // menu. Setting MP_Round_Ended to 1 tells the menu that there is a match to show.
    void OpenMenuAfterMatch(int kills, int deaths, int money) {
        Prefs().SetInt("Kills", kills);
        Prefs().SetInt("Deaths", deaths);
        Prefs().SetInt("MP_Money", money);
        Prefs().SetInt("MP_Round_Ended", 1);
        Prefs().Flush();
        std::vector<ContentError> errors;
        ASSERT_TRUE(rt.LoadSceneNow("Menu", &errors));
        // A load can succeed and still report errors in the content, so each of them is made a
        // failure of its own.
        for (const ContentError& e : errors)
            ADD_FAILURE() << e.Text();
        rt.RunFrames(3);
        menu = rt.GetScene().FindComponent<game::MenuManager>(true);
        ASSERT_NE(menu, nullptr);
        panel = rt.GetScene().Find("/Menu Canvas/Match Debrief");
        ASSERT_NE(panel, nullptr);
    }

    game_test::TempDataDir data{"debrief"};
    Runtime rt{game_test::HeadlessOptions(data.Path())};
    game::MenuManager* menu = nullptr;
    SceneObject* panel = nullptr;
};

TEST_F(DebriefTest, TheDebriefShowsTheMatchPaysItOnceAndClearsTheResults) {
    OpenMenuAfterMatch(7, 2, 1750);
    ASSERT_TRUE(panel->ActiveInHierarchy()) << "the menu shows the match debrief after a match";
    EXPECT_EQ(Value("Kills"), "7");
    EXPECT_EQ(Value("Deaths"), "2");
    EXPECT_EQ(Value("Ratio"), "3") << "whole-number division";
    EXPECT_EQ(Value("Money"), "1750");
    // The pay is held apart from the player's money until the debrief is closed.
    EXPECT_EQ(menu->MoneyInTransit, 1750);
    // The keys are set to zero and not removed. The fallback of -1 keeps a missing key from
    // passing as a cleared one.
    for (const char* key : {"Kills", "Deaths", "MP_Money", "MP_Round_Ended"}) {
        EXPECT_TRUE(Prefs().HasKey(key)) << key;
        EXPECT_EQ(Prefs().GetInt(key, -1), 0) << key;
    }

    // Taken before the click, so the test does not depend on what the player starts with.
    const int before = menu->Money;
    ui::Button* collect = rt.GetScene().Find("/Menu Canvas/Match Debrief/Close")->Get<ui::Button>();
    collect->Click();
    rt.RunFrames(1);
    EXPECT_EQ(menu->Money, before + 1750);
    EXPECT_EQ(menu->MoneyInTransit, 0);
    EXPECT_FALSE(panel->ActiveSelf());

    // Shown again after the same match: nothing more to pay.
    panel->SetActive(true);
    rt.RunFrames(1);
    // The results were cleared at the first showing, so the panel now reads zeros, and the ratio
    // of 0 to 0 comes out as 0.
    for (const char* row : {"Kills", "Deaths", "Ratio", "Money"})
        EXPECT_EQ(Value(row), "0") << row;
    EXPECT_EQ(menu->MoneyInTransit, 0);
    // A second click has nothing in transit to pay, so the money stays at `before + 1750` and does
    // not reach `before + 3500`.
    collect->Click();
    rt.RunFrames(1);
    EXPECT_EQ(menu->Money, before + 1750);

    // The next visit to the menu has no debrief to show.
    ASSERT_TRUE(rt.LoadSceneNow("Menu"));
    rt.RunFrames(3);
    // Looked up again, because `panel` points into the scene that has just been replaced.
    EXPECT_FALSE(rt.GetScene().Find("/Menu Canvas/Match Debrief")->ActiveSelf());
}

// The debrief differs from the scoreboard here: without deaths it shows 0, where ScoreboardItem
// gives the kills alone.
TEST_F(DebriefTest, AMatchWithoutDeathsShowsARatioOfZero) {
    OpenMenuAfterMatch(7, 0, 1750);
    ASSERT_TRUE(panel->ActiveInHierarchy());
    EXPECT_EQ(Value("Ratio"), "0");
    // Shows that the results did arrive, so the ratio of 0 is not just an empty debrief.
    EXPECT_EQ(Value("Kills"), "7");
}

}  // namespace
