// When the kamikaze drone's warhead goes off, and what a detonation hands on: the report to the vehicle,
// the thrown armour, the penetration flag, the observation drone and the explosion effect.
#include "Scripts/drones/DroneExplosion.h"
#include "Scripts/drones/ReconScript.h"
#include "Scripts/modes/MissionScript.h"
#include "Scripts/targets/InfantryComponents.h"
#include "Scripts/targets/Vehicle.h"
#include "Scripts/targets/VehicleComponents.h"
#include "Scripts/targets/VehiclePart.h"
#include "engine/physics/SphereShape.h"
#include "tests/drones/DroneFixture.h"

namespace drone_test {
namespace {

// Builds a small range with ground, a map boundary and a switched-off observation drone, then
// sends drones into it and looks at what is left. A test usually places a vehicle with
// MakeVehicle, launches with Coasting, keeps a handle to the drone, runs time with Fly and asks
// Detonated. The handle matters because a detonation destroys the drone, after which the raw
// DroneScript pointer must not be used. The last two tests skip the flight and exercise the
// penetration ray and the explosion effect directly.
class DroneStrike : public DroneFixture {
protected:
    DroneStrike() {
        game::RegisterVehicleComponents(runtime.Types());
        game::RegisterInfantryComponents(runtime.Types());
        SceneObject* ground = scene().CreateObject("Ground");
        ground->SetTag("Ground");
        // The box is 1 m thick, so centring it at -0.5 puts its top at y = 0 and drone heights can
        // be read as heights above ground.
        ground->SetPosition(Vec3(0, -0.5f, 0));
        ground->Add<BoxShape>()->size = Vec3(200, 1, 200);
        SceneObject* bounds = scene().CreateObject("Edge");
        bounds->SetTag("Bounds");
        bounds->SetPosition(Vec3(-40, 10, 0));
        bounds->Add<BoxShape>()->size = Vec3(1, 20, 200);

        // The observation drone with its marker and camera, switched off until a strike.
        SceneObject* recon = scene().CreateObject("Observation Drone");
        recon->SetPosition(Vec3(0, 60, 0));
        marker = scene().CreateObject("Explosion Position");
        SceneObject* cam = scene().CreateObject("Recon Camera", recon);
        auto* r = recon->Add<game::ReconScript>();
        r->explosionPosition = marker->Self();
        r->Camera = cam->Self();
        // Switched off only after its marker and camera are assigned, so a strike that activates
        // it finds both in place.
        recon->SetActive(false);
        roster->bayraktar = recon->Self();
    }

    // A vehicle at x = 20: a hull with a "Damage" part, a plain hull shape, an ammunition rack behind the
    // front plate and two armour plates side by side.
    game::Vehicle* MakeVehicle() {
        SceneObject* v = scene().CreateObject("T-72");
        v->SetPosition(Vec3(20, 0, 0));
        auto* body = v->Add<RigidBody>();
        body->mass = 40000;
        // A kinematic hull stays put under contact and blast, so a plate that changes its position
        // has really come off.
        body->isKinematic = true;
        auto* vehicle = v->Add<game::Vehicle>();
        vehicle->Name = "T-72";
        vehicle->Health = 100;
        // Tag and part are separate arguments because the drone treats them differently. A null
        // `part` leaves the shape without a VehiclePart, as with bare hull and armour.
        auto shape = [&](const char* name, const char* tag, Vec3 at, Vec3 size, const char* part) {
            SceneObject* o = scene().CreateObject(name, v);
            o->SetTag(tag);
            o->SetLayer(layers::FromName("Vehicle"));
            o->SetLocalPosition(at);
            o->Add<BoxShape>()->size = size;
            if (part) o->Add<game::VehiclePart>()->part = part;
            return o;
        };
        shape("Hull", "Vehicle", Vec3(0, 1, 0), Vec3(3, 2, 6), "Damage");
        shape("Plain Hull", "Vehicle", Vec3(0, 2.5f, 0), Vec3(2, 1, 2), nullptr);
        // The rack and the next box are opposites: this one is an "Ammo" part under the tag
        // "Vehicle", the other carries the tag "Ammo" and no part. Together they show which of the
        // two a check goes by.
        shape("Ammo Rack", "Vehicle", Vec3(-2.3f, 1, 0), Vec3(0.4f, 1, 1), "Ammo");
        shape("Tagged Box", "Ammo", Vec3(0, 1, 4), Vec3(1, 1, 1), nullptr);
        // Each call of MakeVehicle points `plate` and `neighbour` at its newest vehicle, so they
        // are valid only while that vehicle exists.
        plate = shape("Plate", "Armor", Vec3(0, 1, -3.3f), Vec3(2, 1, 0.2f), nullptr);
        neighbour = shape("Plate 2", "Armor", Vec3(2.2f, 1, -3.3f), Vec3(2, 1, 0.2f), nullptr);
        return vehicle;
    }

