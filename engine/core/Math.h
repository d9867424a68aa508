// Vector math for the whole game: GLM types plus the scene graph's angle conventions.
//
// World frame: left-handed, y up, z forward, x right; metres; angles in degrees at the API.
// Euler angles (x, y, z) are applied as roll z about forward, then pitch x about right, then yaw y about
// up, all in the parent frame. Positive x pitches the nose down, positive z raises the right side,
// positive y turns right. Reported Euler angles lie in [0, 360).
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat3 = glm::mat3;
using Mat4 = glm::mat4;

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDegToRad = kPi / 180.0f;
constexpr float kRadToDeg = 180.0f / kPi;

inline Vec3 Forward() {
    return {0, 0, 1};
}
inline Vec3 Up() {
    return {0, 1, 0};
}
inline Vec3 Right() {
    return {1, 0, 0};
}
inline Quat Identity() {
    return Quat(1, 0, 0, 0);
}

// Rotation of `degrees` about `axis` (any length but zero).
Quat AngleAxis(float degrees, Vec3 axis);
// Rotation from Euler angles in degrees, in the roll-pitch-yaw order above.
Quat QuatFromEuler(Vec3 degrees);
// Euler angles in degrees, each in [0, 360). At pitch +-90 the roll is reported as 0 and the yaw carries
// the whole turn, so the extraction is deterministic.
Vec3 EulerFromQuat(Quat q);
// Rotation whose +z points along `forward` and whose +y lies as close to `up` as it can.
Quat LookRotation(Vec3 forward, Vec3 up = Up());
// Angle between two rotations in degrees, in [0, 180].
float AngleBetween(Quat a, Quat b);
// Turns `from` toward `to` by at most `maxDegrees`; never overshoots.
Quat RotateTowards(Quat from, Quat to, float maxDegrees);
// Normalised linear and spherical blends; t is clamped to [0, 1].
Quat Nlerp(Quat a, Quat b, float t);
Quat Slerp(Quat a, Quat b, float t);
// The angle between two vectors in degrees, in [0, 180]; 0 when either is zero.
float Angle(Vec3 a, Vec3 b);
// Signed angle from a to b about `axis`, in (-180, 180].
float SignedAngle(Vec3 a, Vec3 b, Vec3 axis);
// Unit vector, or zero for a vector too short to normalise.
Vec3 SafeNormalize(Vec3 v);
Vec3 ProjectOnPlane(Vec3 v, Vec3 normal);
Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDistance);

float Clamp(float v, float lo, float hi);
int Clamp(int v, int lo, int hi);
float Clamp01(float v);
float Lerp(float a, float b, float t);  // t clamped to [0, 1]
Vec3 Lerp(Vec3 a, Vec3 b, float t);     // t clamped to [0, 1]
float LerpUnclamped(float a, float b, float t);
float InverseLerp(float a, float b, float v);  // clamped to [0, 1]; 0 when a == b
// Hermite ease between `from` and `to`; t clamped to [0, 1].
float SmoothStep(float from, float to, float t);
float MoveTowards(float current, float target, float maxDelta);
// Shortest signed difference between two angles in degrees, in (-180, 180].
float DeltaAngle(float current, float target);
float Repeat(float t, float length);  // t wrapped into [0, length)
float Sign(float v);                  // 1 for v >= 0, -1 otherwise

// Round to the nearest integer, ties to even (12.5 -> 12, 13.5 -> 14). Intended: the game's rules round
// readouts and the horizon this way, so this one helper is used everywhere.
float RoundTiesEven(float v);
int RoundToInt(float v);

}  // namespace engine
