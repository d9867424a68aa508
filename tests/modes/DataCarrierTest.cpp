/*
 * Checks that one data carrier holds a mission's results from the level to the menu's debrief. The
 * first carrier registers itself as the instance and is kept across scenes, and a later one
 * destroys itself while the first is alive. The instance is shared by the whole process, so it has
 * to be given up when its object is destroyed or its runtime closes. Results collect in the
 * counters, TransferValues copies them to the debrief panel once hasStats is set, and ResetValues
 * clears them for the next mission.
 */
#include <memory>
#include <string>

#include "ModesFixture.h"
#include "Scripts/modes/DataCarrier.h"
#include "Scripts/shared/VehicleTypes.h"

namespace modestest {
namespace {

using game::DataCarrier;

class DataCarrierTest : public ModesTest {
protected:
    DataCarrierTest() {
        // The menu scene brings a carrier of its own, as a reload of the real menu would. Its
        // callsign FRESH makes it easy to see when this one has replaced the carrier that holds
        // the results.
        rt.Content().AddScene("Menu", Json::parse(R"({"scene": "Menu", "objects": [
            {"name": "Data Carrier", "components": [{"type": "DataCarrier", "callsign": "FRESH"}]}]})"));
    }

    // Carriers anywhere in the scene, kept ones included, not counting any already on their way out.
    int LiveCarriers() {
        int n = 0;
        // A carrier that gives way stays in the scene until its destruction is carried out, so a
        // plain count could report two where one is already leaving.
        for (DataCarrier* c : scene().FindComponents<DataCarrier>(true))
            n += c->IsDestroying() ? 0 : 1;
        return n;
    }

