// Rewarded advertisements in the small menu scene, played by the desktop house-advertisement player: the
// buttons of four placements, the controller, and the full-screen panel with its countdown and close
// button. The advertising settings are written to the data directory before the menu opens.
#include <filesystem>
#include <fstream>
#include <functional>

#include "Scripts/menu/AdController.h"
#include "Scripts/menu/AdMediationManager.h"
#include "Scripts/menu/AdsInitializer.h"
#include "Scripts/menu/RewardedAdsButton.h"
#include "engine/services/ads/AdServices.h"
#include "engine/services/ads/AdSettings.h"
#include "engine/services/ads/HouseAdPanel.h"
#include "engine/ui/Button.h"
#include "tests/menu/MenuFixture.h"

namespace menutest {
namespace {

using game::AdController;

constexpr float kAdSeconds = 2;

// A button carrying one placement, which taps through to its own AdMediationManager.
Json AdButton(const std::string& name, Json placement) {
    placement["type"] = "AdMediationManager";
    placement["menuManager"] = Ref("/Menu Manager");
    return Json{
        {"name", name},
        {"components", Json::array({Json{{"type", "Widget"}},
                                    Json{{"type", "Button"},
                                         {"onClick", Json::array({Json{{"target", Ref("/Canvas/" + name)},
                                                                       {"method", "PlayRewardedAd"}}})}},
                                    placement})}};
}

Json AdMenuScene() {
    Json scene = MenuScene();
    for (Json& o : scene["objects"]) {
        if (o["name"] != "Canvas") continue;
        o["children"].push_back(AdButton("Watch TBG7V", {{"is_TBG7V", true}}));
        o["children"].push_back(AdButton("Watch Switchblade", {{"is_Switchblade", true}}));
        o["children"].push_back(AdButton("Watch Decal 3", {{"isDecal", true}, {"decalIndex", 3}}));
        o["children"].push_back(AdButton("Double", {{"isDouble", true}}));
        // A button of the second service.
        o["children"].push_back(
            {{"name", "Second TBG7V"},
             {"components",
              Json::array({Json{{"type", "Widget"}},
                           Json{{"type", "Button"},
                                {"onClick", Json::array({Json{{"target", Ref("/Canvas/Second TBG7V")},
                                                              {"method", "ShowAd"}}})}},
                           Json{{"type", "RewardedAdsButton"},
                                {"menuManager", Ref("/Menu Manager")},
                                {"is_TBG7V", true}}})}});
        o["children"].push_back(
            {{"name", "House Ad"},
             {"components", Json::array({Json{{"type", "Widget"}},
                                         Json{{"type", "HouseAdPanel"},
                                              {"creativeTitles", {"FIRST", "SECOND"}},
                                              {"creativeTexts", {"one line", "another line"}},
                                              {"title", Ref("/Canvas/House Ad/Screen/Title")},
                                              {"text", Ref("/Canvas/House Ad/Screen/Text")},
                                              {"countdown", Ref("/Canvas/House Ad/Screen/Countdown")},
                                              {"screen", Ref("/Canvas/House Ad/Screen")}}})},
             {"children",
              Json::array({Panel("Screen", false,
                                 Json::array({Label("Title"), Label("Text"), Label("Countdown")}))})}});
    }
    scene["objects"].push_back(
        {{"name", "Ads Initializer"}, {"components", Json::array({Json{{"type", "AdsInitializer"}}})}});
    scene["objects"].push_back({{"name", "Ad Controller"},
                                {"components", Json::array({Json{{"type", "AdController"},
                                                                 {"menuManager", Ref("/Menu Manager")}}})}});
    return scene;
}

class AdTest : public MenuTest {
protected:
    AdTest() {
        log_ = log::AddListener([this](const LogEntry& e) { logged_.push_back(e.text); });
    }
    ~AdTest() override { log::RemoveListener(log_); }

