// The vehicle damage model in a real headless scene: a small vehicle built in code with one object per
// group the reactions touch, blast probes around the four blast origins and a real kill feed.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Scripts/modes/DataCarrier.h"
#include "Scripts/modes/DroneController.h"
#include "Scripts/modes/KillFeed.h"
#include "Scripts/modes/KillFeedElement.h"
#include "Scripts/modes/ModesComponents.h"
#include "Scripts/shared/VehicleTypes.h"
#include "Scripts/shared/Vocabulary.h"
#include "Scripts/targets/ArmorPart.h"
#include "Scripts/targets/OneHitVehicle.h"
#include "Scripts/targets/TankArmor.h"
#include "Scripts/targets/TankVehicle.h"
#include "Scripts/targets/Vehicle.h"
#include "Scripts/targets/VehicleAI.h"
#include "Scripts/targets/VehicleComponents.h"
#include "Scripts/targets/VehiclePart.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/input/KeyNames.h"
#include "engine/input/Module.h"
#include "engine/physics/BoxShape.h"
#include "engine/physics/Module.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereShape.h"
#include "engine/physics/Wheel.h"
#include "engine/prefs/PreferenceSystem.h"
#include "engine/render/AnimationState.h"
#include "engine/render/DecalProjector.h"
#include "engine/render/Module.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Module.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/Widget.h"
#include "tests/prefs/TempDir.h"
#include "tests/targets/TargetsRuntime.h"

namespace {

using namespace engine;
using game::Vehicle;

// Splits on whitespace, and runs of spaces give no empty words. An empty string gives an empty
// list, which is how a blank cell in the reaction table comes to mean "none".
std::vector<std::string> Words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// Drops order and repeats, so a table cell may name its groups in whatever order reads best.
std::set<std::string> WordSet(const std::string& s) {
    std::vector<std::string> w = Words(s);
    return {w.begin(), w.end()};
}

// Decides whether Build adds a TankVehicle, and with it which kind of stop DriveStopped looks for.
// The comparison is exact, so a new tracked type must be spelled here as in the table.
bool Tracked(const std::string& type) {
    for (const char* t : {"BMP-2", "M113", "M1A1", "MT-LB", "MT-LB 6MB", "T-72", "TUTEL"})
        if (type == t) return true;
    return false;
}
// Types listed here get a VehicleAI from Build. Command Post and Murom-P are in neither list, so
// they have no drive at all and their rows expect no stop.
bool Wheeled(const std::string& type) {
    for (const char* t : {"BTR-80", "BTR-82", "GAZ Tigr", "HMMWV", "VAB"})
        if (type == t) return true;
    return false;
}

// Gives each test a headless runtime with physics and input, and the means to build one vehicle,
// hit it and read back what changed. Build fills the member pointers below, a test then calls
// ReceivedHit on v, and helpers such as Lines, Group, Released, DriveStopped and Moved turn the
// resulting scene state into values that can be compared. The pointers refer to objects of the
// current scene, so after ResetScene they must be filled again by another Build before use.
class VehicleScene : public ::testing::Test {
protected:
    VehicleScene() {
        targets_test::RegisterTargetComponents(rt);
        rt.ResetScene("Vehicles");
    }

    Scene& scene() { return rt.GetScene(); }

    // A kill feed whose line template is a label with a KillFeedElement, as the drone display has.
    game::KillFeed* MakeFeed(const std::string& name) {
        SceneObject* o = scene().CreateObject(name);
        auto* feed = o->Add<game::KillFeed>();
        SceneObject* line = scene().CreateObject("Line", o);
        line->Add<ui::Widget>();
        auto* label = line->Add<ui::TextLabel>();
        line->Add<game::KillFeedElement>()->text = HandleTo(label);
        // The template itself stays switched off; the lines that get checked are those the feed
        // records in spawnedLines.
        line->SetActive(false);
        feed->feedElement = line->Self();
        return feed;
    }

    // Each posted line as "Colour MESSAGE", the colour read back from the label the feed made.
    static std::vector<std::string> Lines(const game::KillFeed& feed) {
        std::vector<std::string> out;
        for (const auto& h : feed.spawnedLines) {
            SceneObject* line = h.Get();
            // A line whose object is gone, or that has lost its element or label, is left out and
            // does not fail the test here. The mismatch then shows up as a shorter list in the
            // comparison.
            if (!line) continue;
            auto* element = line->Get<game::KillFeedElement>();
            const ui::TextLabel* label = element ? element->text.Get() : nullptr;
            if (!label) continue;
            std::string colour = "White";
            // White stands for a label without a gradient, as for a plain "VEHICLE HIT". Otherwise
            // the bottom left colour is matched against the element's own colours, and one that
            // matches none becomes "?", which no expected line contains.
            if (label->useGradient) {
                Vec4 c = label->gradientBottomLeft;
                colour = c == element->yellow   ? "Yellow"
                         : c == element->orange ? "Orange"
                         : c == element->red    ? "Red"
                                                : "?";
            }
            // Expected lines carry no suffix, so a line that is already active when read makes the
            // comparison fail.
            out.push_back(colour + " " + label->text + (line->ActiveSelf() ? " (shown)" : ""));
        }
        return out;
    }

    // Makes a part that can be thrown off: it has a collider, the Vehicle tag and layer, and an
    // enabled VehiclePart marker, but no RigidBody. Released relies on this starting state, since
    // a body on the part later shows that the release added one.
    SceneObject* Piece(const std::string& name, Vec3 at, SceneObject* parent) {
        SceneObject* o = scene().CreateObject(name, parent);
        o->SetLocalPosition(at);
        o->SetTag(std::string(game::tag::Vehicle));
        o->SetLayer(game::layer::kVehicle);
        o->Add<BoxShape>()->size = {0.5f, 0.5f, 0.5f};
        o->Add<game::VehiclePart>()->part = "Damage";
        return o;
    }

