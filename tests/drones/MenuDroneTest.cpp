// The menu hangar's drone: rotors spinning about the chosen axis and a steady hover.
#include <gtest/gtest.h>

#include <cmath>

#include "Scripts/drones/MenuDrone.h"
#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace {

using namespace engine;
using game::MenuDrone;

// Checks a hovering drone with a spinning rotor in a three-level scene of stand, drone and rotor.
// The constructor builds and wires the objects but runs no frame, so tests can set the hover and
// spin fields before the first one. Frames then drive the time that both motions are measured
// against.
class MenuDroneTest : public ::testing::Test {
protected:
    MenuDroneTest() {
        log::SetEchoLevel(LogLevel::Error);
        runtime.ResetScene("Hangar");
        SceneObject* stand = runtime.GetScene().CreateObject("Stand");
        // The stand is off the origin so that local and world positions differ: the drone rests at
        // local (0, 2, 0) but world (10, 2, 0).
        stand->SetPosition(Vec3(10, 0, 0));
        drone = runtime.GetScene().CreateObject("Menu Drone", stand);
        drone->SetLocalPosition(Vec3(0, 2, 0));
        rotorObject = runtime.GetScene().CreateObject("Rotor", drone);
        menuDrone = drone->Add<MenuDrone>();
        menuDrone->rotor = {rotorObject->Self()};
    }
    Runtime runtime{RuntimeOptions{}};
    SceneObject* drone = nullptr;
    SceneObject* rotorObject = nullptr;
    MenuDrone* menuDrone = nullptr;
};

TEST_F(MenuDroneTest, HoversAroundItsStartingLocalPosition) {
    menuDrone->amplitude = 0.5f;
    menuDrone->period = 2;
    runtime.RunFrames(1);
    EXPECT_EQ(menuDrone->startPosition, Vec3(0, 2, 0));
    struct Sample {
        int frame;  // total frames at 60 per second
        float height;
    };
    // With amplitude 0.5 and period 2 a quarter period is 0.5 s or 30 frames: up to 2.5, back to
    // 2, down to 1.5.
    for (Sample s : {Sample{30, 2.5f}, Sample{60, 2.0f}, Sample{90, 1.5f}, Sample{120, 2.0f}}) {
        runtime.RunFrames(s.frame - static_cast<int>(runtime.time.frameCount));
        EXPECT_NEAR(drone->LocalPosition().y, s.height, 1e-3f) << "at " << runtime.time.time << " s";
        EXPECT_EQ(drone->LocalPosition().x, 0.0f) << "the hover should move only up and down";
    }
}

TEST_F(MenuDroneTest, RotorsSpinAboutTheFirstChosenAxisOrStandStill) {
    struct Case {
        bool x, y, z;
        Vec3 axis;  // zero: no spin
    };
    // The first set flag in the order x, y, z decides the axis, and 120 degrees a second for 0.5 s
    // gives the 60 checked below.
    for (Case c : {Case{true, true, true, Vec3(1, 0, 0)}, Case{false, true, true, Vec3(0, 1, 0)},
                   Case{false, false, true, Vec3(0, 0, 1)}, Case{false, false, false, Vec3(0)}}) {
        rotorObject->SetLocalRotation(Identity());
        menuDrone->rotateX = c.x;
        menuDrone->rotateY = c.y;
        menuDrone->rotateZ = c.z;
        menuDrone->rotorsSpeed = 120;
        menuDrone->period = 0.8f;  // no two samples half a second apart at the same height
        const float heightBefore = drone->LocalPosition().y;
        runtime.RunFrames(30);  // 0.5 s: 60 degrees
        const Quat expected = c.axis == Vec3(0) ? Identity() : AngleAxis(60, c.axis);
        EXPECT_NEAR(AngleBetween(rotorObject->LocalRotation(), expected), 0.0f, 0.05f)
            << "flags " << c.x << c.y << c.z;
        EXPECT_NE(drone->LocalPosition().y, heightBefore) << "the drone should hover even with rotors still";
    }
}

TEST_F(MenuDroneTest, AZeroPeriodLeavesTheDroneRestingWhereItStarted) {
    menuDrone->period = 0;
    runtime.RunFrames(20);
    // Dividing time by a zero period would give no finite height, and even NaN would fail this
    // exact comparison.
    EXPECT_EQ(drone->LocalPosition(), Vec3(0, 2, 0)) << "the drone was thrown off its stand";
}

}  // namespace
