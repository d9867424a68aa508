// What the scene keeps instead of walking its tree: the lists of components by type and every object's
// world pose. Each is checked against the walk or the plain product it stands for, after every kind of
// change that could leave it behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestComponents.h"

using namespace engine;
using scenetest::Linker;
using scenetest::Recorder;

namespace {

// Switches its own object off as it is created, the first time only.
class ShyComponent : public Component {
public:
    bool shied = false;
    void OnCreated() override {
        if (shied) return;
        // Set before the object is switched off, so if that leads back into this hook the early
        // return already holds.
        shied = true;
        Object().SetActive(false);
    }
};

// Takes the list by value, so the scene's own copy keeps its order. Both sides of a comparison are
// put in address order, because list and walk may name the same components in a different order.
// Duplicates stay in, so a component listed twice still fails.
template <class T>
std::vector<T*> Sorted(std::vector<T*> v) {
    std::sort(v.begin(), v.end());
    return v;
}

class SceneCache : public ::testing::Test {
protected:
    void SetUp() override { scenetest::RegisterAll(rt.Types()); }
    // Asked of the runtime on each call, since ResetScene may put another scene in place of the
    // one seen before.
    Scene& S() { return rt.GetScene(); }
    Runtime rt{RuntimeOptions{.headless = true, .headlessFrameTime = 0.02f}};
};

TEST_F(SceneCache, ListsByTypeMatchTheTreeWalkThroughEveryChange) {
    // A pointer rather than a reference: the step that resets the scene points it at the next one
    // for the checks that follow.
    Scene* scene = &S();
    // Built before anything exists, so every later change has to reach it.
    ASSERT_TRUE(scene->ComponentsOfType<Recorder>().empty());
    // Every component belongs in the list for the base class as well, so each Add below has to
    // reach two lists. The Linker list is left out here and is first asked for after the first
    // step, when one already exists.
    ASSERT_TRUE(scene->ComponentsOfType<Component>().empty());
    // The steps capture these by reference: earlier ones fill them in and later ones use them, so
    // the steps depend on their order.
    SceneObject *a = nullptr, *b = nullptr, *hidden = nullptr, *keeper = nullptr;
    Recorder* loose = nullptr;
    struct Step {
        const char* name;
        std::function<void()> run;
    };
    const Step steps[] = {
        {"objects with recorders",
         [&] {
             a = scene->CreateObject("a");
             a->Add<Recorder>();
             b = scene->CreateObject("b", a);
             b->Add<Recorder>();
             b->Add<Linker>();
         }},
        {"a component added to an inactive object",
         [&] {
             hidden = scene->CreateObject("hidden");
             hidden->SetActive(false);
             hidden->Add<Recorder>();
         }},
        {"the inactive object switched on", [&] { hidden->SetActive(true); }},
        {"a parent switched off", [&] { a->SetActive(false); }},
        {"and on again", [&] { a->SetActive(true); }},
        {"a disabled component stays listed", [&] { b->Get<Recorder>()->SetEnabled(false); }},
        {"moved under an inactive parent",
         [&] {
             // An earlier step switched this one on, so it goes off first and b then turns
             // inactive through its parent alone.
             hidden->SetActive(false);
             b->SetParent(hidden);
         }},
        {"moved back to the roots", [&] { b->SetParent(nullptr); }},
        {"a copy of a subtree", [&] { scene->Clone(*a, Vec3(5), Identity()); }},
        {"a component that switches its object off as it is made",
         [&] {
             // One recorder is added before the component that switches the object off and one
             // after it, and the lists must hold both.
             SceneObject* shy = scene->CreateObject("shy");
             shy->Add<Recorder>();
             shy->Add<ShyComponent>();
             shy->Add<Recorder>();
         }},
        {"a component destroyed (the list keeps it until the frame ends)",
         [&] {
             // No frame runs in this step, so the check after it compares list and walk while the
             // destruction is still pending.
             loose = scene->CreateObject("loose")->Add<Recorder>();
             scene->Destroy(loose);
         }},
        {"the frame ends", [&] { rt.RunFrames(1); }},
        {"an object destroyed with its children",
         [&] {
             scene->Destroy(a);
             rt.RunFrames(1);
         }},
        {"an object kept across a scene change",
         [&] {
             keeper = scene->CreateObject("keeper");
             keeper->Add<Recorder>();
             scene->KeepAcrossScenes(keeper);
             rt.ResetScene("Next");
             // The old pointer must not be used past the reset, so it is renewed before the checks
             // of this step.
             scene = &S();
         }},
        {"objects in the next scene",
         [&] {
             scene->CreateObject("c", keeper)->Add<Recorder>();
             scene->CreateObject("d")->Add<Linker>();
         }},
    };
    // Checked after each step and not just at the end, so a slip that a later change would cover
    // up still fails under the name of its own step.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.run();
        EXPECT_EQ(Sorted(scene->ComponentsOfType<Recorder>()), Sorted(scene->FindComponents<Recorder>()));
        EXPECT_EQ(Sorted(scene->ComponentsOfType<Component>()), Sorted(scene->FindComponents<Component>()));
        EXPECT_EQ(Sorted(scene->ComponentsOfType<Linker>()), Sorted(scene->FindComponents<Linker>()));
    }
    // List and walk could agree and both be short, so the last state is counted outright: one
    // recorder on the keeper and one on c, while d has only a linker.
    EXPECT_EQ(scene->ComponentsOfType<Recorder>().size(), 2u) << "the keeper's and its new child's";
}

