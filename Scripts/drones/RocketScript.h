// A rocket fired by the launcher drone (or by a kamikaze template with a launch tube). It flies on its
// launch impulse and its template's mass and drag, and goes off on its first contact, at any speed and on
// anything: a vehicle part it strikes is reported with penetration, the observation drone's marker moves
// to the strike, and the three blast passes run with the rocket's own values.
//
// A rocket outlives the drone that fired it (the player may press Next while it flies), so it keeps its
// own handles to the mission and free-play controllers, the roster and the observation drone: copied from
// the launcher at launch, and looked up in the scene for any the launcher did not hand over.
#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace game {

class DroneController;
class Freeplay;
class LauncherDrone;
class MissionScript;
class Vehicle;

class RocketScript : public engine::Component {
public:
    std::string explosion;                                  // effect template
    int vehicleDamage = 0;                                  // damage reported to a vehicle
    engine::Handle<engine::SceneObject> launcherDrone;      // the drone that fired it; set at launch
    float explosionRadius = 7;                              // m, infantry pass
    float startleDistance = 12;                             // m, startle radius for moving soldiers
    float explosionMagnitude = 3;                           // impulse on loose bodies
    float lethalFrag = 4;                                   // m, lethal radius for moving soldiers
    engine::Handle<engine::SceneObject> penetrationOrigin;  // start of the penetration ray
    float penetrationDistance = 2;                          // m
    bool penetration = true;   // result of the penetration ray; a vehicle hit always reports true
    float explosiveYield = 7;  // m, debris pass
    float explosiveForce = 2;
    engine::Vec3 finalPosition{0};  // world position at detonation

    // Who the hit is resolved with; see the header comment.
    engine::Handle<MissionScript> missionScript;
    engine::Handle<Freeplay> freeplayScript;
    engine::Handle<DroneController> droneController;
    engine::Handle<engine::SceneObject> bayraktar;  // the observation drone

    // Links the rocket to the launcher that fires it and takes over its controllers.
    void LaunchedBy(LauncherDrone& launcher);

    void OnContactBegin(const engine::Contact& contact) override;

    static void Describe(engine::Describer<RocketScript>& d);

    // ---- the detonation, in the order it runs ----
    void InfantryCheck();
    void RaycastPenetration();
    void DestructibleExplosion();
    void Explode();
    void MissionCheck();

private:
    void FindMissingControllers();
    bool detonated_ = false;  // the first contact only; the rocket disappears at the end of the frame
};

}  // namespace game
