/*
 * Drives the menu manager through its public calls in a complete small scene and checks the effect
 * in up to four places: the manager's own fields, the preference store, the visible objects and
 * labels, and the carrier that takes state to the next mission. Most tests open the menu first;
 * those about a debrief fill the carrier before that, because the menu picks the results up as it
 * starts. Persistence is tested by restarting on the same data directory, where only stored values
 * can survive. The expected numbers derive from the flags and prices in the fixture's scene, so
 * the two have to be changed together.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "MenuFixture.h"

namespace menutest {
namespace {

using Flags = std::vector<bool>;

class MenuManagerTest : public MenuTest {};

// The list is exact in both directions. Keys such as "Callsign" and "Ads_TBG7V", which other tests
// find after use, are not in it, so writing them at start would fail here.
TEST_F(MenuManagerTest, FirstStartWritesExactlyTheListedKeysAndApologisesOnce) {
    OpenMenu();
    const std::vector<std::string> expected = {"AdProviderIndex",
                                               "ApologyShown",
                                               "BomberMissionsOne",
                                               "BomberMissionsTwo",
                                               "BomberWarheadLockStatus",
                                               "DecalLockStatus",
                                               "DecalSelected",
                                               "DetonatorLockStatus",
                                               "DetonatorSelected",
                                               "FirearmLockStatus",
                                               "FirstTimeOpening",
                                               "KamikazeMissionsFour",
                                               "KamikazeMissionsOne",
                                               "KamikazeMissionsThree",
                                               "KamikazeMissionsTwo",
                                               "KamikazeWarheadLockStatus",
                                               "LancetPurchased",
                                               "LauncherWarheadLockStatus",
                                               "Money",
                                               "NewDecalsSaved",
                                               "SwitchbladePurchased"};
    // Keys() is compared as a whole, order included. Sorting a copy lets a new key be added
    // anywhere in the list above.
    std::vector<std::string> sorted = expected;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(Store().Keys(), sorted)
        << "a fresh installation's first menu start stored the wrong set of keys";

    // Lock lists are stored as one number in which a locked item at index i adds 2 to the power i.
    // {false, true, true, true} gives 2 + 4 + 8 = 14, the launchers' {true, true, false, false}
    // gives 1 + 2 = 3, the decals 2 + 4 = 6 and the detonators 4 + 8 = 12.
    const struct {
        const char* key;
        int value;
    } ints[] = {{"AdProviderIndex", 0},
                {"FirstTimeOpening", 0},
                {"ApologyShown", 1},
                {"NewDecalsSaved", 1},
                {"Money", kStartingMoney},
                {"KamikazeWarheadLockStatus", 14},
                {"BomberWarheadLockStatus", 14},
                {"LauncherWarheadLockStatus", 3},
                {"FirearmLockStatus", 14},
                {"DecalLockStatus", 6},
                {"DetonatorLockStatus", 12},
                {"SwitchbladePurchased", 0},
                {"LancetPurchased", 0},
                {"DecalSelected", 1},
                {"DetonatorSelected", 1}};
    // The fallback -99 appears nowhere in the table, so a missing key cannot pass for one that was
    // stored as 0.
    for (const auto& c : ints)
        EXPECT_EQ(Store().GetInt(c.key, -99), c.value) << c.key;
    // Mission lists are stored as text, one character per mission from the first onwards, with 1
    // for locked. {false, true, true} becomes "011".
    const struct {
        const char* key;
        const char* value;
    } texts[] = {{"KamikazeMissionsOne", "0111"},  {"KamikazeMissionsTwo", "0111"},
                 {"KamikazeMissionsThree", "011"}, {"KamikazeMissionsFour", "011"},
                 {"BomberMissionsOne", "011"},     {"BomberMissionsTwo", "011"}};
    for (const auto& c : texts)
        EXPECT_EQ(Store().GetString(c.key), c.value) << c.key;
    EXPECT_TRUE(Shown("/Canvas/Apology")) << "the one-time apology did not appear on the first start";
    EXPECT_EQ(Text("/Canvas/Money"), "300");
    EXPECT_EQ(Text("/Canvas/Status One"), "1/4");

    // The same directory now holds ApologyShown = 1, which is what should keep the panel hidden
    // this time.
    RestartIntoMenu();
    EXPECT_FALSE(Shown("/Canvas/Apology")) << "the apology appeared again on the second start";
    EXPECT_EQ(Store().Keys(), sorted) << "the second start added or lost keys";
}

// Collects once and then tries both ways of collecting again. Each route has to notice that the
// money was already handed over.
TEST_F(MenuManagerTest, DebriefPaysOutOnceWhicheverWayItIsCollected) {
    ReturnFromMission("SUCCESS", 1, 2, 120);
    OpenMenu();
    EXPECT_TRUE(Shown("/Canvas/Debrief"));
    // The earnings wait in MoneyInTransit until a collecting call adds them to Money: 300 + 120 =
    // 420.
    EXPECT_EQ(Manager().MoneyInTransit, 120) << "the debrief does not offer what the mission earned";
    EXPECT_EQ(Text("/Canvas/Debrief/Total"), "120");
    EXPECT_TRUE(Shown("/Canvas/Debrief/t72 Row"));
    EXPECT_FALSE(Shown("/Canvas/Debrief/bmp2 Row")) << "a row without kills is shown";

    Manager().AssignAfterDebrief();
    EXPECT_EQ(Manager().Money, kStartingMoney + 120);
    EXPECT_EQ(Store().GetInt("Money"), kStartingMoney + 120);
    EXPECT_EQ(Text("/Canvas/Money"), "420");
    Manager().WatchedDoubleAd();
    Manager().AssignAfterDebrief();
    EXPECT_EQ(Manager().Money, kStartingMoney + 120) << "the same mission was paid more than once";

    // The scene still says 300, so finding 420 after the restart shows that the stored amount
    // takes precedence over the scene's starting money.
    RestartIntoMenu();
    EXPECT_FALSE(Shown("/Canvas/Debrief")) << "a collected debrief showed again after a restart";
    EXPECT_EQ(Manager().Money, kStartingMoney + 120);
}

// Uses a failed mission, so it also shows that earnings are paid without a success. The sum is 300
// + 2 * 120 = 540.
TEST_F(MenuManagerTest, DoublingAdvertisementPaysTwiceAndClosesTheDebrief) {
    ReturnFromMission("FAILURE", 0, 0, 120);
    OpenMenu();
    Manager().WatchedDoubleAd();
    EXPECT_EQ(Manager().Money, kStartingMoney + 240);
    EXPECT_EQ(Store().GetInt("Money"), kStartingMoney + 240);
    EXPECT_FALSE(Shown("/Canvas/Debrief"));
    EXPECT_FALSE(Carrier().hasStats) << "the carrier still holds results that were paid";

    // Goes back through the Boot scene without a new runtime, so this is a return within the same
    // game. What keeps the debrief closed here is the cleared hasStats on the carrier, not
    // anything read from disk.
    ASSERT_TRUE(rt->LoadSceneNow("Boot"));
    OpenMenu();
    EXPECT_FALSE(Shown("/Canvas/Debrief")) << "the next return to the menu showed the paid run again";
    EXPECT_EQ(Manager().MoneyInTransit, 0);
}

// Every case starts from the list "0111". A success in mission 2 clears the flag at index 3, the
// following mission, and gives "0110"; the flag of mission 2 itself stays as it was. Headlines
// count from 1, so index 2 reads MISSION 3.
TEST_F(MenuManagerTest, OnlyASuccessUnlocksTheNextMission) {
    const struct {
        const char* status;
        int scene, mission;
        const char* stored;  // the scene's list afterwards
        const char* headline;
    } cases[] = {
        {"SUCCESS", 1, 2, "0110", "MISSION 3 ACCOMPLISHED"},
        {"SUCCESS", 1, 3, "0111", "MISSION 4 ACCOMPLISHED"},  // the last mission has no next one
        {"FAILURE", 1, 0, "0111", "MISSION 1 FAILED"},
        {"SUCCESS", 7, 0, "0111", "MISSION 1 ACCOMPLISHED"},  // no such scene: no list changes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.status) + " scene " + std::to_string(c.scene) + " mission " +
                     std::to_string(c.mission));
        // Each case needs the scene's default lists. Without the wipe, the "0110" stored by the
        // first case would still be there when the second expects "0111". Boot then supplies a new
        // runtime before the carrier is filled.
        Store().DeleteAll();
        Boot();
        ReturnFromMission(c.status, c.scene, c.mission, 50);
        OpenMenu();
        EXPECT_EQ(Store().GetString("KamikazeMissionsTwo"), c.stored);
        EXPECT_EQ(Store().GetString("KamikazeMissionsOne"), "0111") << "another scene's missions changed";
        EXPECT_EQ(Text("/Canvas/Debrief/Status"), c.headline);
    }
}

// Runs three kinds of purchase through the same steps: one short of the price, the exact price,
// and a second attempt on something already owned.
TEST_F(MenuManagerTest, PurchasesNeedTheFullPriceAndNoMore) {
    OpenMenu();
    const struct {
        const char* what;
        int price;
        std::function<void(MenuManager&)> buy;
        // The lock lists hold true for locked, so ownership is the negated flag there, while the
        // Switchblade has a direct flag.
        std::function<bool(MenuManager&)> owned;
    } cases[] = {
        {"TBG7V", kCostTBG7V, [](MenuManager& m) { m.PurchaseWarheadKamikaze(1); },
         [](MenuManager& m) { return !m.kamikazeWarheadLockStatus[1]; }},
        {"AT4", kCostAT4, [](MenuManager& m) { m.PurchaseWarheadLauncher(1); },
         [](MenuManager& m) { return !m.launcherWarheadLockStatus[1]; }},
        {"Switchblade", kCostSwitchblade, [](MenuManager& m) { m.PurchaseSwitchblade(); },
         [](MenuManager& m) { return m.switchbladePurchased; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Manager().Money = c.price - 1;
        // Hidden again for each case, because the panel left open by the previous one would
        // satisfy the check below without any new message.
        Find("/Canvas/Insufficient Funds")->SetActive(false);
        c.buy(Manager());
        EXPECT_EQ(Manager().Money, c.price - 1) << "money went with one short of the price";
        EXPECT_FALSE(c.owned(Manager())) << "the item was handed over one short of its price";
        EXPECT_TRUE(Shown("/Canvas/Insufficient Funds")) << "the player was not told the money is short";

        Manager().Money = c.price;
        c.buy(Manager());
        EXPECT_EQ(Manager().Money, 0);
        EXPECT_EQ(Store().GetInt("Money"), 0);
        EXPECT_TRUE(c.owned(Manager())) << "the exact price did not buy the item";
        // The full price is put back so that a repeat purchase could be paid for. If the money
        // stays, the reason is ownership and not a lack of funds.
        Manager().Money = c.price;
        c.buy(Manager());
        EXPECT_EQ(Manager().Money, c.price) << "an item already owned was charged again";
    }
    // Unlocking index 1 removes 2 from each stored number: 14 - 2 = 12 for the warheads and 3 - 2
    // = 1 for the launchers.
    EXPECT_EQ(Store().GetInt("KamikazeWarheadLockStatus"), 12);
    EXPECT_EQ(Store().GetInt("LauncherWarheadLockStatus"), 1);
    EXPECT_EQ(Store().GetInt("SwitchbladePurchased"), 0 + 1);
    EXPECT_FALSE(EntryOf("Kamikaze 1").isLocked);
    EXPECT_FALSE(Shown("/Canvas/Kamikaze 1 Purchase")) << "the purchase screen stayed over a bought warhead";
    EXPECT_FALSE(Shown("/Canvas/Switchblade Lock"));
    // Despite the field's name, true still means locked in the carrier's list: the bought warhead
    // at index 1 has become false, and 2 and 3 remain true.
    EXPECT_EQ(Carrier().unlockedWarheadKamikaze, (Flags{false, false, true, true}))
        << "the next mission would not see the bought warhead";
    EXPECT_FALSE(Carrier().lockedSwitchblade);
    // The purchases must have been saved already, not merely set in memory and left for a later
    // save.
    EXPECT_FALSE(Store().IsDirty());
}

// The advertisement that reaches the target unlocks the item instead of raising the counter. With
// a target of 3 the count goes 0, 1, 2 and stays at 2, which is why the last label repeats "2/3".
TEST_F(MenuManagerTest, AdvertisementCounterStopsOneShortOfItsTarget) {
    OpenMenu();
    EXPECT_EQ(Text("/Canvas/Ads TBG7V"), "0/3");
    const char* labels[] = {"1/3", "2/3", "2/3"};
    for (int ad = 0; ad < kAdsForTBG7V; ++ad) {
        EXPECT_TRUE(Manager().kamikazeWarheadLockStatus[1])
            << "unlocked after only " << ad << " advertisements";
        // The current count and the target are passed in by the caller, so they are read from the
        // manager anew on each pass.
        Manager().AdWatchedWarhead("TBG7V", Manager().adsWatched_TBG7V, Manager().adsToWatch_TBG7V);
        EXPECT_EQ(Text("/Canvas/Ads TBG7V"), labels[ad]);
    }
    EXPECT_FALSE(Manager().kamikazeWarheadLockStatus[1]) << "the third advertisement did not unlock TBG7V";
    EXPECT_FALSE(EntryOf("Kamikaze 1").isLocked);
    EXPECT_EQ(Store().GetInt("Ads_TBG7V"), 2);
    EXPECT_EQ(Store().GetInt("KamikazeWarheadLockStatus"), 12);
    EXPECT_EQ(Carrier().unlockedWarheadKamikaze, (Flags{false, false, true, true}));

    // The same rule with a target of 2: the first call raises the count to 1, the second unlocks,
    // and "1/2" remains.
    Manager().AdWatchedSwitchblade(Manager().adsWatched_Switchblade, Manager().adsToWatch_Switchblade);
    EXPECT_FALSE(Manager().switchbladePurchased);
    Manager().AdWatchedSwitchblade(Manager().adsWatched_Switchblade, Manager().adsToWatch_Switchblade);
    EXPECT_TRUE(Manager().switchbladePurchased);
    EXPECT_EQ(Store().GetInt("Ads_Switchblade"), 1);
    EXPECT_EQ(Text("/Canvas/Ads Switchblade"), "1/2");
    // The count of 0 and target of 1 are the values at which a known name would be unlocked, so
    // the name alone decides that nothing happens.
    Manager().AdWatchedWarhead("NoSuchThing", 0, 1);  // an unknown placement changes nothing

    RestartIntoMenu();
    EXPECT_EQ(Manager().adsWatched_TBG7V, 2);
    EXPECT_EQ(Text("/Canvas/Ads TBG7V"), "2/3");
}

TEST_F(MenuManagerTest, RestartKeepsMoneyUnlocksDecalsAndDetonators) {
    OpenMenu();
    // Enough for both purchases: the Lancet takes 3000, and the 2000 left covers any other single
    // price in the scene.
    Manager().Money = 5000;
    Manager().PurchaseFirearm(2);
    Manager().PurchaseLancet();
    // Decals and detonators are addressed from 1, and unlocking one also selects it.
    // UnlockDecal(3) clears the flag at index 2, seen as {false, true, false} after the restart.
    Manager().UnlockDecal(3);
    Manager().UnlockDetonator(4);
    EXPECT_EQ(Manager().decalSelected, 3);
    EXPECT_TRUE(Shown("/Canvas/Decal 3 Highlight"));
    EXPECT_TRUE(Shown("/Canvas/Decal 3 Ad")) << "documented: the advertisement screen goes at the next start";
    // Copied by value, since the manager it comes from is destroyed by the restart.
    const int money = Manager().Money;

    RestartIntoMenu();
    EXPECT_EQ(Manager().Money, money) << "money was lost over a restart";
    EXPECT_FALSE(EntryOf("Firearm 2").isLocked) << "a bought firearm was locked again after a restart";
    EXPECT_TRUE(EntryOf("Firearm 3").isLocked);
    EXPECT_TRUE(Manager().lancetPurchased);
    EXPECT_EQ(Manager().decal, (Flags{false, true, false}));
    EXPECT_EQ(Manager().decalSelected, 3);
    EXPECT_FALSE(Shown("/Canvas/Decal 3 Ad"));
    // Decal 2 and detonator 3 serve as the counterpart: their screens must stay, so hiding all of
    // them at start would fail.
    EXPECT_TRUE(Shown("/Canvas/Decal 2 Ad"));
    EXPECT_EQ(Manager().detonatorSelected, 4);
    EXPECT_TRUE(Shown("/Canvas/Detonator 4 Highlight"));
    EXPECT_FALSE(Shown("/Canvas/Detonator 4 Ad"));
    EXPECT_TRUE(Shown("/Canvas/Detonator 3 Ad"));
    // This carrier belongs to the new runtime, so its flags can come only from what was stored.
    // The Switchblade, which was not bought, must still be locked.
    EXPECT_EQ(Carrier().unlockedFirearm, (Flags{false, true, false, true}));
    EXPECT_FALSE(Carrier().lockedLancet);
    EXPECT_TRUE(Carrier().lockedSwitchblade);
}

// The index runs from 0 to 3 for the four warheads and stops at either end instead of wrapping
// round.
TEST_F(MenuManagerTest, BrowsingStopsAtTheEndsAndShowsTheEntry) {
    OpenMenu();
    Manager().KamikazeWarheadSelector("Left");
    EXPECT_EQ(Manager().warheadKamikazeIndex, 0);
    Manager().KamikazeWarheadSelector("Right");
    EXPECT_EQ(Manager().warheadKamikazeIndex, 1);
    EXPECT_TRUE(Shown("/Canvas/Kamikaze 1"));
    EXPECT_FALSE(Shown("/Canvas/Kamikaze 0"));
    EXPECT_TRUE(Shown("/Canvas/Kamikaze Lock")) << "a locked warhead was shown without its lock";
    EXPECT_EQ(Text("/Canvas/Kamikaze Name"), "Kamikaze 1");
    // The slider must show the yield of entry 1, which the fixture sets to 5 * (1 + 1) = 10.
    EXPECT_FLOAT_EQ(Find("/Canvas/yieldKamikaze")->Get<ui::Slider>()->value, 10);
    // Browsing and choosing are separate: the browsed index moves to 1, but the selection stays on
    // the last unlocked entry, 0.
    EXPECT_EQ(Manager().selectedWarheadKamikaze, 0) << "a locked warhead counted as the one chosen";
    // From index 1 two steps reach the last entry, so three of the five push against the end.
    for (int i = 0; i < 5; ++i)
        Manager().KamikazeWarheadSelector("Right");
    EXPECT_EQ(Manager().warheadKamikazeIndex, 3) << "browsing went past the last warhead";
    Manager().FirearmSelector("Right");
    EXPECT_FLOAT_EQ(Find("/Canvas/speedFirearm")->Get<ui::Slider>()->value, 14);
    // The scene gives each entry a cost of 0, so 900 and 600 can only have been copied from the
    // manager's price fields.
    EXPECT_EQ(EntryOf("Kamikaze 2").cost, 900) << "prices were not copied from the menu to its entries";
    EXPECT_EQ(EntryOf("Launcher 0").cost, 600);
}

// Unlike the armament lists, this index wraps: one step back from 0 gives 4 and one step on gives
// 0 again. The class flags have to follow, with the previous one cleared.
TEST_F(MenuManagerTest, HangarDroneTypeWrapsBothWays) {
    OpenMenu();
    Manager().SwitchDroneType("-");
    EXPECT_EQ(Manager().droneTypeIndex, 4);
    EXPECT_TRUE(Manager().isLauncher);
    EXPECT_FALSE(Manager().isKamikaze);
    Manager().SwitchDroneType("+");
    EXPECT_EQ(Manager().droneTypeIndex, 0);
    EXPECT_TRUE(Manager().isKamikaze);
}

TEST_F(MenuManagerTest, StartingAMissionHappensOnceAndMissingScenesSaySo) {
    OpenMenu();
    Manager().PlayFreeplay();
    EXPECT_TRUE(Shown("/Canvas/Unavailable")) << "free play failed silently";
    EXPECT_EQ(Text("/Canvas/Unavailable"), "FREE PLAY IS NOT AVAILABLE YET");
    // The call flag must stay false after a failed start, or it would block later attempts as
    // though a scene were already loading.
    EXPECT_FALSE(Manager().freeplayCalled);
    Manager().PlayMission("Mission Village");  // not in this build
    EXPECT_FALSE(Manager().missionCalled) << "a missing mission blocked every other mission";

    Find("/Canvas/Callsign")->Get<ui::TextInput>()->SetText("VIPER");
    // The second call stands for an impatient double click. The callsign is read from the input at
    // this moment, so it must reach both the carrier and the store before the scene changes.
    Manager().PlayMission("Mission Field");
    Manager().PlayMission("Mission Field");
    EXPECT_TRUE(Manager().missionCalled);
    EXPECT_EQ(Carrier().callsign, "VIPER");
    EXPECT_EQ(Store().GetString("Callsign"), "VIPER");
    // The scene change is given one frame to take effect before the name is checked.
    rt->RunFrames(1);
    EXPECT_EQ(rt->GetScene().Name(), "Mission Field");

    // The reloaded scene brings its default "EAGLE" again, so "VIPER" shows that the menu filled
    // the input with the remembered callsign.
    ASSERT_TRUE(rt->LoadSceneNow("Menu"));
    rt->RunFrames(2);
    EXPECT_EQ(Find("/Canvas/Callsign")->Get<ui::TextInput>()->text, "VIPER") << "the callsign was forgotten";
}

// The fixture's OpenMenu() loads the scene, while the manager's OpenMenu(object) shows one panel
// from its menus list and has to hide the others. Opening two in a row makes the first one the
// proof.
TEST_F(MenuManagerTest, OpeningAMenuClosesTheOthers) {
    OpenMenu();
    Manager().OpenMenu(Find("/Canvas/Main Menu"));
    Manager().OpenMenu(Find("/Canvas/Armory"));
    EXPECT_FALSE(Shown("/Canvas/Main Menu"));
    EXPECT_TRUE(Shown("/Canvas/Armory"));
    Manager().CloseMenu(Find("/Canvas/Armory"));
    EXPECT_FALSE(Shown("/Canvas/Armory"));
}

}  // namespace
}  // namespace menutest
