// The bomber drone over the strike range's flat ground, with what a dropper mission adds: the mission
// controller (its kill feed the roster's, which has a line template), a carrier for the results, and
// parked targets built like the shipped ones: a kinematic body, a hull shape tagged "Vehicle" and an open
// hatch tagged "GrenadeCollector" on top.
#pragma once

#include <string>
#include <vector>

#include "Scripts/drones/DropperDrone.h"
#include "Scripts/drones/GrenadeScript.h"
#include "Scripts/modes/DataCarrier.h"
#include "Scripts/modes/DropperMissionScript.h"
#include "Scripts/targets/BombedVehicle.h"
#include "tests/drones/StrikeRange.h"

namespace drone_test {

class BomberRange : public StrikeRange {
public:
    static constexpr const char* kMunitions[] = {"VOG-25", "RGD-5", "RKG-3", "60mm"};

    game::DropperDrone* SpawnBomber(Vec3 at, std::vector<int> loadout = {0, 1, 2, 3}) {
        SceneObject* o = scene().Spawn("Bomber Drone", at, Quat(1, 0, 0, 0));
        EXPECT_TRUE(o) << "the bomber drone template did not spawn";
        if (!o) return nullptr;
        auto* d = o->Get<game::DropperDrone>();
        d->nadeIndex = std::move(loadout);
        Settle();
        return d;
    }
    game::DropperMissionScript* MakeMission(int nadesLeft, int left) {
        SceneObject* carrierObject = scene().CreateObject("Data Carrier");
        carrier = carrierObject->Add<game::DataCarrier>();
        SceneObject* o = scene().CreateObject("Dropper Mission");
        auto* m = o->Add<game::DropperMissionScript>();
        m->killfeed = roster->killFeed;
        m->dataCarrier = HandleTo(carrier);
        m->nadesLeft = nadesLeft;
        m->left = left;
        SceneObject* end = scene().CreateObject("End Screen");
        end->SetActive(false);
        m->endScreen = end->Self();
        mission = m;
        return m;
    }
    // A parked target at `at` with `health` hit points; its hatch lies at `hatchOffset` from the centre.
    game::BombedVehicle* MakeTarget(Vec3 at, int health, int reward = 700, Vec3 hatchOffset = Vec3(0)) {
        SceneObject* v = scene().CreateObject("Parked BMP-2");
        v->SetTag("Vehicle");
        v->SetPosition(at);
        v->Add<RigidBody>()->isKinematic = true;
        auto* target = v->Add<game::BombedVehicle>();
        target->Health = target->MaxHealth = health;
        target->deathReward = reward;
        target->bmp2 = true;
        target->missionScript = HandleTo(mission);
        SceneObject* hull = scene().CreateObject("Hull", v);
        hull->SetTag("Vehicle");
        hull->SetLocalPosition(Vec3(0, 0.75f, 0));
        hull->Add<BoxShape>()->size = Vec3(3, 1.5f, 6);
        SceneObject* hatch = scene().CreateObject("Hatch", v);
        hatch->SetTag("GrenadeCollector");
        hatch->SetLocalPosition(Vec3(hatchOffset.x, 1.65f, hatchOffset.z));
        hatch->Add<BoxShape>()->size = Vec3(1.8f, 0.3f, 1.8f);
        SceneObject* arrow = scene().CreateObject("Arrow", v);
        target->Arrow = arrow->Self();
        SceneObject* fire = scene().CreateObject("Explosion", v);
        fire->SetActive(false);
        target->Explosion = fire->Self();
        return target;
    }
    // Every munition object in the scene that is no longer on its hook.
    std::vector<game::GrenadeScript*> Released() {
        std::vector<game::GrenadeScript*> out;
        for (auto* g : scene().FindComponents<game::GrenadeScript>())
            if (g->Released()) out.push_back(g);
        return out;
    }
    int ExplosionsNamed(const std::string& name) {
        int n = 0;
        for (const auto& root : scene().Roots())
            if (root->Name() == name) ++n;
        return n;
    }
    // The texts of the lines a feed holds.
    static std::vector<std::string> Lines(const game::KillFeed* feed) {
        std::vector<std::string> out;
        for (const auto& line : feed->spawnedLines)
            if (line)
                if (auto* e = line->Get<game::KillFeedElement>(); e && e->text) out.push_back(e->text->text);
        return out;
    }

    game::DropperMissionScript* mission = nullptr;
    game::DataCarrier* carrier = nullptr;
};

}  // namespace drone_test