    // Settings of the house player, then a game started on them, in the menu.
    void Start(Json house = Json::object()) {
        house["seconds"] = kAdSeconds;
        std::ofstream(std::filesystem::path(data.Path()) / "ads.json") << Json{
            {"rewardedAdUnitId", "test-rewarded"},
            {"androidAdUnitId", "test-second"},
            {"androidGameId", "test-game"},
            {"houseAds", house}}.dump();
        Boot();
        rt->Content().AddScene("Menu", AdMenuScene());
        OpenMenu();
    }
    // Ends the game and empties its data directory.
    void ForgetEverything() {
        rt.reset();
        for (const auto& f : std::filesystem::directory_iterator(data.Path()))
            std::filesystem::remove_all(f.path());
    }
    void Tap(const std::string& button) { Find("/Canvas/" + button)->Get<ui::Button>()->Click(); }
    AdController& Controller() { return *AdController::Instance(); }
    bool Playing() { return Shown("/Canvas/House Ad/Screen"); }
    // Runs frames until `done` or `seconds` of game time have passed; false when it never happened.
    template <class F>
    bool RunUntil(F done, double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 60.0) {
            if (done()) return true;
            rt->RunFrames(1);
        }
        return done();
    }
    // Taps `button` and lets the advertisement play to its end and the next one load.
    void WatchToTheEnd(const std::string& button) {
        Tap(button);
        rt->RunFrames(1);
        ASSERT_TRUE(Playing()) << button;
        ASSERT_TRUE(RunUntil([&] { return !Playing() && Controller().AdLoaded(); }, kAdSeconds + 1));
    }
    int Logged(const std::string& text) const {
        int n = 0;
        for (const std::string& s : logged_)
            n += s == text;
        return n;
    }

