// The drone's heads-up display, set-up and operations: readouts, horizon, routines, crosshairs, stored
// settings and the jamming distortion.
#include <cmath>

#include "Scripts/drones/Jammer.h"
#include "Scripts/modes/MissionScript.h"
#include "Scripts/shared/Angles.h"
#include "engine/audio/SoundSource.h"
#include "engine/ui/Widget.h"
#include "tests/drones/DroneFixture.h"

namespace drone_test {
namespace {

// Puts a drone in a known pose, feeds it stick input, stored settings or nearby jammers, advances
// the simulation and reads back texts, widget angles, sound pitch and the picture effects in
// `glitch`. The usual order is spawn, Settle so that set-up runs, change one input, StepOnce,
// check. Values that set-up reads must therefore be in place before Settle, and values it might
// overwrite are written after it. Tests that spawn a drone per case destroy it and settle again,
// because `glitch`, `roster` and the preferences are shared by the whole test. DroneJamming builds
// on HeldDrone in the same way.
class DroneHud : public DroneFixture {
protected:
    // A drone held still by a kinematic body, so the HUD sees exactly the pose a test gives it.
    game::DroneScript* HeldDrone(Vec3 at = Vec3(0, 10, 0), Vec3 euler = Vec3(0)) {
        game::DroneScript* d = SpawnDrone(at, QuatFromEuler(euler));
        // Kinematic before Settle, so gravity cannot pull the drone off the requested pose while
        // set-up runs.
        d->Object().Get<RigidBody>()->isKinematic = true;
        Settle();
        return d;
    }
};

// Only the size of the throttle counts, so -1 must read the same as 1. The rotor figure fits 10 +
// 50 * |T|: at 0.31 that is 25.5, shown as 26. The rotor speed fits 1100 + 2500 * |T|, which gives
// 1875 there.
TEST_F(DroneHud, RotorAndBatteryReadoutsFollowTheThrottle) {
    struct Case {
        float throttle;
        const char* rotor;
        const char* battery;
        float rotorsSpeed;
    };
    // One drone serves all the cases, so each step also has to replace the texts left by the
    // previous throttle.
    game::DroneScript* d = HeldDrone();
    for (Case c :
         {Case{0, "S 10", "3.81v", 1100}, Case{1, "S 60", "3.86v", 3600}, Case{-1, "S 60", "3.86v", 3600},
          Case{0.5f, "S 35", "3.83v", 2350}, Case{0.31f, "S 26", "3.82v", 1875}}) {
        Sticks(d, Vec2(0, c.throttle), Vec2(0));
        StepOnce();
        EXPECT_EQ(Text(d->rotorSpeedUI), c.rotor) << "throttle " << c.throttle;
        EXPECT_EQ(Text(d->batteryUI), c.battery) << "throttle " << c.throttle;
        EXPECT_NEAR(d->rotorsSpeed, c.rotorsSpeed, 0.01f);
    }
}

TEST_F(DroneHud, RotorsSpinAboutTheirOwnBackwardAxis) {
    game::DroneScript* d = HeldDrone();
    SceneObject* rotor = d->rotor.at(0).Get();
    // Copied before the step, since the expected pose is built from the rotor's starting rotation
    // and not from identity.
    Quat before = rotor->LocalRotation();
    StepOnce();
    // Idle: 1100 degrees a second for one 0.02 s step, about the rotor's own -z.
    Quat turned = before * AngleAxis(-22.0f, Vec3(0, 0, 1));
    // Compare where the rotor's blades point: its local x axis in the parent frame.
    EXPECT_LT(Angle(rotor->LocalRotation() * Vec3(1, 0, 0), turned * Vec3(1, 0, 0)), 0.05f);
    // Guards the check above: if the blade axis lay along the spin axis, the two directions would
    // agree even for a rotor that never turned.
    EXPECT_GT(Angle(before * Vec3(1, 0, 0), turned * Vec3(1, 0, 0)), 21.9f);
}

TEST_F(DroneHud, SignalStrengthGrowsWithHeightUpTo50m) {
    struct Case {
        float height;
        const char* shown;
    };
    for (Case c : {Case{0, "30"}, Case{30, "50"}, Case{60, "63"}, Case{50, "63"}, Case{2.25f, "32"},
                   Case{3.75f, "32"}}) {
        game::DroneScript* d = HeldDrone(Vec3(0, c.height, 0));
        StepOnce();
        EXPECT_EQ(Text(d->networkUI), c.shown) << "height " << c.height;
        scene().Destroy(&d->Object());
        Settle();
    }
}

// The roll is divided by five, rounded and multiplied back: 12.5 gives 2.5, which goes to 2 and so
// to 10 degrees, while -7.5 gives -1.5, which goes to -2 and so to -10. The order of the cases
// matters, because 25 and -30 lie outside the range and must keep the -10 left by the case before
// them.
TEST_F(DroneHud, HorizonStepsByFiveDegreesTiesToEvenAndHoldsOutsideTwenty) {
    struct Case {
        float roll;
        float line;  // expected on-screen angle of the line, degrees in (-180, 180]
    };
    game::DroneScript* d = HeldDrone();
    SceneObject* line = d->tiltLine.Get();
    SceneObject* marker = line->Find("Left Marker");
    ASSERT_TRUE(marker);
    // The marker is found under the line, so it would tilt along with it. Its screen angle is
    // noted while the drone is level and must survive each roll.
    float markerAngle = ui::CanvasAngle(*marker);
    for (Case c : {Case{12.4f, 10}, Case{12.5f, 10}, Case{17.6f, 20}, Case{-7.5f, -10}, Case{25, -10},
                   Case{-30, -10}}) {
        d->Object().SetLocalEulerAngles(Vec3(0, 0, c.roll));
        StepOnce();
        // Normalised so that a line at -10 degrees is not compared as 350.
        EXPECT_NEAR(game::NormalizeAngle(ui::CanvasAngle(*line)), c.line, 0.01f) << "roll " << c.roll;
        EXPECT_NEAR(ui::CanvasAngle(*marker), markerAngle, 0.01f) << "the markers must not tilt on screen";
    }
}

// A roll of 30 is past the range in which the horizon line moves, yet the roll image must still
// show it in full.
TEST_F(DroneHud, AttitudeImagesTurnByPitchAndRoll) {
    game::DroneScript* d = HeldDrone(Vec3(0, 10, 0), Vec3(20, 0, 30));
    StepOnce();
    EXPECT_NEAR(ui::CanvasAngle(*d->pitch_Image), 20, 0.05f);
    EXPECT_NEAR(ui::CanvasAngle(*d->roll_Image), 30, 0.05f);
}

// The run times add up to 0.5, 0.7, 1.1, 1.3 and 60.3 seconds. The blink flips every 0.6 s and the
// timer changes on whole seconds, so each check stays about 0.1 s or more away from a change and
// frame rounding cannot flip the result.
TEST_F(DroneHud, TimerAndLowBatteryBlinkRunFromTheFirstFrame) {
    game::DroneScript* d = HeldDrone();
    std::string sceneText = Text(d->timer);
    runtime.RunSeconds(0.5);
    EXPECT_EQ(Text(d->timer), sceneText) << "the timer keeps its scene text during the first second";
    EXPECT_TRUE(d->lowBattery->ActiveSelf());
    runtime.RunSeconds(0.2);  // 0.7 s: first half-period over
    EXPECT_FALSE(d->lowBattery->ActiveSelf());
    runtime.RunSeconds(0.4);  // 1.1 s
    EXPECT_EQ(Text(d->timer), "00:01");
    runtime.RunSeconds(0.2);  // 1.3 s: shown again after 1.2 s
    EXPECT_TRUE(d->lowBattery->ActiveSelf());
    runtime.RunSeconds(59);
    EXPECT_EQ(Text(d->timer), "01:00");
}

TEST_F(DroneHud, CrosshairChoiceShowsOnePairAndIgnoresBadIndices) {
    game::DroneScript* d = HeldDrone();
    // Gives one group per crosshair, image digit first and stripe digit second, so "00 11 00 "
    // means only the second pair is on. The stripes are indexed by the image count, so both lists
    // need the same length.
    auto shown = [&] {
        std::string s;
        for (size_t i = 0; i < d->crosshairImage.size(); ++i)
            s += std::string(d->crosshairImage[i]->ActiveSelf() ? "1" : "0") +
                 (d->crosshairStripe[i]->ActiveSelf() ? "1" : "0") + " ";
        return s;
    };
    EXPECT_EQ(shown(), "11 00 00 ");
    // Choices count from 1, which puts 0 and 4 just outside the three pairs. Starting from the
    // second pair also shows up a bad index that falls back to the first.
    d->ChangeCrosshair(2);
    EXPECT_EQ(shown(), "00 11 00 ");
    for (int bad : {0, 4, -1}) {
        d->ChangeCrosshair(bad);
        EXPECT_EQ(shown(), "00 11 00 ") << "ChangeCrosshair(" << bad << ") should leave the crosshair";
    }
}

TEST_F(DroneHud, ResetJoystickCentresBothSticksAndStopsTheDrone) {
    game::DroneScript* d = SpawnDrone(Vec3(0, 20, 0));
    Settle();
    d->throttle_yaw_joystick->SetInput(Vec2(0.5f, 0.5f));
    d->pitch_roll_joystick->SetInput(Vec2(-0.5f, 0.2f));
    d->rb->SetVelocity(Vec3(3, 2, 1));
    d->rb->SetAngularVelocity(Vec3(1, 1, 1));
    d->ResetJoystick();
    // No step runs after the call, so the sticks and the body must already be zeroed when
    // ResetJoystick returns.
    EXPECT_EQ(d->throttle_yaw_joystick->RawInput(), Vec2(0));
    EXPECT_EQ(d->pitch_roll_joystick->RawInput(), Vec2(0));
    EXPECT_EQ(d->rb->Velocity(), Vec3(0));
    EXPECT_EQ(d->rb->AngularVelocity(), Vec3(0));
}

TEST_F(DroneHud, MotorSoundPitchEasesTowardTheThrottle) {
    game::DroneScript* d = HeldDrone();
    auto* sound = d->audioSource1.Get();
    ASSERT_TRUE(sound);
    // Gives the easing a known start. At full throttle the target is 2, so one step closes 4% of
    // the 1.5 gap and lands on 0.56; five seconds of such steps leave practically nothing of it.
    sound->pitch = 0.5f;
    Sticks(d, Vec2(0, 1), Vec2(0));
    StepOnce();
    EXPECT_NEAR(sound->pitch, 0.5f + 1.5f * 0.04f, 1e-4f);  // one step of 0.02 s at rate 2
    runtime.RunSeconds(5);
    EXPECT_NEAR(sound->pitch, 2, 0.01f);
    EXPECT_FLOAT_EQ(d->targetPitch, 2);
}

// A missing sensitivity becomes 1. For the inversion, 1 means on and 0 means off, while the stored
// 2 leaves the template's value alone; it is tried with both template values to tell that apart
// from treating any non-zero number as on.
TEST_F(DroneHud, StoredSettingsAreReadOnTheFirstFrame) {
    struct Case {
        bool hasSensitivity;
        float sensitivity;
        bool hasInvert;
        int invert;
        bool templateInvert;
        float expectSensitivity;
        bool expectInvert;
    };
    for (Case c : {Case{false, 0, false, 0, false, 1, false}, Case{true, 0.4f, true, 1, false, 0.4f, true},
                   Case{true, 2, true, 0, true, 2, false}, Case{false, 0, true, 2, true, 1, true},
                   Case{false, 0, true, 2, false, 1, false}}) {
        // Without this, a key stored by the previous case would still be there in a case that
        // expects it to be absent.
        prefs().DeleteAll();
        if (c.hasSensitivity) prefs().SetFloat("Sensitivity", c.sensitivity);
        if (c.hasInvert) prefs().SetInt("InvertPitch", c.invert);
        game::DroneScript* d = SpawnDrone();
        // Written between the spawn and Settle, so it stands in for the template's value when the
        // stored settings are read.
        d->invertPitch = c.templateInvert;
        Settle();
        EXPECT_FLOAT_EQ(d->sensitivity, c.expectSensitivity);
        EXPECT_EQ(d->invertPitch, c.expectInvert) << "stored InvertPitch " << c.invert;
        scene().Destroy(&d->Object());
        Settle();
    }
}

TEST_F(DroneHud, SetUpSelectsTheLoadoutsWarheadAndClearsTheFeed) {
    // The mission exists before the drone is spawned, so set-up can find the selection. The 2 is
    // used directly as a list index, which makes it the third warhead.
    SceneObject* m = scene().CreateObject("Mission");
    m->Add<game::MissionScript>()->droneSelected = 2;
    roster->killFeed->feedElement = HandleTo(scene().CreateObject("Line"));
    roster->killFeed->Post("Red", "OLD LINE");
    // Proves there was a line to clear; otherwise the empty feed checked below would mean nothing.
    ASSERT_EQ(roster->killFeed->spawnedLines.size(), 1u);
    glitch->SetAll(0.7f);
    game::DroneScript* d = SpawnDrone();
    Settle();
    EXPECT_TRUE(roster->killFeed->spawnedLines.empty()) << "a new drone starts with an empty kill feed";
    EXPECT_FALSE(glitch->AnyActive()) << "a new drone starts with a clean picture";
    EXPECT_EQ(d->droneDamage, d->droneDamages.at(2));
    EXPECT_FLOAT_EQ(d->penetrationDistance, d->penetrationDistances.at(2));
    EXPECT_EQ(d->explosion, d->explosions.at(2));
    for (size_t i = 0; i < d->warheadModel.size(); ++i)
        EXPECT_EQ(d->warheadModel[i]->ActiveSelf(), i == 2) << "warhead model " << i;
}

// No MissionScript is added here, so there is no selection to index the per-warhead lists with,
// and the drone's single fields must come through set-up unchanged.
TEST_F(DroneHud, WithoutAControllerTheWarheadKeepsItsSingleValues) {
    game::DroneScript* d = SpawnDrone();
    Settle();
    EXPECT_FLOAT_EQ(d->penetrationDistance, 1);
    EXPECT_FLOAT_EQ(d->explosiveYield, 10);
    EXPECT_FLOAT_EQ(d->explosiveForce, 4);
    EXPECT_FLOAT_EQ(d->lethalFrag, 4);
    EXPECT_FLOAT_EQ(d->startleDistance, 10);
    EXPECT_EQ(d->droneDamage, 50);
    EXPECT_EQ(d->explosion, "Explosion PG-7V") << "the template's own effect should stand";
}

class DroneJamming : public DroneHud {
protected:
    // Returns the component so that a test can call Die on it while its object stays in the scene.
    game::Jammer* AddJammer(Vec3 at, float distance) {
        SceneObject* o = scene().CreateObject("Jammer");
        o->SetPosition(at);
        auto* j = o->Add<game::Jammer>();
        j->jammingDistance = distance;
        return j;
    }
};

// Intensity is 1 - distance / jammingDistance and never below zero: 10 of 20 m gives 0.5, 30 of 30
// gives 0, and 90 of 30 is held at 0. The strongest jammer is created first, so a computation that
// simply kept the last one would read 0.
TEST_F(DroneJamming, TheStrongestJammerWins) {
    // Dead jammers run no pass of their own, so what shows is the drone's own computation over all.
    AddJammer(Vec3(10, 10, 0), 20)->Die();   // the drone is at half its distance
    AddJammer(Vec3(0, 10, 30), 30)->Die();   // the drone is at its very edge
    AddJammer(Vec3(0, 10, -90), 30)->Die();  // out of reach
    game::DroneScript* d = HeldDrone(Vec3(0, 10, 0));
    StepOnce();
    EXPECT_NEAR(d->distorsionEffect, 0.5f, 1e-5f);
    EXPECT_NEAR(glitch->scanLineJitter, 0.5f, 1e-5f);
    EXPECT_NEAR(glitch->colorDrift, 0.5f, 1e-5f);
}

// The jump fits intensity - 0.9 and the shake intensity - 0.95, each written only above its
// threshold. At 0.97 they are 0.07 and 0.02; at 0.92 the jump drops to 0.02 while the shake is no
// longer written. Only the jitter follows the intensity back to 0, so the cases must run in this
// order.
TEST_F(DroneJamming, JumpAndShakeStartNearFullJammingAndKeepTheirLastValues) {
    struct Case {
        Vec3 at;
        float jitter, jump, shake;
    };
    AddJammer(Vec3(0, 10, 0), 10);
    game::DroneScript* d = HeldDrone(Vec3(0, 10, 0.3f));
    // Intensity 0.97 first, then 0.92, then out of reach: the jump and the shake hold what they had.
    for (Case c : {Case{Vec3(0, 10, 0.3f), 0.97f, 0.07f, 0.02f}, Case{Vec3(0, 10, 0.8f), 0.92f, 0.02f, 0.02f},
                   Case{Vec3(0, 10, 5), 0.5f, 0.02f, 0.02f}, Case{Vec3(0, 10, 40), 0, 0.02f, 0.02f}}) {
        d->Object().SetPosition(c.at);
        StepOnce();
        EXPECT_NEAR(glitch->scanLineJitter, c.jitter, 1e-4f) << "drone at z " << c.at.z;
        EXPECT_NEAR(glitch->verticalJump, c.jump, 1e-4f) << "drone at z " << c.at.z;
        EXPECT_NEAR(glitch->horizontalShake, c.shake, 1e-4f) << "drone at z " << c.at.z;
    }
}

TEST_F(DroneJamming, ADeadJammerStillJamsThroughTheDronesOwnComputation) {
    game::Jammer* j = AddJammer(Vec3(0, 10, 0), 10);
    j->Die();
    game::DroneScript* d = HeldDrone(Vec3(0, 10, 5));
    StepOnce();
    EXPECT_NEAR(d->distorsionEffect, 0.5f, 1e-5f);
}

}  // namespace
}  // namespace drone_test

namespace drone_test {
namespace {

// Grain and vignette belong to the link's look and must not count in AnyActive, which has to stay
// false even while both are above zero.
TEST_F(DroneHud, AWeakLinkDarkensAndGrainsTheFeedNearTheGround) {
    struct Case {
        float height;
        bool grainy;
    };
    for (Case c : {Case{0, true}, Case{10, true}, Case{40, false}}) {
        game::DroneScript* d = HeldDrone(Vec3(0, c.height, 0));
        StepOnce();
        EXPECT_EQ(glitch->grain > 0, c.grainy) << "height " << c.height;
        EXPECT_GT(glitch->vignette, 0) << "the FPV feed always has a faint vignette";
        EXPECT_FALSE(glitch->AnyActive()) << "a weak link is not jamming";
        scene().Destroy(&d->Object());
        Settle();
    }
}

}  // namespace
}  // namespace drone_test
