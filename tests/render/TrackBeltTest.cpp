#include <gtest/gtest.h>

#include "RenderTestUtil.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/TrackBelt.h"
#include "engine/scene/Runtime.h"

using namespace engine;
using engine::render::TrackBelt;

namespace {

// A 4 m x 1 m rectangle of straight runs (10 m round), nodes at the corners facing along the loop.
class Belt : public ::testing::Test {
protected:
    TrackBelt* MakeBelt(float spacing) {
        Scene& s = rt.GetScene();
        SceneObject* hull = s.CreateObject("Hull");
        hull->SetPosition({100, 0, 50});
        hull->SetEulerAngles({0, 90, 0});
        SceneObject* beltObj = s.CreateObject("TrackL", hull);
        beltObj->SetLocalPosition({-1.5f, 0, 0});
        auto* belt = beltObj->Add<TrackBelt>();
        belt->spacing = spacing;
        belt->handleLength = 0;
        Vec3 corners[] = {{0, 0, 2}, {0, 1, 2}, {0, 1, -2}, {0, 0, -2}};
        for (Vec3 c : corners) {
            SceneObject* n = s.CreateObject("Node", beltObj);
            n->SetLocalPosition(c);
            belt->nodes.push_back(n->Self());
        }
        SceneObject* link = s.CreateObject("Link", hull);
        link->SetActive(false);
        belt->link = link->Self();
        return belt;
    }
    Vec3 Local(TrackBelt* belt, int i) { return belt->Links()[i]->LocalPosition(); }
    Runtime rt{rendertest::Headless()};
};

}  // namespace

TEST_F(Belt, LaysAsManyLinksAsFitAroundTheLoop) {
    struct Case {
        float spacing;
        int links;
    } cases[] = {{1, 10}, {0.3f, 34}, {3, 4}, {20, 1}};
    for (const Case& c : cases) {
        rt.ResetScene();
        TrackBelt* belt = MakeBelt(c.spacing);
        rt.RunFrames(1);
        EXPECT_NEAR(belt->Curve().Length(), 10, 1e-3);
        EXPECT_EQ(belt->LinkCount(), c.links) << "spacing " << c.spacing;
        for (const auto& l : belt->Links())
            ASSERT_TRUE(l && l->ActiveSelf()) << "laid links must be visible copies";
    }
}

TEST_F(Belt, LinksSitAtScrollPlusSpacingAlongTheSplineAndWrap) {
    TrackBelt* belt = MakeBelt(1);
    rt.RunFrames(1);
    // Distance 0 is the first node; the first run climbs 1 m, the second runs 4 m back.
    EXPECT_NEAR(glm::distance(Local(belt, 0), Vec3(0, 0, 2)), 0, 1e-3);
    EXPECT_NEAR(glm::distance(Local(belt, 3), Vec3(0, 1, 0)), 0, 1e-3);
    belt->scrollPosition = 0.5f;
    rt.RunFrames(1);  // placed on the physics step
    EXPECT_NEAR(glm::distance(Local(belt, 0), Vec3(0, 0.5f, 2)), 0, 1e-3)
        << "scrolling moves every link along the loop";
    EXPECT_NEAR(glm::distance(Local(belt, 9), Vec3(0, 0, 1.5f)), 0, 1e-3)
        << "the last link wraps past the end";
    belt->scrollPosition = -10.5f;  // one loop back and half a metre more: 9.5 m, on the bottom run
    rt.RunFrames(1);
    EXPECT_NEAR(glm::distance(Local(belt, 0), Vec3(0, 0, 1.5f)), 0, 1e-3)
        << "negative scroll wraps into the loop";
    // Links face along the belt: the top run goes backwards (-z in the belt's frame).
    Vec3 fwd = belt->Links()[4]->LocalRotation() * Vec3(0, 0, 1);
    EXPECT_NEAR(fwd.z, -1, 1e-3);
}

TEST_F(Belt, FollowsNodesThatMoveEveryStep) {
    TrackBelt* belt = MakeBelt(1);
    rt.RunFrames(1);
    // The road wheel under the first node drops 0.5 m: the belt reshapes on the next physics step.
    SceneObject* n0 = belt->nodes[0].Get();
    n0->SetLocalPosition({0, -0.5f, 2});
    rt.RunFrames(1);
    EXPECT_NEAR(glm::distance(Local(belt, 0), Vec3(0, -0.5f, 2)), 0, 1e-3);
    EXPECT_NEAR(belt->Curve().Length(), 1.5f + 4 + 1 + std::sqrt(16.25f), 1e-3);
}

TEST_F(Belt, MissingLinkIsReportedNotFatal) {
    TrackBelt* belt = MakeBelt(1);
    belt->link.Reset();
    LogCapture log;
    rt.RunFrames(2);
    EXPECT_EQ(belt->LinkCount(), 0);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "TrackL"));
}