    int log_ = 0;
    std::vector<std::string> logged_;
};

// Each button pays exactly its own reward, and the controller forgets the placement afterwards.
TEST_F(AdTest, AnAdvertisementWatchedToTheEndPaysExactlyItsButtonsReward) {
    struct Case {
        const char* button;
        std::function<void()> check;
    } cases[] = {
        {"Watch TBG7V",
         [this] {
             EXPECT_EQ(Manager().adsWatched_TBG7V, 1);
             EXPECT_EQ(Text("/Canvas/Ads TBG7V"), "1/3");
             EXPECT_EQ(Store().GetInt("Ads_TBG7V"), 1);
             EXPECT_EQ(Manager().adsWatched_Switchblade, 0);
             EXPECT_TRUE(Manager().kamikazeWarheadLockStatus[1]);
         }},
        {"Watch Switchblade",
         [this] {
             EXPECT_EQ(Manager().adsWatched_Switchblade, 1);
             EXPECT_EQ(Text("/Canvas/Ads Switchblade"), "1/2");
             EXPECT_EQ(Manager().adsWatched_TBG7V, 0);
         }},
        {"Watch Decal 3",
         [this] {
             EXPECT_EQ(Manager().decal, (std::vector<bool>{false, true, false}));
             EXPECT_EQ(Manager().decalSelected, 3);
             EXPECT_EQ(Store().GetInt("DecalSelected"), 3);
             EXPECT_TRUE(Shown("/Canvas/Decal 3 Highlight"));
             EXPECT_FALSE(Shown("/Canvas/Decal 1 Highlight"));
             EXPECT_EQ(Manager().adsWatched_TBG7V, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ForgetEverything();
        Start();
        WatchToTheEnd(c.button);
        c.check();
        EXPECT_EQ(static_cast<const game::AdPlacement&>(Controller()), game::AdPlacement{});
        EXPECT_EQ(Manager().Money, kStartingMoney);
    }
}

// A tap before any advertisement has loaded shows nothing and pays nothing; a later tap on another button
// pays only that button's reward.
TEST_F(AdTest, ATapWithNothingLoadedPaysNothingAndALaterAdvertisementPaysOnlyItsOwnButton) {
    Start();
    ASSERT_TRUE(rt->LoadSceneNow("Menu"));  // the controller of the first menu survives; nothing loaded yet
    Controller().LoadRewardedAd();          // a request under way, its answer not yet in
    Tap("Watch TBG7V");
    EXPECT_EQ(Logged("Rewarded ad is not ready."), 1);
    rt->RunFrames(2);
    EXPECT_FALSE(Playing());
    EXPECT_EQ(Manager().adsWatched_TBG7V, 0);

    WatchToTheEnd("Watch Switchblade");
    EXPECT_EQ(Manager().adsWatched_TBG7V, 0);
    EXPECT_EQ(Text("/Canvas/Ads TBG7V"), "0/3");
    EXPECT_EQ(Manager().adsWatched_Switchblade, 1);
}

// Closing before the countdown ends pays nothing; the next advertisement is loaded and pays when watched.
TEST_F(AdTest, ClosingAnAdvertisementEarlyPaysNothingAndLoadsTheNext) {
    Start();
    Tap("Watch TBG7V");
    rt->RunSeconds(kAdSeconds / 2 + 0.25);
    ASSERT_TRUE(Playing());
    EXPECT_EQ(Text("/Canvas/House Ad/Screen/Countdown"), "1");
    EXPECT_EQ(Text("/Canvas/House Ad/Screen/Title"), "FIRST");
    Find("/Canvas/House Ad")->Get<engine::ads::HouseAdPanel>()->Close();
    ASSERT_TRUE(RunUntil([&] { return Controller().AdLoaded(); }, 1));
    EXPECT_FALSE(Playing());
    EXPECT_EQ(Manager().adsWatched_TBG7V, 0);
    EXPECT_EQ(Store().GetInt("Ads_TBG7V", -1), -1) << "a closed advertisement stored a counter";
    EXPECT_EQ(Logged("Rewarded ad closed. Reloading..."), 1);

    WatchToTheEnd("Watch TBG7V");
    EXPECT_EQ(Text("/Canvas/House Ad/Screen/Title"), "SECOND");  // the next creative
    EXPECT_EQ(Manager().adsWatched_TBG7V, 1);
}

// The third completed advertisement unlocks TBG7V (target 3) and the counter stops at 2; the unlock
// survives a restart.
TEST_F(AdTest, TheTargetNumberOfAdvertisementsUnlocksTheWarheadForGood) {
    Start();
    for (int i = 0; i < kAdsForTBG7V; ++i)
        WatchToTheEnd("Watch TBG7V");
    EXPECT_FALSE(Manager().kamikazeWarheadLockStatus[1]);
    EXPECT_EQ(Text("/Canvas/Ads TBG7V"), "2/3");
    rt->RunFrames(1);
    RestartIntoMenu();
    EXPECT_FALSE(Manager().kamikazeWarheadLockStatus[1]);
    EXPECT_FALSE(EntryOf("Kamikaze 1").isLocked);
    EXPECT_EQ(Manager().adsWatched_TBG7V, 2);
}

// The doubled payout adds twice the run's money once; watching DOUBLE again, or coming back to the menu,
// pays nothing more.
TEST_F(AdTest, TheDoubledPayoutIsPaidOnce) {
    Start();
    ReturnFromMission("SUCCESS", 0, 0, 120);
    OpenMenu();
    ASSERT_TRUE(Shown("/Canvas/Debrief"));
    ASSERT_EQ(Manager().MoneyInTransit, 120);
    WatchToTheEnd("Double");
    EXPECT_EQ(Manager().Money, kStartingMoney + 240);
    EXPECT_EQ(Manager().MoneyInTransit, 0);
    EXPECT_EQ(Store().GetInt("Money"), kStartingMoney + 240);
    EXPECT_FALSE(Shown("/Canvas/Debrief"));

    WatchToTheEnd("Double");
    EXPECT_EQ(Manager().Money, kStartingMoney + 240);

    ASSERT_TRUE(rt->LoadSceneNow("Menu"));
    rt->RunFrames(2);
    EXPECT_FALSE(Shown("/Canvas/Debrief"));
    EXPECT_EQ(Manager().Money, kStartingMoney + 240);
}

// The controller outlives the menu it came with; after the menu was left and loaded again the reward goes
// to the manager now showing.
TEST_F(AdTest, ARewardAfterTheMenuWasReloadedReachesTheLiveMenu) {
    Start();
    AdController* first = &Controller();
    ASSERT_TRUE(rt->LoadSceneNow("Mission Field"));
    rt->RunFrames(1);
    ASSERT_TRUE(rt->LoadSceneNow("Menu"));
    rt->RunFrames(2);
    ASSERT_EQ(AdController::Instance(), first) << "the reloaded menu's own controller took over";
    WatchToTheEnd("Watch TBG7V");
    EXPECT_EQ(Manager().adsWatched_TBG7V, 1);
    EXPECT_EQ(Text("/Canvas/Ads TBG7V"), "1/3");
}

// A taps during an advertisement (it covers the menu, but a tap may still arrive) does not change what the
// playing one pays.
TEST_F(AdTest, ATapWhileAnAdvertisementPlaysDoesNotChangeItsReward) {
    Start();
    Tap("Watch TBG7V");
    rt->RunFrames(1);
    Tap("Watch Switchblade");
    ASSERT_TRUE(RunUntil([&] { return !Playing() && Controller().AdLoaded(); }, kAdSeconds + 1));
    EXPECT_EQ(Manager().adsWatched_TBG7V, 1);
    EXPECT_EQ(Manager().adsWatched_Switchblade, 0);
}

// The house player set to fail: a load failure leaves every later tap unanswered; a show failure is logged
// and the next advertisement loaded. Neither pays.
TEST_F(AdTest, AHousePlayerSetToFailPaysNothing) {
    Start({{"failToLoad", true}});
    EXPECT_EQ(Logged("Failed to load rewarded ad: house advertisements are set to fail to load"), 1);
    Tap("Watch TBG7V");
    rt->RunFrames(2);
    EXPECT_FALSE(Playing());
    EXPECT_EQ(Logged("Rewarded ad is not ready."), 1);
    EXPECT_EQ(Manager().adsWatched_TBG7V, 0);

    logged_.clear();
    ForgetEverything();
    Start({{"failToShow", true}});
    ASSERT_TRUE(Controller().AdLoaded());
    Tap("Watch TBG7V");
    ASSERT_TRUE(RunUntil([&] { return Controller().AdLoaded(); }, 1));
    EXPECT_FALSE(Playing());
    EXPECT_EQ(Logged("Rewarded ad failed to show: house advertisements are set to fail to show"), 1);
    EXPECT_EQ(Manager().adsWatched_TBG7V, 0);
}

// The second service's button pays its own reward at each completed show and keeps its flags for the next.
TEST_F(AdTest, ASecondServiceButtonPaysAtEachCompletedShow) {
    Start();
    ads::RewardedAdProvider& second = ads::AdServices::Of(*rt).Secondary();
    ASSERT_NE(game::AdsInitializer::Instance(), nullptr);
    EXPECT_TRUE(second.Initialised());
    for (int watched = 1; watched <= 2; ++watched) {
        ASSERT_TRUE(RunUntil([&] { return second.CanShow("test-second"); }, 1));
        Tap("Second TBG7V");
        rt->RunFrames(1);
        ASSERT_TRUE(Playing());
        ASSERT_TRUE(RunUntil([&] { return !Playing(); }, kAdSeconds + 1));
        rt->RunFrames(1);
        EXPECT_EQ(Manager().adsWatched_TBG7V, watched);
        EXPECT_TRUE(Find("/Canvas/Second TBG7V")->Get<game::RewardedAdsButton>()->is_TBG7V);
    }
    EXPECT_EQ(Text("/Canvas/Ads TBG7V"), "2/3");
}

// The settings file: what it gives, and the reason it is refused.
TEST(AdSettingsFile, GivesItsValuesOrAClearReason) {
    prefs_test::TempDir dir;
    const std::string path = dir.Path() + "/ads.json";
    struct Case {
        const char* text;   // null: no file
        const char* error;  // null: read
    } cases[] = {
        {nullptr, "cannot be opened"},
        {"{not json", "is not a JSON object"},
        {"[1, 2]", "is not a JSON object"},
        {R"({"rewardedAdUnitId": 7})", "\"rewardedAdUnitId\" must be a text"},
        {R"({"testMode": "yes"})", "\"testMode\" must be true or false"},
        {R"({"houseAds": {"seconds": 0}})", "\"houseAds.seconds\" must be a number above 0"},
        {R"({"houseAds": {"failToShow": 1}})", "\"failToShow\" must be true or false"},
        {R"({"rewardedAdUnitId": "unit", "androidGameId": "a", "iOSGameId": "i", "testMode": true,
            "houseAds": {"seconds": 4.5, "failToLoad": true}})",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "no file");
        std::filesystem::remove(path);
        if (c.text) std::ofstream(path) << c.text;
        ads::AdSettings s;
        s.rewardedAdUnitId = "kept";
        std::string error;
        const bool ok = ads::AdSettings::ReadFile(path, s, error);
        if (c.error) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(error, c.error);
            EXPECT_EQ(s.rewardedAdUnitId, "kept") << "a refused file changed the settings";
        } else {
            ASSERT_TRUE(ok) << error;
            EXPECT_EQ(s.rewardedAdUnitId, "unit");
            EXPECT_EQ(s.androidGameId, "a");
            EXPECT_EQ(s.iOSGameId, "i");
            EXPECT_TRUE(s.testMode);
            EXPECT_FLOAT_EQ(s.houseAdSeconds, 4.5f);
            EXPECT_TRUE(s.houseAdFailToLoad);
            EXPECT_FALSE(s.houseAdFailToShow);
        }
    }
}

}  // namespace
}  // namespace menutest
