/*
 * Runs particle emitters in a headless runtime and checks how many particles exist, where they are
 * and when an effect counts as playing. A helper creates a quiet, stopped emitter without random
 * spread; each test then sets the fields it needs, starts it with Play, Emit or reactivation, and
 * steps frames. Particle counts add up over time because the default lifetime outlasts the tests,
 * so tests about dying particles shorten it first. The curve test at the end calls the
 * interpolation functions directly and needs no runtime.
 */
#include <gtest/gtest.h>

#include "RenderTestUtil.h"

#include "engine/render/Module.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Runtime.h"

using namespace engine;
using engine::render::ParticleEmitter;

namespace {

class Particles : public ::testing::Test {
protected:
    // Makes counts predictable: no variation, no movement, and a lifetime of 100 s so nothing dies
    // unless a test shortens it. Stop is called as well as clearing playOnStart, so that only the
    // test itself starts the effect.
    ParticleEmitter* MakeEmitter() {
        SceneObject* o = rt.GetScene().CreateObject("Smoke");
        auto* e = o->Add<ParticleEmitter>();
        e->variation = 0;
        e->startLifetime = 100;
        e->startSpeed = 0;
        e->playOnStart = false;
        e->Stop();
        return e;
    }
    // Headless frames of 1/50 s so frame counts map to round times.
    Runtime rt{rendertest::Headless()};
};

}  // namespace

TEST_F(Particles, EmissionRateOverTimeGivesThatManyParticlesPerSecond) {
    ParticleEmitter* e = MakeEmitter();
    e->emissionRate = 30;
    e->Play();
    rt.RunFrames(50);  // one second
    // Each frame owes 30 / 50 = 0.6 of a particle, so the fraction has to be carried over between
    // frames. The tolerance of 1 covers the rounding at the end.
    EXPECT_NEAR(e->ParticleCount(), 30, 1)
        << "a 30-per-second exhaust should show about 30 puffs after one second";
    EXPECT_TRUE(e->IsPlaying());
}

TEST_F(Particles, BurstsFireAtTheirTimeInEveryLoop) {
    ParticleEmitter* e = MakeEmitter();
    e->emissionRate = 0;
    e->duration = 1;
    e->looping = true;
    // The continuous rate is 0, so each particle counted comes from a burst.
    e->bursts = {{0.0f, 5}, {0.5f, 3}};
    e->Play();
    rt.RunFrames(1);
    EXPECT_EQ(e->ParticleCount(), 5) << "the burst at time 0 should fire on the first frame";
    // Frame 26 is just past 0.5 s, which adds the burst of 3 to the first 5.
    rt.RunFrames(25);  // t = 0.52
    EXPECT_EQ(e->ParticleCount(), 8);
    // After 51 frames the second loop has begun: 8 + 5 = 13, as the earlier particles are all
    // still alive.
    rt.RunFrames(25);  // t = 1.02: the next loop's first burst
    EXPECT_EQ(e->ParticleCount(), 13) << "a looping effect should repeat its bursts each cycle";
}

// Emission ends at 0.5 s and a particle lives 0.5 s, so the last one is gone by about 1 s. The
// checks at 0.6 s and 1.2 s lie on either side of that.
TEST_F(Particles, NonLoopingEffectStopsPlayingWhenItsLastParticleDies) {
    ParticleEmitter* e = MakeEmitter();
    e->looping = false;
    e->duration = 0.5f;
    e->startLifetime = 0.5f;
    e->emissionRate = 20;
    e->Play();
    rt.RunFrames(30);  // 0.6 s: no longer emitting, particles still alive
    EXPECT_TRUE(e->IsPlaying()) << "an explosion should count as playing while its particles are visible";
    EXPECT_GT(e->ParticleCount(), 0);
    rt.RunFrames(30);  // 1.2 s
    EXPECT_EQ(e->ParticleCount(), 0);
    EXPECT_FALSE(e->IsPlaying()) << "a finished explosion should report that it stopped";
}

TEST_F(Particles, StopEndsPlayingAtOnceAndEmitsNoMore) {
    ParticleEmitter* e = MakeEmitter();
    e->emissionRate = 50;
    e->startLifetime = 0.2f;
    e->Play();
    // 10 frames at 50 per second give about one particle per frame, so some are alive when Stop is
    // called.
    rt.RunFrames(10);
    e->Stop();
    EXPECT_FALSE(e->IsPlaying());
    int before = e->ParticleCount();
    EXPECT_GT(before, 0);
    rt.RunFrames(1);
    // Less is allowed as well as equal, because a particle may reach the end of its 0.2 s in this
    // frame.
    EXPECT_LE(e->ParticleCount(), before) << "a stopped effect must not emit";
    // 21 frames after the stop are 0.42 s, more than twice the lifetime.
    rt.RunFrames(20);
    EXPECT_EQ(e->ParticleCount(), 0) << "particles of a stopped effect should finish their lives and go";
    e->Play();
    rt.RunFrames(5);
    EXPECT_GT(e->ParticleCount(), 0) << "playing again after a stop should restart emission";
}

