// The rocket-launcher drone and its rockets: which tube fires, the buttons, the recoil, the tube slider,
// what a rocket reports when it strikes, and a rocket that outlives the launcher that fired it.
#include <cmath>

#include "Scripts/drones/Jammer.h"
#include "Scripts/drones/LauncherDrone.h"
#include "Scripts/drones/RocketScript.h"
#include "Scripts/modes/Freeplay.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/ui/Slider.h"
#include "tests/drones/StrikeRange.h"

namespace drone_test {
namespace {

// Exercises a launcher drone by spawning it from its template, firing with direct LaunchRocket
// calls and inspecting the rockets, buttons, recoil and struck vehicle that result. Tests that
// need a still platform take HeldLauncher, which strips gravity and lift from what SpawnLauncher
// returns; the hover test keeps both and flies on an injected throttle. Flying bypasses the
// launcher and throws a rocket straight at a target. Effects that need simulated time are checked
// after Settle, StepOnce or Fly, and loops that reuse the scene destroy their objects before the
// next case.
class Launcher : public StrikeRange {
protected:
    // Returns null if the object or its component is missing. Settle runs before the pointer is
    // handed out, so a loadout choice has to be in the scene before this call, as the armament
    // test does.
    game::LauncherDrone* SpawnLauncher(Vec3 at = Vec3(0, 10, 0), Quat rotation = Quat(1, 0, 0, 0)) {
        SceneObject* o = scene().Spawn("Launcher Drone", at, rotation);
        EXPECT_TRUE(o) << "the launcher drone template did not spawn";
        game::LauncherDrone* d = o ? o->Get<game::LauncherDrone>() : nullptr;
        Settle();
        return d;
    }
    // A launcher held still in the air, so shots and kicks are all that moves it.
    game::LauncherDrone* HeldLauncher(Vec3 at = Vec3(0, 10, 0)) {
        game::LauncherDrone* d = SpawnLauncher(at);
        d->rb->useGravity = false;
        // Lift is throttle_force times the stick plus baseline_throttle, so both must be zero; a
        // throttle held later then changes the readouts without lifting the drone.
        d->throttle_force = d->baseline_throttle = 0;
        return d;
    }
    // Holds the throttle stick at `value` (yaw and the other stick centred) until changed.
    void HoldThrottle(game::LauncherDrone* d, float value) {
        for (auto [stick, v] : {std::pair{d->throttle_yaw_joystick.Get(), Vec2(0, value)},
                                std::pair{d->pitch_roll_joystick.Get(), Vec2(0)}}) {
            input::InputEvent e;
            e.kind = input::InputEventKind::ScriptedJoystick;
            e.text = stick->Object().Path();
            e.value = v;
            input::InputSystem::Of(runtime)->Inject(e);
        }
        Settle();
    }
    // Maps an angle from 0..360 to a signed one, so a slight backward pitch read as 350 becomes
    // -10 and passes a limit on its absolute value; 10 stays 10.
    static float NormalizeDegrees(float a) { return a > 180 ? a - 360 : a; }
    std::vector<game::RocketScript*> Rockets() { return scene().FindComponents<game::RocketScript>(); }
    // A rocket from its template, already flying at `velocity`, without gravity.
    game::RocketScript* Flying(const char* name, Vec3 at, Vec3 velocity) {
        SceneObject* o = scene().Spawn(name, at, LookRotation(glm::normalize(velocity)));
        EXPECT_TRUE(o) << name << " did not spawn";
        auto* body = o->Get<RigidBody>();
        body->useGravity = false;
        body->SetVelocity(velocity);
        return o->Get<game::RocketScript>();
    }
};

TEST_F(Launcher, TubesFireSecondThenFirstAndTheFireButtonGivesWayToNext) {
    struct Case {
        int rockets;
        std::vector<int> tubeOfPress;  // 2 or 1 for a rocket from that tube, 0 for none
    };
    // Both counts give the same tubes but differ on the third press: with 2 the count is already 0
    // and nothing happens, with 3 a counted shot is left but no tube.
    for (const Case& c : {Case{2, {2, 1, 0}}, Case{3, {2, 1, 0}}}) {
        game::LauncherDrone* d = HeldLauncher();
        d->rocketsLeft = c.rockets;
        // Copied before the first shot: no frame runs between presses, so these stay the muzzle
        // positions for the whole case.
        const Vec3 muzzle1 = d->rocketOrigin_1->Position(), muzzle2 = d->rocketOrigin_2->Position();
        for (size_t press = 0; press < c.tubeOfPress.size(); ++press) {
            const size_t before = Rockets().size();
            const Vec3 spinBefore = d->rb->AngularVelocity();
            d->LaunchRocket();
            const auto rockets = Rockets();
            const int tube = c.tubeOfPress[press];
            const std::string what =
                std::to_string(c.rockets) + " rockets, press " + std::to_string(press + 1);
            ASSERT_EQ(rockets.size(), before + (tube ? 1 : 0)) << what;
            if (tube) {
                // Relies on the newest rocket being last in the component search.
                const Vec3 at = rockets.back()->Object().Position();
                EXPECT_LT(glm::distance(at, tube == 1 ? muzzle1 : muzzle2), 1e-4f) << what << ": wrong tube";
            }
            // Every counted shot kicks the drone back; a press with nothing left does nothing at all.
            const bool shot = static_cast<int>(press) < c.rockets;
            EXPECT_EQ(glm::length(d->rb->AngularVelocity() - spinBefore) > 1e-4f, shot) << what << ": recoil";
            // With 2 rockets this turns true on the second press (1 + 1 >= 2), with 3 on the
            // third, so FIRE stays up after both tubes are empty while a counted shot remains.
            const bool spent = static_cast<int>(press) + 1 >= c.rockets;
            EXPECT_EQ(d->launchButton->ActiveSelf(), !spent) << what << ": FIRE button";
            EXPECT_EQ(d->nextButton->ActiveSelf(), spent) << what << ": NEXT button";
        }
        EXPECT_EQ(d->rocketsLeft, 0);
        for (auto* r : Rockets())
            scene().Destroy(&r->Object());
        scene().Destroy(&d->Object());
        Settle();
    }
}

TEST_F(Launcher, ThePressWithNoTubeLeftStillKicksButLaunchesNothing) {
    game::LauncherDrone* d = HeldLauncher();
    // One more than the two tubes, so the third press gets past the count and reaches a launcher
    // with no tube to fire.
    d->rocketsLeft = 3;
    d->LaunchRocket();
    d->LaunchRocket();
    const size_t fired = Rockets().size();
    const Vec3 spin = d->rb->AngularVelocity();
    d->LaunchRocket();
    EXPECT_EQ(Rockets().size(), fired) << "a third rocket left a launcher with two tubes";
    EXPECT_GT(glm::length(d->rb->AngularVelocity() - spin), 1e-4f) << "the third shot should still kick";
    EXPECT_EQ(d->rocketTubeIndex, -2);
}

TEST_F(Launcher, TheSliderTiltsTheTubesAndRocketsLeaveAlongTheMuzzle) {
    game::LauncherDrone* d = HeldLauncher();
    d->pitchSlider->SetValue(30);
    EXPECT_NEAR(d->tubeTransform->LocalEulerAngles().x, 30, 1e-3f);
    // Read from the second muzzle, since that tube fires first, and before the launch, whose
    // recoil turns the drone.
    const Vec3 along = d->rocketOrigin_2->Forward();
    // The y of the forward direction after a 30 degree tilt is about -sin 30 = -0.5, so -0.4
    // leaves a little room.
    EXPECT_LT(along.y, -0.4f) << "tubes tilted 30 degrees down should point below the horizon";
    d->LaunchRocket();
    StepOnce();
    ASSERT_EQ(Rockets().size(), 1u);
    const Vec3 v = Rockets()[0]->Object().Get<RigidBody>()->Velocity();
    EXPECT_GT(glm::dot(glm::normalize(v), along), 0.99f) << "the rocket did not leave along its tube";
    EXPECT_GT(glm::length(v), 20) << "the launch impulse is missing";
}

TEST_F(Launcher, ArmamentIndexPicksTheRocketAndItsModel) {
    for (int index : {0, 1}) {
        SceneObject* controller = scene().CreateObject("Free Play");
        auto* freeplay = controller->Add<game::Freeplay>();
        Settle();  // free play starts on its own first frame; the loadout's choice comes after
        // Set before SpawnLauncher, whose Settle lets the new drone start and pick up the choice.
        freeplay->droneSelected = index;
        game::LauncherDrone* d = SpawnLauncher();
        EXPECT_EQ(d->rocket, index == 0 ? "Rocket RPG26" : "Rocket AT4");
        EXPECT_TRUE(d->warheadModel[index]->ActiveSelf());
        EXPECT_FALSE(d->warheadModel[1 - index]->ActiveSelf());
        scene().Destroy(&d->Object());
        scene().Destroy(controller);
        Settle();
    }
}

TEST_F(Launcher, KeepsHoveringWhileItsRocketsFly) {
    game::LauncherDrone* d = SpawnLauncher(Vec3(0, 10, 0));
    // The throttle a pilot holds to hover: lift equal to weight.
    const float hover = (d->rb->mass * 9.81f - d->baseline_throttle) / d->throttle_force;
    HoldThrottle(d, hover);
    d->rocketsLeft = 2;
    Fly(0.5);
    d->LaunchRocket();
    Fly(0.5);
    d->LaunchRocket();
    Fly(2.0);
    ASSERT_TRUE(d->Object().Self()) << "the launcher should never detonate";
    EXPECT_NEAR(d->Object().Position().y, 10, 1.0f) << "the launcher fell or climbed away after firing";
    EXPECT_LT(std::fabs(NormalizeDegrees(d->Object().LocalEulerAngles().x)), 10)
        << "the recoil left the launcher pitched over";
    EXPECT_EQ(Text(d->rotorSpeedUI), "S " + std::to_string(static_cast<int>(std::lround(hover * 50 + 10))));
}

TEST_F(Launcher, ReadoutsAndJammingFollowTheKamikazeRules) {
    // Worked through: 3 m gives 2 + 30 = 32 and 30 m gives 20 + 30 = 50, while 70 m takes the
    // fixed 63. Stick values 0, 0.5 and 1 give rotor readings of 10, 35 and 60, and the voltage
    // climbs with them.
    struct Case {
        float height;
        float throttle;
        const char* signal;
        const char* rotor;
        const char* battery;
    };
    // Signal: round(h / 1.5) + 30 up to 50 m, 63 above; rotor: round(|T| 50 + 10); battery from the rotor.
    for (const Case& c : {Case{3, 0, "32", "S 10", "3.81v"}, Case{30, 0.5f, "50", "S 35", "3.83v"},
                          Case{70, 1, "63", "S 60", "3.86v"}}) {
        // The held launcher has no lift, so the throttle cannot carry it off the height that the
        // signal reading depends on.
        game::LauncherDrone* d = HeldLauncher(Vec3(0, c.height, 0));
        HoldThrottle(d, c.throttle);
        StepOnce();
        EXPECT_EQ(Text(d->networkUI), c.signal) << "at " << c.height << " m";
        EXPECT_EQ(Text(d->rotorSpeedUI), c.rotor) << "throttle " << c.throttle;
        EXPECT_EQ(Text(d->batteryUI), c.battery) << "throttle " << c.throttle;
        scene().Destroy(&d->Object());
        Settle();
    }
    SceneObject* jammerObject = scene().CreateObject("Jammer");
    jammerObject->SetPosition(Vec3(0, 10, 5));
    jammerObject->Add<game::Jammer>()->jammingDistance = 20;
    game::LauncherDrone* d = HeldLauncher(Vec3(0, 10, 0));
    StepOnce();
    // The expected strength is 1 - 5 / 20 = 0.75, and the screen's jitter and colour drift have to
    // take the same value.
    EXPECT_NEAR(d->distorsionEffect, 0.75f, 1e-3f) << "5 m from a 20 m jammer";
    EXPECT_NEAR(glitch->scanLineJitter, 0.75f, 1e-3f);
    EXPECT_NEAR(glitch->colorDrift, 0.75f, 1e-3f);
}

TEST_F(Launcher, RocketHitsAlwaysPenetrateAndAnythingSetsThemOff) {
    // Starting distances and speeds fit the 0.4 s flight: the slow rocket covers up to 4 m, the
    // one aimed at the hull up to 16 m, and the one above the ground needs about 0.05 s for its 2
    // m. The ground strike leaves the vehicle's 100 points untouched.
    struct Case {
        const char* what;
        const char* rocket;
        Vec3 at, velocity;
        float healthAfter;  // the T-72's hit points
    };
    // The rack is struck from the side with the penetration ray cut to nothing: only the report's own
    // flag can ignite it.
    for (const Case& c :
         {Case{"RPG26 on the ammunition rack", "Rocket RPG26", Vec3(15, 1, 0), Vec3(10, 0, 0), 0},
          Case{"AT4 on the hull", "Rocket AT4", Vec3(20, 1, 8), Vec3(0, 0, -40), 10},
          Case{"RPG26 into the ground", "Rocket RPG26", Vec3(0, 2, 0), Vec3(0, -40, 0), 100}}) {
        game::Vehicle* vehicle = MakeVehicle();
        game::RocketScript* r = Flying(c.rocket, c.at, c.velocity);
        r->penetrationDistance = 0;
        r->penetration = false;  // the report must not depend on the flag
        // A handle reads as empty once its object is destroyed, whereas the raw pointer r would be
        // left dangling after the flight.
        Handle<SceneObject> rocket = r->Object().Self();
        Fly(0.4);
        EXPECT_FALSE(rocket) << c.what << ": the rocket did not go off";
        EXPECT_EQ(vehicle->Health, c.healthAfter) << c.what;
        EXPECT_TRUE(ObservationDroneShown() == false) << c.what << ": a rocket must not switch the view";
        scene().Destroy(&vehicle->Object());
        for (SceneObject* e : {scene().Find("Explosion PG-7V"), scene().Find("Explosion PG7VR")})
            if (e) scene().Destroy(e);
        Settle();
    }
}

TEST_F(Launcher, HitsReportToTheLaunchersOwnFeedAndMoveTheMarker) {
    game::Vehicle* vehicle = MakeVehicle();
    game::LauncherDrone* d = HeldLauncher(Vec3(20, 3, 25));
    // Turned half a circle to face -z, so a launch from z = 25 heads for the tank; the slider at 0
    // keeps the tubes level.
    d->Object().SetRotation(QuatFromEuler(Vec3(0, 180, 0)));
    d->pitchSlider->SetValue(0);
    d->rocketsLeft = 2;
    d->LaunchRocket();
    Fly(1.5);
    ASSERT_TRUE(Rockets().empty()) << "the rocket should have struck the tank";
    EXPECT_LT(vehicle->Health, 100);
    EXPECT_EQ(vehicle->killFeedLauncher.Get(), d->killfeed.Get());
    EXPECT_GE(LinesShown(d->killfeed.Get()), 1) << "the launcher's display showed no line of the hit";
    EXPECT_EQ(marker->Parent(), &vehicle->Object())
        << "the observation drone's marker should ride with the tank";
    EXPECT_TRUE(d->Object().Self()) << "the launcher keeps flying after its rocket hits";
}

TEST_F(Launcher, ARocketStillResolvesItsHitAfterNextRemovedTheLauncher) {
    game::Vehicle* vehicle = MakeVehicle();
    game::LauncherDrone* d = HeldLauncher(Vec3(20, 3, 25));
    d->Object().SetRotation(QuatFromEuler(Vec3(0, 180, 0)));
    d->pitchSlider->SetValue(0);
    // A single rocket makes this the last shot, which brings up NEXT as the assertion below
    // requires.
    d->rocketsLeft = 1;
    d->LaunchRocket();
    ASSERT_TRUE(d->nextButton->ActiveSelf());
    Handle<SceneObject> launcher = d->Object().Self();
    // No flight time passes between the shot and the switch, so the rocket is still on its way
    // when the launcher is removed.
    d->SwitchToRecon();
    Settle();
    ASSERT_FALSE(launcher) << "NEXT should remove the launcher";
    EXPECT_TRUE(ObservationDroneShown()) << "NEXT should hand the view to the observation drone";
    Fly(2.0);
    EXPECT_TRUE(Rockets().empty()) << "the orphaned rocket never went off";
    EXPECT_LT(vehicle->Health, 100) << "the orphaned rocket's hit was lost";
    EXPECT_EQ(marker->Parent(), &vehicle->Object())
        << "the observation drone should watch the tank that was hit";
    EXPECT_GE(LinesShown(roster->killFeed.Get()), 1)
        << "with the launcher gone the observation drone's display should show the hit";
}

TEST_F(Launcher, AKamikazeTemplateWithATubeFiresWhileOneWithoutOnlyWarns) {
    game::DroneScript* d = SpawnDrone();
    Settle();
    d->rb->useGravity = false;
    {
        // The capture lives in its own block, so the warning is looked for among the messages of
        // this first, unequipped press.
        LogCapture log;
        d->LaunchRocket();
        EXPECT_TRUE(
            log.Contains(LogLevel::Warning, "Launcher, rocket, or rocket origin not set up properly."));
        EXPECT_TRUE(Rockets().empty());
    }
    SceneObject* muzzle = scene().CreateObject("Muzzle", &d->Object());
    muzzle->SetLocalPosition(Vec3(0, -0.3f, 1));
    d->isLauncher = true;
    d->rocket = "Rocket AT4";
    d->rocketOrigin = muzzle->Self();
    d->rocketForce = 100;
    d->blowBackForce = 0.5f;
    for (int press = 1; press <= 3; ++press)
        d->LaunchRocket();
    ASSERT_EQ(Rockets().size(), 3u) << "the kamikaze tube keeps no count";
    // No frame has run since the presses, so the first rocket is still at the muzzle.
    EXPECT_LT(glm::distance(Rockets()[0]->Object().Position(), muzzle->Position()), 1e-4f);
    EXPECT_FALSE(Rockets()[0]->launcherDrone) << "the kamikaze tube links no launcher";
    EXPECT_GT(glm::length(d->rb->AngularVelocity()), 1e-3f) << "no recoil";
}

}  // namespace
}  // namespace drone_test
