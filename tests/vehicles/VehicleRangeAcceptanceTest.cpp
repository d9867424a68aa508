// "Vehicle Range" from the shipped content, played through the keys as a player would: the helicopter
// lifts off and fires from both pods, the tank drives a lap round its posts and hits the T-72 with a
// shell and a missile, and the car drives to its marker.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "Scripts/vehicles/Helicopter.h"
#include "Scripts/vehicles/ManualVehicleControl.h"
#include "Scripts/vehicles/Tank.h"
#include "Scripts/vehicles/VehicleSeats.h"
#include "engine/input/InputSystem.h"
#include "engine/input/KeyNames.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/ParticleEmitter.h"
#include "tests/acceptance/GameSession.h"
#include "tests/support/GameRuntime.h"

namespace vehicles_test {
namespace {

using acceptance::FreshDataDir;
using acceptance::GameSession;

std::string Data(const char* file) {
    return std::string(STRIKEFEED_TEST_DATA_DIR) + "/" + file;
}

// Distance on the ground plane, ignoring height: (0, 9, 0) and (3, 0, 4) are 5 apart. A vehicle's
// own height above a marker therefore does not count.
float Flat(engine::Vec3 a, engine::Vec3 b) {
    return glm::length(engine::Vec2(a.x - b.x, a.z - b.z));
}

// The input comes from the data file handed to the session; the loop below only advances the game
// and watches it.
TEST(VehicleRange, TheHelicopterLiftsOffAndFiresFromBothPods) {
    GameSession game(FreshDataDir(), Data("helicopter-liftoff.json"));
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.Load("Vehicle Range"));
    engine::SceneObject* heli = game.Scene().Find("/Attack Helicopter");
    ASSERT_TRUE(heli);
    auto* h = heli->Get<game::Helicopter>();
    ASSERT_TRUE(h && h->Enabled()) << "the range should start in the helicopter's seat";
    engine::Runtime& rt = game.Runtime();
    const float ground = heli->Position().y;
    const int rockets = h->rocketsLeft;
    float heightAtFiveSeconds = 0;
    bool leftPod = false, rightPod = false;
    auto* left = game.Scene().Find("/Attack Helicopter/Muzzle Left")->Get<engine::render::ParticleEmitter>();
    auto* right =
        game.Scene().Find("/Attack Helicopter/Muzzle Right")->Get<engine::render::ParticleEmitter>();
    while (rt.time.time < 10) {
        rt.Frame(1.0f / 60.0f);
        // Overwritten on every frame before 5.9 s, so the value that remains is the height just
        // before that moment.
        if (rt.time.time < 5.9) heightAtFiveSeconds = heli->Position().y;
        // The emitters play only for a while after a shot, so each flag is latched once it has
        // been true instead of being read at the end.
        leftPod |= left->IsPlaying();
        rightPod |= right->IsPlaying();
    }
    EXPECT_LT(heightAtFiveSeconds - ground, 0.5f) << "the helicopter left the pad before any collective";
    EXPECT_EQ(h->engineProgress, 1) << "five seconds after E the engine should be fully spooled up";
    EXPECT_GT(heli->Position().y - ground, 5) << "four seconds of full collective should lift it off";
    EXPECT_EQ(h->rocketsLeft, rockets - 2);
    EXPECT_TRUE(leftPod) << "no rocket left the left pod";
    EXPECT_TRUE(rightPod) << "no rocket left the right pod";
    EXPECT_EQ(h->rocketTubeIndex, 1) << "two shots should bring the tubes back round to the second";
}

// The lap is driven by watching the tank, as a player does: the pivot rate of tracks depends on the
// speed the hull carries into the turn, so a fixed script of key times drifts off the posts.
TEST(VehicleRange, TheTankDrivesALapRoundItsPosts) {
    GameSession game(FreshDataDir());
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.Load("Vehicle Range"));
    engine::Runtime& rt = game.Runtime();
    auto* input = engine::input::InputSystem::Of(rt);
    auto key = [&](const char* name, bool down) {
        engine::input::InputEvent e;
        e.kind = down ? engine::input::InputEventKind::KeyDown : engine::input::InputEventKind::KeyUp;
        e.key = engine::input::KeyFromName(name);
        input->Inject(e);
    };
    // Press and release are a frame apart so that the game sees a whole tap, and the key is up
    // again before the driving starts.
    key("8", true);
    rt.Frame(1.0f / 60.0f);
    key("8", false);
    rt.Frame(1.0f / 60.0f);
    engine::SceneObject* tank = game.Scene().Find("/Player Tank");
    ASSERT_TRUE(tank && tank->Get<game::Tank>()->Enabled()) << "key 8 should take the tank's seat";
    EXPECT_FALSE(game.Scene().Find("/Attack Helicopter")->Get<game::Helicopter>()->Enabled());
    // Copied before the tank moves, because the lap has to end where it began.
    const engine::Vec3 start = tank->Position();
    std::vector<engine::Vec3> route;
    for (int i = 1; i <= 4; ++i)
        route.push_back(game.Scene().Find("/Lap Post " + std::to_string(i))->Position());
    // With the start added after the four posts, the route has five points.
    route.push_back(start);
    size_t next = 0;
    const char* held = nullptr;
    // The clock limit ends the loop if the tank gets stuck; the count of points reached then tells
    // how far it came.
    while (next < route.size() && rt.time.time < 150) {
        const engine::Vec3 to = route[next] - tank->Position();
        // With x given first, the angle is measured from +z toward +x, as the tank's yaw is: a
        // point straight along +x gives 90 degrees and one along +z gives 0.
        const float bearing = glm::degrees(std::atan2(to.x, to.z));
        // The difference goes the short way round. At yaw 350 and bearing 10 a plain subtraction
        // gives -340, while the turn needed is 20 degrees, which picks D.
        const float error = engine::DeltaAngle(tank->LocalEulerAngles().y, bearing);
        // Within 12 degrees either way the tank drives straight on, which keeps it from swinging
        // between A and D around the exact bearing.
        const char* want = error > 12 ? "D" : error < -12 ? "A" : "W";
        // Keys are touched only when the choice changes. The old one goes up before the new one
        // goes down, so no two steering keys overlap; on the first pass there is none to let go.
        if (want != held) {
            if (held) key(held, false);
            key(want, true);
            held = want;
        }
        rt.Frame(1.0f / 60.0f);
        // Coming within 7 units is enough, so the tank turns for the next point without having to
        // touch the post.
        if (Flat(tank->Position(), route[next]) < 7) ++next;
    }
    EXPECT_EQ(next, route.size()) << "the tank reached " << next << " of the lap's " << route.size()
                                  << " points";
    // The y part of the up direction is the cosine of the tilt, so 0.9 allows a lean of about 25
    // degrees.
    EXPECT_GT(tank->UpDir().y, 0.9f) << "the tank rolled over on its lap";
}

