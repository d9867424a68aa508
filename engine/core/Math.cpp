/*
 * Implements the rotation, vector and scalar helpers. Angles enter and leave in degrees and are
 * converted to radians only around the trigonometric calls. Degenerate input, such as a vector too
 * short to normalise, gets a fixed fallback instead of a division by zero, and cosines are clamped
 * because rounding can push them just outside the range acos and asin accept.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
float Wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    // fmod keeps the sign of its input, so -30 stays -30 and becomes 330 here.
    if (r < 0) r += 360.0f;
    // fmod of a tiny negative number can round up to exactly 360.
    if (r >= 360.0f) r -= 360.0f;
    return r;
}
}  // namespace

Quat AngleAxis(float degrees, Vec3 axis) {
    Vec3 n = SafeNormalize(axis);
    if (n == Vec3(0)) return Identity();
    return glm::angleAxis(degrees * kDegToRad, n);
}

Quat QuatFromEuler(Vec3 d) {
    // The rightmost factor acts first: roll, then pitch, then yaw.
    return AngleAxis(d.y, Up()) * AngleAxis(d.x, Right()) * AngleAxis(d.z, Forward());
}

Vec3 EulerFromQuat(Quat q) {
    // m = Ry(yaw) * Rx(pitch) * Rz(roll); GLM stores columns, so m[col][row].
    Mat3 m = glm::mat3_cast(glm::normalize(q));
    float m12 = m[2][1];  // row 1, column 2 = -sin(pitch)
    float sinPitch = std::clamp(-m12, -1.0f, 1.0f);
    float pitch = std::asin(sinPitch);
    float yaw, roll;
    // Both atan2 arguments carry a factor cos(pitch), which cancels while it is clearly above
    // zero. The limit is reached about a quarter of a degree from straight up or down.
    if (std::abs(sinPitch) < 0.99999f) {
        yaw = std::atan2(m[2][0], m[2][2]);   // m02, m22
        roll = std::atan2(m[0][1], m[1][1]);  // m10, m11
    } else {
        // Gimbal lock: roll and yaw turn about the same axis; give it all to yaw.
        roll = 0;
        yaw = std::atan2(-m[0][2], m[0][0]);  // -m20, m00
    }
    return {Wrap360(pitch * kRadToDeg), Wrap360(yaw * kRadToDeg), Wrap360(roll * kRadToDeg)};
}

Quat LookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = SafeNormalize(forward);
    if (f == Vec3(0)) return Identity();
    // Up cross forward gives right in this frame: y cross z is x.
    Vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) {
        // Looking straight along `up`: pick any right axis perpendicular to forward.
        r = glm::cross(std::abs(f.z) < 0.9f ? Forward() : Right(), f);
    }
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    // The columns are the images of the x, y and z axes; the up column needs no normalising, as
    // the other two are perpendicular unit vectors.
    Mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

float AngleBetween(Quat a, Quat b) {
    // A quaternion and its negative are the same rotation, hence the absolute value. The dot
    // product is the cosine of half the angle, hence the doubling below.
    float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return 2.0f * std::acos(d) * kRadToDeg;
}

Quat RotateTowards(Quat from, Quat to, float maxDegrees) {
    float angle = AngleBetween(from, to);
    if (angle <= 0.0f) return to;
    // With 100 degrees to go and a limit of 25, the blend factor is 0.25.
    return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

Quat Nlerp(Quat a, Quat b, float t) {
    t = Clamp01(t);
    // Flipping one sign keeps the rotation but makes the blend take the shorter way round.
    if (glm::dot(a, b) < 0) b = -b;
    return glm::normalize(a * (1 - t) + b * t);
}

Quat Slerp(Quat a, Quat b, float t) {
    return glm::normalize(glm::slerp(a, b, Clamp01(t)));
}

float Angle(Vec3 a, Vec3 b) {
    float la = glm::length(a), lb = glm::length(b);
    if (la < 1e-15f || lb < 1e-15f) return 0;
    float c = std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f);
    return std::acos(c) * kRadToDeg;
}

float SignedAngle(Vec3 a, Vec3 b, Vec3 axis) {
    float angle = Angle(a, b);
    // Only the sign of this product is used, so the axis need not be unit length. Forward to right
    // about up gives +90.
    float s = glm::dot(axis, glm::cross(a, b));
    return s < 0 ? -angle : angle;
}

Vec3 SafeNormalize(Vec3 v) {
    float l = glm::length(v);
    return l > 1e-5f ? v / l : Vec3(0);
}

Vec3 ProjectOnPlane(Vec3 v, Vec3 normal) {
    float n2 = glm::dot(normal, normal);
    if (n2 < 1e-12f) return v;
    // Dividing by the squared length lets the normal have other lengths: (1, 3, 0) against (0, 2,
    // 0) gives (1, 0, 0).
    return v - normal * (glm::dot(v, normal) / n2);
}

Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDistance) {
    Vec3 d = target - current;
    float l = glm::length(d);
    // Returning the target itself avoids overshoot and a division by zero.
    if (l <= maxDistance || l < 1e-9f) return target;
    return current + d / l * maxDistance;
}

float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}
float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
Vec3 Lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * Clamp01(t);
}
float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
float InverseLerp(float a, float b, float v) {
    return a == b ? 0.0f : Clamp01((v - a) / (b - a));
}

float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    t = t * t * (3.0f - 2.0f * t);
    return from + (to - from) * t;
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

float Repeat(float t, float length) {
    // floor rounds down for negatives too: -30 with length 360 gives 330. The clamp catches
    // rounding at either end.
    float r = t - std::floor(t / length) * length;
    return Clamp(r, 0.0f, length);
}

float DeltaAngle(float current, float target) {
    // From 350 to 10 the difference -340 wraps to 20; from 10 to 350 it is 340, which becomes -20.
    float d = Repeat(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

float Sign(float v) {
    return v >= 0 ? 1.0f : -1.0f;
}

float RoundTiesEven(float v) {
    return std::nearbyint(v);
}  // default rounding mode: ties to even
int RoundToInt(float v) {
    return static_cast<int>(std::nearbyint(v));
}

}  // namespace engine
