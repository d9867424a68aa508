/*
 * Fixes the conventions of the math helpers: the sign and order of Euler angles, how rotations are
 * built, blended and limited, and how scalars round, clamp and wrap. Angles are in degrees.
 * Rotations are mostly compared by the angle between them, because different Euler triples can
 * describe the same rotation.
 */
#include <gtest/gtest.h>

#include "engine/core/Math.h"

using namespace engine;

namespace {
// The tolerance applies to each component separately, not to the distance between the vectors.
void ExpectVec(Vec3 a, Vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol) << "x";
    EXPECT_NEAR(a.y, b.y, tol) << "y";
    EXPECT_NEAR(a.z, b.z, tol) << "z";
}
}  // namespace

TEST(EulerConventions, PositiveAnglesPitchDownRaiseRightSideAndTurnRight) {
    // +x pitches the nose down.
    ExpectVec(QuatFromEuler({30, 0, 0}) * Forward(), {0, -0.5f, 0.8660254f});
    // +z raises the right side (the right wing tip goes up).
    ExpectVec(QuatFromEuler({0, 0, 30}) * Right(), {0.8660254f, 0.5f, 0});
    // +y turns the nose to the right.
    ExpectVec(QuatFromEuler({0, 30, 0}) * Forward(), {0.5f, 0, 0.8660254f});
}

TEST(EulerConventions, RollIsAppliedFirstThenPitchThenYaw) {
    Quat q = QuatFromEuler({20, 40, 60});
    // Quaternion products act from right to left, so the 60 degree roll comes first and the 40
    // degree yaw last.
    Quat manual = AngleAxis(40, Up()) * AngleAxis(20, Right()) * AngleAxis(60, Forward());
    EXPECT_LT(AngleBetween(q, manual), 1e-3f);
}

TEST(EulerConventions, RoundTripsReportAnglesInZeroTo360) {
    struct Case {
        Vec3 in, expected;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{10, 20, 30}, {10, 20, 30}},
        {{-10, -20, -30}, {350, 340, 330}},
        {{45, 270, 5}, {45, 270, 5}},
        {{89, 10, 10}, {89, 10, 10}},
        {{0, 359.5f, 0}, {0, 359.5f, 0}},
        {{300, 100, 200}, {300, 100, 200}},
        {{0, 720, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        Vec3 out = EulerFromQuat(QuatFromEuler(c.in));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(out[i], 0.0f);
            EXPECT_LT(out[i], 360.0f);
        }
        // Compare as rotations: near 0/360 the component may wrap.
        EXPECT_LT(AngleBetween(QuatFromEuler(out), QuatFromEuler(c.in)), 1e-2f);
        // Wraps the difference into -180 to 180, so that 359.995 against 0 counts as -0.005:
        // 899.995 mod 360 is 179.995, less 180.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(std::fmod(out[i] - c.expected[i] + 540.f, 360.f) - 180.f, 0, 1e-2f);
    }
}

TEST(EulerConventions, ExtractionAtPitch90IsDeterministic) {
    // At these pitches yaw and roll turn about the same line, so their split is not unique; the
    // extraction must settle on zero roll. A pitch of -90 is reported as 270.
    for (float pitch : {90.0f, -90.0f}) {
        Vec3 a = EulerFromQuat(QuatFromEuler({pitch, 30, 0}));
        Vec3 b = EulerFromQuat(QuatFromEuler({pitch, 30, 0}));
        EXPECT_EQ(a, b);
        EXPECT_NEAR(a.z, 0, 1e-3f) << "roll folds into yaw at the pole";
        EXPECT_NEAR(a.x, pitch > 0 ? 90 : 270, 1e-2f);
        EXPECT_LT(AngleBetween(QuatFromEuler(a), QuatFromEuler({pitch, 30, 0})), 0.1f);
    }
    // Roll and yaw at the pole combine into one yaw.
    Vec3 e = EulerFromQuat(QuatFromEuler({90, 50, 20}));
    EXPECT_LT(AngleBetween(QuatFromEuler(e), QuatFromEuler({90, 50, 20})), 0.1f);
}