    // Declares the animation parameters the tests and reactions use, each at 0. VehicleHit
    // therefore reads false until a reaction sets it, which is how a surviving figure is told from
    // a killed one.
    render::AnimationState* Figure(const std::string& name, SceneObject* parent) {
        SceneObject* o = scene().CreateObject(name, parent);
        auto* a = o->Add<render::AnimationState>();
        a->parameters = {
            {"StartIndex", "int", 0}, {"VehicleHit", "bool", 0}, {"LieDown", "bool", 0}, {"X", "float", 0}};
        return a;
    }

    // A vehicle of `type` with every group the reactions name. The root stays inactive while it is
    // wired, so its creation hook sees the finished wiring, as after a scene load.
    Vehicle* Build(const std::string& type, float health = 100) {
        roster = scene().CreateObject("Drone Controller")->Add<game::DroneController>();
        feed = MakeFeed("Kill Feed");
        roster->killFeed = HandleTo(feed);

        root = scene().CreateObject(type);
        root->SetActive(false);
        root->SetTag(std::string(game::tag::Vehicle));
        // Kinematic, so neither gravity nor a blast moves the vehicle while its parts are being
        // measured.
        root->Add<RigidBody>()->isKinematic = true;
        Piece("Hull", {0, 1, 0}, root)->Get<BoxShape>()->size = {3, 2, 6};
        v = root->Add<Vehicle>();
        // The type name selects the reactions, so it must match the spelling used in the table.
        v->Name = type;
        v->Health = health;
        v->droneController = HandleTo(roster);
        float x = -6;
        // Lays the parts in a row at height 4, clear of the hull, whose top is at 2. Starting from
        // -6, hatches1 lands at x -5, hatches2 at -4 and so on up to cupola at 1. The parts are
        // 0.5 wide and 1 apart, so they do not touch and push each other once released.
        auto group = [&](const std::string& name) {
            x += 1;
            return ObjectList{Piece(name, {x, 4, 0}, root)->Self()};
        };
        v->hatches1 = group("hatches1");
        v->hatches2 = group("hatches2");
        v->hatches3 = group("hatches3");
        v->doors1 = group("doors1");
        v->doors2 = group("doors2");
        v->hood = group("hood")[0];
        v->cupola = group("cupola")[0];
        // Objects whose on or off state is the thing checked need no collider or tag. Fires and
        // broken wheels start switched off because a reaction is expected to switch them on;
        // intact wheels and tracks start on because a reaction may hide them.
        auto plain = [&](const std::string& name, bool active = true) {
            SceneObject* o = scene().CreateObject(name, root);
            o->SetActive(active);
            return ObjectList{o->Self()};
        };
        v->fires1 = plain("fires1", false);
        v->fires2 = plain("fires2", false);
        v->fires3 = plain("fires3", false);
        v->fires4 = plain("fires4", false);
        v->wheels1 = plain("wheels1");
        v->wheels2 = plain("wheels2");
        v->wheels1Broken = plain("wheels1Broken", false);
        v->tracksLeft = plain("tracksLeft");
        v->tracksRight = plain("tracksRight");
        v->arrow = plain("arrow")[0];
        v->decals = {plain("decal A")[0], plain("decal B")[0]};
        for (auto& d : v->decals)
            d->Add<render::DecalProjector>();
        // The road wheel colliders start disabled. Losing a track is expected to hide that track
        // and enable the colliders of the same side, which the rows write as roadWheelsLeft or
        // roadWheelsRight.
        for (const char* side : {"roadWheelsLeft", "roadWheelsRight"}) {
            SceneObject* o = scene().CreateObject(side, root);
            auto* s = o->Add<SphereShape>();
            s->radius = 0.3f;
            s->SetEnabled(false);
            (std::string(side) == "roadWheelsLeft" ? v->wheelsLeft : v->wheelsRight)
                .push_back(HandleTo<Shape>(s));
        }
        v->passengers = {HandleTo(Figure("passenger A", root)), HandleTo(Figure("passenger B", root))};
        v->gunner = HandleTo(Figure("gunner", root));
        // Blast origins far from the hull and each other, each with a probe at 3 m (inside a 4 m blast)
        // and one at 5 m (inside only a 6 m blast).
        Handle<SceneObject>* origins[] = {&v->transform1, &v->transform2, &v->transform3, &v->transform4};
        // The origins stand at x 100, 200, 300 and 400, so a blast of 4 or 6 m cannot reach the
        // probes of another origin. A probe that moves therefore names both the origin and the
        // radius used. They are not children of the vehicle and lie far from its parts, so parts
        // thrown off in the table rows are not pushed by these blasts.
        for (int n = 0; n < 4; ++n) {
            SceneObject* o = scene().CreateObject("blast" + std::to_string(n + 1));
            o->SetPosition({100.0f * (n + 1), 50, 0});
            *origins[n] = o->Self();
            near[n] = Probe(o->Position() + Vec3(0, 0, 3));
            far[n] = Probe(o->Position() + Vec3(0, 0, 5));
        }
        // One wheel per side is enough, since TracksBraked looks at each wheel in both lists.
        if (Tracked(type)) {
            tracks = root->Add<game::TankVehicle>();
            for (auto* side : {&tracks->leftTrackWheels, &tracks->rightTrackWheels})
                side->push_back(HandleTo(scene().CreateObject("track wheel", root)->Add<Wheel>()));
        }
        if (Wheeled(type)) ai = root->Add<game::VehicleAI>();
        // Activation runs the vehicle's creation hook, so whatever the hook reads must be wired
        // above this line. Fields a test sets after Build, such as isTest or the launcher feed,
        // are seen by later calls but not by the hook.
        root->SetActive(true);
        return v;
    }

    // A small free body that serves as a blast detector. Without gravity it stays at rest until
    // something pushes it, so its speed alone tells whether a blast reached it.
    RigidBody* Probe(Vec3 at) {
        SceneObject* o = scene().CreateObject("probe");
        o->SetPosition(at);
        o->Add<SphereShape>()->radius = 0.25f;
        auto* b = o->Add<RigidBody>();
        b->useGravity = false;
        return b;
    }

