/*
 * Walks navigation agents over small hand-built levels, frame by frame, and checks where they go
 * and what they report about their path. A test loads triangles, spawns an agent on them, sets a
 * destination and steps the runtime. The fixture's `level` reaches the navigation system through a
 * callback, so a bake uses whatever it holds at that moment. Setting a destination only leaves the
 * path pending; a later frame plans it, which is why the tests run a frame before they expect a
 * path.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavSystem.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "tests/nav/NavTestGeometry.h"

namespace {

using engine::NavAgent;
using engine::NavPathStatus;
using engine::NavSystem;
using engine::Runtime;
using engine::SceneObject;
using engine::Vec3;
using navtest::Triangles;

// 20 m square floor with a 4 m wide, 2 m deep, 3 m tall block in the middle.
Triangles FloorWithBlock() {
    Triangles t;
    t.Floor(-10, -10, 10, 10).Box({-2, 0, -1}, {2, 3, 1});
    return t;
}

// Height is ignored, so a point on top of the block counts as inside too. The bounds are strict: x
// = 2 or z = 1, on a face, is outside.
bool InsideBlock(Vec3 p) {
    return std::abs(p.x) < 2.0f && std::abs(p.z) < 1.0f;
}

// Distance in the ground plane, so a small height offset between the mesh and the floor does not
// count as a miss.
float Flat(Vec3 a, Vec3 b) {
    return glm::distance(Vec3(a.x, 0, a.z), Vec3(b.x, 0, b.z));
}

class NavAgentTest : public ::testing::Test {
protected:
    void SetUp() override {
        runtime = std::make_unique<Runtime>();
        auto system = std::make_unique<NavSystem>(
            *runtime, [this](Runtime&, std::vector<Vec3>& v, std::vector<int>& i) {
                // Runs when the system asks for geometry, not here, so a test can change `level`
                // later and have a rebake pick it up. It captures the fixture itself, which must
                // outlive the runtime.
                v = level.vertices;
                i = level.indices;
            });
        // The raw pointer has to be taken before the move below hands the system to the runtime.
        nav = system.get();
        runtime->AddSystem(std::move(system));
    }
    // Ends the system while `level`, which its callback reads, still exists. `nav` dangles from
    // here on.
    void TearDown() override { runtime.reset(); }

    // Starts a fresh scene baked from `t`.
    void Load(Triangles t) {
        // The level must be in place before the reset, or the new scene could be baked from the
        // previous triangles.
        level = std::move(t);
        runtime->ResetScene("Navigation test");
    }
    NavAgent* Spawn(Vec3 at, const std::string& name = "Soldier") {
        SceneObject* o = runtime->GetScene().CreateObject(name);
        // The position is set before the agent is added, so the agent comes on at `at` and not at
        // the object's default place.
        o->SetPosition(at);
        return o->Add<NavAgent>();
    }
    // Runs frames until `done` or `seconds` pass; true when `done` came true.
    template <class F>
    bool RunUntil(F done, double seconds) {
        // Counts 60 frames to the second, so 15 seconds gives at most 900 frames. `done` is called
        // once after each frame and not before the first, which lets callers gather per-frame
        // observations inside it.
        const int frames = static_cast<int>(seconds * 60);
        for (int i = 0; i < frames; ++i) {
            runtime->RunFrames(1);
            if (done()) return true;
        }
        return false;
    }

    Triangles level;
    std::unique_ptr<Runtime> runtime;
    // Not owned; valid only as long as `runtime` is.
    NavSystem* nav = nullptr;
};

TEST_F(NavAgentTest, WalksAroundAnObstacleToItsDestinationWithFallingRemainingDistance) {
    Load(FloorWithBlock());
    NavAgent* agent = Spawn({0, 0, -6});
    ASSERT_TRUE(nav->Mesh().IsBaked());
    const Vec3 goal(0, 0, 6);
    ASSERT_TRUE(agent->SetDestination(goal));

    runtime->RunFrames(1);
    ASSERT_FALSE(agent->PathPending());
    ASSERT_TRUE(agent->HasPath());
    EXPECT_EQ(agent->PathStatus(), NavPathStatus::Complete);
    float last = agent->RemainingDistance();
    // Straight through the block it is 12 m. Even hugging the corners at (2, -1) and (2, 1) takes
    // 5.39 + 2 + 5.39, about 12.8 m, and an agent with some width must swing wider.
    EXPECT_GT(last, 12.9f) << "the remaining distance was measured straight through the block";

    // Gathered over the whole walk and judged once afterwards, so a single bad frame is enough to
    // fail while the walk still runs to its end.
    bool throughBlock = false, wentAround = false, rose = false, facedMotion = true;
    SceneObject& soldier = agent->Object();
    const bool arrived = RunUntil(
        [&] {
            const Vec3 p = soldier.Position();
            throughBlock |= InsideBlock(p);
            wentAround |= std::abs(p.x) > 2.0f;
            const float now = agent->RemainingDistance();
            // Compared with the previous frame, not with the start; 2 cm of growth is allowed for
            // jitter.
            rose |= now > last + 0.02f;
            last = now;
            const Vec3 v = agent->Velocity();
            // Slow frames are skipped, because the direction of a near-zero velocity means little
            // and normalising zero is undefined. A dot product above 0.7 means facing within about
            // 45 degrees of the motion.
            if (glm::length(Vec3(v.x, 0, v.z)) > 1.0f)
                facedMotion &= glm::dot(soldier.Forward(), glm::normalize(Vec3(v.x, 0, v.z))) > 0.7f;
            return now <= 0.1f;
        },
        15);
    ASSERT_TRUE(arrived) << "the soldier never reached his checkpoint; " << agent->RemainingDistance()
                         << " m left at " << soldier.Position().x << ", " << soldier.Position().z;
    EXPECT_FALSE(throughBlock) << "the soldier walked through a solid block";
    EXPECT_TRUE(wentAround);
    EXPECT_FALSE(rose) << "the remaining distance grew while the soldier walked toward his checkpoint";
    EXPECT_TRUE(facedMotion) << "the soldier walked sideways or backwards";
    EXPECT_LT(Flat(soldier.Position(), goal), 0.2f);
    EXPECT_NEAR(soldier.Position().y, 0.0f, 0.15f);
    // At rest on arrival, and he stays there.
    ASSERT_TRUE(RunUntil([&] { return glm::length(agent->Velocity()) == 0; }, 2));
    const Vec3 at = soldier.Position();
    runtime->RunSeconds(1);
    EXPECT_LT(glm::distance(soldier.Position(), at), 0.05f);
    // Arriving does not drop the path, so HasPath alone cannot tell walking from having arrived.
    EXPECT_TRUE(agent->HasPath());
}

// The infantry rule: with no path pending and the remaining distance within reach, head for the next
// checkpoint of the loop.
class RouteWalker : public engine::Component {
public:
    NavAgent* agent = nullptr;
    std::vector<Vec3> checkpoints;
    // One step ahead of the current destination, which is `visited.back()`.
    int next = 0;
    std::vector<int> visited;        // checkpoint indices in the order they were set as destination
    std::vector<float> arrivalGaps;  // distance to the checkpoint when moving on from it
    void Head() {
        visited.push_back(next);
        agent->SetDestination(checkpoints[next]);
        // Wraps to the start: with three checkpoints, index 2 is followed by (2 + 1) % 3 = 0.
        next = (next + 1) % static_cast<int>(checkpoints.size());
    }
    void OnFrame() override {
        // Before any destination is set the remaining distance is infinite, so this returns and
        // `visited.back()` is not reached while the list is empty. While a path is pending the
        // distance is only a straight line, so it is not taken as arrival.
        if (!agent->Enabled() || agent->PathPending() || agent->RemainingDistance() > 1.0f) return;
        // Must be read before Head appends the next index.
        const int current = visited.back();
        arrivalGaps.push_back(Flat(Object().Position(), checkpoints[current]));
        Head();
    }
};

TEST_F(NavAgentTest, RouteOfCheckpointsIsWalkedInALoop) {
    Load(FloorWithBlock());
    NavAgent* agent = Spawn({-6, 0, -6});
    RouteWalker* walker = agent->Object().Add<RouteWalker>();
    walker->agent = agent;
    walker->checkpoints = {{6, 0, -6}, {6, 0, 6}, {-6, 0, 6}};
    walker->Head();
    // The result is not checked here because the comparison below also shows how far the route
    // got. OnFrame adds at most one visit a frame, so the list stops at exactly five entries, with
    // four arrival gaps.
    RunUntil([&] { return walker->visited.size() >= 5; }, 40);
    ASSERT_EQ(walker->visited, (std::vector<int>{0, 1, 2, 0, 1}))
        << "the soldier skipped or repeated checkpoints of his route";
    // The reach is 1 m; the extra 5 cm allows for path length and flat distance not agreeing
    // exactly.
    for (float gap : walker->arrivalGaps)
        EXPECT_LE(gap, 1.05f) << "the soldier turned for the next checkpoint before reaching this one";
}

TEST_F(NavAgentTest, PathIsPendingUntilPlannedAndReportsStraightLineMeanwhile) {
    Load(FloorWithBlock());
    NavAgent* agent = Spawn({-6, 0, -6});
    EXPECT_FALSE(agent->PathPending());
    // With no destination the distance is infinite, not zero, so a test for "close enough" cannot
    // pass by accident.
    EXPECT_TRUE(std::isinf(agent->RemainingDistance()));
    ASSERT_TRUE(agent->SetDestination({6, 0, 6}));
    EXPECT_TRUE(agent->PathPending());
    EXPECT_FALSE(agent->HasPath());
    // From (-6, -6) to (6, 6) is 12 m on both axes, so the straight line is the root of 144 + 144,
    // about 16.97 m.
    EXPECT_NEAR(agent->RemainingDistance(), std::sqrt(288.0f), 0.2f);
    runtime->RunFrames(1);
    EXPECT_FALSE(agent->PathPending());
    EXPECT_TRUE(agent->HasPath());
    // A new destination makes the path pending again, even right after arrival.
    ASSERT_TRUE(RunUntil([&] { return agent->RemainingDistance() <= 0.1f; }, 15));
    ASSERT_TRUE(agent->SetDestination({-6, 0, -6}));
    EXPECT_TRUE(agent->PathPending());
    // The agent stands near (6, 6), about 17 m from the new goal, while a value left over from the
    // last walk would be at most 0.1.
    EXPECT_GT(agent->RemainingDistance(), 10.0f) << "a fresh destination read as already reached";
}

TEST_F(NavAgentTest, DestinationWaitsForAMeshAndSurvivesARebake) {
    Load({});  // a scene with no geometry yet
    EXPECT_FALSE(nav->Mesh().IsBaked());
    NavAgent* agent = Spawn({-6, 0, -6});
    EXPECT_TRUE(agent->SetDestination({6, 0, 6}));
    runtime->RunSeconds(0.5);
    EXPECT_TRUE(agent->PathPending()) << "the soldier gave up his checkpoint before the level had a mesh";
    EXPECT_EQ(agent->Object().Position(), Vec3(-6, 0, -6));

    // Assigned directly and not through Load, which would reset the scene and lose the waiting
    // agent.
    level = FloorWithBlock();
    ASSERT_TRUE(nav->Rebake());
    runtime->RunFrames(1);
    EXPECT_FALSE(agent->PathPending());
    ASSERT_TRUE(RunUntil([&] { return agent->RemainingDistance() <= 0.1f; }, 15));

    // Rebaking mid-walk (a new wall across the way) keeps the destination and routes around the wall.
    ASSERT_TRUE(agent->SetDestination({-6, 0, -6}));
    runtime->RunSeconds(0.5);
    // Added to the existing block. The wall covers x from -10 to 4, so the only way across z = 0
    // is between x = 4 and the floor's edge at 10.
    level.Box({-10, 0, -0.5f}, {4, 3, 0.5f});
    ASSERT_TRUE(nav->Rebake());
    bool crossedWall = false;
    ASSERT_TRUE(RunUntil(
        [&] {
            const Vec3 p = agent->Object().Position();
            // Height is not looked at, so climbing over the wall counts as crossing it.
            crossedWall |= p.x < 4 && std::abs(p.z) < 0.5f;
            return !agent->PathPending() && agent->RemainingDistance() <= 0.1f;
        },
        20));
    EXPECT_FALSE(crossedWall) << "after a rebake the soldier walked through the new wall";
}

struct UnreachableCase {
    const char* name;
    Vec3 destination;
    bool accepted;         // SetDestination's answer
    NavPathStatus status;  // once planned
};

class NavAgentUnreachable : public NavAgentTest, public ::testing::WithParamInterface<UnreachableCase> {};

TEST_P(NavAgentUnreachable, StopsAtTheClosestReachablePointOrRefuses) {
    const UnreachableCase& c = GetParam();
    Triangles t = FloorWithBlock();
    // The first floor ends at x = 10 and this one starts at 14.
    t.Floor(14, -10, 24, 10);  // across a 4 m gap
    Load(t);
    NavAgent* agent = Spawn({-6, 0, 0});
    const Vec3 start = agent->Object().Position();
    EXPECT_EQ(agent->SetDestination(c.destination), c.accepted);
    // A fixed run suits all the cases, since a refused destination gives no arrival to wait for.
    runtime->RunSeconds(8);
    EXPECT_FALSE(agent->PathPending());
    EXPECT_EQ(agent->PathStatus(), c.status);
    const Vec3 p = agent->Object().Position();
    if (!c.accepted) {
        EXPECT_FALSE(agent->HasPath());
        EXPECT_TRUE(std::isinf(agent->RemainingDistance()));
        EXPECT_LT(glm::distance(p, start), 0.01f) << "the soldier walked off toward a point off the map";
        return;
    }
    EXPECT_TRUE(agent->HasPath());
    EXPECT_LE(agent->RemainingDistance(), 0.1f) << "the soldier never settled at the end of his partial path";
    // Beside the block the agent is at least 1 m from its centre in the plane, because the block
    // reaches 1 m along z and 2 m along x. On top at the goal the distance would be near 0.
    EXPECT_GT(Flat(p, c.destination), 1.0f) << "the soldier reached a place he cannot reach";
    EXPECT_LT(p.x, 10.0f) << "the soldier crossed the gap";
    EXPECT_LT(p.y, 0.2f) << "the soldier climbed a 3 m block";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NavAgentUnreachable,
    ::testing::Values(UnreachableCase{"AcrossAGap", {18, 0, 0}, true, NavPathStatus::Partial},
                      UnreachableCase{"OnTopOfTheBlock", {0, 3, 0}, true, NavPathStatus::Partial},
                      UnreachableCase{"OffTheMap", {0, 0, 60}, false, NavPathStatus::Invalid}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavAgentTest, DisabledAgentStaysPutAndResumesWhenEnabled) {
    Load(FloorWithBlock());
    NavAgent* agent = Spawn({-6, 0, -6});
    NavAgent* other = Spawn({6, 0, 6}, "Other");
    const Vec3 goal(6, 0, -6);
    ASSERT_TRUE(agent->SetDestination(goal));
    ASSERT_TRUE(other->SetDestination({-6, 0, 6}));
    runtime->RunSeconds(1);
    agent->SetEnabled(false);
    const Vec3 stoppedAt = agent->Object().Position();
    // Shows he was really walking before he was disabled; otherwise staying put would prove
    // nothing.
    EXPECT_GT(glm::distance(stoppedAt, Vec3(-6, 0, -6)), 1.0f);
    // Two agents were spawned, and a disabled one is not counted.
    EXPECT_EQ(nav->AgentCount(), 1u);
    runtime->RunSeconds(2);
    EXPECT_EQ(agent->Object().Position(), stoppedAt) << "a dead soldier's body kept walking";
    EXPECT_FALSE(agent->HasPath());
    EXPECT_GT(glm::distance(other->Object().Position(), Vec3(6, 0, 6)), 3.0f)
        << "disabling one agent stopped the others";

    agent->SetEnabled(true);
    // Disabling dropped the path but kept the destination, so enabling plans again from where he
    // stands, with no new SetDestination call.
    EXPECT_TRUE(agent->PathPending());
    ASSERT_TRUE(RunUntil([&] { return !agent->PathPending() && agent->RemainingDistance() <= 0.1f; }, 15))
        << "the soldier did not resume toward his checkpoint when his agent came back";
    EXPECT_LT(Flat(agent->Object().Position(), goal), 0.2f);

    // Destroying an agent's object mid-walk takes it out of the crowd.
    ASSERT_TRUE(other->SetDestination({6, 0, 6}));
    runtime->RunFrames(2);
    runtime->GetScene().Destroy(&other->Object());
    runtime->RunFrames(2);
    // Both agents were enabled again, so the count is 1 only if the destroyed one has left.
    EXPECT_EQ(nav->AgentCount(), 1u);
}

TEST_F(NavAgentTest, StoppedAgentHoldsItsPathAndMovesOnWhenReleased) {
    Load(FloorWithBlock());
    NavAgent* agent = Spawn({-6, 0, -6});
    ASSERT_TRUE(agent->SetDestination({6, 0, -6}));
    runtime->RunSeconds(1);
    // Unlike disabling, this keeps the path, so the remaining distance stays readable and no new
    // plan is needed on release.
    agent->isStopped = true;
    // Lets the stop take effect before the position and distance are sampled.
    runtime->RunFrames(1);
    const Vec3 held = agent->Object().Position();
    const float remaining = agent->RemainingDistance();
    runtime->RunSeconds(1);
    EXPECT_LT(glm::distance(agent->Object().Position(), held), 0.05f) << "a stopped soldier kept walking";
    EXPECT_TRUE(agent->HasPath());
    EXPECT_NEAR(agent->RemainingDistance(), remaining, 0.05f);
    agent->isStopped = false;
    EXPECT_TRUE(RunUntil([&] { return agent->RemainingDistance() <= 0.1f; }, 10));
}

TEST_F(NavAgentTest, SpeedAndStoppingDistanceAreHonoured) {
    Load(FloorWithBlock());
    NavAgent* agent = Spawn({-8, 0, -8});
    agent->speed = 2;
    ASSERT_TRUE(agent->SetDestination({8, 0, -8}));
    runtime->RunSeconds(1.5);
    EXPECT_NEAR(glm::length(agent->Velocity()), 2.0f, 0.1f);
    // Startled: the running speed applies mid-walk.
    agent->speed = 4;
    // By the end of this second he has covered at most 3 + 4 = 7 of the 16 m, so he is still far
    // from slowing down for the goal.
    runtime->RunSeconds(1);
    EXPECT_NEAR(glm::length(agent->Velocity()), 4.0f, 0.1f) << "a startled soldier did not speed up";

    agent->stoppingDistance = 2;
    ASSERT_TRUE(RunUntil([&] { return glm::length(agent->Velocity()) == 0; }, 10));
    // The goal is at x = 8, so he should halt near x = 6.
    EXPECT_NEAR(Flat(agent->Object().Position(), {8, 0, -8}), 2.0f, 0.3f);
    EXPECT_LE(agent->RemainingDistance(), 2.0f);
}

TEST_F(NavAgentTest, WarpAndOutsideMovesKeepTheDestination) {
    Load(FloorWithBlock());
    NavAgent* agent = Spawn({-6, 0, -6});
    const Vec3 goal(6, 0, 6);
    ASSERT_TRUE(agent->SetDestination(goal));
    runtime->RunSeconds(0.5);
    EXPECT_TRUE(agent->Warp({6, 0, -6}));
    EXPECT_LT(Flat(agent->Object().Position(), {6, 0, -6}), 0.05f);
    runtime->RunFrames(1);
    // From (6, -6) to (6, 6) is a clear 12 m; a path from the old spot near the start would be
    // clearly longer.
    EXPECT_NEAR(agent->RemainingDistance(), 12.0f, 0.5f)
        << "after a warp the path still began at the old spot";

    // Game code teleporting the object counts the same.
    agent->Object().SetPosition({-6, 0, 6});
    runtime->RunFrames(1);
    EXPECT_NEAR(agent->RemainingDistance(), 12.0f, 0.5f);
    EXPECT_TRUE(RunUntil([&] { return agent->RemainingDistance() <= 0.1f; }, 10));

    engine::LogCapture log;
    EXPECT_FALSE(agent->Warp({0, 0, 80}));
    // A failed warp still moves the object; only the return value and IsOnNavMesh tell that it
    // left the mesh.
    EXPECT_EQ(agent->Object().Position(), Vec3(0, 0, 80));
    EXPECT_FALSE(agent->IsOnNavMesh());
    EXPECT_FALSE(agent->SetDestination({NAN, 0, 0}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "not a finite point"));
}

TEST_F(NavAgentTest, AgentKeptAcrossScenesWalksOnTheNewScenesMesh) {
    Load(FloorWithBlock());
    NavAgent* agent = Spawn({-6, 0, -6});
    runtime->GetScene().KeepAcrossScenes(&agent->Object());
    ASSERT_TRUE(agent->SetDestination({6, 0, -6}));
    runtime->RunSeconds(0.5);

    // The next scene is a corridor along z only; the old destination is off its mesh.
    Triangles corridor;
    corridor.Floor(-8, -10, -4, 10);
    // The capture has to exist before the load, since the warning about the old destination is
    // logged during it.
    engine::LogCapture log;
    Load(corridor);
    // The kept agent is on the new mesh once, neither lost nor added a second time.
    EXPECT_EQ(nav->AgentCount(), 1u);
    EXPECT_FALSE(agent->HasDestination());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "off the navigation mesh"));
    ASSERT_TRUE(agent->SetDestination({-6, 0, 8}));
    EXPECT_TRUE(RunUntil([&] { return !agent->PathPending() && agent->RemainingDistance() <= 0.1f; }, 10))
        << "a soldier carried into a new scene could not walk on its mesh";
}

TEST_F(NavAgentTest, BadGeometryIsLoggedAndAgentsWait) {
    engine::LogCapture log;
    Triangles bad;
    bad.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    // Three vertices allow indices 0 to 2, so 7 points past the end.
    bad.indices = {0, 1, 7};
    Load(bad);
    NavAgent* agent = Spawn({0, 0, 0});
    EXPECT_FALSE(nav->Mesh().IsBaked());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "names no vertex"));
    // Accepted although there is no mesh: the request waits, as it does in a scene with no
    // geometry, and stays pending over the frames below.
    EXPECT_TRUE(agent->SetDestination({1, 0, 1}));
    runtime->RunFrames(5);
    EXPECT_TRUE(agent->PathPending());
}

}  // namespace
