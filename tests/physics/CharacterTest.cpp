// The capsule character controller: walking, steps and walls, slopes, crouching, and the ground test.
#include <cmath>

#include "engine/physics/CharacterMover.h"
#include "tests/physics/PhysicsFixture.h"

namespace engine::test {
namespace {

// Moves a CharacterMover capsule through small scenes of static boxes and checks where it ends up.
// Soldier builds the capsule, Walk or a hand-written loop moves it and advances the runtime one
// frame per move, and the tests then read the position back from the scene object. Downward motion
// comes from the caller, either as Walk's steady push or as a falling speed that the test adds up
// itself.
class CharacterTest : public PhysicsFixture {
protected:
    // The centre sits half the height above the object, so the capsule's bottom is at the object's
    // own y and Position().y reads as the height of the feet.
    CharacterMover* Soldier(Vec3 feet) {
        SceneObject* o = scene().CreateObject("Soldier");
        o->SetPosition(feet);
        auto* m = o->Add<CharacterMover>();
        m->height = 2;
        m->radius = 0.5f;
        m->center = {0, 1, 0};
        m->stepOffset = 0.3f;
        return m;
    }

    // Walks like the soldier does: a ground speed plus a small downward push, once per frame.
    void Walk(CharacterMover* m, Vec3 velocity, double seconds) {
        float dt = 1.0f / 60;
        for (double t = 0; t < seconds; t += dt) {
            // Move takes a distance, so speeds are scaled by dt: 3 m/s asks for 5 cm forward and
            // about 3 cm down.
            m->Move((velocity + Vec3(0, -2, 0)) * dt);
            runtime.Frame(dt);
        }
    }
};

TEST_F(CharacterTest, WalksUpAStepButNotUpAWall) {
    Ground();
    StaticBox("Step", {0, 0.125f, 4}, {4, 0.25f, 4});  // 25 cm: below the step offset
    StaticBox("Wall", {6, 0.75f, 4}, {4, 1.5f, 4});    // 1.5 m: far above it
    CharacterMover* climber = Soldier({0, 0.05f, 0});
    CharacterMover* blocked = Soldier({6, 0.05f, 0});
    Walk(climber, {0, 0, 3}, 1.5);
    // The wall's near face is at z = 2, so a capsule of radius 0.5 must stop with its centre near
    // 1.5.
    Walk(blocked, {0, 0, 3}, 1.5);

    Vec3 c = climber->Object().Position();
    EXPECT_GT(c.z, 2.5f) << "the soldier could not walk onto a 25 cm step";
    EXPECT_NEAR(c.y, 0.25f, 0.05f) << "the soldier should stand on top of the step";
    EXPECT_TRUE(climber->IsGrounded());

    Vec3 b = blocked->Object().Position();
    EXPECT_LT(b.z, 1.55f) << "the soldier walked into a 1.5 m wall";
    EXPECT_GT(b.z, 1.3f) << "the soldier stopped short of the wall";
    EXPECT_NEAR(b.y, 0, 0.05f) << "the soldier climbed the wall";
    EXPECT_TRUE(blocked->IsGrounded());
}

TEST_F(CharacterTest, SlidesAlongAWallHitAtAnAngle) {
    Ground();
    StaticBox("Wall", {0, 1, 3}, {20, 2, 1});
    CharacterMover* m = Soldier({0, 0.05f, 0});
    Walk(m, {2, 0, 2}, 2);
    Vec3 p = m->Object().Position();
    EXPECT_LT(p.z, 2.05f) << "the soldier went through the wall";
    EXPECT_GT(p.x, 3) << "the soldier stuck to the wall instead of sliding along it";
}

TEST_F(CharacterTest, FallsWhenTheCallerAppliesGravityAndLands) {
    Ground();
    CharacterMover* m = Soldier({0, 3, 0});
    float vy = 0, dt = 1.0f / 60;
    bool wasGroundedInAir = false;
    for (int i = 0; i < 120; ++i) {
        vy -= 9.81f * dt;
        // Without this reset the falling speed would keep growing while the soldier stands; -2
        // still presses it onto the ground.
        if (m->IsGrounded() && vy < 0) vy = -2;
        m->Move({0, vy * dt, 0});
        // Six moves have dropped the soldier only about 6 cm from 3 m, so it is certainly in the
        // air.
        if (i == 5) wasGroundedInAir = m->IsGrounded();
        runtime.Frame(dt);
    }
    EXPECT_FALSE(wasGroundedInAir) << "the soldier counted as grounded in mid-air";
    EXPECT_TRUE(m->IsGrounded());
    EXPECT_NEAR(m->Object().Position().y, 0, 0.05f) << "the soldier did not land on the ground";
}

TEST_F(CharacterTest, CrouchingLetsTheCapsulePassUnderALowCeiling) {
    Ground();
    StaticBox("Ceiling", {0, 1.75f, 4}, {4, 0.5f, 2});  // underside at 1.5 m
    CharacterMover* m = Soldier({0, 0.05f, 0});
    Walk(m, {0, 0, 3}, 1);
    EXPECT_LT(m->Object().Position().z, 3) << "a standing 2 m soldier walked under a 1.5 m ceiling";
    m->height = 1.2f;
    // The centre must drop with the height: left at 1, the capsule would span 0.4 to 1.6 and still
    // hit the ceiling.
    m->center = {0, 0.6f, 0};
    Walk(m, {0, 0, 3}, 1.5);
    EXPECT_GT(m->Object().Position().z, 5) << "the crouched soldier could not pass under the ceiling";
    auto hit = world.Raycast({0, 5, m->Object().Position().z}, {0, -1, 0}, 10, layers::kAll);
    ASSERT_TRUE(hit);
    EXPECT_TRUE(hit->shape == m || hit->shape->Object().Name() == "Ground");
}

}  // namespace
}  // namespace engine::test