    // Looks through the vehicle's own lists before searching below root, because a released part
    // has left the hierarchy and could no longer be found as a child. The lists still hold its
    // handle. Build gives each object the name of its field, and the search depends on that.
    SceneObject* Group(const std::string& name) {
        for (auto* list : {&v->hatches1, &v->hatches2, &v->hatches3, &v->doors1, &v->doors2, &v->fires1,
                           &v->fires2, &v->fires3, &v->fires4, &v->wheels1, &v->wheels2, &v->wheels1Broken,
                           &v->tracksLeft, &v->tracksRight})
            if (!list->empty() && (*list)[0].Get() && (*list)[0]->Name() == name) return (*list)[0].Get();
        if (name == "hood") return v->hood.Get();
        if (name == "cupola") return v->cupola.Get();
        return root->Find(name);
    }

    // Demands the whole release: no parent, no Vehicle tag, a body of mass 5 and a marker that is
    // still present but disabled. A part released halfway counts as not released, so look at each
    // condition when a row fails here.
    static bool Released(SceneObject* o) {
        auto* marker = o->Get<game::VehiclePart>();
        return o->Parent() == nullptr && o->Tag() == game::tag::Untagged && o->Get<RigidBody>() &&
               o->Get<RigidBody>()->mass == 5 && marker && !marker->Enabled();
    }

    // Tracked vehicles are judged by their brakes and wheeled ones by whether their VehicleAI was
    // disabled. A type with neither yields false, so the Command Post row for "Engine" expects no
    // stop although the post is destroyed.
    bool DriveStopped() const {
        if (tracks) return TracksBraked();
        if (ai) return !ai->Enabled();
        return false;
    }

    // No torque left, and every track wheel holding against rolling as the brakes set it.
    bool TracksBraked() const {
        for (auto* side : {&tracks->leftTrackWheels, &tracks->rightTrackWheels})
            for (const auto& w : *side)
                if (!w || w->wheelDampingRate != 100) return false;
        return tracks->maxMotorTorque == 0;
    }

    // The threshold of 1 ignores small drift from the solver, while a blast gives the light probes
    // far more speed.
    static bool Moved(const RigidBody* b) { return glm::length(b->Velocity()) > 1; }

