// The observation view's REPLAY, played through taps in the Training Range and the four mission scenes: after
// a strike the button flies a stand-in of the drone back along its last seconds into the point of impact
// under a camera of its own, then hands the view back; leaving the view mid-replay puts the stand-in away,
// and the next strike replays its own trail.
#include <algorithm>
#include <string>
#include <vector>

#include "Scripts/drones/DroneScript.h"
#include "Scripts/drones/ReconScript.h"
#include "Scripts/menu/ProgressStore.h"
#include "Scripts/modes/MissionScript.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "tests/acceptance/GameSession.h"

namespace drone_test {
namespace {

using engine::SceneObject;
using engine::Vec3;

const std::string kRecon = "/Observation Drone";
const std::string kReplayButton = kRecon + "/HUD/Replay Button";
const std::string kBanner = kRecon + "/HUD/Replay Banner";
const std::string kStandIn = kRecon + "/Replay Drone";
const std::string kLaunch = "/Main Camera/Overview HUD/Launch Button";

struct Place {
    const char* scene;
    const char* leave;  // the observation view's way back to the next drone
};
const Place kPlaces[] = {
    {"Training Range", "/Observation Drone/HUD/Next Drone Button"},
    {"Mission Field", "/Observation Drone/HUD/Choose Drone Button"},
    {"Mission Woods", "/Observation Drone/HUD/Choose Drone Button"},
    {"Mission Village", "/Observation Drone/HUD/Choose Drone Button"},
    {"Mission Line", "/Observation Drone/HUD/Choose Drone Button"},
};

class Player {
public:
    Player() : game_(acceptance::FreshDataDir()) {}

