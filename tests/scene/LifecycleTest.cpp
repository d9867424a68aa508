/*
 * Runs a headless engine runtime frame by frame and checks which component hooks run, in what
 * order and when. Recording components write entries such as "a:frame" to one shared journal; a
 * test changes the scene, advances some frames, then takes the journal and compares it with the
 * exact list it expects. Taking empties the journal, so each comparison covers what happened since
 * the last one, and many tests take once just to discard the setup. The later tests check handles,
 * poses and searches directly instead.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "TestComponents.h"

using namespace engine;
using scenetest::Journal;
using scenetest::Recorder;

namespace {

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        // The journal is shared by all tests in the process, so entries left by an earlier test
        // would spoil the first comparison.
        Journal().clear();
        scenetest::RegisterAll(rt.Types());
    }
    Recorder* MakeRecorder(const std::string& label, SceneObject* parent = nullptr) {
        SceneObject* o = rt.GetScene().CreateObject(label, parent);
        auto* r = o->Add<Recorder>();
        // On an active object, created and enabled have already run inside Add, so they are logged
        // under the default label. Under an inactive parent they run later and carry this one.
        r->label = label;
        return r;
    }
    std::vector<std::string> Take() {
        auto j = Journal();
        Journal().clear();
        return j;
    }
    // Each test gets a new runtime. A frame lasts a fixed 0.02 s, so 0.5 s of game time is 25
    // frames whatever the machine's speed.
    Runtime rt{RuntimeOptions{.headless = true, .headlessFrameTime = 0.02f}};
};

using Events = std::vector<std::string>;

// Hooks met in other ways than a plain override on the class itself.
class TurnsEveryFrame : public Component {
public:
    void OnFrame() override { Journal().push_back("turner:frame"); }
};
class TurretTurner : public TurnsEveryFrame {};  // its every-frame hook comes from its base
class HiddenStepper : public Component {
private:
    // The override is private, but the engine calls it through the base class, so it must run like
    // any other.
    void OnPhysicsStep() override { Journal().push_back("hidden:step"); }
};
// Has no hooks at all, and its presence must not disturb the order of the components around it.
class Idle : public Component {};

class Ticker : public Recorder {
public:
    // Replaces the recorder's own first-frame hook, so a Ticker logs no "first" entry.
    void OnFirstFrame() override { StartRoutine(Tick()); }
    Routine Tick() {
        for (;;) {
            // Waiting before logging means that starting the routine adds no entry by itself.
            co_await NextFrame();
            Journal().push_back(label + ":tick");
        }
    }
};

}  // namespace

TEST_F(Lifecycle, HooksRunInFrameOrder) {
    SceneObject* o = rt.GetScene().CreateObject("A");
    o->Add<Recorder>()->label = "a";
    // Added to a live object: created and enabled run at once (the label is set afterwards).
    EXPECT_EQ(Take(), (Events{"r:created", "r:enabled"}));
    // Two frames show that the first-frame hook runs once while step, frame and after repeat.
    rt.RunFrames(2);
    EXPECT_EQ(Take(), (Events{"a:first", "a:step", "a:frame", "a:after", "a:step", "a:frame", "a:after"}))
        << "the first-frame hook comes before the first update, and physics-step hooks before frame hooks";
}

TEST_F(Lifecycle, InheritedAndHiddenHooksRunInTheOrderTheComponentsCameOn) {
    MakeRecorder("a");
    rt.GetScene().CreateObject("Turner")->Add<TurretTurner>();
    rt.GetScene().CreateObject("Idle")->Add<Idle>();
    rt.GetScene().CreateObject("Hidden")->Add<HiddenStepper>();
    MakeRecorder("b");
    // This frame uses up the created, enabled and first entries, so the next one shows the steady
    // order: hook by hook, and within each hook in the order of adding.
    rt.RunFrames(1);
    Take();
    rt.RunFrames(1);
    EXPECT_EQ(Take(), (Events{"a:step", "hidden:step", "b:step", "a:frame", "turner:frame", "b:frame",
                              "a:after", "b:after"}));
}

TEST_F(Lifecycle, ARestingComponentSkipsItsHooksButNotItsRoutinesAndKeepsItsPlace) {
    auto* a = rt.GetScene().CreateObject("A")->Add<Ticker>();
    a->label = "a";
    MakeRecorder("b");
    rt.RunFrames(1);
    Take();
    // Resting is not disabling: the expected list has no "disabled" entry, and the tick still
    // falls between the frame and after hooks.
    a->SetResting(true);
    rt.RunFrames(1);
    EXPECT_EQ(Take(), (Events{"b:step", "b:frame", "a:tick", "b:after"}));
    a->SetResting(false);
    rt.RunFrames(1);
    EXPECT_EQ(Take(), (Events{"a:step", "b:step", "a:frame", "b:frame", "a:tick", "a:after", "b:after"}))
        << "a component woken from rest lost its hooks or its place before the one added after it";
}

TEST_F(Lifecycle, InactiveObjectsGetNoHooksUntilActivated) {
    SceneObject* parent = rt.GetScene().CreateObject("Parent");
    parent->SetActive(false);
    // The parent is already inactive, so created is held back too and is later logged as
    // "child:created", not under the default label.
    MakeRecorder("child", parent);
    rt.RunFrames(3);
    EXPECT_TRUE(Take().empty()) << "a hidden object ran hooks before it was shown";
    parent->SetActive(true);
    EXPECT_EQ(Take(), (Events{"child:created", "child:enabled"}));
    rt.RunFrames(1);
    EXPECT_EQ(Take(), (Events{"child:first", "child:step", "child:frame", "child:after"}));
    parent->SetActive(false);
    EXPECT_EQ(Take(), (Events{"child:disabled"}));
    parent->SetActive(true);
    EXPECT_EQ(Take(), (Events{"child:enabled"})) << "creation and first frame run only once";
}

TEST_F(Lifecycle, DisabledComponentSkipsUpdatesAndStartsOnFirstEnable) {
    Recorder* r = MakeRecorder("a");
    // Disabled before any frame has run, so the first-frame hook is still owed when the component
    // is enabled again.
    r->SetEnabled(false);
    Take();
    rt.RunFrames(2);
    EXPECT_TRUE(Take().empty());
    r->SetEnabled(true);
    rt.RunFrames(1);
    EXPECT_EQ(Take(), (Events{"a:enabled", "a:first", "a:step", "a:frame", "a:after"}));
}

TEST_F(Lifecycle, DestructionIsDeferredToTheEndOfTheFrame) {
    Recorder* r = MakeRecorder("a");
    Handle<SceneObject> h = r->Object().Self();
    // Neither handle keeps its target alive; both must read as empty once the object is gone.
    Handle<Recorder> hr(std::static_pointer_cast<Recorder>(r->shared_from_this()));
    rt.RunFrames(1);
    Take();
    // Destroy only marks the object. It gets one more full frame of hooks, then disabled and
    // destroyed; after that frame r must not be used.
    rt.GetScene().Destroy(&r->Object());
    EXPECT_TRUE(h) << "the object must stay until the frame ends";
    EXPECT_TRUE(r->IsDestroying());
    rt.RunFrames(1);
    EXPECT_EQ(Take(), (Events{"a:step", "a:frame", "a:after", "a:disabled", "a:destroyed"}));
    EXPECT_FALSE(h) << "a handle to a destroyed object still reads as alive";
    EXPECT_EQ(h.Get(), nullptr);
    EXPECT_FALSE(hr);
    EXPECT_EQ(rt.GetScene().ObjectCount(), 0u);
}

TEST_F(Lifecycle, DelayedDestructionWaitsForGameTime) {
    Recorder* r = MakeRecorder("a");
    Handle<SceneObject> h = r->Object().Self();
    rt.GetScene().Destroy(&r->Object(), 0.5);
    // 0.44 s is 22 frames and the next 0.1 s makes 27, so the 25th, where 0.5 s is reached, lies
    // clear of both checks and rounding cannot tip them.
    rt.RunSeconds(0.44);
    EXPECT_TRUE(h);
    rt.RunSeconds(0.1);
    EXPECT_FALSE(h);
}

TEST_F(Lifecycle, DestroyingAParentTakesTheSubtree) {
    Recorder* p = MakeRecorder("p");
    Recorder* c = MakeRecorder("c", &p->Object());
    Handle<SceneObject> hc = c->Object().Self();
    rt.RunFrames(1);
    Take();
    rt.GetScene().Destroy(&p->Object());
    rt.RunFrames(1);
    auto events = Take();
    EXPECT_FALSE(hc);
    auto pos = [&](const std::string& e) {
        // A missing event gets the position past the end, so a disabled hook that never ran fails
        // the comparisons below.
        return std::find(events.begin(), events.end(), e) - events.begin();
    };
    EXPECT_LT(pos("c:disabled"), pos("c:destroyed"));
    EXPECT_LT(pos("p:disabled"), pos("c:destroyed")) << "every disabled hook runs before any destroyed hook";
}

TEST_F(Lifecycle, DetachKeepsTheWorldPose) {
    SceneObject* parent = rt.GetScene().CreateObject("P");
    parent->SetPosition({10, 0, 0});
    parent->SetEulerAngles({0, 90, 0});
    SceneObject* child = rt.GetScene().CreateObject("C", parent);
    child->SetLocalPosition({0, 0, 5});
    Vec3 world = child->Position();
    // The parent's quarter turn about up points the child's local +z along world +x, so x is 10 +
    // 5 = 15.
    EXPECT_NEAR(world.x, 15, 1e-4f);
    child->SetParent(nullptr);
    EXPECT_NEAR(glm::length(child->Position() - world), 0, 1e-4f);
    // The child had no rotation of its own, so after detaching it must carry the parent's 90
    // degrees itself.
    EXPECT_NEAR(child->EulerAngles().y, 90, 1e-3f);
    EXPECT_EQ(child->Parent(), nullptr);
    EXPECT_EQ(rt.GetScene().Roots().size(), 2u);
}

TEST_F(Lifecycle, FindsComponentsAndObjects) {
    Recorder* a = MakeRecorder("a");
    Recorder* b = MakeRecorder("b", &a->Object());
    SceneObject* hidden = rt.GetScene().CreateObject("hidden", &a->Object());
    hidden->SetActive(false);
    hidden->Add<Recorder>();
    // Both searches begin with the object itself: a finds its own recorder before b's, and b finds
    // its own before its parent's.
    EXPECT_EQ(a->Object().FindInChildren<Recorder>(), a);
    EXPECT_EQ(b->Object().FindInParents<Recorder>(), b);
    EXPECT_EQ(a->Object().FindAllInChildren<Recorder>().size(), 2u);
    // The flag adds inactive objects: a and b make two, and the hidden one makes three.
    EXPECT_EQ(a->Object().FindAllInChildren<Recorder>(true).size(), 3u);
    EXPECT_EQ(rt.GetScene().Find("/a/b"), &b->Object());
    EXPECT_EQ(rt.GetScene().Find("b"), &b->Object());
    EXPECT_EQ(rt.GetScene().Find("hidden"), nullptr) << "name search skips inactive objects";
    EXPECT_EQ(rt.GetScene().Find("/a/hidden"), hidden) << "path search includes them";
    EXPECT_EQ(rt.GetScene().FindComponents<Recorder>().size(), 2u);
}

TEST_F(Lifecycle, TransformHelpers) {
    SceneObject* o = rt.GetScene().CreateObject("o");
    o->SetPosition({1, 2, 3});
    o->LookAt({1, 2, 13});
    EXPECT_NEAR(glm::length(o->Forward() - Vec3(0, 0, 1)), 0, 1e-5f);
    // The offset from the pivot is (1, 0, 0); turned by 90 degrees it becomes (0, 0, -1), which
    // puts the object at (0, 2, 2).
    o->RotateAround({0, 2, 3}, Up(), 90);
    EXPECT_NEAR(glm::length(o->Position() - Vec3(0, 2, 2)), 0, 1e-4f) << "+90 about up turns +x into -z";
    // Clears the rotation left by the steps above, so the 45 degrees are measured from zero.
    o->SetLocalEulerAngles({0, 0, 0});
    o->Rotate({0, 45, 0});
    EXPECT_NEAR(o->EulerAngles().y, 45, 1e-3f);
    EXPECT_NEAR(glm::length(o->WorldToLocal(o->LocalToWorld({1, 2, 3})) - Vec3(1, 2, 3)), 0, 1e-4f);
}