    using ObjectList = Vehicle::ObjectList;
    // The order of these members matters: physics and input are installed into rt as they
    // initialise, so rt must come first.
    Runtime rt{RuntimeOptions{.headless = true}};
    PhysicsWorld& world = InstallPhysics(rt);
    input::InputSystem& input = input::InstallInput(rt);
    game::DroneController* roster = nullptr;
    game::KillFeed* feed = nullptr;
    SceneObject* root = nullptr;
    Vehicle* v = nullptr;
    game::TankVehicle* tracks = nullptr;
    game::VehicleAI* ai = nullptr;
    RigidBody* near[4] = {};
    RigidBody* far[4] = {};
};

// ---- the reaction table ----

// One row: a hit of 10 on a vehicle of 100 hit points, and everything it must leave behind.
struct Reaction {
    // The first three fields are the input, passed to Build and ReceivedHit, and the rest is the
    // expected outcome. Dead and damaged flags and the target arrow have no fields, because the
    // test derives them from health: 0 means dead with the arrow off, and a value between 0 and
    // 100 means damaged.
    std::string type, part;
    bool penetration;
    float health;
    std::vector<std::string> lines;  // "Colour MESSAGE", in posting order
    std::string released;            // groups thrown off the hull
    std::string fires;               // fire group numbers lit
    std::string blasts;              // "origin:radius" pairs
    std::string killed;              // figures whose death plays
    std::string hidden;              // objects switched off
    std::string shown;               // objects switched on (besides fires)
    bool stopped;                    // the vehicle's drive was stopped
};

// googletest prints a failing parameter through this operator, so a failure reads like: "Crew" hit
// on a T-72.
std::ostream& operator<<(std::ostream& os, const Reaction& r) {
    return os << '"' << r.part << "\" " << (r.penetration ? "penetrating " : "") << "hit on a " << r.type;
}

// Take the penetrated T-72 "Ammo" row: hit points fall to 0, two red lines are posted, the cupola
// and hatches2 fly off, fire group 4 lights, origin 2 blasts with a radius of 6, and the tracks
// brake. Blank cells are expectations too, for the test checks that the other groups stayed as
// built. A row with 100 hit points and no lines states that this type ignores that part.
std::vector<Reaction> ReactionTable() {
    const std::string AI = "AMMO IGNITED", VD = "VEHICLE DESTROYED";
    // clang-format off
    std::vector<Reaction> t = {
        // "Ammo", penetrated
        {"HMMWV", "Ammo", true, 80, {"Red " + AI}, "", "3", "", "", "wheels2", "", true},
        {"BTR-80", "Ammo", true, 0, {"Red " + AI, "Red " + VD}, "cupola", "4", "", "", "", "", true},
        {"BTR-82", "Ammo", true, 0, {"Red " + AI, "Red " + VD}, "cupola", "4", "", "", "", "", true},
        {"MT-LB 6MB", "Ammo", true, 0, {"Red " + AI, "Red " + VD}, "cupola", "3", "", "", "", "", true},
        {"BMP-2", "Ammo", true, 0, {"Red " + AI, "Red " + VD}, "cupola", "3", "", "", "", "", true},
        // Hit points remain, yet both lines are posted and the tracks keep running.
        {"M1A1", "Ammo", true, 80, {"Red " + AI, "Red " + VD}, "hatches2", "2", "1:4", "", "", "", false},
        {"T-72", "Ammo", true, 0, {"Red " + AI, "Red " + VD}, "cupola hatches2", "4", "2:6", "", "", "", true},
        {"TUTEL", "Ammo", true, 0, {"Red " + AI, "Red " + VD}, "cupola hatches2", "4", "2:6", "", "hood", "", true},
        {"VAB", "Ammo", true, 100, {}, "", "", "", "", "", "", false},
        {"GAZ Tigr", "Ammo", true, 100, {}, "", "", "", "", "", "", false},
        {"M113", "Ammo", true, 100, {}, "", "", "", "", "", "", false},
        {"MT-LB", "Ammo", true, 100, {}, "", "", "", "", "", "", false},
        {"Command Post", "Ammo", true, 100, {}, "", "", "", "", "", "", false},
        // "SmallAmmo"
        {"MT-LB", "SmallAmmo", false, 80, {"Red " + AI}, "", "4", "", "", "", "", false},
        {"MT-LB 6MB", "SmallAmmo", false, 100, {}, "", "", "", "", "", "", false},
        // "Crew"
        {"HMMWV", "Crew", false, 0, {"Orange CREW KNOCKED OUT"}, "doors1 doors2", "2", "1:4 2:4", "passenger_A passenger_B gunner", "", "", true},
        {"GAZ Tigr", "Crew", false, 0, {"Orange CREW KNOCKED OUT"}, "doors1 doors2", "2", "2:4 3:4", "passenger_A passenger_B", "", "", true},
        {"M113", "Crew", false, 0, {"Orange CREW KNOCKED OUT"}, "", "2", "", "gunner", "", "", true},
        {"T-72", "Crew", false, 85, {"Orange CREW KNOCKED OUT"}, "hatches1", "1", "1:4", "", "", "", true},
        {"TUTEL", "Crew", false, 85, {"Orange CREW KNOCKED OUT"}, "hatches1 hatches2", "1", "1:6", "", "hood", "", true},
        {"BTR-80", "Crew", false, 100, {}, "", "", "", "", "", "", false},
        // "Crew1"
        {"VAB", "Crew1", false, 85, {"Orange DRIVER KNOCKED OUT"}, "doors1 hatches1", "1", "1:4", "passenger_A passenger_B gunner", "", "", true},
        {"BTR-80", "Crew1", false, 50, {"Orange DRIVER KNOCKED OUT"}, "hatches1", "1", "1:4", "", "", "", true},
        {"BTR-82", "Crew1", false, 50, {"Orange DRIVER KNOCKED OUT"}, "hatches1", "1", "1:4", "", "", "", true},
        {"MT-LB", "Crew1", false, 80, {"Orange DRIVER KNOCKED OUT"}, "hood", "1", "1:4", "", "", "", true},
        {"MT-LB 6MB", "Crew1", false, 80, {"Orange DRIVER KNOCKED OUT"}, "hood", "1", "1:4", "", "", "", true},
        {"M113", "Crew1", false, 80, {"Orange DRIVER KNOCKED OUT"}, "hatches2", "4", "1:4", "", "", "", true},
        {"BMP-2", "Crew1", false, 80, {"Orange DRIVER KNOCKED OUT"}, "hatches1", "2", "1:4", "", "", "", true},
        {"M1A1", "Crew1", false, 0, {"Red " + VD}, "hatches1", "3", "1:4", "", "", "", true},
        {"T-72", "Crew1", false, 100, {}, "", "", "", "", "", "", false},
        // "Crew2"
        {"VAB", "Crew2", false, 85, {"Yellow PASSENGERS KNOCKED OUT"}, "doors2 hatches2", "3", "2:4", "", "", "", false},
        {"BTR-80", "Crew2", false, 85, {"Yellow PASSENGERS KNOCKED OUT"}, "hatches2", "2", "2:4", "", "", "", false},
        {"BTR-82", "Crew2", false, 85, {"Yellow PASSENGERS KNOCKED OUT"}, "hatches2", "2", "2:4", "", "", "", false},
        {"MT-LB", "Crew2", false, 85, {"Yellow PASSENGERS KNOCKED OUT"}, "hatches2", "3", "3:6", "", "", "", false},
        {"MT-LB 6MB", "Crew2", false, 85, {"Yellow PASSENGERS KNOCKED OUT"}, "hatches2", "4", "4:6", "", "", "", false},
        {"M113", "Crew2", false, 85, {"Yellow PASSENGERS KNOCKED OUT"}, "hatches3", "3", "2:6", "", "", "", false},
        {"BMP-2", "Crew2", false, 85, {"Yellow PASSENGERS KNOCKED OUT"}, "hatches2", "4", "2:6", "", "", "", false},
        {"HMMWV", "Crew2", false, 100, {}, "", "", "", "", "", "", false},
        // "Engine"
        {"HMMWV", "Engine", false, 80, {"Orange ENGINE DESTROYED"}, "", "1", "", "", "wheels1", "", true},
        {"GAZ Tigr", "Engine", false, 80, {"Orange ENGINE DESTROYED"}, "", "1", "", "", "wheels1", "wheels1Broken", true},
        {"VAB", "Engine", false, 80, {"Orange ENGINE DESTROYED"}, "", "2", "", "", "", "", true},
        {"BTR-80", "Engine", false, 80, {"Orange ENGINE DESTROYED"}, "hatches3", "3", "3:4", "", "", "", true},
        {"BTR-82", "Engine", false, 80, {"Orange ENGINE DESTROYED"}, "hatches3", "3", "3:4", "", "", "", true},
        {"M1A1", "Engine", false, 85, {"Orange ENGINE DESTROYED"}, "", "1", "", "", "", "", true},
        {"M113", "Engine", false, 80, {"Orange ENGINE DESTROYED"}, "hatches1", "1", "1:4", "", "", "", true},
        {"BMP-2", "Engine", false, 85, {"Orange ENGINE DESTROYED"}, "hood", "1", "1:4", "", "", "", true},
        {"T-72", "Engine", false, 80, {"Orange ENGINE DESTROYED"}, "", "2", "", "", "", "", true},
        {"TUTEL", "Engine", false, 80, {"Orange ENGINE DESTROYED"}, "", "2", "", "", "", "", true},
        {"Command Post", "Engine", false, 0, {"Red COMMAND POST DESTROYED"}, "", "1", "", "", "", "", false},
        {"Murom-P", "Engine", false, 0, {"Red MUROM-P DESTROYED"}, "", "1", "", "", "", "", false},
        {"MT-LB", "Engine", false, 100, {}, "", "", "", "", "", "", false},
        // "Engine1", "Engine2"
        {"MT-LB", "Engine1", false, 85, {"Yellow ENGINE DAMAGED"}, "hood", "1", "1:4", "", "", "", false},
        {"MT-LB 6MB", "Engine1", false, 85, {"Yellow ENGINE DAMAGED"}, "hood", "1", "1:4", "", "", "", false},
        {"MT-LB", "Engine2", false, 80, {"Orange ENGINE DESTROYED"}, "hatches1", "2", "2:4", "", "", "", true},
        {"MT-LB 6MB", "Engine2", false, 80, {"Orange ENGINE DESTROYED"}, "hatches1", "2", "2:4", "", "", "", true},
        {"T-72", "Engine1", false, 100, {}, "", "", "", "", "", "", false},
        // "Hood"
        {"HMMWV", "Hood", false, 85, {"Yellow GUNNER KNOCKED OUT"}, "", "", "", "gunner", "", "", false},
        {"VAB", "Hood", false, 85, {"Yellow GUNNER KNOCKED OUT"}, "", "", "", "gunner", "", "", false},
        {"M113", "Hood", false, 100, {"Yellow GUNNER KNOCKED OUT"}, "", "", "", "gunner", "", "", false},
        {"GAZ Tigr", "Hood", false, 0, {"Red " + VD}, "doors1 doors2 hatches1", "3", "2:4 3:4 4:4", "", "", "", true},
        {"T-72", "Hood", false, 100, {}, "", "", "", "", "", "", false},
        // Part texts outside the list, compared exactly.
        {"T-72", "Turret", false, 100, {}, "", "", "", "", "", "", false},
        {"T-72", "damage", false, 100, {}, "", "", "", "", "", "", false},
        {"BTR-80", "", false, 100, {}, "", "", "", "", "", "", false},
    };
    // Rows every type has.
    for (std::string_view name : game::kVehicleTypeNames) {
        // Adds four rows per type on top of its special ones. Each costs exactly the hit of 10, so
        // 90 remain, unlike most special rows, which take more. Losing a track leaves the drive
        // running, hence false in the last column. A name added to kVehicleTypeNames is tested
        // here without further changes.
        std::string type(name);
        t.push_back({type, "Damage", false, 90, {"White VEHICLE HIT"}, "", "", "", "", "", "", false});
        t.push_back({type, "Ammo", false, 90, {"Yellow AMMO HIT, NO PENETRATION"}, "", "", "", "", "", "", false});
        t.push_back({type, "Track Right", false, 90, {"Orange RIGHT TRACKS DESTROYED"}, "", "", "", "", "tracksRight", "roadWheelsRight", false});
        t.push_back({type, "Track Left", false, 90, {"Orange LEFT TRACKS DESTROYED"}, "", "", "", "", "tracksLeft", "roadWheelsLeft", false});
    }
    // clang-format on
    return t;
}

// Joins the fixture with one table row. googletest creates a new fixture per row, so each hit
// falls on a fresh vehicle with 100 hit points and an empty feed.
class VehicleReaction : public VehicleScene, public ::testing::WithParamInterface<Reaction> {};

// The status checks run straight after the hit, with no frame in between, because a reaction must
// change hit points, flags, parts and feed within the call itself. The blasts alone are delayed
// and are checked at the end by letting time run.
TEST_P(VehicleReaction, LeavesTheVehicleAsTheTableSays) {
    const Reaction& r = GetParam();
    Build(r.type);
    v->ReceivedHit(10, r.part, r.penetration);

    EXPECT_FLOAT_EQ(v->Health, r.health) << "wrong hit points after a hit of 10";
    EXPECT_EQ(v->isDead, r.health <= 0) << "the mission would count the vehicle wrongly";
    // Damaged and dead exclude each other. With 100 left both are false, with 90 the vehicle is
    // damaged, and with 0 it is dead and no longer damaged.
    EXPECT_EQ(v->isDamaged, r.health > 0 && r.health < 100) << "the mission would count the vehicle wrongly";
    std::vector<std::string> expectedLines = r.lines;
    EXPECT_EQ(Lines(*feed), expectedLines) << "the kill feed showed the wrong status lines";

    std::set<std::string> released = WordSet(r.released);
    // Walks a fixed list of groups instead of the words in the row, so a part that flies off
    // unexpectedly fails as well. A word missing from this list would go unchecked, so a new
    // releasable group has to be added here and in Group.
    for (const char* g : {"hatches1", "hatches2", "hatches3", "doors1", "doors2", "hood", "cupola"})
        EXPECT_EQ(Released(Group(g)), released.count(g) == 1)
            << g << (released.count(g) ? " stayed on the hull" : " flew off the hull");
    for (int n = 1; n <= 4; ++n) {
        // Turns the group number into its digit and looks for it in the cell, so "3" lights group
        // 3 and a blank cell expects the four groups dark.
        bool lit = r.fires.find(char('0' + n)) != std::string::npos;
        EXPECT_EQ(Group("fires" + std::to_string(n))->ActiveSelf(), lit)
            << "fire group " << n << (lit ? " did not light" : " lit");
    }
    std::set<std::string> hidden = WordSet(r.hidden);
    // The hood appears here and among the released groups because types differ: the MT-LB throws
    // its hood off, while the TUTEL hides it and keeps it attached.
    for (const char* g : {"wheels1", "wheels2", "tracksLeft", "tracksRight", "hood"})
        EXPECT_EQ(Group(g)->ActiveSelf(), hidden.count(g) == 0) << g << " was wrongly shown or hidden";
    std::set<std::string> shown = WordSet(r.shown);
    EXPECT_EQ(Group("wheels1Broken")->ActiveSelf(), shown.count("wheels1Broken") == 1) << "broken wheels";
    EXPECT_EQ(v->wheelsLeft[0]->Enabled(), shown.count("roadWheelsLeft") == 1) << "left road wheels";
    EXPECT_EQ(v->wheelsRight[0]->Enabled(), shown.count("roadWheelsRight") == 1) << "right road wheels";

    std::set<std::string> killed;
    // Cells are split at spaces, so the table writes passenger_A, and this maps it back to the
    // object name "passenger A". The gunner passes through unchanged.
    for (const std::string& k : Words(r.killed))
        killed.insert(k == "passenger_A" ? "passenger A" : k == "passenger_B" ? "passenger B" : k);
    for (auto* figure : {v->passengers[0].Get(), v->passengers[1].Get(), v->gunner.Get()}) {
        const std::string& who = figure->Object().Name();
        EXPECT_EQ(figure->GetBool("VehicleHit"), killed.count(who) == 1)
            << who << (killed.count(who) ? " survived" : " died");
    }
    EXPECT_EQ(DriveStopped(), r.stopped) << (r.stopped ? "the vehicle kept driving" : "the vehicle stopped");
    // The arrow goes out with the last hit point and not with the drive, so a stopped T-72 with 85
    // left keeps its arrow.
    EXPECT_EQ(v->arrow->ActiveSelf(), r.health > 0) << "the target arrow";

    // The blasts wait 0.1 s before they push anything.
    rt.RunSeconds(0.05);
    for (int n = 0; n < 4; ++n)
        EXPECT_FALSE(Moved(near[n]) || Moved(far[n]))
            << "debris near origin " << n + 1 << " moved before 0.1 s";
    // Brings the total to 0.2 s, which leaves 0.1 s after the blasts for the push to show in the
    // probes' speed.
    rt.RunSeconds(0.15);
    bool nearHit[4] = {}, farHit[4] = {};
    // Reads "2:6" as origin 2, index 1, with radius 6. The near probe must move for either radius
    // and the far one just for 6, so "1:4" expects near[0] moving and far[0] still. Both numbers
    // are read as single digits at fixed places, so a two-digit radius would not fit this format.
    for (const std::string& b : Words(r.blasts)) {
        int n = b[0] - '1';
        nearHit[n] = true;
        farHit[n] = b.substr(2) == "6";
    }
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(Moved(near[n]), nearHit[n]) << "debris 3 m from blast origin " << n + 1;
        EXPECT_EQ(Moved(far[n]), farHit[n]) << "debris 5 m from blast origin " << n + 1;
    }
}