    bool Enter(const std::string& scene) {
        if (!game_.Started() || !game_.Load(scene)) return false;
        Frames(3);
        return true;
    }
    engine::Scene& Scene() { return game_.Scene(); }
    acceptance::GameSession& Game() { return game_; }
    engine::Runtime& Rt() { return game_.Runtime(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Rt().Frame(1.0f / 60.0f);
    }
    void Tap(const std::string& path) {
        ASSERT_TRUE(Scene().Find(path)) << "no widget " << path;
        engine::input::InputEvent e;
        e.kind = engine::input::InputEventKind::TapWidget;
        e.text = path;
        engine::input::InputSystem::Of(Rt())->Inject(e);
        Frames(2);
    }
    // Runs frames while `going` holds, for at most `seconds` of game time; false when time ran out.
    template <class F>
    bool While(F going, double seconds) {
        const double end = Rt().time.time + seconds;
        while (going()) {
            if (Rt().time.time > end) return false;
            Frames(1);
        }
        return true;
    }
    bool Shown(const std::string& path) {
        SceneObject* o = Scene().Find(path);
        return o && o->ActiveInHierarchy();
    }
    std::string CurrentCamera() {
        engine::render::Camera* c = engine::render::Camera::Current(Scene());
        return c ? c->Object().Path() : "(none)";
    }

    // The drone on the pad (the range's next one, or a mission's launched one) glides down onto the field,
    // from `offset` above and beside the pad; false when it never went off.
    bool DiveOntoTheField(Vec3 offset) {
        if (Scene().Find(kLaunch) && Shown(kLaunch)) Tap(kLaunch);
        game::DroneScript* drone = nullptr;
        for (game::DroneScript* d : Scene().FindComponents<game::DroneScript>())
            if (d->Object().ActiveInHierarchy() && !d->hasExploded) drone = d;
        if (!drone || !drone->rb) return false;
        // The sticks are left alone: the drone coasts, so the trail does not depend on the flight model.
        drone->flightModeIndex = -1;
        drone->Object().SetPosition(drone->Object().Position() + offset);
        drone->rb->SetVelocity(Vec3(0, -14, 9));
        engine::Handle<SceneObject> alive = drone->Object().Self();
        return While([&] { return static_cast<bool>(alive); }, 6) && !alive;
    }

private:
    acceptance::GameSession game_;
};

// The marker each strike moves to its point of impact (and fastens to whatever it hit).
SceneObject* Marker(Player& p) {
    SceneObject* recon = p.Scene().Find(kRecon);
    auto* script = recon ? recon->Get<game::ReconScript>() : nullptr;
    return script ? script->explosionPosition.Get() : nullptr;
}

// Plays a replay to its end; returns how close the stand-in came to `impact` and checks the hand-back.
float WatchReplay(Player& p, Vec3 impact) {
    float closest = 1e9f;
    SceneObject* standIn = p.Scene().Find(kStandIn);
    EXPECT_TRUE(standIn);
    if (!standIn) return closest;
    const bool ended = p.While(
        [&] {
            if (!standIn->ActiveInHierarchy()) return false;
            closest = std::min(closest, glm::distance(standIn->Position(), impact));
            return true;
        },
        20);
    EXPECT_TRUE(ended) << "the replay never ended";
    return closest;
}

TEST(StrikeReplay, AfterAStrikeTheReplayFliesTheLastSecondsIntoTheImpactAndHandsTheViewBack) {
    for (const Place& place : kPlaces) {
        SCOPED_TRACE(place.scene);
        Player p;
        ASSERT_TRUE(p.Enter(place.scene));
        EXPECT_FALSE(p.Shown(kReplayButton)) << "REPLAY is offered before any strike";
        ASSERT_TRUE(p.DiveOntoTheField(Vec3(0, 18, 0)));
        SceneObject* marker = Marker(p);
        ASSERT_TRUE(marker);
        const Vec3 impact = marker->Position();
        ASSERT_TRUE(p.Shown(kRecon)) << "the view did not pass to the observation drone";
        const std::string observationCamera = p.CurrentCamera();
        EXPECT_TRUE(p.Shown(kReplayButton)) << "no REPLAY after the strike";
        EXPECT_FALSE(p.Shown(kStandIn));

        p.Tap(kReplayButton);
        ASSERT_TRUE(p.Shown(kStandIn)) << "REPLAY put no drone on screen";
        EXPECT_EQ(p.CurrentCamera(), kStandIn + "/Replay Camera") << "the replay is not what the player sees";
        EXPECT_TRUE(p.Shown(kBanner));
        EXPECT_FALSE(p.Shown(kReplayButton)) << "REPLAY stays offered while it plays";
        // It starts back along the approach, metres short of where the warhead went off.
        EXPECT_GT(glm::distance(p.Scene().Find(kStandIn)->Position(), impact), 4.0f);

        EXPECT_LT(WatchReplay(p, impact), 0.3f) << "the replay stopped short of the point of impact";
        EXPECT_FALSE(p.Shown(kStandIn));
        EXPECT_FALSE(p.Shown(kBanner));
        EXPECT_EQ(p.CurrentCamera(), observationCamera)
            << "the view did not go back to the observation drone";
        EXPECT_TRUE(p.Shown(kReplayButton)) << "the strike cannot be replayed a second time";

        // And again: the trail is kept for as long as the view stays.
        p.Tap(kReplayButton);
        EXPECT_TRUE(p.Shown(kStandIn)) << "a second REPLAY did nothing";
        EXPECT_LT(WatchReplay(p, impact), 0.3f);
    }
}

TEST(StrikeReplay, LeavingTheViewMidReplayPutsTheStandInAwayAndTheNextStrikeHasItsOwnReplay) {
    for (const Place& place : kPlaces) {
        SCOPED_TRACE(place.scene);
        Player p;
        ASSERT_TRUE(p.Enter(place.scene));
        ASSERT_TRUE(p.DiveOntoTheField(Vec3(0, 18, 0)));
        p.Tap(kReplayButton);
        ASSERT_TRUE(p.Shown(kStandIn));
        p.Frames(20);

        p.Tap(place.leave);
        EXPECT_FALSE(p.Shown(kRecon));
        EXPECT_FALSE(p.Shown(kStandIn)) << "the stand-in outlived the observation view";
        EXPECT_NE(p.CurrentCamera(), kStandIn + "/Replay Camera");

        // The next drone strikes somewhere else; its replay ends there, not at the first strike.
        const Vec3 first = Marker(p)->Position();
        ASSERT_TRUE(p.DiveOntoTheField(Vec3(-8, 22, 0)));
        const Vec3 second = Marker(p)->Position();
        ASSERT_GT(glm::distance(first, second), 3.0f) << "the two strikes landed on the same spot";
        ASSERT_TRUE(p.Shown(kReplayButton));
        EXPECT_FALSE(p.Shown(kBanner));
        p.Tap(kReplayButton);
        EXPECT_EQ(p.CurrentCamera(), kStandIn + "/Replay Camera");
        EXPECT_LT(WatchReplay(p, second), 0.3f);
    }
}

// Which of the numbered models below `parent` are on show.
std::vector<std::string> ShownModels(Player& p, const std::string& parent,
                                     const std::vector<std::string>& names) {
    std::vector<std::string> shown;
    for (const std::string& n : names)
        if (p.Shown(parent + "/" + n)) shown.push_back(n);
    return shown;
}

// The stand-in looks like the drone that struck: its warhead (in a mission, where one is chosen) and the
// detonator chosen in the menu.
TEST(StrikeReplay, TheStandInCarriesTheStruckDronesWarheadAndDetonator) {
    const std::vector<std::string> warheads = {"Warhead PG-7V", "Warhead TBG7V", "Warhead PG7VR",
                                               "Warhead OFG7"};
    const std::vector<std::string> detonators = {"Detonator 1", "Detonator 2", "Detonator 3", "Detonator 4"};
    struct Case {
        const char* scene;
        int warhead;  // -1: the scene chooses none
        std::vector<std::string> shownWarheads;
    };
    const Case cases[] = {{"Mission Field", 2, {"Warhead PG7VR"}}, {"Training Range", -1, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        Player p;
        game::ProgressStore::Of(p.Rt()).SetInt(game::keys::DetonatorSelected, 3);
        ASSERT_TRUE(p.Enter(c.scene));
        if (c.warhead >= 0) {
            auto* mission = p.Scene().FindComponent<game::MissionScript>();
            ASSERT_TRUE(mission);
            mission->droneSelected = c.warhead;
        }
        ASSERT_TRUE(p.DiveOntoTheField(Vec3(0, 18, 0)));
        p.Tap(kReplayButton);
        ASSERT_TRUE(p.Shown(kStandIn));
        EXPECT_EQ(ShownModels(p, kStandIn, warheads), c.shownWarheads);
        EXPECT_EQ(ShownModels(p, kStandIn, detonators), std::vector<std::string>{"Detonator 3"});
    }
}

}  // namespace
}  // namespace drone_test
