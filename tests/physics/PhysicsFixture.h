// A headless runtime with the physics world installed and an empty scene, plus builders for the
// small scenes the physics tests need.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/physics/BoxShape.h"
#include "engine/physics/Module.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereShape.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace engine::test {

class PhysicsFixture : public ::testing::Test {
protected:
    PhysicsFixture() : world(InstallPhysics(runtime)) {
        log::SetEchoLevel(LogLevel::Warning);
        RegisterPhysicsComponents(runtime.Types());
        runtime.ResetScene("Physics");
    }

    Scene& scene() { return runtime.GetScene(); }

    // A static box whose top face is at y = 0, `half` metres wide each way.
    SceneObject* Ground(float half = 50, int layer = 0) {
        SceneObject* g = scene().CreateObject("Ground");
        g->SetPosition({0, -0.5f, 0});
        g->SetLayer(layer);
        g->Add<BoxShape>()->size = {half * 2, 1, half * 2};
        return g;
    }

    SceneObject* Ball(Vec3 at, float radius = 0.5f, float mass = 1) {
        SceneObject* b = scene().CreateObject("Ball");
        b->SetPosition(at);
        b->Add<SphereShape>()->radius = radius;
        b->Add<RigidBody>()->mass = mass;
        return b;
    }

    SceneObject* StaticBox(const char* name, Vec3 at, Vec3 size, int layer = 0) {
        SceneObject* o = scene().CreateObject(name);
        o->SetPosition(at);
        o->SetLayer(layer);
        o->Add<BoxShape>()->size = size;
        return o;
    }

    // One physics step of exactly the fixed step, inside a full frame.
    void StepOnce() { runtime.Frame(runtime.time.fixedDeltaTime); }
    void RunSeconds(double s) { runtime.RunSeconds(s); }

    float dt() const { return runtime.time.fixedDeltaTime; }

    Runtime runtime{RuntimeOptions{}};
    PhysicsWorld& world;
};

}  // namespace engine::test