// Test names may hold just letters, digits and underscores and must be unique within the suite.
// The fifth row becomes BMP_2_Ammo_pen_4, an empty part is written as none, and the row index
// keeps names apart even when the type and part are the same.
std::string RowName(const ::testing::TestParamInfo<Reaction>& info) {
    std::string s = info.param.type + "_" + (info.param.part.empty() ? "none" : info.param.part) +
                    (info.param.penetration ? "_pen" : "") + "_" + std::to_string(info.index);
    for (char& c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return s;
}

// googletest builds the table while it registers the tests, before a fixture exists, so
// ReactionTable must not depend on a runtime or scene.
INSTANTIATE_TEST_SUITE_P(EveryRow, VehicleReaction, ::testing::ValuesIn(ReactionTable()), RowName);

// ---- timing, wrecks and feeds ----

TEST_F(VehicleScene, T72AmmoThrowsCupolaAndHatchesATenthOfASecondLater) {
    Build("T-72");
    // Put the blast origin under the turret so the hatch is inside its 6 m.
    v->transform2->SetPosition(Group("hatches2")->Position() - Vec3(0, 1, 0));
    v->ReceivedHit(50, "Ammo", true);
    ASSERT_EQ(Lines(*feed), (std::vector<std::string>{"Red AMMO IGNITED", "Red VEHICLE DESTROYED"}));
    SceneObject* cupola = v->cupola.Get();
    SceneObject* hatch = Group("hatches2");
    ASSERT_TRUE(Released(cupola) && Released(hatch));
    rt.RunSeconds(0.05);
    EXPECT_LT(cupola->Get<RigidBody>()->Velocity().y, 1) << "the cupola flew before the ammunition went up";
    EXPECT_LT(hatch->Get<RigidBody>()->Velocity().y, 1) << "the hatch flew before the blast";
    rt.RunSeconds(0.15);
    // The cupola must rise faster than the hatch's limit of 1 and must also spin, which shows that
    // it gets a throw of its own.
    EXPECT_GT(cupola->Get<RigidBody>()->Velocity().y, 5) << "the cupola was not thrown up";
    EXPECT_GT(glm::length(cupola->Get<RigidBody>()->AngularVelocity()), 0.1f) << "the cupola did not spin";
    EXPECT_GT(hatch->Get<RigidBody>()->Velocity().y, 1) << "the hatch was not blown off";
    EXPECT_TRUE(v->isDead);
}

// The "Crew1" blast goes off at origin 1, about 100 units away, so gravity alone moves the hatch.
// It hangs at x -5, outside the hull box that spans -1.5 to 1.5, and has nothing to land on. Half
// a second of free fall covers about 1.2 units, well beyond the 0.5 asked for.
TEST_F(VehicleScene, ReleasedPartsAreNoLongerPartOfTheVehicle) {
    Build("BMP-2");
    SceneObject* hatch = Group("hatches1");
    const Vec3 before = hatch->Position();
    v->ReceivedHit(10, "Crew1", false);
    // Checked before a frame runs, so a difference can come just from detaching: the world
    // position has to survive the loss of the parent.
    EXPECT_EQ(hatch->Position(), before) << "releasing moved the hatch";
    rt.RunSeconds(0.5);
    EXPECT_LT(hatch->Position().y, before.y - 0.5f) << "the released hatch did not fall";
    EXPECT_FALSE(hatch->IsChildOf(root));
    EXPECT_NE(hatch->Tag(), game::tag::Vehicle)
        << "a drone would still detonate on the loose hatch as a vehicle";
}

// Hit points go from 0 after the ammunition to -10 after "Damage" and -30 after "Engine", which
// costs a T-72 20 for a hit of 10. The later lines are posted as usual and VEHICLE DESTROYED is
// not repeated, so code that reads Health must cope with values below zero.
TEST_F(VehicleScene, AWreckResolvesLaterHitsLikeAnyOther) {
    Build("T-72");
    v->ReceivedHit(50, "Ammo", true);
    ASSERT_TRUE(v->isDead);
    v->ReceivedHit(10, "Damage", false);
    v->ReceivedHit(10, "Engine", false);
    EXPECT_FLOAT_EQ(v->Health, -30) << "hit points may go below zero";
    EXPECT_TRUE(v->isDead);
    EXPECT_FALSE(v->isDamaged) << "a wreck counted as merely damaged";
    EXPECT_EQ(Lines(*feed), (std::vector<std::string>{"Red AMMO IGNITED", "Red VEHICLE DESTROYED",
                                                      "White VEHICLE HIT", "Orange ENGINE DESTROYED"}));
    EXPECT_FALSE(v->arrow->ActiveSelf());
}

// The launcher feed is optional and may vanish during play. It is wired after Build, so the
// vehicle has to look at the handle when it posts and not once at creation.
TEST_F(VehicleScene, StatusLinesGoToTheLauncherFeedTooWhileItLives) {
    Build("BTR-80");
    game::KillFeed* launcher = MakeFeed("Launcher Feed");
    v->killFeedLauncher = HandleTo(launcher);
    v->ReceivedHit(10, "Crew2", false);
    EXPECT_EQ(Lines(*feed), std::vector<std::string>{"Yellow PASSENGERS KNOCKED OUT"});
    EXPECT_EQ(Lines(*launcher), std::vector<std::string>{"Yellow PASSENGERS KNOCKED OUT"})
        << "the rocket-launcher display missed the line";
    scene().Destroy(&launcher->Object());
    // A frame is run so that the destruction is complete and the vehicle meets a handle whose
    // object is gone.
    rt.RunFrames(1);
    v->ReceivedHit(10, "Damage", false);
    EXPECT_EQ(Lines(*feed).size(), 2u) << "a gone launcher feed stopped the main feed";
}

// The start value of 250 differs from the usual 100 on purpose. After the hit 240 points remain,
// so the vehicle counts as damaged just when Health is compared with its own startHealth; a
// comparison with a fixed 100 would fail here.
TEST_F(VehicleScene, CreationTakesStartHealthGunnerIndexAndTheRostersFeed) {
    Build("HMMWV", 250);
    EXPECT_FLOAT_EQ(v->startHealth, 250);
    EXPECT_EQ(v->gunner->GetInteger("StartIndex"), 1) << "the gunner figure starts in the wrong pose";
    EXPECT_EQ(v->killFeed.Get(), feed) << "the vehicle posts to no kill feed";
    v->ReceivedHit(10, "Damage", false);
    EXPECT_TRUE(v->isDamaged);
}

// The penetrated T-72 "Ammo" reaction is used because it reaches for many things at once: cupola,
// hatches, fires, a blast origin, the tracks and the feed. Each of these is empty here, and
// EndGame then runs without a controller to pay into, so those paths have to tolerate empty
// handles and lists.
TEST_F(VehicleScene, AVehicleWithNothingWiredStillTakesHits) {
    // A vehicle with nothing wired must still take hits and die quietly.
    SceneObject* o = scene().CreateObject("Bare");
    o->SetActive(false);
    auto* bare = o->Add<Vehicle>();
    bare->Name = "T-72";
    o->SetActive(true);
    bare->ReceivedHit(200, "Ammo", true);
    bare->EndGame();
    EXPECT_TRUE(bare->isDead);
}

TEST_F(VehicleScene, TestKeyBrakesTheTracksOnlyOnTestVehicles) {
    for (bool isTest : {false, true}) {
        rt.ResetScene("Vehicles");
        Build("T-72");
        // Set after Build, so the flag has to be read when the key arrives.
        v->isTest = isTest;
        input::InputEvent e;
        e.kind = input::InputEventKind::KeyDown;
        e.key = input::KeyFromName("B");
        input.Inject(e);
        rt.RunFrames(1);
        EXPECT_EQ(TracksBraked(), isTest) << (isTest ? "B did not stop the test vehicle"
                                                     : "B stopped a vehicle that is not a test vehicle");
        // The input system outlives the scene reset, so the key is let go before the next pass.
        // Otherwise the second KeyDown would come while B was still held and might not count as a
        // new press.
        e.kind = input::InputEventKind::KeyUp;
        input.Inject(e);
        rt.RunFrames(1);
    }
}

// ---- rewards ----

TEST_F(VehicleScene, EndGamePaysForDeadOrDamagedVehiclesOnly) {
    struct Case {
        const char* hit;
        int paid;
    } cases[] = {{"", 0}, {"Damage", 300}, {"Crew", 1000}};
    for (const Case& c : cases) {
        rt.ResetScene("Vehicles");
        auto* carrier = scene().CreateObject("Data Carrier")->Add<game::DataCarrier>();
        Build("T-72");
        roster->dataCarrier = HandleTo(carrier);
        v->moneyEarnedOnKill = 1000;
        v->moneyEarnedOnDamage = 300;
        // "Crew" has to kill, and a hit of 10 would leave a T-72 with 85 points, so that case hits
        // with 100.
        if (*c.hit) v->ReceivedHit(c.hit == std::string("Crew") ? 100 : 10, c.hit, false);
        v->EndGame();
        EXPECT_EQ(roster->MoneyEarned, c.paid) << "after \"" << c.hit << "\" the player was paid wrongly";
        EXPECT_EQ(carrier->t72Earned, c.paid) << "the T-72 tally of the debrief is wrong";
    }
}

// ---- decals ----

TEST_F(VehicleScene, DecalsFollowTheDecalPreference) {
    struct Case {
        const char* what;
        int value;  // -1: no key
        bool shown;
    } cases[] = {{"no preference", -1, false},
                 {"decal 1 (none)", 1, false},
                 {"decal 3", 3, true},
                 {"a decal this vehicle lacks", 7, false},
                 {"decal 0", 0, false}};
    // A directory of its own keeps the test from reading or changing the preferences of the user
    // who runs it.
    prefs_test::TempDir dir;
    rt.AddSystem(std::make_unique<PreferenceSystem>(dir.Path()));
    PreferenceStore* store = Preferences(rt);
    ASSERT_NE(store, nullptr);
    for (const Case& c : cases) {
        rt.ResetScene("Vehicles");
        // The store belongs to the runtime and not to the scene, so a value from the previous case
        // would survive ResetScene and spoil the next one.
        store->DeleteAll();
        if (c.value >= 0) store->SetInt("DecalSelected", c.value);
        // Build wires decal materials only after creation, so give them to the template vehicle first.
        roster = scene().CreateObject("Drone Controller")->Add<game::DroneController>();
        SceneObject* o = scene().CreateObject("BMP-2");
        o->SetActive(false);
        auto* veh = o->Add<Vehicle>();
        for (int i = 0; i < 3; ++i) {
            render::Material m;
            // The red channel differs per material (0, 0.1, 0.2), so the comparison below can tell
            // a wrong index from the right one.
            m.color = {0.1f * i, 0.2f, 0.3f, 1};
            veh->decalMaterial.push_back(m);
        }
        for (const char* n : {"decal A", "decal B"}) {
            SceneObject* d = scene().CreateObject(n, o);
            d->Add<render::DecalProjector>();
            veh->decals.push_back(d->Self());
        }
        o->SetActive(true);
        for (auto& d : veh->decals) {
            EXPECT_EQ(d->ActiveSelf(), c.shown) << c.what << ": decal shown wrongly";
            if (c.shown) {
                EXPECT_EQ(d->Get<render::DecalProjector>()->material, veh->decalMaterial[2])
                    << c.what << ": the decal shows the wrong emblem";
            }
        }
    }
}

// The fixture installs no PreferenceSystem, so the creation hook finds no store. Build creates the
// decals switched on, which means the hook has to hide them actively.
TEST_F(VehicleScene, DecalsHideWithoutAPreferenceStore) {
    Build("BMP-2");
    for (auto& d : v->decals)
        EXPECT_FALSE(d->ActiveSelf()) << "a decal showed with no preference store";
}

// ---- one-hit vehicles and tank armour ----

TEST_F(VehicleScene, OneHitVehicleDiesOnAnyPart) {
    for (const char* part : {"Engine", "Damage"}) {
        rt.ResetScene("Vehicles");
        Build("Command Post");
        SceneObject* o = scene().CreateObject("one hit");
        o->SetActive(false);
        auto* one = o->Add<game::OneHitVehicle>();
        one->vehicle = HandleTo(v);
        SceneObject* fire = scene().CreateObject("fire", o);
        fire->SetActive(false);
        one->fires = {fire->Self()};
        // Activated last, so that the creation hook can take startHealth from the vehicle wired
        // above.
        o->SetActive(true);
        EXPECT_FLOAT_EQ(one->startHealth, 100);
        one->ReceivedHit(5, part);
        EXPECT_FLOAT_EQ(v->Health, part == std::string("Engine") ? 0 : 100) << part;
        EXPECT_TRUE(v->isDead) << "a \"" << part << "\" hit left the one-hit target alive";
        EXPECT_FALSE(v->isDamaged);
        EXPECT_FALSE(v->arrow->ActiveSelf()) << "the dead target still shows its arrow";
        EXPECT_TRUE(fire->ActiveSelf()) << "the one-hit target did not burn";
    }
}

// The plates stand in a line at x 2 beside a tank at the origin. The neighbour is 2.5 from the hit
// plate and must come loose, and the distant one at 6 must not. The hull piece is nearer than the
// neighbour, at 1.5, so what spares it is its Vehicle tag and not its distance.
TEST_F(VehicleScene, ArmorHitBlowsLooseTheNeighbouringPlates) {
    SceneObject* tank = scene().CreateObject("tank");
    auto* armor = tank->Add<game::TankArmor>();
    auto plate = [&](const char* name, Vec3 at, const char* tag) {
        SceneObject* o = scene().CreateObject(name);
        o->SetPosition(at);
        o->SetTag(tag);
        o->Add<BoxShape>()->size = {0.4f, 0.4f, 0.4f};
        // Kinematic bodies hold their place without being attached to the tank. A plate that gains
        // speed has therefore been set free by the armour code.
        o->Add<RigidBody>()->isKinematic = true;
        o->Add<game::ArmorPart>()->armor = HandleTo(armor);
        return o;
    };
    SceneObject* hit = plate("hit", {2, 1, 0}, "Armor");
    SceneObject* neighbour = plate("neighbour", {2, 1, 2.5f}, "Armor");
    SceneObject* distant = plate("distant", {2, 1, 6}, "Armor");
    SceneObject* hull = plate("hull", {2, 1, -1.5f}, "Vehicle");
    rt.RunFrames(1);
    armor->ArmorHit(hit);
    rt.RunSeconds(0.1);
    // Looked up by name because the hit plate is destroyed, which leaves the hit pointer unusable
    // after this point.
    EXPECT_EQ(scene().Find("hit"), nullptr) << "the hit plate stayed on the tank";
    auto* nb = neighbour->Get<RigidBody>();
    // The tank lies on the -x side of the plates, so flying away from it means a positive x speed.
    EXPECT_GT(nb->Velocity().x, 1) << "the plate did not fly away from the tank";
    EXPECT_EQ(distant->Get<RigidBody>()->Velocity(), Vec3(0)) << "a plate 6 m away flew off";
    EXPECT_EQ(hull->Get<RigidBody>()->Velocity(), Vec3(0)) << "a hull part was torn off as armour";
}

}  // namespace
