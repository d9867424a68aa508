// The scenery behaviours in a real headless scene: fires that burn out, painted grass, the practice
// target, the defensive line and the facing labels.
#include <gtest/gtest.h>

#include <string>

#include "Scripts/modes/DataCarrier.h"
#include "Scripts/modes/MissionScript.h"
#include "Scripts/modes/ModesComponents.h"
#include "Scripts/shared/Vocabulary.h"
#include "Scripts/targets/DefensiveLine.h"
#include "Scripts/targets/FireUpwards.h"
#include "Scripts/targets/TargetPractice.h"
#include "Scripts/targets/TerrainPainter.h"
#include "Scripts/targets/UIFaceCameraWorldSpace.h"
#include "Scripts/targets/VehicleComponents.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxShape.h"
#include "engine/physics/Module.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/Module.h"
#include "engine/scene/Content.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Module.h"
#include "tests/targets/TargetsRuntime.h"

namespace {

using namespace engine;

// Gives each test its own headless runtime, with the target components registered and an empty
// scene named Scenery. A test builds objects in code, steps the clock through RunFrames or
// Seconds, and reads the result back from the objects. The frame time is fixed at 0.02 s, so the
// time limits in these tests do not depend on the speed of the machine.
class SceneryScene : public ::testing::Test {
protected:
    SceneryScene() {
        targets_test::RegisterTargetComponents(rt);
        rt.ResetScene("Scenery");
    }
    Scene& scene() { return rt.GetScene(); }
    // Rounds to the nearest whole frame: 19.9 s becomes 995 frames. Without the added 0.5, a
    // quotient that lands a hair under 995 in float arithmetic would be cut to 994.
    void Seconds(float s) { rt.RunFrames(static_cast<int>(s / 0.02f + 0.5f)); }

