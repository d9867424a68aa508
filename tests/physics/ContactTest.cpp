// Contact and trigger callbacks: who gets them, how often, what they carry, and that handlers may
// destroy or switch off objects.
#include <string>
#include <vector>

#include "engine/physics/Contact.h"
#include "tests/physics/PhysicsFixture.h"

namespace engine::test {
namespace {

// Records every physics callback its object receives.
class Recorder : public Component {
public:
    struct Entry {
        std::string kind;
        std::string other;  // the other shape's object
        Contact contact;
    };
    // Kept in arrival order for the recorder's whole life, so counts carry on across periods when
    // the object is switched off.
    std::vector<Entry> entries;
    // Optional hook that lets a test act from inside a physics callback; it runs after the event
    // has been stored.
    std::function<void(Recorder&, const std::string&)> onEvent;

    int Count(const std::string& kind) const {
        int n = 0;
        for (auto& e : entries)
            n += e.kind == kind;
        return n;
    }
    // Returns null when no such event was recorded. The pointer refers into entries, so a later
    // event may invalidate it; read it before running more steps.
    const Entry* First(const std::string& kind) const {
        for (auto& e : entries)
            if (e.kind == kind) return &e;
        return nullptr;
    }

    void OnContactBegin(const Contact& c) override { Add("begin", c.otherShape->Object().Name(), c); }
    void OnContactEnd(const Contact& c) override { Add("end", c.otherShape->Object().Name(), c); }
    // Trigger callbacks bring a shape but no contact data, so the stored contact stays
    // default-constructed and only kind and other are meaningful.
    void OnEnterTrigger(Shape& s) override { Add("enter", s.Object().Name(), {}); }
    void OnLeaveTrigger(Shape& s) override { Add("leave", s.Object().Name(), {}); }

private:
    void Add(const std::string& kind, const std::string& other, const Contact& c) {
        entries.push_back({kind, other, c});
        if (onEvent) onEvent(*this, kind);
    }
};

using ContactTest = PhysicsFixture;

TEST_F(ContactTest, SphereDroppedOnBoxBeginsContactOnceWithAnUpwardNormal) {
    SceneObject* ground = Ground();
    SceneObject* ball = Ball({0, 2, 0});
    auto* ballLog = ball->Add<Recorder>();
    auto* groundLog = ground->Add<Recorder>();
    RunSeconds(2);  // falls, bounces off nothing, comes to rest

    ASSERT_EQ(ballLog->Count("begin"), 1) << "the landing should be reported exactly once";
    EXPECT_EQ(ballLog->Count("end"), 0) << "a ball resting on the ground lost contact";
    const Contact& c = ballLog->First("begin")->contact;
    ASSERT_FALSE(c.points.empty());
    EXPECT_GT(c.points[0].normal.y, 0.99f) << "the ball's contact normal should point up, out of the ground";
    EXPECT_NEAR(c.points[0].point.y, 0, 0.05f) << "the contact point should be on the ground's top face";
    EXPECT_EQ(c.shape, ball->Get<SphereShape>());
    EXPECT_EQ(c.body, ball->Get<RigidBody>());
    EXPECT_EQ(c.otherShape, ground->Get<BoxShape>());
    EXPECT_EQ(c.otherBody, nullptr) << "the ground has no body";
    // The ball's underside starts 1.5 m up, which at ordinary gravity gives about 5.4 m/s at
    // impact. The velocity has to be the one from before the collision response, since afterwards
    // the ball is no longer falling.
    EXPECT_LT(c.relativeVelocity.y, -1) << "the ball was moving down into the ground";

    ASSERT_EQ(groundLog->Count("begin"), 1) << "the ground's own handler was not called";
    // Both sides describe the same touch from their own point of view, so the normal flips and the
    // ball's body becomes the other body.
    const Contact& g = groundLog->First("begin")->contact;
    EXPECT_LT(g.points[0].normal.y, -0.99f) << "seen from the ground the normal points down, out of the ball";
    EXPECT_EQ(g.otherBody, ball->Get<RigidBody>());
}

TEST_F(ContactTest, ContactEndsWhenTheBallIsLiftedAway) {
    Ground();
    // With radius 0.5 the ball starts just touching the ground, so the contact begins without a
    // real fall.
    SceneObject* ball = Ball({0, 0.5f, 0});
    auto* log = ball->Add<Recorder>();
    RunSeconds(0.3);
    ASSERT_EQ(log->Count("begin"), 1);
    ball->SetPosition({0, 5, 0});
    // Clearing the speed makes the ball start its new fall from rest. In the next 0.1 s it drops
    // only about 5 cm, so it cannot land again and blur the count.
    ball->Get<RigidBody>()->SetVelocity({0, 0, 0});
    RunSeconds(0.1);
    EXPECT_EQ(log->Count("end"), 1) << "lifting the ball off the ground did not end the contact";
}

TEST_F(ContactTest, TriggerReportsEnterOnceAndLeaveOnceAsABallFallsThrough) {
    SceneObject* zone = StaticBox("Zone", {0, 5, 0}, {4, 1, 4});
    zone->Get<BoxShape>()->isTrigger = true;
    auto* zoneLog = zone->Add<Recorder>();
    SceneObject* ball = Ball({0, 8, 0}, 0.25f);
    auto* ballLog = ball->Add<Recorder>();
    // The zone spans y 4.5 to 5.5. At ordinary gravity the ball reaches it after about 0.7 s and
    // is clear below it by 0.9 s, so both events fit. There is no ground here, so only the zone
    // could stop the ball.
    RunSeconds(1.5);

    EXPECT_LT(ball->Position().y, 3) << "the trigger stopped the ball";
    EXPECT_EQ(zoneLog->Count("enter"), 1) << "the zone should see the ball enter once";
    EXPECT_EQ(zoneLog->Count("leave"), 1);
    EXPECT_EQ(ballLog->Count("enter"), 1) << "the ball should be told it entered the zone";
    EXPECT_EQ(zoneLog->Count("begin") + ballLog->Count("begin"), 0) << "a trigger reported a collision";
    EXPECT_EQ(zoneLog->First("enter")->other, "Ball");
}

TEST_F(ContactTest, TriggerOnAMovingBodyEntersAStaticShapeOnce) {
    StaticBox("Wall", {0, 0, 5}, {4, 4, 0.5f});
    SceneObject* drone = scene().CreateObject("Drone");
    drone->Add<BoxShape>()->size = {0.5f, 0.5f, 0.5f};
    // The sensor has no body of its own and moves as part of the drone's, which is why its events
    // are expected on both objects.
    SceneObject* sensor = scene().CreateObject("Sensor", drone);
    auto* sensorShape = sensor->Add<SphereShape>();
    // This sphere encloses the drone's own hull box from the start, so the count of one entry
    // below also shows that shapes of one body do not trigger each other.
    sensorShape->radius = 1;
    sensorShape->isTrigger = true;
    auto* rb = drone->Add<RigidBody>();
    rb->useGravity = false;
    auto* droneLog = drone->Add<Recorder>();
    auto* sensorLog = sensor->Add<Recorder>();
    rb->SetVelocity({0, 0, 5});
    RunSeconds(0.85);  // the sensor reaches the wall (at 0.75 s) before the hull does (0.9 s)
    EXPECT_EQ(sensorLog->Count("enter"), 1) << "the sensor's object did not see the wall";
    EXPECT_EQ(droneLog->Count("enter"), 1) << "the body's object did not see its sensor's entry";
    EXPECT_EQ(sensorLog->First("enter")->other, "Wall");
}

// A kinematic box is walked by game code through a second shape. Scenery never collides with a
// kinematic body (neither could push the other), but triggers see both, and kinematic bodies still
// touch dynamic and other kinematic ones.
TEST_F(ContactTest, KinematicBodyWalkedThroughAnotherShapeReportsWhatItTouches) {
    struct Case {
        const char* other;
        bool otherHasBody, otherKinematic, otherTrigger, moverTrigger;
        const char* expected;  // the event both sides get, or "" for none
    };
    const Case cases[] = {
        {"static wall", false, false, false, false, ""},
        {"static trigger", false, false, true, false, "enter"},
        {"static wall, mover a trigger", false, false, false, true, "enter"},
        {"dynamic box", true, false, false, false, "begin"},
        {"kinematic box", true, true, false, false, "begin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.other);
        // Starts each case from an empty scene, so the previous case's boxes cannot add events to
        // this one.
        runtime.ResetScene("Physics");
        SceneObject* other = StaticBox("Other", {0, 0, 3}, {2, 2, 2});
        other->Get<BoxShape>()->isTrigger = c.otherTrigger;
        if (c.otherHasBody) {
            auto* rb = other->Add<RigidBody>();
            // Nothing holds the box up in this scene, so with gravity it would fall out of the
            // mover's path.
            rb->useGravity = false;
            rb->isKinematic = c.otherKinematic;
        }
        SceneObject* mover = StaticBox("Mover", {0, 0, 0}, {1, 1, 1});
        mover->Get<BoxShape>()->isTrigger = c.moverTrigger;
        mover->Add<RigidBody>()->isKinematic = true;
        auto* moverLog = mover->Add<Recorder>();
        auto* otherLog = other->Add<Recorder>();
        // The other box's near face is at z = 2 and the mover reaches 0.5 ahead of its centre, so
        // they meet around z = 1.5. The walk ends at 1.9, still overlapping, so a correct run has
        // one start and no second entry.
        for (int i = 0; i < 20; ++i) {
            mover->SetPosition({0, 0, 0.1f * float(i)});
            StepOnce();
        }
        // Both kinds are checked in every case: a begin must not come with an enter, and an empty
        // expectation requires zero of each.
        for (const char* kind : {"begin", "enter"}) {
            int want = std::string(c.expected) == kind ? 1 : 0;
            EXPECT_EQ(moverLog->Count(kind), want) << "the kinematic box's " << kind << " events";
            EXPECT_EQ(otherLog->Count(kind), want) << "the other shape's " << kind << " events";
        }
    }
}

// Scenery counts as asleep, so a body asleep on it must still wake when something awake hits it, and a
// trigger riding a sleeping body must still see what enters it.
TEST_F(ContactTest, BodiesAsleepOnTheGroundWakeWhenHitAndTheirTriggersStillSee) {
    Ground();
    SceneObject* resting = Ball({0, 0.5f, 0});
    SceneObject* sensor = scene().CreateObject("Sensor", resting);
    auto* sensorShape = sensor->Add<SphereShape>();
    // Far wider than the ball, so the sensor notices the thrown ball well before the two balls
    // touch.
    sensorShape->radius = 3;
    sensorShape->isTrigger = true;
    auto* sensorLog = sensor->Add<Recorder>();
    auto* restingLog = resting->Add<Recorder>();
    // Long enough for the ball to settle and fall asleep; the assertion below stops the test if it
    // did not, since the rest would prove nothing.
    RunSeconds(4);
    ASSERT_TRUE(resting->Get<RigidBody>()->IsSleeping()) << "the resting ball never fell asleep";
    Vec3 before = resting->Position();

    SceneObject* thrown = Ball({-6, 0.5f, 0});
    // At about 8 m/s the thrown ball enters the sensor near x = -3.5 after some 0.3 s and hits the
    // resting ball near x = -1 after some 0.6 s. The entry therefore has to be noticed while the
    // resting body is still asleep.
    thrown->Get<RigidBody>()->SetVelocity({8, 0, 0});
    RunSeconds(1);
    // The whole list is compared, so a repeated entry, a leave event or the sensor reporting its
    // own parent, which is also named Ball, would fail the test.
    std::vector<std::string> entered;
    for (auto& e : sensorLog->entries)
        entered.push_back(e.kind + " " + e.other);
    EXPECT_EQ(entered, (std::vector<std::string>{"enter Ground", "enter Ball"}))
        << "the sensor should see the ground at once and the thrown ball while its body sleeps";
    EXPECT_EQ(restingLog->Count("begin"), 2) << "the ground, then the thrown ball";
    EXPECT_GT(resting->Position().x - before.x, 0.5f) << "the sleeping ball was not knocked away";
}

TEST_F(ContactTest, PartsOfAVehicleReportTheirOwnObjectAndReachTheBody) {
    Ground();
    SceneObject* hull = scene().CreateObject("Hull");
    hull->SetPosition({0, 1, 0});
    hull->SetTag("Vehicle");
    // The body's object has no shape; the base and turret children supply the shapes, so every hit
    // on the vehicle lands on a child.
    auto* hullBody = hull->Add<RigidBody>();
    hullBody->mass = 1000;
    SceneObject* base = scene().CreateObject("Base", hull);
    base->Add<BoxShape>()->size = {3, 1, 5};
    SceneObject* turret = scene().CreateObject("Turret", hull);
    turret->SetLocalPosition({0, 1, 0});
    turret->SetTag("Armor");
    turret->Add<BoxShape>()->size = {1.5f, 1, 1.5f};
    auto* turretLog = turret->Add<Recorder>();
    auto* hullLog = hull->Add<Recorder>();
    // The base's underside starts at 0.5 m, so the hull drops to y = 0.5 and the turret then spans
    // y 1 to 2.
    RunSeconds(1);  // the hull settles on the ground
    // Dropped over the middle, where the turret covers the base, so the first thing the shell can
    // touch is the turret's top.
    SceneObject* shell = Ball({0, 4, 0}, 0.1f, 5);
    auto* shellLog = shell->Add<Recorder>();
    shell->Get<RigidBody>()->SetVelocity({0, -10, 0});
    RunSeconds(0.3);

    const auto* hit = shellLog->First("begin");
    ASSERT_NE(hit, nullptr) << "the shell never touched the vehicle";
    EXPECT_EQ(hit->other, "Turret") << "the hit should name the part that was struck";
    EXPECT_EQ(hit->contact.otherShape->Object().Tag(), "Armor");
    EXPECT_EQ(hit->contact.otherBody, hullBody) << "the part's body is the hull's";
    EXPECT_GE(turretLog->Count("begin"), 1) << "the struck part's own handler did not run";
    // The hull's log may already hold the landing on the ground, so the loop looks for a begin
    // that names the ball instead of taking the first entry.
    bool hullSawShell = false;
    for (auto& e : hullLog->entries)
        hullSawShell |= e.kind == "begin" && e.other == "Ball";
    EXPECT_TRUE(hullSawShell) << "the body's object was not told about the hit on its part";
}

TEST_F(ContactTest, HandlersMayDestroyAndDeactivateObjects) {
    Ground();
    // Rests on the ground from the start, so it has a live contact when the bomb's handler
    // switches it off.
    SceneObject* bystander = Ball({3, 0.5f, 0});
    bystander->SetName("Bystander");
    auto* bystanderLog = bystander->Add<Recorder>();
    SceneObject* bomb = Ball({0, 2, 0});
    bomb->SetName("Bomb");
    // Falls in step with the bomb, keeping about 2 m above it, so it is still in the air and has
    // not touched the bomb when that lands.
    SceneObject* second = Ball({0.1f, 4, 0});
    int bombBegins = 0;
    bomb->Add<Recorder>()->onEvent = [&](Recorder& self, const std::string& kind) {
        if (kind != "begin") return;
        ++bombBegins;
        // The handler destroys the object whose callback is running, then goes on using only
        // captured variables, not self.
        self.GetScene().Destroy(&self.Object());
        bystander->SetActive(false);
        second->SetActive(false);
    };
    RunSeconds(1.5);
    EXPECT_EQ(bombBegins, 1) << "the bomb should explode on its first contact only";
    EXPECT_EQ(scene().FindByName("Bomb", true), nullptr)
        << "the bomb destroyed in its handler is still there";
    EXPECT_EQ(bystanderLog->Count("end"), 0) << "a switched-off object kept receiving callbacks";
    bystander->SetActive(true);
    // The log kept its first begin while the object was off, so the renewed ground contact brings
    // the count to two.
    RunSeconds(0.5);
    EXPECT_EQ(bystanderLog->Count("begin"), 2) << "a switched-on ball should report the ground again";
}

TEST_F(ContactTest, MaskedOutLayersPassThroughEachOtherWithoutContacts) {
    layers::Define(9, "Ghost");
    Ground();
    SceneObject* ghost = Ball({0, 1, 0});
    ghost->SetLayer(9);
    auto* log = ghost->Add<Recorder>();
    // Layer 0 is the one Ground uses by default, so this pair decides whether the ball can land.
    world.SetLayerCollision(9, 0, false);
    RunSeconds(1);
    EXPECT_LT(ghost->Position().y, -1) << "a ghost-layer ball landed on ground it should not collide with";
    EXPECT_EQ(log->Count("begin"), 0);
    world.SetLayerCollision(9, 0, true);
}

}  // namespace
}  // namespace engine::test