TEST_F(Particles, ReactivatingTheObjectRestartsAnEffectThatPlaysOnStart) {
    ParticleEmitter* e = MakeEmitter();
    // Set after the helper has cleared it, so the switch off and on below is the first chance for
    // the effect to start by itself.
    e->playOnStart = true;
    e->looping = false;
    e->duration = 0.1f;
    e->emissionRate = 0;
    e->bursts = {{0, 4}};
    e->Object().SetActive(false);
    e->Object().SetActive(true);
    rt.RunFrames(1);
    EXPECT_EQ(e->ParticleCount(), 4);
    e->Object().SetActive(false);
    e->Object().SetActive(true);
    rt.RunFrames(1);
    // The restart adds a second burst of 4 without removing the first, whose particles live for
    // 100 s.
    EXPECT_EQ(e->ParticleCount(), 8) << "the blood effect restarts when its object is switched off and on";
}

TEST_F(Particles, MaxParticlesAndTheQualityBudgetCapTheCount) {
    render::RenderOptions options;
    options.quality = 0;
    // The quality budget belongs to the render system, so that has to be installed before the
    // emitter runs.
    InstallRender(rt, options);
    ParticleEmitter* e = MakeEmitter();
    e->emissionRate = 1000;
    e->maxParticles = 100;
    e->Play();
    // 20 frames at 1000 per second would make 400 particles, well above either cap, so the count
    // shows the cap and not the rate.
    rt.RunFrames(20);
    // Read from the preset so that the expected count follows if the budget is tuned. The cast
    // below rounds down.
    float share = render::QualityLevel::Preset(0).particleBudget;
    EXPECT_EQ(e->ParticleCount(), static_cast<int>(100 * share))
        << "the lowest quality should thin out particles";
    rt.GetSystem<render::RenderSystem>()->SetQualityLevel(5);
    // The same emitter goes on running, so the new level must raise its cap without a restart.
    rt.RunFrames(20);
    EXPECT_EQ(e->ParticleCount(), 100) << "the best quality should allow maxParticles";
}

TEST_F(Particles, WorldSpaceParticlesStayBehindAMovingEmitterLocalOnesFollow) {
    for (bool world : {true, false}) {
        ParticleEmitter* e = MakeEmitter();
        e->worldSpace = world;
        // Emit works on a stopped emitter, and with no rate running this particle is the only one
        // at index 0.
        e->Emit(1);
        Vec3 spawned = e->Particles()[0].position;
        e->Object().SetPosition({10, 0, 0});
        rt.RunFrames(1);
        // World-space positions can be used as stored, but local ones are relative to the emitter
        // and must pass through its transform. The emitter moved to x = 10, so a local particle is
        // expected there.
        Vec3 drawnAt =
            world ? e->Particles()[0].position : e->Object().LocalToWorld(e->Particles()[0].position);
        if (world)
            EXPECT_NEAR(drawnAt.x, spawned.x, 1e-4) << "world-space smoke must stay where it was emitted";
        else
            EXPECT_NEAR(drawnAt.x, 10, 1e-4) << "local-space particles must move with their emitter";
    }
}

TEST_F(Particles, SpeedAndGravityMoveParticles) {
    ParticleEmitter* e = MakeEmitter();
    e->startSpeed = 10;
    // A cone of 0 leaves no sideways spread, so the whole speed goes along the emitter's forward
    // axis.
    e->coneAngle = 0;
    e->gravity = 1;
    e->Object().SetEulerAngles({-90, 0, 0});  // nose up: emits straight up
    e->Emit(1);
    rt.RunFrames(50);
    const auto& p = e->Particles()[0];
    // v = 10 - 9.81 t, integrated per frame: close to 10 - 4.9 after one second.
    EXPECT_NEAR(p.position.y, 10 - 0.5 * 9.81, 0.3);
    EXPECT_NEAR(p.velocity.y, 10 - 9.81, 1e-3);
}

TEST(ParticleCurves, ColourAndSizeOverLifeInterpolateBetweenKeys) {
    std::vector<render::ColorKey> colors = {{0, {1, 1, 0, 1}}, {0.5f, {1, 0, 0, 1}}, {1, {0, 0, 0, 0}}};
    struct Case {
        float t;
        Vec4 color;
    } cases[] = {
        {-1, {1, 1, 0, 1}}, {0.25f, {1, 0.5f, 0, 1}}, {0.75f, {0.5f, 0, 0, 0.5f}}, {2, {0, 0, 0, 0}}};
    // Times outside 0 to 1 take the nearest end key. At 0.25, half-way between the first two keys,
    // green falls from 1 to 0.5; at 0.75 red and alpha are both half gone.
    for (const Case& c : cases) {
        Vec4 got = ParticleEmitter::ColorAt(colors, c.t);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(got[i], c.color[i], 1e-5) << "colour at life " << c.t << ", channel " << i;
    }
    EXPECT_EQ(ParticleEmitter::ColorAt({}, 0.3f), Vec4(1)) << "no keys: the start colour stays";
    std::vector<render::FloatKey> sizes = {{0, 0.5f}, {1, 3}};
    // Half-way from 0.5 to 3 is 1.75. Without keys the result is 1, which leaves a size unchanged
    // when multiplied.
    EXPECT_FLOAT_EQ(ParticleEmitter::ValueAt(sizes, 0.5f), 1.75f);
    EXPECT_FLOAT_EQ(ParticleEmitter::ValueAt({}, 0.5f), 1);
}
