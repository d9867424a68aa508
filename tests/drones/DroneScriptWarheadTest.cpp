// Each warhead of the shipped kamikaze drone, chosen in the mission's loadout, goes off on the ground in the
// middle of a ring of soldiers: which of them die, which run for cover and which carry on shows that every
// row of the warhead table reaches soldiers in play, not only on paper.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Scripts/modes/MissionScript.h"
#include "Scripts/targets/InfantryComponents.h"
#include "Scripts/targets/Soldier.h"
#include "Scripts/targets/StationarySoldier.h"
#include "Scripts/targets/VehicleComponents.h"
#include "tests/drones/DroneFixture.h"

namespace drone_test {
namespace {

enum Fate { Dies, Startled, Untouched };

const char* FateName(Fate f) {
    switch (f) {
        case Dies:
            return "dies";
        case Startled:
            return "is startled";
        case Untouched:
            return "is untouched";
    }
    return "?";
}

// Moving soldiers by their distance from the blast, one column per warhead index (PG-7V, TBG7V, PG7VR,
// OFG7).
struct Ring {
    float distance;
    Fate fate[4];
};
const Ring kMoving[] = {
    {1.5f, {Dies, Dies, Dies, Dies}},
    {2.5f, {Dies, Dies, Startled, Dies}},
    {4.5f, {Startled, Dies, Untouched, Dies}},
    {6.5f, {Untouched, Startled, Untouched, Dies}},
    {7.5f, {Untouched, Startled, Untouched, Startled}},
    {8.5f, {Untouched, Untouched, Untouched, Startled}},
    {11.0f, {Untouched, Untouched, Untouched, Untouched}},
};
// Stationary soldiers go by the drone's blast radius alone, whatever the warhead.
struct Post {
    float distance;
    Fate fate;
};
const Post kStationary[] = {{6.5f, Dies}, {8.3f, Startled}, {11.0f, Untouched}};

const char* const kWarheads[] = {"PG-7V", "TBG7V", "PG7VR", "OFG7"};

class WarheadRows : public DroneFixture, public ::testing::WithParamInterface<int> {
protected:
    WarheadRows() {
        game::RegisterInfantryComponents(runtime.Types());
        game::RegisterVehicleComponents(runtime.Types());
        SceneObject* ground = scene().CreateObject("Ground");
        ground->SetTag("Ground");
        ground->SetPosition(Vec3(0, -0.5f, 0));
        ground->Add<BoxShape>()->size = Vec3(200, 1, 200);
        mission = scene().CreateObject("Mission")->Add<game::MissionScript>();
    }

    // A soldier from the shipped templates standing `distance` from the blast below the drone, each on a
    // bearing of its own so that none shelters another.
    SceneObject* Place(const std::string& templateName, float distance) {
        const float bearing = 0.7f * static_cast<float>(placed++);
        Vec3 at(distance * std::cos(bearing), 0, distance * std::sin(bearing));
        SceneObject* o = scene().Spawn(templateName, at, Quat(1, 0, 0, 0));
        EXPECT_TRUE(o) << "no template " << templateName;
        return o;
    }

    // The drone falls onto the ground at the centre of the ring, well above the speed that sets it off.
    void Strike() {
        game::DroneScript* d = SpawnDrone(Vec3(0, 1.2f, 0));
        ASSERT_TRUE(d);
        d->flightModeIndex = -1;
        Settle();
        d->rb->useGravity = false;
        d->rb->SetVelocity(Vec3(0, -20, 0));
        Handle<SceneObject> drone = d->Object().Self();
        for (int i = 0; i < 30 && drone; ++i)
            StepOnce();
        ASSERT_FALSE(drone) << "the drone never went off on the ground";
    }

    game::MissionScript* mission = nullptr;
    int placed = 0;
};

TEST_P(WarheadRows, SoldiersAroundTheBlastMeetTheWarheadsFate) {
    const int warhead = GetParam();
    SCOPED_TRACE(kWarheads[warhead]);
    mission->droneSelected = warhead;
    std::vector<game::Soldier*> moving;
    for (const Ring& r : kMoving) {
        SceneObject* o = Place("Walking Rifleman", r.distance);
        ASSERT_TRUE(o);
        moving.push_back(o->Get<game::Soldier>());
    }
    std::vector<game::StationarySoldier*> posted;
    for (const Post& p : kStationary) {
        SceneObject* o = Place("Stationary Rifleman", p.distance);
        ASSERT_TRUE(o);
        posted.push_back(o->Get<game::StationarySoldier>());
    }
    Settle();
    Strike();

    for (size_t i = 0; i < moving.size(); ++i) {
        const Fate expected = kMoving[i].fate[warhead];
        const Fate got = moving[i]->isDead ? Dies : moving[i]->isRunning ? Startled : Untouched;
        EXPECT_EQ(got, expected) << "a walking soldier " << kMoving[i].distance << " m from the blast "
                                 << FateName(got) << ", should be: " << FateName(expected);
    }
    for (size_t i = 0; i < posted.size(); ++i) {
        const Fate expected = kStationary[i].fate;
        const Fate got = posted[i]->isDead ? Dies : posted[i]->isHiding ? Startled : Untouched;
        EXPECT_EQ(got, expected) << "a posted soldier " << kStationary[i].distance << " m from the blast "
                                 << FateName(got) << ", should be: " << FateName(expected);
    }
}

TEST_F(WarheadRows, AStrikeOnSoldiersAloneShowsTheirLinesOnTheFeed) {
    // No vehicle is hit, so no vehicle report starts the feed: the strike itself must, or the player never
    // sees the "SOLDIER ELIMINATED" lines of the kills.
    roster->killFeed->feedElement = HandleTo(scene().CreateObject("Line"));
    std::vector<game::Soldier*> soldiers;
    for (float distance : {1.5f, 2.0f, 30.0f}) {
        SceneObject* o = Place("Walking Rifleman", distance);
        ASSERT_TRUE(o);
        auto* s = o->Get<game::Soldier>();
        s->isDropper = false;  // as a kamikaze mission scene sets its soldiers
        s->isKamikaze = true;
        s->killFeed = HandleTo(roster->killFeed.Get());
        soldiers.push_back(s);
    }
    Settle();
    Strike();
    runtime.RunSeconds(2);
    int shown = 0;
    for (const auto& line : roster->killFeed->spawnedLines)
        if (line && line->ActiveSelf()) ++shown;
    EXPECT_EQ(roster->killFeed->spawnedLines.size(), 2u) << "one line per soldier killed";
    EXPECT_EQ(shown, 2) << "the kills of a strike that hit no vehicle stayed hidden on the feed";
}

INSTANTIATE_TEST_SUITE_P(EveryWarhead, WarheadRows, ::testing::Range(0, 4),
                         [](const ::testing::TestParamInfo<int>& info) {
                             std::string name = kWarheads[info.param];
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

}  // namespace
}  // namespace drone_test
