// The kamikaze drone's reflection table, written once for DroneScript and the classes built on it (the
// match's networked variant), whose scene data sets the same fields and whose buttons call the same
// methods.
#pragma once

#include "Scripts/drones/DroneScript.h"
#include "Scripts/modes/DroneController.h"
#include "Scripts/modes/Freeplay.h"
#include "Scripts/modes/MissionScript.h"
#include "engine/audio/SoundSource.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/GlitchEffect.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/TextLabel.h"

namespace game {

// Binds DroneScript's members, under string names, to a describer for whichever class T is being
// described. T may be DroneScript itself or a class derived from it: the member pointers all stay
// typed on DroneScript, and C++ converts a pointer to a base member into one for the derived
// class, so one body serves both. Data fields are registered first and the callable methods after
// them, both on the describer passed in, which the function keeps no copy of. A derived class can
// therefore add its own entries to the same describer around this call.
template <class T>
void DescribeDroneScript(engine::Describer<T>& d) {
    // Each string is the key by which a field is found, and the compiler does not check it against
    // the member beside it, so renaming a member leaves its key, and data stored under that key,
    // as it was. Spellings such as "distorsionEffect" and "speedTreshold" are therefore part of
    // the key. Four public members have no entry: cameraUptiltAsBuilt, acroRates,
    // initialChildRotations and childTransforms. Values that change in flight, such as speed and
    // hasExploded, are registered next to the tuning values, so being in this table does not mark
    // a field as a constant.
    d.Field("penetrationDistance", &DroneScript::penetrationDistance)
        .Field("explosiveYield", &DroneScript::explosiveYield)
        .Field("explosiveForce", &DroneScript::explosiveForce)
        .Field("lethalFrag", &DroneScript::lethalFrag)
        .Field("startleDistance", &DroneScript::startleDistance)
        .Field("droneDamage", &DroneScript::droneDamage)
        .Field("penetrationDistances", &DroneScript::penetrationDistances)
        .Field("explosiveYields", &DroneScript::explosiveYields)
        .Field("explosiveForces", &DroneScript::explosiveForces)
        .Field("lethalFrags", &DroneScript::lethalFrags)
        .Field("startleDistances", &DroneScript::startleDistances)
        .Field("droneDamages", &DroneScript::droneDamages)
        .Field("warheadModel", &DroneScript::warheadModel)
        .Field("explosions", &DroneScript::explosions)
        .Field("throttle_yaw_joystick", &DroneScript::throttle_yaw_joystick)
        .Field("pitch_roll_joystick", &DroneScript::pitch_roll_joystick)
        .Field("rb", &DroneScript::rb)
        .Field("throttle_force", &DroneScript::throttle_force)
        .Field("yaw_force", &DroneScript::yaw_force)
        .Field("pitch_force", &DroneScript::pitch_force)
        .Field("roll_force", &DroneScript::roll_force)
        .Field("baseline_throttle", &DroneScript::baseline_throttle)
        .Field("front_throttle", &DroneScript::front_throttle)
        .Field("pitch_Image", &DroneScript::pitch_Image)
        .Field("roll_Image", &DroneScript::roll_Image)
        .Field("negative_Rotation_Z", &DroneScript::negative_Rotation_Z)
        .Field("positive_Rotation_Z", &DroneScript::positive_Rotation_Z)
        .Field("negative_Rotation_X", &DroneScript::negative_Rotation_X)
        .Field("positive_Rotation_X", &DroneScript::positive_Rotation_X)
        .Field("roll_Stabilization_Force", &DroneScript::roll_Stabilization_Force)
        .Field("pitch_Stabilization_Force", &DroneScript::pitch_Stabilization_Force)
        .Field("RotX", &DroneScript::RotX)
        .Field("RotZ", &DroneScript::RotZ)
        .Field("lowBattery", &DroneScript::lowBattery)
        .Field("blinkingRate", &DroneScript::blinkingRate)
        .Field("timer", &DroneScript::timer)
        .Field("rotorSpeedUI", &DroneScript::rotorSpeedUI)
        .Field("networkUI", &DroneScript::networkUI)
        .Field("batteryUI", &DroneScript::batteryUI)
        .Field("rotorSpeed", &DroneScript::rotorSpeed)
        .Field("networkStrength", &DroneScript::networkStrength)
        .Field("rotor", &DroneScript::rotor)
        .Field("rotorsSpeed", &DroneScript::rotorsSpeed)
        .Field("distorsionEffect", &DroneScript::distorsionEffect)
        .Field("volume", &DroneScript::volume)
        .Field("glitchEffect", &DroneScript::glitchEffect)
        .Field("bayraktar", &DroneScript::bayraktar)
        .Field("thisCamera", &DroneScript::thisCamera)
        .Field("droneController", &DroneScript::droneController)
        .Field("speed", &DroneScript::speed)
        .Field("callsign", &DroneScript::callsign)
        .Field("missionScript", &DroneScript::missionScript)
        .Field("freeplayScript", &DroneScript::freeplayScript)
        .Field("droneMP", &DroneScript::droneMP)
        .Field("sensitivity", &DroneScript::sensitivity)
        .Field("invertPitch", &DroneScript::invertPitch)
        .Field("minPitch", &DroneScript::minPitch)
        .Field("maxPitch", &DroneScript::maxPitch)
        .Field("pitchSmoothSpeed", &DroneScript::pitchSmoothSpeed)
        .Field("targetPitch", &DroneScript::targetPitch)
        .Field("audioSource1", &DroneScript::audioSource1)
        .Field("crosshairImage", &DroneScript::crosshairImage)
        .Field("crosshairStripe", &DroneScript::crosshairStripe)
        .Field("flightModeIndex", &DroneScript::flightModeIndex)
        .Field("flightModeCheck", &DroneScript::flightModeCheck)
        .Field("tiltLine", &DroneScript::tiltLine)
        .Field("penetration", &DroneScript::penetration)
        .Field("penetrationOrigin", &DroneScript::penetrationOrigin)
        .Field("explosion", &DroneScript::explosion)
        .Field("explosionRadius", &DroneScript::explosionRadius)
        .Field("explosionMagnitude", &DroneScript::explosionMagnitude)
        .Field("finalPosition", &DroneScript::finalPosition)
        .Field("isExploded", &DroneScript::isExploded)
        .Field("speedTreshold", &DroneScript::speedTreshold)
        .Field("hasExploded", &DroneScript::hasExploded)
        .Field("isLauncher", &DroneScript::isLauncher)
        .Field("rocket", &DroneScript::rocket)
        .Field("rocketOrigin", &DroneScript::rocketOrigin)
        .Field("rocketLaunchFX", &DroneScript::rocketLaunchFX)
        .Field("rocketForce", &DroneScript::rocketForce)
        .Field("blowBackForce", &DroneScript::blowBackForce);
    // Only these five methods can be looked up by name; the detonation steps, though public in the
    // class, are left out and are reached from C++ alone. The first two take an int with different
    // bases: FlightModeChange counts from 0 and ChangeCrosshair from 1, so an argument of 1 means
    // Acro for the former and the first crosshair for the latter. The other three take no
    // argument. As with the fields, the string and not the C++ name is what a caller has to match,
    // so changing one means changing the data that refers to it.
    d.Method("FlightModeChange", &DroneScript::FlightModeChange)
        .Method("ChangeCrosshair", &DroneScript::ChangeCrosshair)
        .Method("ResetJoystick", &DroneScript::ResetJoystick)
        .Method("MainMenu", &DroneScript::MainMenu)
        .Method("LaunchRocket", &DroneScript::LaunchRocket);
}

}  // namespace game
