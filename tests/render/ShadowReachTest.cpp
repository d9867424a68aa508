#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/ShadowReach.h"

using namespace engine;
using namespace engine::render;

namespace {

struct Sphere {
    Vec3 centre;
    float radius;
};

}  // namespace

// With the sun straight overhead, a mesh looks the shadow map up when a caster stands above some part of
// it, and skips the lookup when every caster is beside it, below it, or the mesh lies off the map.
TEST(ShadowReach, AMeshLooksTheMapUpOnlyWhereACasterStandsBetweenItAndTheSun) {
    const Mat4 lightView = projection::View(Vec3(0), LookRotation(Vec3(0, -1, 0), Forward()));
    ShadowReach reach(lightView, Vec3(0), 50, 0.5f);
    const Sphere caster{{0, 5, 0}, 1};
    reach.AddCaster(caster.centre, caster.radius);
    struct Case {
        const char* what;
        Sphere mesh;
        bool receives;
    } cases[] = {
        {"ground below the caster", {{0, 0, 0}, 1}, true},
        {"the caster itself", caster, true},
        {"a large ground reaching under the caster from afar", {{30, 0, 0}, 31}, true},
        {"bounds far larger than the map", {{0, -1e11f, 0}, 1e12f}, true},
        {"ground well beside the caster", {{10, 0, 0}, 1}, false},
        {"a roof above the caster, nearer the sun", {{0, 10, 0}, 1}, false},
        {"ground off the shadow map", {{80, 0, 0}, 1}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reach.Receives(c.mesh.centre, c.mesh.radius), c.receives) << c.what;
    EXPECT_FALSE(ShadowReach(lightView, Vec3(0), 50, 0.5f).Receives(Vec3(0), 1)) << "no casters at all";
}

// The shadow map takes a caster the camera sees, or one out of sight whose shadow, cast down to the lowest
// thing seen, falls into the view; not one whose shadow stays out of it.
TEST(ShadowReach, TheShadowMapTakesOnlyCastersWhoseShadowMayBeSeen) {
    // The camera at the origin looking along +z, a 16:9 picture 60 degrees high; the ground at height 0.
    const Frustum view(projection::Perspective(60, 16.0f / 9, 0.1f, 500) *
                       projection::View(Vec3(0), Identity()));
    const Vec3 towardsView = SafeNormalize(Vec3(0.5f, -1, 0.6f)),
               awayFromView = SafeNormalize(Vec3(-0.5f, -1, 0.6f));
    const Sphere pillarLeftOfView{{-16, 6, 0}, 6};
    ASSERT_FALSE(view.Sees(pillarLeftOfView.centre, pillarLeftOfView.radius));
    struct Case {
        const char* what;
        Sphere caster;
        Vec3 sun;
        bool taken;
    } cases[] = {
        {"a box in view", {{0, 1, 10}, 0.5f}, towardsView, true},
        {"a pillar left of the view, its shadow falling into it", pillarLeftOfView, towardsView, true},
        {"the same pillar with its shadow falling away", pillarLeftOfView, awayFromView, false},
        {"a box behind the camera", {{0, 1, -20}, 0.5f}, towardsView, false},
        {"a box behind the camera under a sun on the horizon", {{0, 1, -20}, 0.5f}, Vec3(1, 0, 0), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShadowReach::ShadowMeetsView(view, c.sun, 0, c.caster.centre, c.caster.radius), c.taken)
            << c.what;
}