TEST(VehicleRange, TheTankHitsTheT72WithAShellAndAMissile) {
    GameSession game(FreshDataDir(), Data("tank-shoot.json"));
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.Load("Vehicle Range"));
    engine::Runtime& rt = game.Runtime();
    engine::SceneObject* target = game.Scene().Find("/Target T-72");
    ASSERT_TRUE(target);
    bool shellHit = false, missileHit = false, shellSeen = false, missileSeen = false;
    // Stops as soon as both have hit, or at 14 s. The seen flags are kept apart from the hits so
    // that a failure tells a shot never fired from one that missed.
    while (rt.time.time < 14 && !(shellHit && missileHit)) {
        rt.Frame(1.0f / 60.0f);
        // Searched afresh each frame, because shells and missiles appear and vanish while the loop
        // runs.
        for (engine::RigidBody* b : game.Scene().FindComponents<engine::RigidBody>()) {
            const std::string& name = b->Object().Name();
            const bool shell = name == "Tank Shell", missile = name == "Guided Missile";
            if (!shell && !missile) continue;
            (shell ? shellSeen : missileSeen) = true;
            // Against the hull: within its half length of the centre and no higher than the turret roof.
            const engine::Vec3 local = target->WorldToLocal(b->Object().Position());
            // Measured in the target's own axes, so the box turns with the T-72. A shell at local
            // (1, 2, -4) counts as a hit, one at (1, 2, -5) does not.
            if (std::fabs(local.x) < 2.2f && std::fabs(local.z) < 4.5f && local.y < 3)
                (shell ? shellHit : missileHit) = true;
        }
    }
    EXPECT_TRUE(shellSeen) << "Space fired no shell";
    EXPECT_TRUE(missileSeen) << "M launched no missile";
    EXPECT_TRUE(shellHit) << "the shell missed the T-72";
    EXPECT_TRUE(missileHit) << "the missile did not reach the T-72";
}

