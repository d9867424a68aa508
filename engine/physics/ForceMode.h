// How a force or torque handed to a rigid body is applied. One enum for every body call.
#pragma once

namespace engine {

enum class ForceMode {
    Force,           // continuous: integrated over the step, divided by the mass (N, N·m)
    Impulse,         // instant change of momentum, divided by the mass (N·s)
    VelocityChange,  // instant change of velocity, mass ignored (m/s, rad/s)
    Acceleration,    // continuous, mass ignored (m/s², rad/s²)
};

}  // namespace engine
