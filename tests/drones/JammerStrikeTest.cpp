// A kamikaze drone going off next to the shipped jamming station: close enough for the warhead's blast, the
// station is destroyed, burns, and its fire's force field throws the mast, the battery case, the cable drum
// and a loose crate nearby; further off, nothing happens to it.
#include <string>
#include <vector>

#include "Scripts/drones/Jammer.h"
#include "Scripts/modes/MissionScript.h"
#include "Scripts/targets/InfantryComponents.h"
#include "Scripts/targets/VehicleComponents.h"
#include "tests/drones/DroneFixture.h"

namespace drone_test {
namespace {

const char* const kThrown[] = {"Mast", "Battery Case", "Cable Drum"};

class JammerStrike : public DroneFixture {
protected:
    JammerStrike() {
        game::RegisterInfantryComponents(runtime.Types());
        game::RegisterVehicleComponents(runtime.Types());
        SceneObject* ground = scene().CreateObject("Ground");
        ground->SetTag("Ground");
        ground->SetPosition(Vec3(0, -0.5f, 0));
        ground->Add<BoxShape>()->size = Vec3(200, 1, 200);
        mission = scene().CreateObject("Mission")->Add<game::MissionScript>();
        station = scene().Spawn("Jammer Station", Vec3(0), Quat(1, 0, 0, 0));
        crate = scene().Spawn("Wooden Crate", Vec3(-2.5f, 0, 0), Quat(1, 0, 0, 0));
    }

    // The drone falls onto the ground `gap` metres east of the station.
    void StrikeAt(float gap) {
        game::DroneScript* d = SpawnDrone(Vec3(gap, 1.2f, 0));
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

    // How far each piece has moved from where it stood, half a second after the strike.
    std::vector<float> MovedAfterStrike(float gap) {
        std::vector<SceneObject*> pieces;
        for (const char* name : kThrown)
            pieces.push_back(station->Find(name));
        pieces.push_back(crate);
        std::vector<Vec3> before;
        for (SceneObject* p : pieces) {
            EXPECT_TRUE(p);
            before.push_back(p ? p->Position() : Vec3(0));
        }
        StrikeAt(gap);
        for (int i = 0; i < 25; ++i)
            StepOnce();
        std::vector<float> moved;
        for (size_t i = 0; i < pieces.size(); ++i)
            moved.push_back(pieces[i] ? glm::distance(pieces[i]->Position(), before[i]) : 0.0f);
        return moved;
    }

    game::MissionScript* mission = nullptr;
    SceneObject* station = nullptr;
    SceneObject* crate = nullptr;
};

TEST_F(JammerStrike, AStrikeWithinTheBlastsReachWrecksTheStation) {
    ASSERT_TRUE(station && crate);
    auto* jammer = station->Get<game::Jammer>();
    ASSERT_TRUE(jammer);
    mission->droneSelected = 0;  // the standard warhead
    const std::vector<float> moved = MovedAfterStrike(3);

    EXPECT_TRUE(jammer->isDead);
    EXPECT_TRUE(station->Find("Fire")->ActiveInHierarchy()) << "a destroyed station shows no fire";
    for (size_t i = 0; i < moved.size(); ++i)
        EXPECT_GT(moved[i], 0.5f) << (i < 3 ? kThrown[i] : "the crate") << " was not thrown";
    // The mast flies up and off the station rather than sinking into it.
    EXPECT_GT(station->Find("Mast")->Position().y, 0.95f);
}

TEST_F(JammerStrike, TheWarheadDecidesHowCloseItMustGo) {
    struct Case {
        int warhead;
        float gap;  // m from the station's centre to the point of impact
        bool destroyed;
    };
    const Case cases[] = {
        {0, 3.0f, true},   // PG-7V, beside the station
        {0, 6.5f, false},  // PG-7V, out of reach
        {1, 6.5f, true},   // TBG7V reaches further
        {1, 9.5f, false},  // but not this far
        {2, 4.5f, false},  // PG7VR's blast is the tightest
        {3, 5.5f, true},   // OFG7
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("warhead " + std::to_string(c.warhead) + " at " + std::to_string(c.gap) + " m");
        if (station) scene().Destroy(station);
        Settle();
        station = scene().Spawn("Jammer Station", Vec3(0), Quat(1, 0, 0, 0));
        ASSERT_TRUE(station);
        auto* jammer = station->Get<game::Jammer>();
        SceneObject* mast = station->Find("Mast");
        const Vec3 mastAt = mast->Position();
        mission->droneSelected = c.warhead;
        StrikeAt(c.gap);
        for (int i = 0; i < 25; ++i)
            StepOnce();
        EXPECT_EQ(jammer->isDead, c.destroyed);
        EXPECT_EQ(station->Find("Fire")->ActiveInHierarchy(), c.destroyed);
        EXPECT_EQ(glm::distance(mast->Position(), mastAt) > 0.5f, c.destroyed) << "the mast";
    }
}

}  // namespace
}  // namespace drone_test