TEST(VehicleRange, TheCarDrivesToItsMarker) {
    GameSession game(FreshDataDir(), Data("car-to-marker.json"));
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.Load("Vehicle Range"));
    engine::Runtime& rt = game.Runtime();
    engine::SceneObject* car = game.Scene().Find("/Car");
    engine::SceneObject* marker = game.Scene().Find("/Car Marker");
    ASSERT_TRUE(car && marker);
    // Runs the full time even if the car arrives early, since it must also be standing still at
    // the marker when the checks are made.
    while (rt.time.time < 16)
        rt.Frame(1.0f / 60.0f);
    EXPECT_TRUE(car->Get<game::ManualVehicleControl>()->Enabled()) << "key 9 should take the car's seat";
    EXPECT_LT(Flat(car->Position(), marker->Position()), 5) << "the car stopped short of or past its marker";
    EXPECT_LT(glm::length(car->Get<engine::RigidBody>()->Velocity()), 0.5f)
        << "the brake should hold the car";
}

TEST(VehicleRange, TheMenuButtonOpensTheRangeAndThePauseMenuLeadsBack) {
    GameSession game(FreshDataDir());
    ASSERT_TRUE(game.Started());
    engine::Runtime& rt = game.Runtime();
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i)
            rt.Frame(1.0f / 60.0f);
    };
    // A failed assertion in here leaves only the lambda: the missing widget is reported and the
    // test goes on with its next line. The three frames give the interface time to act on the tap.
    auto tap = [&](const std::string& path) {
        ASSERT_TRUE(game.Scene().Find(path)) << "no widget " << path << " in " << game.Scene().Name();
        engine::input::InputEvent e;
        e.kind = engine::input::InputEventKind::TapWidget;
        e.text = path;
        engine::input::InputSystem::Of(rt)->Inject(e);
        frames(3);
    };
    ASSERT_TRUE(game.Load("Menu"));
    frames(5);
    // The apology panel is closed only if it is there and showing, so the test works with or
    // without it.
    if (auto* apology = game.Scene().Find("/Menu Canvas/Apology"); apology && apology->ActiveInHierarchy())
        tap("/Menu Canvas/Apology/OK");
    tap("/Menu Canvas/Main Menu/Vehicle Range Button");
    ASSERT_TRUE(game_test::WaitForScene(rt, "Vehicle Range", 60)) << "VEHICLE RANGE did not open the range";
    frames(5);
    // The seat buttons hand the controls over.
    tap("/Range HUD/Car Seat");
    // Looked up now and not earlier, since the range's objects exist only once its scene has
    // replaced the menu.
    auto* seats = game.Scene().Find("/Seats")->Get<game::VehicleSeats>();
    // Seats count from 0 in the order helicopter, tank, car.
    EXPECT_EQ(seats->current, 2);
    EXPECT_TRUE(game.Scene().Find("/Car")->Get<game::ManualVehicleControl>()->Enabled());
    EXPECT_FALSE(game.Scene().Find("/Attack Helicopter/Cockpit")->ActiveSelf());
    EXPECT_FALSE(game.Scene().Find("/Player Tank")->Get<game::Tank>()->Enabled());
    tap("/Pause Menu/Pause Button");
    tap("/Pause Menu/Pause Panel/Window/Main Menu");
    EXPECT_TRUE(game_test::WaitForScene(rt, "Menu", 60)) << "the pause menu's MAIN MENU did not lead back";
}

}  // namespace
}  // namespace vehicles_test