    DataCarrier* MakeCarrier() { return scene().CreateObject("Data Carrier")->Add<DataCarrier>(); }
};

TEST_F(DataCarrierTest, ReloadingTheMenuKeepsTheCarrierHoldingTheResults) {
    ASSERT_TRUE(rt.LoadSceneNow("Menu"));
    DataCarrier* first = DataCarrier::GetInstance();
    ASSERT_NE(first, nullptr);
    first->callsign = "VIPER";
    first->t72 = 2;
    first->MoneyEarned = 900;
    first->hasStats = true;

    // The first carrier lives through this load and meets the fresh one from the scene data. The
    // frame that follows lets the surplus carrier finish leaving before the count.
    ASSERT_TRUE(rt.LoadSceneNow("Menu"));
    rt.RunFrames(1);
    EXPECT_EQ(DataCarrier::GetInstance(), first)
        << "the menu's fresh carrier replaced the one with the results";
    EXPECT_EQ(LiveCarriers(), 1) << "two carriers survived the reload";
    EXPECT_EQ(first->callsign, "VIPER");
    EXPECT_EQ(first->t72, 2);
    EXPECT_EQ(first->MoneyEarned, 900);
    EXPECT_TRUE(first->hasStats);
    EXPECT_TRUE(scene().IsKeptAcrossScenes(&first->Object()));
}

TEST_F(DataCarrierTest, ThereIsNoCarrierOnceItIsDestroyed) {
    DataCarrier* carrier = MakeCarrier();
    EXPECT_EQ(DataCarrier::GetInstance(), carrier);
    scene().Destroy(&carrier->Object());
    // Destruction is carried out during the frame, and the carrier gives up the shared instance on
    // its way out.
    rt.RunFrames(1);
    EXPECT_EQ(DataCarrier::GetInstance(), nullptr);
    // The next one takes over instead of destroying itself.
    DataCarrier* next = MakeCarrier();
    rt.RunFrames(1);
    EXPECT_EQ(DataCarrier::GetInstance(), next);
    EXPECT_FALSE(next->IsDestroying());
}

TEST_F(DataCarrierTest, ACarrierOfAClosedRuntimeDoesNotBlockTheNextOne) {
    {
        // This second runtime lives alongside the fixture's own and closes at the end of the
        // block. Its carrier is never destroyed by hand, so closing the runtime has to release the
        // shared instance.
        Runtime other{RuntimeOptions{.headless = true}};
        game::RegisterModesComponents(other.Types());
        other.GetScene().CreateObject("Data Carrier")->Add<DataCarrier>();
        // Without this check the null expected after the block would prove nothing, as the carrier
        // might never have registered.
        ASSERT_NE(DataCarrier::GetInstance(), nullptr);
    }
    EXPECT_EQ(DataCarrier::GetInstance(), nullptr);
    DataCarrier* carrier = MakeCarrier();
    rt.RunFrames(1);
    EXPECT_EQ(DataCarrier::GetInstance(), carrier) << "a restarted game lost its carrier";
    EXPECT_FALSE(carrier->IsDestroying());
}

TEST_F(DataCarrierTest, ResetClearsTheResultsButNotTheLocksOrTheCallsign) {
    DataCarrier* c = MakeCarrier();
    // Every field is given a value other than its reset value first, so one that ResetValues
    // forgets stands out.
    c->isFreeplay = c->isMission = c->isDropMission = true;
    // The lookups return a pointer to the counter itself, so writing through it changes the
    // carrier. They return null for an unknown name, which is why the names come from the shared
    // list.
    for (std::string_view type : game::kVehicleTypeNames) {
        *c->KillsOfType(std::string(type)) = 3;
        *c->EarnedOfType(std::string(type)) = 300;
    }
    c->infantry = c->sniper = 4;
    c->infantryEarned = c->sniperEarned = 40;
    c->MoneyEarned = 5000;
    c->hasStats = true;
    c->missionStatus = "SUCCESS";
    c->missionIndex = 2;
    c->sceneIndex = 1;
    c->unlockedWarheadKamikaze = {false, true};
    c->unlockedWarheadBomber = {true};
    c->unlockedWarheadLauncher = {false, false, true};
    c->unlockedFirearm = {true, false};
    c->lockedSwitchblade = true;
    c->lockedLancet = true;
    c->callsign = "VIPER";

    c->ResetValues();

    EXPECT_FALSE(c->isFreeplay || c->isMission || c->isDropMission)
        << "a later mission's debrief would still think it followed a dropper mission";
    for (std::string_view type : game::kVehicleTypeNames) {
        EXPECT_EQ(*c->KillsOfType(std::string(type)), 0) << type;
        EXPECT_EQ(*c->EarnedOfType(std::string(type)), 0) << type;
    }
    // The counts were 4, 4, 40 and 40 and are never negative here, so the sum is zero only if all
    // four were cleared.
    EXPECT_EQ(c->infantry + c->sniper + c->infantryEarned + c->sniperEarned, 0);
    EXPECT_EQ(c->MoneyEarned, 0) << "the payout would be paid twice";
    EXPECT_FALSE(c->hasStats);
    EXPECT_EQ(c->missionStatus, "");
    EXPECT_EQ(c->missionIndex, 0);
    EXPECT_EQ(c->sceneIndex, 0);
    // What the player has unlocked belongs to the profile and not to one mission. The lists differ
    // in length and content, so a list that was emptied or mixed up with another would not match.
    EXPECT_EQ(c->unlockedWarheadKamikaze, (std::vector<bool>{false, true}));
    EXPECT_EQ(c->unlockedWarheadBomber, (std::vector<bool>{true}));
    EXPECT_EQ(c->unlockedWarheadLauncher, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(c->unlockedFirearm, (std::vector<bool>{true, false}));
    EXPECT_TRUE(c->lockedSwitchblade);
    EXPECT_TRUE(c->lockedLancet);
    EXPECT_EQ(c->callsign, "VIPER");
}

TEST_F(DataCarrierTest, EachVehicleTypeHasItsOwnPairOfCounters) {
    DataCarrier* c = MakeCarrier();
    // Pointers to members let the test compare the address a lookup returns with the address of
    // the expected field. Comparing values would not do, because all the counters start out equal.
    struct Case {
        const char* name;
        int DataCarrier::*kills;
        int DataCarrier::*earned;
    };
    const Case cases[] = {
        {"BMP-2", &DataCarrier::bmp2, &DataCarrier::bmp2Earned},
        {"BTR-80", &DataCarrier::btr80, &DataCarrier::btr80Earned},
        {"BTR-82", &DataCarrier::btr82, &DataCarrier::btr82Earned},
        {"Command Post", &DataCarrier::command, &DataCarrier::commandEarned},
        {"GAZ Tigr", &DataCarrier::tigr, &DataCarrier::tigrEarned},
        {"HMMWV", &DataCarrier::humvee, &DataCarrier::humveeEarned},
        {"M113", &DataCarrier::m113, &DataCarrier::m113Earned},
        {"M1A1", &DataCarrier::abrams, &DataCarrier::abramsEarned},
        {"MT-LB", &DataCarrier::mtlb, &DataCarrier::mtlbEarned},
        {"MT-LB 6MB", &DataCarrier::mtlb6mb, &DataCarrier::mtlb6mbEarned},
        {"Murom-P", &DataCarrier::murom, &DataCarrier::muromEarned},
        {"T-72", &DataCarrier::t72, &DataCarrier::t72Earned},
        {"TUTEL", &DataCarrier::tutel, &DataCarrier::tutelEarned},
        {"VAB", &DataCarrier::vab, &DataCarrier::vabEarned},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(c->KillsOfType(k.name), &(c->*k.kills)) << k.name << " kills land on another type";
        EXPECT_EQ(c->EarnedOfType(k.name), &(c->*k.earned)) << k.name << " money lands on another type";
    }
    // The match is exact: a missing hyphen or a small letter is enough for null. Infantry has
    // counters too, but is not a vehicle type, so the lookup does not find it.
    for (const char* notAType : {"T72", "t-72", "Infantry", ""}) {
        EXPECT_EQ(c->KillsOfType(notAType), nullptr) << notAType;
        EXPECT_EQ(c->EarnedOfType(notAType), nullptr) << notAType;
    }
}

TEST_F(DataCarrierTest, WithoutResultsTheDebriefStaysHidden) {
    game::FreeplayStats* panel = MakePanel();
    DataCarrier* c = MakeCarrier();
    c->t72 = 3;  // counts without hasStats are not shown
    c->MoneyEarned = 700;
    // The label gets a known text first, so the test can tell an untouched label from one that was
    // rewritten.
    panel->totalMoney->text = "0";
    c->TransferValues();
    EXPECT_FALSE(panel->Object().ActiveSelf()) << "the debrief opened with nothing to show";
    EXPECT_EQ(panel->t72, 0);
    EXPECT_EQ(panel->totalMoney->text, "0");
    // The money stays on the carrier, since nothing was handed over that could be paid out.
    EXPECT_EQ(c->MoneyEarned, 700);
}

TEST_F(DataCarrierTest, TheDebriefShowsExactlyTheTypesWithKills) {
    game::FreeplayStats* panel = MakePanel();
    DataCarrier* c = MakeCarrier();
    c->t72 = 3;
    c->t72Earned = 1500;
    c->infantry = 12;
    c->infantryEarned = 240;
    c->bmp2Earned = 99;  // money without kills shows no row
    // The total is 1500 for the vehicles plus 240 for the soldiers. The 99 is left out on purpose,
    // which shows that the panel displays the carrier's own total and does not add up the types.
    c->MoneyEarned = 1740;
    c->hasStats = true;

    c->TransferValues();

    ASSERT_TRUE(panel->Object().ActiveSelf()) << "the debrief did not open";
    EXPECT_EQ(panel->totalMoney->text, "1740");
    EXPECT_EQ(panel->t72, 3);
    EXPECT_EQ(panel->infantryEarned, 240);
    // The money is copied to the panel even though its row stays hidden. The number of kills
    // decides which rows are shown, not the data that is passed on.
    EXPECT_EQ(panel->bmp2Earned, 99);
    for (const char* name : kRowNames) {
        // RowField gives the panel's member for a row name, and the handle in it leads to the row
        // object. Going through all the names also catches rows that are shown by mistake.
        SceneObject* row = (panel->*RowField(name)).Get();
        bool shown = std::string(name) == "t72" || std::string(name) == "infantry";
        EXPECT_EQ(row->ActiveSelf(), shown) << "the " << name << " row";
    }
    auto* t72 = panel->t72Element->Get<game::VehicleBriefElement>();
    EXPECT_EQ(t72->timesX->text, "X3");
    EXPECT_EQ(t72->moneyEarned->text, "1500");
    auto* infantry = panel->infantryElement->Get<game::VehicleBriefElement>();
    EXPECT_EQ(infantry->timesX->text, "X12");
    EXPECT_EQ(infantry->moneyEarned->text, "240");
}

TEST_F(DataCarrierTest, ADebriefWithoutAPanelChangesNothing) {
    DataCarrier* c = MakeCarrier();
    c->hasStats = true;
    c->MoneyEarned = 300;
    // The capture has to be in place before the call to see its warning. The results stay
    // untouched, so a debrief that opens later can still show them.
    LogCapture log;
    c->TransferValues();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "debrief"));
    EXPECT_EQ(c->MoneyEarned, 300);
    EXPECT_TRUE(c->hasStats);
}

}  // namespace
}  // namespace modestest
