// A drone fixture with something to hit: flat ground, a map boundary, the observation drone with its
// marker (off until a strike) and, on request, a parked T-72 with a "Damage" hull, an ammunition rack on
// its left side and an armour plate.
#pragma once

#include "Scripts/drones/ReconScript.h"
#include "Scripts/modes/KillFeedElement.h"
#include "Scripts/targets/InfantryComponents.h"
#include "Scripts/targets/Vehicle.h"
#include "Scripts/targets/VehicleComponents.h"
#include "Scripts/targets/VehiclePart.h"
#include "tests/drones/DroneFixture.h"

namespace drone_test {

class StrikeRange : public DroneFixture {
public:
    StrikeRange() {
        game::RegisterVehicleComponents(runtime.Types());
        game::RegisterInfantryComponents(runtime.Types());
        SceneObject* ground = scene().CreateObject("Ground");
        ground->SetTag("Ground");
        ground->SetPosition(Vec3(0, -0.5f, 0));
        ground->Add<BoxShape>()->size = Vec3(400, 1, 400);
        SceneObject* edge = scene().CreateObject("Edge");
        edge->SetTag("Bounds");
        edge->SetPosition(Vec3(-40, 10, 0));
        edge->Add<BoxShape>()->size = Vec3(1, 20, 400);

        SceneObject* recon = scene().CreateObject("Observation Drone");
        recon->SetPosition(Vec3(0, 60, 0));
        marker = scene().CreateObject("Explosion Position");
        SceneObject* cam = scene().CreateObject("Recon Camera", recon);
        auto* r = recon->Add<game::ReconScript>();
        r->explosionPosition = marker->Self();
        r->Camera = cam->Self();
        recon->SetActive(false);
        roster->bayraktar = recon->Self();

        // The roster's feed gets a line template, so posted lines can be seen to show.
        game::KillFeed* feed = roster->killFeed.Get();
        SceneObject* line = scene().CreateObject("Line Template", &feed->Object());
        line->Add<game::KillFeedElement>()->text = HandleTo(line->Add<ui::TextLabel>());
        line->SetActive(false);
        feed->feed = feed->Object().Self();
        feed->feedElement = line->Self();
    }

    // A T-72 at `at`, one body whose part shapes are tagged as the shipped vehicles': hull "Damage" part 3 x
    // 2 x 6 m, the "Ammo" rack on its left (-x) side.
    game::Vehicle* MakeVehicle(Vec3 at = Vec3(20, 0, 0)) {
        SceneObject* v = scene().CreateObject("T-72");
        v->SetPosition(at);
        auto* body = v->Add<RigidBody>();
        body->mass = 40000;
        body->isKinematic = true;
        auto* vehicle = v->Add<game::Vehicle>();
        vehicle->Name = "T-72";
        vehicle->Health = 100;
        vehicle->droneController = HandleTo(roster);
        vehicle->killFeed = roster->killFeed;
        auto shape = [&](const char* name, const char* tag, Vec3 local, Vec3 size, const char* part) {
            SceneObject* o = scene().CreateObject(name, v);
            o->SetTag(tag);
            o->SetLayer(layers::FromName("Vehicle"));
            o->SetLocalPosition(local);
            o->Add<BoxShape>()->size = size;
            if (part) o->Add<game::VehiclePart>()->part = part;
            return o;
        };
        shape("Hull", "Vehicle", Vec3(0, 1, 0), Vec3(3, 2, 6), "Damage");
        shape("Ammo Rack", "Vehicle", Vec3(-1.7f, 1, 0), Vec3(0.4f, 1, 1), "Ammo");
        shape("Plate", "Armor", Vec3(0, 1, -3.2f), Vec3(2, 1, 0.2f), nullptr);
        return vehicle;
    }

    bool ObservationDroneShown() const { return roster->bayraktar && roster->bayraktar->ActiveSelf(); }
    // How many of a kill feed's lines are showing.
    static int LinesShown(const game::KillFeed* feed) {
        int shown = 0;
        for (const auto& line : feed->spawnedLines)
            if (line && line->ActiveSelf()) ++shown;
        return shown;
    }
    void Fly(double seconds) { runtime.RunSeconds(seconds); }

    SceneObject* marker = nullptr;
};

}  // namespace drone_test