TEST(Rotations, LookRotationPointsForwardAndKeepsUp) {
    // The direction has length √2, so callers need not normalise it. It is level, which lets up
    // stay exactly up.
    Quat q = LookRotation({1, 0, 1});
    ExpectVec(q * Forward(), glm::normalize(Vec3(1, 0, 1)));
    ExpectVec(q * Up(), Up());
    // Straight up: any right axis, but forward must still be exact.
    ExpectVec(LookRotation({0, 1, 0}) * Forward(), {0, 1, 0});
}

TEST(Rotations, RotateTowardsMovesAtMostTheGivenAngle) {
    Quat from = Identity(), to = QuatFromEuler({0, 90, 0});
    Quat step = RotateTowards(from, to, 30);
    EXPECT_NEAR(AngleBetween(from, step), 30, 1e-2f);
    EXPECT_NEAR(AngleBetween(step, to), 60, 1e-2f);
    // A limit of 200 exceeds the 90 degrees between the two and must land on the target.
    EXPECT_LT(AngleBetween(RotateTowards(from, to, 200), to), 1e-3f) << "never overshoots";
}

TEST(Rotations, BlendsAndAngles) {
    Quat a = Identity(), b = QuatFromEuler({0, 90, 0});
    EXPECT_NEAR(AngleBetween(a, Slerp(a, b, 0.5f)), 45, 1e-2f);
    // Nlerp matches Slerp at the midpoint by symmetry; at other fractions the two differ slightly.
    EXPECT_NEAR(AngleBetween(a, Nlerp(a, b, 0.5f)), 45, 1e-2f);
    EXPECT_LT(AngleBetween(Slerp(a, b, 2.0f), b), 1e-3f) << "t is clamped";
    EXPECT_NEAR(Angle({1, 0, 0}, {0, 1, 0}), 90, 1e-4f);
    EXPECT_NEAR(Angle({1, 0, 0}, {-1, 0, 0}), 180, 1e-3f);
    // A zero vector has no direction; the answer is 0 rather than NaN.
    EXPECT_EQ(Angle({0, 0, 0}, {1, 0, 0}), 0);
    // The sign is taken about the given axis, and forward to right about up is positive, like yaw.
    EXPECT_NEAR(SignedAngle({0, 0, 1}, {1, 0, 0}, Up()), 90, 1e-4f);
}

TEST(Scalars, RoundingIsTiesToEven) {
    // Ties go to the even neighbour, so 1.5 and 2.5 both give 2, while 2.51 is no tie and gives 3.
    const std::pair<float, float> cases[] = {{0.5f, 0},   {1.5f, 2},   {2.5f, 2},   {-0.5f, 0}, {-1.5f, -2},
                                             {12.4f, 12}, {12.5f, 12}, {13.5f, 14}, {2.51f, 3}};
    for (auto [in, out] : cases)
        EXPECT_EQ(RoundTiesEven(in), out) << in;
    EXPECT_EQ(RoundToInt(3.5f), 4);
}

TEST(Scalars, ClampSmoothStepAndAngles) {
    EXPECT_EQ(Clamp(5.0f, 0.0f, 1.0f), 1.0f);
    EXPECT_EQ(Clamp01(-2.0f), 0.0f);
    EXPECT_EQ(SmoothStep(0, 10, 0.5f), 5.0f);
    // 3t² − 2t³ at 0.25 is 0.1875 − 0.03125 = 0.15625, times the span of 10.
    EXPECT_NEAR(SmoothStep(0, 10, 0.25f), 1.5625f, 1e-5f);
    EXPECT_EQ(SmoothStep(0, 10, 3.0f), 10.0f);
    EXPECT_EQ(DeltaAngle(350, 10), 20);
    EXPECT_EQ(DeltaAngle(10, 350), -20);
    // A half turn could have either sign; it is reported as positive.
    EXPECT_EQ(DeltaAngle(0, 180), 180);
    // A range of zero width gives 0 instead of dividing by zero.
    EXPECT_EQ(InverseLerp(2, 2, 5), 0);
    EXPECT_EQ(MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
    EXPECT_EQ(MoveTowards(9.0f, 10.0f, 3.0f), 10.0f);
}