    // Must stay declared above world, because members initialise in declaration order and
    // InstallPhysics needs a finished runtime.
    Runtime rt{RuntimeOptions{.headless = true, .headlessFrameTime = 0.02f}};
    PhysicsWorld& world = InstallPhysics(rt);
};

TEST_F(SceneryScene, AFireKeepsItsSmokeUprightAndLeavesItBehindAfterTwentySeconds) {
    SceneObject* part = scene().CreateObject("Tumbling Hatch");
    part->SetEulerAngles({40, 10, 70});
    SceneObject* fire = scene().CreateObject("Fire", part);
    SceneObject* smoke = scene().CreateObject("Smoke", fire);
    fire->Add<game::FireUpwards>()->smoke = smoke->Self();
    rt.RunFrames(1);
    EXPECT_LT(Angle(smoke->Forward(), Up()), 0.01f) << "the smoke does not rise straight up";
    Seconds(19.9f);
    EXPECT_EQ(smoke->Parent(), fire);
    Seconds(0.2f);
    EXPECT_EQ(smoke->Parent(), nullptr) << "the smoke was not left behind after 20 s";
    EXPECT_EQ(smoke->LocalScale(), Vec3(0.13f));
    // Handles are taken while both objects live, because the fire is expected to be destroyed and
    // its raw pointer may not be used after that.
    Handle<SceneObject> fireHandle = fire->Self(), smokeHandle = smoke->Self();
    Seconds(19.8f);
    EXPECT_TRUE(fireHandle);
    Seconds(0.4f);
    EXPECT_FALSE(fireHandle) << "the fire did not burn out 20 s after leaving its smoke";
    EXPECT_TRUE(smokeHandle) << "the left smoke went with the fire";
}

// The cupola is rolled by 120 degrees and the fire tilted by 30, so neither starts upright. The
// fire's own tilt must be cleared while the smoke points up in world space. The 25 s run passes
// the 20 s mark at which an ordinary fire lets its smoke go.
TEST_F(SceneryScene, ACupolaFireIsUprightFromTheFirstFrameAndKeepsItsSmoke) {
    SceneObject* cupola = scene().CreateObject("Cupola");
    cupola->SetEulerAngles({0, 0, 120});
    SceneObject* fire = scene().CreateObject("Fire", cupola);
    fire->SetLocalEulerAngles({30, 0, 0});
    SceneObject* smoke = scene().CreateObject("Smoke", fire);
    auto* f = fire->Add<game::FireUpwards>();
    f->smoke = smoke->Self();
    f->isCupola = true;
    rt.RunFrames(1);
    EXPECT_EQ(fire->LocalRotation(), Identity());
    EXPECT_LT(Angle(smoke->Forward(), Up()), 0.01f);
    Seconds(25);
    EXPECT_EQ(smoke->Parent(), fire) << "a cupola fire must never detach its smoke";
}

// The painter's box is 10 by 10 and yields 100 tufts, one per unit cell. Its centre offset of 20
// puts it over x 15 to 25, so tufts planted around the object's own position instead would miss
// the x bounds.
TEST_F(SceneryScene, ThePainterTriesOnePointPerGridCellAndPlantsOnlyOnGround) {
    rt.Content().AddTemplate("Grass", Json::parse(R"({"template": "Grass", "object": {"name": "Grass"}})"));
    for (bool onGround : {true, false}) {
        rt.ResetScene("Scenery");
        SceneObject* floor = scene().CreateObject("Floor");
        // Both passes have a floor under the painter and differ just in its layer, so the empty
        // second result comes from the layer and not from a missing surface.
        floor->SetLayer(onGround ? game::layer::kGround : 0);
        floor->Add<BoxShape>()->size = {40, 1, 40};
        SceneObject* painterObject = scene().CreateObject("Painter");
        auto* area = painterObject->Add<BoxShape>();
        area->size = {10, 2, 10};
        area->center = {20, 0, 0};
        area->isTrigger = true;
        auto* painter = painterObject->Add<game::TerrainPainter>();
        painter->grassTemplate = "Grass";
        painter->boxCollider = HandleTo(area);
        // The floor is 1 thick, so its centre at -0.5 puts the top face at height 0, where the
        // tufts are expected. At x 20 its 40 units of width reach well beyond the painted area.
        floor->SetPosition({20, -0.5f, 0});
        rt.RunFrames(1);
        ASSERT_EQ(painterObject->ChildCount(), onGround ? 100u : 0u);
        for (auto& g : painterObject->Children()) {
            Vec3 p = g->Position();
            EXPECT_GE(p.x, 14.5f);
            EXPECT_LE(p.x, 24.5f);
            EXPECT_GE(p.z, -5.5f);
            EXPECT_LE(p.z, 4.5f);
            EXPECT_NEAR(p.y, 0, 1e-3f) << "grass not on the ground";
            float s = g->LocalScale().x;
            EXPECT_TRUE(s >= 0.8f && s <= 1.2f) << s;
            EXPECT_NEAR(g->UpDir().y, 1, 1e-4f) << "grass may only turn about the vertical";
        }
    }
}

TEST_F(SceneryScene, APracticeTargetStaysInsideItsCircle) {
    SceneObject* o = scene().CreateObject("Target");
    o->SetPosition({10, 2, -4});
    auto* t = o->Add<game::TargetPractice>();
    float farthest = 0;
    Vec3 last = o->Position();
    float travelled = 0;
    // At 0.02 s a frame, 3000 frames make 60 s. A speed of 3 units per second therefore gives a
    // path of 180, checked to within 3.
    for (int i = 0; i < 60 * 50; ++i) {
        rt.RunFrames(1);
        Vec3 p = o->Position();
        EXPECT_EQ(p.y, 2);
        farthest = std::max(farthest, glm::length(Vec2(p.x - 10, p.z + 4)));
        travelled += glm::length(p - last);
        last = p;
    }
    EXPECT_LE(farthest, t->radius + 1e-4f);
    // The lower bound keeps a target that stands still from passing the circle check.
    EXPECT_GT(farthest, t->radius * 0.5f) << "the target hardly wandered";
    EXPECT_NEAR(travelled, 3 * 60, 3) << "the target did not keep its speed";
}

// The truck's front starts at z 2 and the zone's near face is at z 29, so at 10 units per second
// they meet after 2.7 s, inside the 4 s run. The untagged truck drives the same path and must
// leave the status empty.
TEST_F(SceneryScene, AVehicleReachingTheDefensiveLineEndsTheMissionInFailure) {
    struct Case {
        const char* tag;
        const char* status;
    } cases[] = {{"Vehicle", "FAILURE"}, {"Untagged", ""}};
    for (const Case& c : cases) {
        rt.ResetScene("Scenery");
        auto* carrier = scene().CreateObject("Data Carrier")->Add<game::DataCarrier>();
        auto* mission = scene().CreateObject("Game Manager")->Add<game::MissionScript>();
        mission->dataCarrier = HandleTo(carrier);
        SceneObject* line = scene().CreateObject("Defensive Line");
        line->SetPosition({0, 1, 30});
        auto* zone = line->Add<BoxShape>();
        zone->size = {40, 4, 2};
        zone->isTrigger = true;
        line->Add<game::DefensiveLine>()->missionScript = HandleTo(mission);
        rt.RunFrames(1);
        // Set by hand, since the truck is a plain tagged body without a Vehicle component.
        mission->vehiclesToDestroy = 1;
        SceneObject* car = scene().CreateObject("Convoy Truck");
        car->SetTag(c.tag);
        car->SetPosition({0, 1, 0});
        car->Add<BoxShape>()->size = {2, 2, 4};
        auto* b = car->Add<RigidBody>();
        // The scene has no floor, so under gravity the truck would drop below the zone before
        // reaching it.
        b->useGravity = false;
        b->SetVelocity({0, 0, 10});
        Seconds(4);
        EXPECT_EQ(carrier->missionStatus, c.status) << c.tag;
    }
}

// The label copies the camera's rotation instead of turning towards its position. Once the camera
// is disabled it is also turned by 90 degrees, so a label still following it would fail the exact
// comparison.
TEST_F(SceneryScene, LabelsFaceTheCameraAndKeepTheirTurnWithoutOne) {
    SceneObject* label = scene().CreateObject("Label");
    label->Add<game::UIFaceCameraWorldSpace>();
    SceneObject* camObject = scene().CreateObject("Camera");
    camObject->SetPosition({0, 50, -50});
    camObject->LookAt({0, 0, 0});
    auto* cam = camObject->Add<render::Camera>();
    rt.RunFrames(1);
    EXPECT_LT(AngleBetween(label->Rotation(), camObject->Rotation()), 0.1f)
        << "the label is not parallel to the view";
    Quat held = label->Rotation();
    cam->SetEnabled(false);
    camObject->SetEulerAngles({0, 90, 0});
    rt.RunFrames(1);
    EXPECT_EQ(label->Rotation(), held) << "with no camera the label must keep its turn";
}

}  // namespace