// A world matrix worked out from scratch, as the product of local matrices up the chain.
Mat4 Uncached(const SceneObject& o) {
    // Stops at the object without a parent. The parent's matrix stands on the left, so a point
    // passes through the object's own transform first and the root's last.
    return o.Parent() ? Uncached(*o.Parent()) * o.LocalMatrix() : o.LocalMatrix();
}
// The same chain for rotation alone, multiplied from quaternions and not taken out of the matrix,
// where scale would be mixed in.
Quat UncachedRotation(const SceneObject& o) {
    return o.Parent() ? UncachedRotation(*o.Parent()) * o.LocalRotation() : o.LocalRotation();
}

TEST_F(SceneCache, WorldPosesFollowEveryChangeOfTheObjectOrAParent) {
    SceneObject* a = S().CreateObject("a");
    SceneObject* b = S().CreateObject("b", a);
    SceneObject* c = S().CreateObject("c", b);
    SceneObject* other = S().CreateObject("other");
    a->SetPosition({10, 0, 0});
    b->SetLocalPosition({0, 2, 0});
    c->SetLocalPosition({0, 0, 3});
    other->SetPosition({-4, 1, 7});
    other->SetEulerAngles({0, 30, 0});
    // Owned here until the scene adopts it. It is in the list of checked objects from the start,
    // so the earlier edits test it as an object without a parent.
    std::shared_ptr<SceneObject> loose = std::make_shared<SceneObject>("loose");
    struct Edit {
        const char* name;
        std::function<void()> run;
    };
    const Edit edits[] = {
        {"the root moves",
         [&] {
             a->SetPosition({-3, 5, 1});
         }},
        {"the middle turns",
         [&] {
             b->SetLocalEulerAngles({0, 90, 10});
         }},
        {"the root scales",
         [&] {
             // An uneven scale above a turned child shears what hangs below, which only the full
             // matrix product shows.
             a->SetLocalScale({2, 1, 0.5f});
         }},
        {"the object itself turns in world space",
         [&] {
             c->SetRotation(QuatFromEuler({20, 0, 0}));
         }},
        {"a translate about its own axes",
         [&] {
             b->Translate({1, 0, 0});
         }},
        {"moved to another parent, keeping its pose", [&] { c->SetParent(other); }},
        {"the new parent moves",
         [&] {
             other->SetPosition({0, 0, 0});
         }},
        {"moved back without keeping its pose", [&] { c->SetParent(b, false); }},
        {"the old parent moves after it left",
         [&] {
             // By now c is back under b, so this turn must leave its pose alone.
             other->Rotate({0, 45, 0});
         }},
        {"an object read before it joined the scene, adopted under a parent",
         [&] {
             // The two reads work out a pose without a parent. Once c is above it, (1, 1, 1) is
             // only its local position, so a pose kept from before the adoption would be wrong.
             loose->SetLocalPosition({1, 1, 1});
             (void)loose->Position();
             (void)loose->WorldMatrix();
             S().Adopt(loose, c);
         }},
        {"the top of a four-deep chain moves",
         [&] {
             // The change is at the root only and has to reach the adopted object three levels
             // down.
             a->SetLocalPosition({7, 7, 7});
         }},
    };
    SceneObject* all[] = {a, b, c, other, loose.get()};
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        // Read every pose first, so each edit starts from warm caches.
        for (SceneObject* o : all)
            (void)o->WorldToLocal(Vec3(0));
        e.run();
        for (SceneObject* o : all) {
            SCOPED_TRACE(o->Name());
            // Compared exactly, with no tolerance, so the cached pose has to come from the same
            // products in the same order as the fresh one.
            EXPECT_EQ(o->WorldMatrix(), Uncached(*o));
            EXPECT_EQ(o->Rotation(), UncachedRotation(*o));
            // The 1 in the fourth place lets the parent's translation act on the point. A root's
            // local position is its world position.
            EXPECT_EQ(o->Position(), o->Parent() ? Vec3(Uncached(*o->Parent()) * Vec4(o->LocalPosition(), 1))
                                                 : o->LocalPosition());
            // Three different coordinates of mixed sign, so a swapped or flipped axis shows.
            const Vec3 probe(3, -2, 5);
            EXPECT_EQ(o->WorldToLocal(probe), Vec3(glm::inverse(Uncached(*o)) * Vec4(probe, 1)));
        }
    }
}

}  // namespace
