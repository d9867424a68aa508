/*
 * Turns the first contact into a whole detonation within one call: it completes the controller
 * links, reports a struck vehicle part, moves the observation marker, runs the blast passes, and
 * then updates the mission, spawns the effect and destroys the rocket. The order matters, because
 * the passes read the rocket's position and direction and the last step disposes of it.
 */
#include "Scripts/drones/RocketScript.h"

#include "Scripts/drones/BlastPasses.h"
#include "Scripts/drones/LauncherDrone.h"
#include "Scripts/drones/ReconScript.h"
#include "Scripts/modes/DroneController.h"
#include "Scripts/modes/Freeplay.h"
#include "Scripts/modes/KillFeed.h"
#include "Scripts/modes/MissionScript.h"
#include "Scripts/shared/Vocabulary.h"
#include "Scripts/targets/Vehicle.h"
#include "Scripts/targets/VehiclePart.h"
#include "engine/core/Log.h"
#include "engine/physics/Contact.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/Shape.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace game {

using engine::SceneObject;
using engine::Vec3;

void RocketScript::Describe(engine::Describer<RocketScript>& d) {
    d.Field("explosion", &RocketScript::explosion)
        .Field("vehicleDamage", &RocketScript::vehicleDamage)
        .Field("launcherDrone", &RocketScript::launcherDrone)
        .Field("explosionRadius", &RocketScript::explosionRadius)
        .Field("startleDistance", &RocketScript::startleDistance)
        .Field("explosionMagnitude", &RocketScript::explosionMagnitude)
        .Field("lethalFrag", &RocketScript::lethalFrag)
        .Field("penetrationOrigin", &RocketScript::penetrationOrigin)
        .Field("penetrationDistance", &RocketScript::penetrationDistance)
        .Field("penetration", &RocketScript::penetration)
        .Field("explosiveYield", &RocketScript::explosiveYield)
        .Field("explosiveForce", &RocketScript::explosiveForce)
        .Field("finalPosition", &RocketScript::finalPosition)
        .Field("missionScript", &RocketScript::missionScript)
        .Field("freeplayScript", &RocketScript::freeplayScript)
        .Field("droneController", &RocketScript::droneController)
        .Field("bayraktar", &RocketScript::bayraktar);
}

// Links the launcher lacks are copied as empty; FindMissingControllers fills those gaps at impact.
void RocketScript::LaunchedBy(LauncherDrone& launcher) {
    launcherDrone = launcher.Object().Self();
    missionScript = launcher.missionScript;
    freeplayScript = launcher.freeplayScript;
    droneController = launcher.droneController;
    bayraktar = launcher.bayraktar;
}

// Only empty handles are filled, so the launcher's links win over what a scene search finds. The
// roster must be looked up before the observation drone, which is taken from it; without a roster
// that link stays empty.
void RocketScript::FindMissingControllers() {
    engine::Scene& scene = GetScene();
    if (!droneController) droneController = engine::HandleTo(scene.FindComponent<DroneController>());
    if (!missionScript) missionScript = engine::HandleTo(scene.FindComponent<MissionScript>());
    if (!freeplayScript) freeplayScript = engine::HandleTo(scene.FindComponent<Freeplay>());
    if (!bayraktar)
        if (DroneController* roster = droneController.Get()) bayraktar = roster->bayraktar;
}