    // A drone coasting at `velocity` with no thrust or gravity, so its speed at contact is known.
    game::DroneScript* Coasting(Vec3 at, Vec3 velocity, Quat rotation = Quat(1, 0, 0, 0)) {
        game::DroneScript* d = SpawnDrone(at, rotation);
        // Matches no flight mode, so no mode adds thrust or control. It is written directly
        // because FlightModeChange ignores an invalid index.
        d->flightModeIndex = -1;
        Settle();
        d->rb->useGravity = false;
        // Set last, so nothing that happens during Settle can alter the contact speed.
        d->rb->SetVelocity(velocity);
        return d;
    }
    // An emptied handle only says that the object is gone, so ask before the test destroys the
    // drone itself.
    bool Detonated(const Handle<SceneObject>& drone) { return !drone; }
    void Fly(double seconds) { runtime.RunSeconds(seconds); }

    SceneObject* marker = nullptr;
    SceneObject* plate = nullptr;
    SceneObject* neighbour = nullptr;
};

// The cases sit on either side of 10 m/s. Even the slowest covers 0.99 m in the 0.1 s flown, more
// than its 0.55 m height, so a drone that survives has touched the ground and not merely fallen
// short.
TEST_F(DroneStrike, GroundContactDetonatesOnlyAboveTheSpeedThreshold) {
    struct Case {
        float speed;
        bool detonates;
    };
    for (Case c : {Case{9.9f, false}, Case{10.1f, true}, Case{30, true}}) {
        game::DroneScript* d = Coasting(Vec3(0, 0.55f, 0), Vec3(0, -c.speed, 0));
        Handle<SceneObject> drone = d->Object().Self();
        Fly(0.1);
        EXPECT_EQ(Detonated(drone), c.detonates) << "touching the ground at " << c.speed << " m/s";
        // Only a survivor needs removing, and it is reached through the handle because `d` dangles
        // after a detonation.
        if (drone) scene().Destroy(drone.Get());
        Settle();
    }
}

TEST_F(DroneStrike, BoundsNeverDetonateEvenAtHighSpeed) {
    // The boundary's near face is at x = -39.5, 1.5 m from the start, and the speed is ten times
    // what sets the warhead off on the ground.
    game::DroneScript* d = Coasting(Vec3(-38, 10, 0), Vec3(-100, 0, 0));
    Handle<SceneObject> drone = d->Object().Self();
    Fly(0.1);
    EXPECT_FALSE(Detonated(drone)) << "a map boundary set the warhead off";
}

TEST_F(DroneStrike, AHitOnAVehiclePartIsReportedAndHandsTheViewToTheObservationDrone) {
    game::Vehicle* vehicle = MakeVehicle();
    // The half turn points the nose along -z, towards the hull face at z = 3. At 3 m/s the drone
    // is well below the ground threshold, so the detonation must come from touching the vehicle.
    game::DroneScript* d = Coasting(Vec3(20, 1, 3.6f), Vec3(0, 0, -3), QuatFromEuler(Vec3(0, 180, 0)));
    Handle<SceneObject> drone = d->Object().Self();
    Handle<SceneObject> fpvCamera = d->thisCamera;
    // Fixes the effect's name, since the last check looks it up in the scene by that name.
    d->explosion = "Explosion PG-7V";
    Fly(0.2);
    ASSERT_TRUE(Detonated(drone)) << "touching a vehicle should detonate at any speed";
    EXPECT_LT(vehicle->Health, 100) << "the vehicle did not receive the hit";
    EXPECT_TRUE(roster->bayraktar->ActiveSelf()) << "the observation drone should take over the view";
    EXPECT_EQ(glitch->vignette + glitch->grain, 0)
        << "the observation drone's picture kept the FPV link's look";
    EXPECT_EQ(marker->Parent(), &vehicle->Object()) << "the marker should ride with the vehicle hit";
    EXPECT_NEAR(marker->Position().z, 3.2f, 0.3f);
    EXPECT_TRUE(scene().Find("Explosion PG-7V")) << "the explosion effect was not spawned";
}

TEST_F(DroneStrike, TouchesThatDetonateWithoutAReport) {
    struct Case {
        const char* what;
        Vec3 at;
        Vec3 velocity;
        bool killVehicleFirst;
    };
    // Each case in its own scene so one blast cannot reach the next vehicle.
    for (Case c : {Case{"a plain hull shape", Vec3(20, 3.55f, 0), Vec3(0, -2, 0), false},
                   Case{"a destroyed vehicle's part", Vec3(20, 1, 3.6f), Vec3(0, 0, -2), true},
                   Case{"an armour plate at 1 m/s", Vec3(20, 1, -4), Vec3(0, 0, 1), false}}) {
        game::Vehicle* vehicle = MakeVehicle();
        if (c.killVehicleFirst) vehicle->Health = 0;
        // Read after the optional kill, so the destroyed vehicle is compared with 0 and the others
        // with 100.
        float before = vehicle->Health;
        game::DroneScript* d = Coasting(c.at, c.velocity);
        Handle<SceneObject> drone = d->Object().Self();
        Fly(0.3);
        EXPECT_TRUE(Detonated(drone)) << c.what << " should set the warhead off";
        EXPECT_EQ(vehicle->Health, before) << c.what << " should not be reported to the vehicle";
        // The next case builds its vehicle in the same place, so the old one has to go first or
        // the two would overlap.
        scene().Destroy(&vehicle->Object());
        Settle();
    }
}

// The drone meets only the plate at x = 20; the neighbour's centre is 2.2 m to the side. Neither
// plate starts with a RigidBody, so finding one afterwards shows that the detonation detached it.
// The hull's health must stay at 100.
TEST_F(DroneStrike, ArmourPlatesAndTheirNeighboursAreTornLoose) {
    game::Vehicle* vehicle = MakeVehicle();
    game::DroneScript* d = Coasting(Vec3(20, 1, -4), Vec3(0, 0, 1));
    Handle<SceneObject> drone = d->Object().Self();
    // Copied before the flight as the reference for how far each plate was thrown.
    Vec3 plateAt = plate->Position(), neighbourAt = neighbour->Position();
    Fly(0.3);
    ASSERT_TRUE(Detonated(drone));
    for (auto [p, at] : {std::pair{plate, plateAt}, std::pair{neighbour, neighbourAt}}) {
        ASSERT_TRUE(p->Get<RigidBody>()) << p->Name() << " should have been given a body of its own";
        EXPECT_GT(glm::distance(p->Position(), at), 0.1f) << p->Name() << " should be thrown off the hull";
    }
    EXPECT_EQ(vehicle->Health, 100);
}

TEST_F(DroneStrike, PenetrationNeedsAnAmmoPartAheadNotJustTheTag) {
    struct Case {
        const char* what;
        Vec3 at;
        Vec3 euler;
        float reach;
        bool penetrates;
    };
    // From the left side facing +x the rack lies behind the hull; from the front facing -z only a box
    // tagged "Ammo" lies ahead.
    game::Vehicle* vehicle = MakeVehicle();
    (void)vehicle;
    // The rack's near face is at x = 17.5, 0.6 m ahead of the drone, so a reach of 2 finds it and
    // 0.3 does not. In the last case the tagged box starts 0.7 m ahead, well within reach, but has
    // no VehiclePart and so must not count.
    for (Case c : {Case{"the ammunition rack behind the side", Vec3(16.9f, 1, 0), Vec3(0, 90, 0), 2, true},
                   Case{"the same rack out of reach", Vec3(16.9f, 1, 0), Vec3(0, 90, 0), 0.3f, false},
                   Case{"a box only tagged Ammo", Vec3(20, 1, 5.2f), Vec3(0, 180, 0), 2, false}}) {
        game::DroneScript* d = SpawnDrone(c.at, QuatFromEuler(c.euler));
        d->Object().Get<RigidBody>()->isKinematic = true;
        Settle();
        // Set after Settle, because set-up may choose this distance from the loadout.
        d->penetrationDistance = c.reach;
        d->RaycastPenetration();
        EXPECT_EQ(d->penetration, c.penetrates) << c.what;
        scene().Destroy(&d->Object());
        Settle();
    }
}

TEST_F(DroneStrike, TheExplosionEffectReportsAmmunitionAlongTheNormal) {
    MakeVehicle();
    LogCapture log;
    // The same pose as the box case above, where the drone's own ray reports no penetration. The
    // only ammunition on this line is the box with the tag, so the effect must accept the tag by
    // itself. The log capture is opened first so that it catches the message.
    SceneObject* e = scene().Spawn("Explosion PG-7V", Vec3(20, 1, 5.2f), QuatFromEuler(Vec3(0, 180, 0)));
    ASSERT_TRUE(e && e->Get<game::DroneExplosion>());
    Settle();
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Hit an Ammo object!"));
}

}  // namespace
}  // namespace drone_test
