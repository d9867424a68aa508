// 500 dynamic spheres resting on a terrain, stepped through engine/physics and through raw Bullet with
// the same bodies, in the same run. Prints the cost ratio of our step to Bullet's as the last line.
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/Module.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereShape.h"
#include "engine/physics/TerrainShape.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace {

constexpr int kSamples = 64;
constexpr float kSize = 100;
constexpr int kBodies = 500;
constexpr float kRadius = 0.5f;
constexpr float kStep = 0.02f;
constexpr int kSettleSteps = 100;  // both worlds start timing with the bodies already resting
constexpr int kTimedSteps = 500;

// Takes grid indices, not metres, and stays within -0.8 to 0.8. Terrain samples and ball positions
// both come from it, so they agree on the surface.
float Height(int x, int z) {
    return 0.8f * std::sin(float(x) * 0.2f) * std::cos(float(z) * 0.15f);
}

// Stored row by row with x running fastest, so sample (3, 2) sits at 2 * 64 + 3 = 131. Both scenes
// use this layout.
std::vector<float> Heights() {
    std::vector<float> h(size_t(kSamples * kSamples));
    for (int z = 0; z < kSamples; ++z)
        for (int x = 0; x < kSamples; ++x)
            h[size_t(z * kSamples + x)] = Height(x, z);
    return h;
}

// Bodies sit on every other grid point, just above the surface.
std::vector<engine::Vec3> BodyPositions() {
    std::vector<engine::Vec3> out;
    // 64 samples span 63 cells, so a cell is 100 / 63, about 1.587. Balls two samples apart are
    // about 3.17 apart, well over their diameter of 1, and start without touching.
    float cell = kSize / float(kSamples - 1);
    // The margins leave 30 values per axis, room for 900 balls; 500 fill 16 rows and 20 places of
    // the next. With kBodies above 900 there would be fewer balls than main prints.
    for (int z = 2; z < kSamples - 2 && int(out.size()) < kBodies; z += 2)
        for (int x = 2; x < kSamples - 2 && int(out.size()) < kBodies; x += 2)
            out.push_back({float(x) * cell, Height(x, z) + kRadius + 0.01f, float(z) * cell});
    return out;
}

struct EngineScene {
    engine::Runtime runtime{engine::RuntimeOptions{}};
    engine::PhysicsWorld& world = engine::InstallPhysics(runtime);
    EngineScene() {
        engine::RegisterPhysicsComponents(runtime.Types());
        engine::SceneObject* ground = runtime.GetScene().CreateObject("Terrain");
        auto* t = ground->Add<engine::TerrainShape>();
        t->samplesX = t->samplesZ = kSamples;
        t->size = {kSize, 1, kSize};
        t->heights = Heights();
        for (engine::Vec3 p : BodyPositions()) {
            engine::SceneObject* o = runtime.GetScene().CreateObject("Ball");
            o->SetPosition(p);
            o->Add<engine::SphereShape>()->radius = kRadius;
            auto* rb = o->Add<engine::RigidBody>();
            rb->mass = 1;
            rb->drag = 0;  // raw Bullet below has no damping either
            rb->angularDrag = 0;
        }
    }
};

// Declaration order matters, since members are destroyed in reverse. The terrain must go before
// heights, because the Bullet shape points into that array without copying it.
struct RawScene {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<float> heights = Heights();
    std::unique_ptr<btHeightfieldTerrainShape> terrain;
    std::unique_ptr<btCollisionObject> ground;
    btSphereShape sphere{kRadius};
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    RawScene() {
        world.setGravity(btVector3(0, -9.81f, 0));
        float lo = *std::min_element(heights.begin(), heights.end());
        float hi = *std::max_element(heights.begin(), heights.end());
        terrain =
            std::make_unique<btHeightfieldTerrainShape>(kSamples, kSamples, heights.data(), lo, hi, 1, false);
        float cell = kSize / float(kSamples - 1);
        terrain->setLocalScaling(btVector3(cell, 1, cell));
        ground = std::make_unique<btCollisionObject>();
        ground->setCollisionShape(terrain.get());
        // Bullet centres a heightfield on its own origin, whereas BodyPositions counts from a
        // corner at 0. Half the size moves the x range from -50..50 to 0..100, and (lo + hi) / 2
        // restores the true heights. Without this the balls would not start just above the ground
        // below them.
        ground->setWorldTransform(
            btTransform(btQuaternion::getIdentity(), btVector3(kSize / 2, (lo + hi) / 2, kSize / 2)));
        ground->setFriction(0.6f);
        ground->setCollisionFlags(ground->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
        world.addCollisionObject(ground.get());
        btVector3 inertia;
        // For mass 1 and radius 0.5 this gives 0.4 * 1 * 0.25 = 0.1 about each axis. Left at zero,
        // the inertia would stop the balls from rotating.
        sphere.calculateLocalInertia(1, inertia);
        for (engine::Vec3 p : BodyPositions()) {
            btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &sphere, inertia);
            info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
            info.m_friction = 0.6f;
            info.m_restitution = 0;
            bodies.push_back(std::make_unique<btRigidBody>(info));
            world.addRigidBody(bodies.back().get());
        }
    }
    // The world keeps plain pointers, and the bodies and ground are destroyed before it, so they
    // are taken out first.
    ~RawScene() {
        for (auto& b : bodies)
            world.removeRigidBody(b.get());
        world.removeCollisionObject(ground.get());
    }
};

void BM_EngineStep(benchmark::State& state) {
    EngineScene s;
    for (int i = 0; i < kSettleSteps; ++i)
        s.world.Step(kStep);
    for (auto _ : state)
        s.world.Step(kStep);
}

void BM_RawBulletStep(benchmark::State& state) {
    RawScene s;
    // Zero substeps makes Bullet advance by exactly kStep in one internal step, with no leftover
    // time carried between calls.
    for (int i = 0; i < kSettleSteps; ++i)
        s.world.stepSimulation(kStep, 0, kStep);
    for (auto _ : state)
        s.world.stepSimulation(kStep, 0, kStep);
}

// Fixed iteration counts so both worlds are timed over the same stretch of the same simulation.
BENCHMARK(BM_EngineStep)->Iterations(kTimedSteps)->Repetitions(7)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawBulletStep)->Iterations(kTimedSteps)->Repetitions(7)->Unit(benchmark::kMicrosecond);

// Keeps the fastest repetition of each benchmark: the least disturbed by a noisy machine.
class BestOfReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> best;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            // With repetitions, the library also reports aggregates such as the mean, which are
            // not runs.
            if (r.run_type != Run::RT_Iteration) continue;
            // The bare function name has no iteration or repetition suffix, so repetitions share
            // the key that main looks up.
            std::string name = r.run_name.function_name;
            double t = r.GetAdjustedRealTime();
            // The count test comes first because best[name] would insert 0, which no time beats.
            // Times of 410, 395 and 402 leave 395.
            if (!best.count(name) || t < best[name]) best[name] = t;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    engine::log::SetEchoLevel(engine::LogLevel::Warning);
    benchmark::Initialize(&argc, argv);
    BestOfReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // A benchmark left out by a filter reads as 0 here, and the ratio is then skipped. Times of
    // 300 and 200 give 1.500 x, so above 1 the engine is slower.
    double ours = reporter.best["BM_EngineStep"], raw = reporter.best["BM_RawBulletStep"];
    if (raw > 0 && ours > 0) {
        std::printf("engine step: %.1f us, raw Bullet step: %.1f us (%d bodies)\n", ours, raw, kBodies);
        std::printf("ratio: %.3f x\n", ours / raw);
    }
    return 0;
}