void RocketScript::OnContactBegin(const engine::Contact& contact) {
    // Further contacts can arrive before the rocket is gone, and they must not repeat the damage.
    // The flag is set after the shape test, so a contact without a shape does not use up the
    // detonation.
    if (detonated_ || !contact.otherShape) return;
    detonated_ = true;
    FindMissingControllers();
    LauncherDrone* launcher = launcherDrone ? launcherDrone->Get<LauncherDrone>() : nullptr;

    SceneObject& touched = contact.otherShape->Object();
    // A contact without a body falls back to the touched object, so the tag test and the vehicle
    // search have an object to work on.
    SceneObject& hit = contact.otherBody ? contact.otherBody->Object() : touched;
    // Our vehicles are one body whose part shapes carry the "Vehicle" tag, so the touched part's tag
    // counts as well as that of the body's object.
    if (hit.Tag() == tag::Vehicle || touched.Tag() == tag::Vehicle)
        if (auto* part = touched.Get<VehiclePart>())
            if (Vehicle* vehicle = hit.FindInParents<Vehicle>()) {
                // The vehicle's lines go to the launcher's own display too, while it still flies.
                vehicle->killFeedLauncher = launcher ? launcher->killfeed : nullptr;
                vehicle->ReceivedHit(static_cast<float>(vehicleDamage), part->part, true);
            }

    finalPosition = Object().Position();
    if (auto* recon = bayraktar ? bayraktar->Get<ReconScript>() : nullptr)
        if (auto* marker = recon->explosionPosition.Get()) {
            // ReconScript reads this marker on each physics step, so its orbit shifts to the
            // strike from its next step. Without a marker the blast still runs in full.
            marker->SetPosition(finalPosition);
            // The marker rides with whatever was hit, so the orbit follows a moving vehicle.
            marker->SetParent(touched.Root(), true);
        }

    // The three passes go before Explode, which resets the enemy status, checks the mission and
    // then gives up the rocket.
    InfantryCheck();
    RaycastPenetration();
    DestructibleExplosion();
    Explode();
}

void RocketScript::InfantryCheck() {
    if (auto* world = GetRuntime().GetSystem<engine::PhysicsWorld>())
        BlastInfantry(*world, Object().Position(), explosionRadius, explosionMagnitude, lethalFrag,
                      startleDistance);
}

void RocketScript::RaycastPenetration() {
    auto* world = GetRuntime().GetSystem<engine::PhysicsWorld>();
    if (!world) return;
    SceneObject* origin = penetrationOrigin.Get();
    // Only the starting point comes from penetrationOrigin; the direction is the rocket's own
    // forward axis in either case.
    Vec3 from = origin ? origin->Position() : Object().Position();
    // The report to the vehicle has gone out already; the ray only keeps the record.
    if (PenetrationRayFindsAmmo(*world, from, Object().Forward(), penetrationDistance)) penetration = true;
}

void RocketScript::DestructibleExplosion() {
    if (auto* world = GetRuntime().GetSystem<engine::PhysicsWorld>())
        BlastDebris(*world, Object().Position(), explosiveYield, explosiveForce);
}

void RocketScript::Explode() {
    // A mission takes precedence. Free play is reached through the roster and only when there is
    // no mission, so a detonation resets at most one of the two.
    if (auto* mission = missionScript.Get())
        mission->ResetEnemyStatus();
    else if (auto* roster = droneController.Get(); roster && roster->freeplayScript)
        roster->freeplayScript->ResetEnemyStatus();
    MissionCheck();

    SceneObject& self = Object();
    // An empty name means no effect and no warning. A name that fails to spawn is logged, and the
    // kill feed and the removal of the rocket still follow.
    if (!explosion.empty() &&
        !GetScene().Spawn(explosion, self.Position(), engine::QuatFromEuler(Vec3(-90, 90, 0))))
        engine::log::Warning("rocket " + self.Name() + ": no explosion effect \"" + explosion + "\"");

    // While the launcher flies its own display shows the lines; once it is gone the player watches the
    // observation drone, whose display is the roster's.
    LauncherDrone* launcher = launcherDrone ? launcherDrone->Get<LauncherDrone>() : nullptr;
    // The roster's feed is used only when the launcher itself is gone; a launcher that has no feed
    // shows nothing.
    if (launcher) {
        if (auto* feed = launcher->killfeed.Get()) feed->StartShowing();
    } else if (auto* roster = droneController.Get()) {
        if (auto* feed = roster->killFeed.Get()) feed->StartShowing();
    }

    // The object lasts until the end of the frame, so its shapes are switched off now to keep it
    // from touching anything in the meantime.
    for (engine::Shape* shape : self.GetAll<engine::Shape>())
        shape->SetEnabled(false);
    GetScene().Destroy(&self);
}

void RocketScript::MissionCheck() {
    if (auto* mission = missionScript.Get()) mission->DroneExplosionCheck();
}

}  // namespace game
