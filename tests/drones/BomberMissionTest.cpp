// The dropper mission and its parked targets: damage and the kill lines, the fused countdown's single
// precision steps, a vehicle that dies once, the mission's start from the chosen group, soldiers counting
// themselves, and the end of the mission as "SUCCESS" or "FAILURE".
#include "Scripts/targets/StationarySoldier.h"
#include "tests/drones/BomberFixture.h"

namespace drone_test {
namespace {

// Each test gets its own mission controller, carrier and kill feed, then drives parked vehicles, a
// soldier or a grenade by direct calls. The outcome is read back in three places: the counters on
// the mission, the lines in its kill feed, and the earnings and status on the carrier. Where a
// fuse or countdown matters, Fly moves the clock past the moment of interest and the state is
// checked on both sides of it.
class DropperMission : public BomberRange {
protected:
    // MakeMission must run before a test makes a target, because MakeTarget copies a handle to the
    // current mission into the vehicle. Tests that need other counts overwrite nadesLeft and left
    // afterwards.
    DropperMission() { MakeMission(4, 1); }
    game::KillFeed* Feed() { return mission->killfeed.Get(); }
};

TEST_F(DropperMission, HitsDamageUntilBelowZeroAndTheKillPaysOnce) {
    // One hit and the state expected right after it. The hits add up on a single vehicle with 10
    // health: 10 - 4 = 6, 6 - 6 = 0, 0 - 1 = -1, and only the last one kills.
    struct Step {
        int damage;
        // Running totals, not changes per hit: damaged stays at 1 after the first hit, and the
        // killing hit raises killed without raising damaged.
        int health, damaged, killed, left;
        std::vector<std::string> lines;  // the feed's lines after the hit
    };
    game::BombedVehicle* v = MakeTarget(Vec3(0), 10, 700);
    mission->left = 1;
    const Step steps[] = {
        {4, 6, 1, 0, 1, {"VEHICLE DAMAGED"}},
        {6, 0, 1, 0, 1, {"VEHICLE DAMAGED"}},  // exactly 0: no line and no count
        {1, -1, 1, 1, 0, {"VEHICLE DAMAGED", "VEHICLE DESTROYED"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE("hit for " + std::to_string(s.damage));
        v->GetHit(s.damage);
        EXPECT_EQ(v->Health, s.health);
        EXPECT_EQ(mission->damaged, s.damaged);
        EXPECT_EQ(mission->killed, s.killed);
        EXPECT_EQ(mission->left, s.left);
        // The whole feed is compared in order, so a repeated or additional line fails as well as a
        // lacking one.
        EXPECT_EQ(Lines(Feed()), s.lines);
    }
    EXPECT_EQ(carrier->bmp2, 1);
    // MakeTarget marks the vehicle as a BMP-2, so its reward of 700 goes into that type's own sum
    // and into the overall earnings.
    EXPECT_EQ(carrier->bmp2Earned, 700);
    EXPECT_EQ(carrier->MoneyEarned, 700);
    EXPECT_FALSE(v->Arrow->ActiveSelf());
    EXPECT_TRUE(v->Explosion->ActiveSelf());
    EXPECT_EQ(mission->killedText, nullptr);  // no labels wired: the counters alone
}

TEST_F(DropperMission, AHitForNothingOnAnIntactVehiclePostsNothing) {
    game::BombedVehicle* v = MakeTarget(Vec3(0), 10);
    v->GetHit(0);
    EXPECT_EQ(v->Health, 10);
    EXPECT_EQ(mission->damaged, 0);
    EXPECT_TRUE(Lines(Feed()).empty());
}

TEST_F(DropperMission, AVehicleDiesOnceHoweverItIsKilledAgain) {
    // A fused grenade running out after a collector kill, a second collector grenade, a hull hit on the
    // wreck: none may pay or count again.
    game::BombedVehicle* v = MakeTarget(Vec3(0), 10, 700);
    // With two targets left, the one kill leaves 1, and a second count would show as 0.
    mission->left = 2;
    // The fuse is lit before the first kill. The one second flown below outlasts its 0.4 s, so the
    // countdown runs out on a vehicle that is already dead.
    v->StartCountdown(0.4f);
    v->Die();
    Fly(1.0);
    v->Die();
    // 50 is more than the full 10 health, so on a live vehicle this hit would kill and post a
    // line.
    v->GetHit(50);
    EXPECT_EQ(mission->killed, 1);
    EXPECT_EQ(mission->left, 1);
    EXPECT_EQ(mission->damaged, 0);
    EXPECT_EQ(carrier->bmp2, 1);
    EXPECT_EQ(carrier->MoneyEarned, 700);
    // Die by itself posts nothing; the "VEHICLE DESTROYED" line belongs to a killing GetHit, and
    // the wreck ignores that call.
    EXPECT_TRUE(Lines(Feed()).empty());
}

TEST_F(DropperMission, TheFusedCountdownStepsInSinglePrecision) {
    struct Case {
        float fuse;
        // The two times bracket the fatal wait. Fuse 1.0 kills at 6 x 0.2 = 1.2 s, between 1.1 and
        // 1.3; fuse 0.5 kills at 3 x 0.2 = 0.6 s, between 0.5 and 0.7. An aliveAt of -1 means that
        // the vehicle must be dead as soon as StartCountdown returns, with no frame run.
        double aliveAt, deadAt;  // seconds after the start
    };
    // 1.0 - 5 x 0.2 in floats leaves a tiny positive remainder: the sixth wait kills. 0.5 dies after the
    // third; a time of 0 or less at once.
    for (Case c : {Case{1.0f, 1.1, 1.3}, Case{0.5f, 0.5, 0.7}, Case{0, -1, 0}, Case{-2, -1, 0}}) {
        SCOPED_TRACE("fuse " + std::to_string(c.fuse));
        game::BombedVehicle* v = MakeTarget(Vec3(0), 10);
        v->StartCountdown(c.fuse);
        if (c.aliveAt >= 0) {
            Fly(c.aliveAt);
            EXPECT_FALSE(v->IsDead());
            // Only the difference is flown, so the time since the start adds up to deadAt.
            Fly(c.deadAt - c.aliveAt);
        }
        EXPECT_TRUE(v->IsDead());
    }
}

TEST_F(DropperMission, TheChosenMissionsGroupBecomesTheTargets) {
    carrier->missionIndex = 1;
    carrier->unlockedWarheadBomber = {false, false, true, true};
    carrier->callsign = "KESTREL";
    // Starting from 0 means that the 3 expected below has to come from the chosen group.
    mission->left = 0;
    mission->callsign = HandleTo(scene().CreateObject("Callsign")->Add<ui::TextLabel>());
    mission->leftText = HandleTo(scene().CreateObject("Left")->Add<ui::TextLabel>());
    std::vector<std::vector<SceneObject*>> members(3);
    for (int m = 0; m < 3; ++m) {
        SceneObject* map = scene().CreateObject("Map " + std::to_string(m + 1));
        // Maps, pictures and groups all start switched off, so whatever is active later was
        // switched on by the mission.
        map->SetActive(false);
        mission->mapObject.push_back(map->Self());
        SceneObject* pics = scene().CreateObject("Pictures " + std::to_string(m + 1));
        pics->SetActive(false);
        mission->targetPics.push_back(pics->Self());
        SceneObject* group = scene().CreateObject("Group " + std::to_string(m + 1));
        group->SetActive(false);
        // The groups get 2, 3 and 4 children, so a count of 3 identifies the group at index 1.
        for (int i = 0; i < m + 2; ++i)
            members[m].push_back(scene().CreateObject("Target " + std::to_string(i), group));
        mission->missionVehicles.push_back(group->Self());
    }
    // The mission's first frame. Everything it picks from, on the carrier and in its own lists,
    // has to be filled in before this.
    Settle();
    ASSERT_EQ(mission->vehicles.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(mission->vehicles[i].Get(), members[1][i]) << "in child order";
        // The detachment matters for the next check: a child of a group that is switched off is
        // not active in the hierarchy, whatever its own flag says.
        EXPECT_EQ(members[1][i]->Parent(), nullptr) << "detached from the group";
        EXPECT_TRUE(members[1][i]->ActiveInHierarchy());
    }
    EXPECT_EQ(mission->left, 3);
    EXPECT_EQ(mission->leftText->text, "Left: 3");
    EXPECT_EQ(mission->callsign->text, "KESTREL");
    for (int m = 0; m < 3; ++m) {
        EXPECT_EQ(mission->mapObject[m]->ActiveSelf(), m == 1);
        EXPECT_EQ(mission->targetPics[m]->ActiveSelf(), m == 1);
        if (m != 1) {
            EXPECT_FALSE(members[m][0]->ActiveInHierarchy()) << "another mission's targets stay hidden";
        }
    }
    EXPECT_EQ(mission->warheadUnlocked, (std::vector<bool>{false, false, true, true}));
    EXPECT_TRUE(carrier->isDropMission);
    EXPECT_TRUE(carrier->hasStats);
}

TEST_F(DropperMission, ASoldierCountsHimselfInTheMission) {
    SceneObject* o = scene().Spawn("Stationary Rifleman", Vec3(5, 0, 5), Quat(1, 0, 0, 0));
    ASSERT_TRUE(o);
    auto* s = o->Get<game::StationarySoldier>();
    // The link to the mission is set before Settle runs the soldier's first frame.
    s->isDropper = true;
    s->dropperMission = HandleTo(mission);
    s->bloodEnabled = false;
    // Two targets, so this death leaves one and does not use up the mission's last target.
    mission->left = 2;
    mission->killedText = HandleTo(scene().CreateObject("Killed")->Add<ui::TextLabel>());
    Settle();
    s->StartDeath();
    Fly(0.1);
    EXPECT_EQ(mission->killed, 1);
    EXPECT_EQ(mission->left, 1);
    EXPECT_EQ(mission->killedText->text, "Killed: 1");
    EXPECT_EQ(Lines(Feed()), std::vector<std::string>{"SOLDIER ELIMINATED"});
    EXPECT_EQ(carrier->infantry, 1);
    // The reward is read from the soldier, so the test holds whatever amount the template carries.
    EXPECT_EQ(carrier->MoneyEarned, s->rewardAmount);
}

TEST_F(DropperMission, TheMissionEndsWhenNoTargetOrNoGrenadeIsLeft) {
    struct Case {
        const char* what;
        int nadesLeft;
        bool killTarget;
        const char* status;
    };
    // In the first case Die takes left from 1 to 0 with 3 grenades in hand. In the second, the
    // explosion takes nadesLeft from 1 to 0 while left stays at 1.
    for (Case c : {Case{"the last target killed with grenades left", 3, true, "SUCCESS"},
                   Case{"the last grenade spent with a target left", 1, false, "FAILURE"}}) {
        SCOPED_TRACE(c.what);
        // Both cases share one mission and one carrier, so everything the first case changed and
        // the second one checks is set again here.
        mission->nadesLeft = c.nadesLeft;
        mission->left = 1;
        mission->sceneIndex = 1;
        mission->endScreen->SetActive(false);
        carrier->missionStatus.clear();
        game::BombedVehicle* v = MakeTarget(Vec3(0), 10);
        if (c.killTarget) {
            v->Die();
        } else {
            // The grenade goes off 20 units to the side of the target at the origin, which must
            // survive for the mission to fail.
            SceneObject* g = scene().Spawn("Grenade VOG-25", Vec3(20, 5, 0), Quat(1, 0, 0, 0));
            ASSERT_TRUE(g);
            Settle();
            g->Get<game::GrenadeScript>()->Explode();
            EXPECT_EQ(mission->nadesLeft, 0);
        }
        EXPECT_TRUE(mission->endScreen->ActiveSelf());
        EXPECT_TRUE(carrier->missionStatus.empty()) << "the end screen shows for three seconds first";
        mission->MainMenu();  // what the countdown ends in
        EXPECT_EQ(carrier->missionStatus, c.status);
        EXPECT_TRUE(carrier->isDropMission);
        EXPECT_FALSE(carrier->isFreeplay);
        EXPECT_EQ(carrier->sceneIndex, 1);
        // The end screen's countdown is still pending, since MainMenu was called by hand; left
        // running, it could carry over into the next case.
        mission->StopAllRoutines();
        scene().Destroy(&v->Object());
    }
}

TEST_F(DropperMission, TheEndScreenCountsThreeSecondsDownToTheDebrief) {
    mission->endScreenTimer = HandleTo(scene().CreateObject("Timer")->Add<ui::TextLabel>());
    mission->left = 0;
    mission->CheckIfNoMore();
    // 2.9 s stays just short of the three seconds, and the 0.2 s flown later takes the total to
    // 3.1.
    Fly(2.9);
    EXPECT_TRUE(carrier->missionStatus.empty());
    // rfind with position 0 can match only at the very start, so this checks the prefix and leaves
    // the remaining seconds open.
    EXPECT_EQ(mission->endScreenTimer->text.rfind("LOADING DEBRIEF IN: ", 0), 0u)
        << mission->endScreenTimer->text;
    Fly(0.2);
    EXPECT_EQ(carrier->missionStatus, "SUCCESS");
}

}  // namespace
}  // namespace drone_test
