/*
 * Sets up a drone's warhead at the first frame and ends the drone on a hit. OnContactBegin filters
 * contacts by owner, tag and speed, then ExplodeMP switches the view to the observation drone,
 * spawns the effect, stores what was struck in lastHit and destroys the object. hasExploded is
 * raised on entering ExplodeMP and isExploded once the effect has been dealt with; only both
 * together turn a repeat call away.
 */
#include "Scripts/multiplayer/KamikazeMP.h"

#include "Scripts/drones/DroneScriptReflection.h"
#include "Scripts/drones/ReconScript.h"
#include "Scripts/modes/Freeplay.h"
#include "Scripts/modes/MissionScript.h"
#include "Scripts/multiplayer/GameManager.h"
#include "Scripts/shared/Vocabulary.h"
#include "engine/core/Log.h"
#include "engine/net/NetworkView.h"
#include "engine/physics/Contact.h"
#include "engine/physics/Shape.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace game {

using engine::SceneObject;
using engine::Vec3;

void KamikazeMP::Describe(engine::Describer<KamikazeMP>& d) {
    DescribeDroneScript(d);
    d.Field("lastHit", &KamikazeMP::lastHit);
}

bool KamikazeMP::IsMine() const {
    // A drone with no network view counts as the local player's own.
    const auto* view = Object().FindInParents<engine::net::NetworkView>();
    return !view || view->IsMine();
}

void KamikazeMP::OnFirstFrame() {
    DroneScript::OnFirstFrame();
    // Runs after the base class, so the values chosen here are the ones that stand.
    Arm();
}

void KamikazeMP::Arm() {
    // The warhead as the mission, free play or the match chose it; only damage, force, model and effect.
    int index = -1;
    // The first source that exists decides, even if its own index is negative, which leaves the
    // defaults untouched.
    if (auto* m = missionScript.Get())
        index = m->droneSelected;
    else if (auto* f = freeplayScript.Get())
        index = f->droneSelected;
    else if (GameManager* g = FindGameManager(GetScene()))
        index = g->droneSelected;
    if (index < 0) return;
    // Each table is checked against its own length: index 3 with five damages and two forces
    // changes the damage and keeps the force.
    if (index < static_cast<int>(droneDamages.size())) droneDamage = droneDamages[index];
    if (index < static_cast<int>(explosiveForces.size())) explosiveForce = explosiveForces[index];
    // An index past the last model hides them all.
    for (size_t i = 0; i < warheadModel.size(); ++i)
        if (SceneObject* model = warheadModel[i].Get()) model->SetActive(static_cast<int>(i) == index);
    if (index < static_cast<int>(explosions.size())) explosion = explosions[index];
}

void KamikazeMP::OnContactBegin(const engine::Contact& contact) {
    if (!IsMine() || !contact.otherShape) return;
    const SceneObject& other = contact.otherShape->Object();
    // Armor counts at any speed, and so does a vehicle before the first explosion. Other surfaces
    // need more than speedTreshold, so a gentle touch leaves the drone flying, and Bounds does not
    // count at all.
    if ((!hasExploded && other.Tag() == tag::Vehicle) || other.Tag() == tag::Armor ||
        (other.Tag() != tag::Bounds && speed > speedTreshold))
        ExplodeMP(contact);
}

void KamikazeMP::ExplodeMP(const engine::Contact& contact) {
    if (hasExploded && isExploded) return;
    hasExploded = true;
    SceneObject& self = Object();
    SceneObject* recon = bayraktar.Get();
    if (!recon)
        if (GameManager* g = FindGameManager(GetScene())) recon = g->bayraktar.Get();
    if (recon) recon->SetActive(true);
    if (SceneObject* cam = thisCamera.Get()) cam->SetActive(false);

    finalPosition = self.Position();
    // The root stands for the whole object, not just the part that carries the shape.
    SceneObject* struck = contact.otherShape ? contact.otherShape->Object().Root() : nullptr;
    if (auto* script = recon ? recon->Get<ReconScript>() : nullptr) {
        if (SceneObject* marker = script->explosionPosition.Get()) {
            marker->SetPosition(finalPosition);
            // Parented to what was hit, the marker moves along with it afterwards.
            if (struck) marker->SetParent(struck, true);
        }
        if (SceneObject* cam = script->Camera.Get()) cam->LookAt(finalPosition);
    }
    if (!isExploded) {
        // Without contact points the effect appears at the drone itself, facing straight up.
        Vec3 point = self.Position(), normal(0, 1, 0);
        if (!contact.points.empty()) {
            point = contact.points.front().point;
            normal = contact.points.front().normal;
        }
        if (!explosion.empty() && !GetScene().Spawn(explosion, point, engine::LookRotation(normal)))
            engine::log::Warning("drone " + self.Name() + ": no explosion effect \"" + explosion + "\"");
        isExploded = true;
    }
    lastHit = struck ? struck->Self() : engine::Handle<SceneObject>();
    // With its shapes off, the drone cannot strike anything more before it is gone.
    for (engine::Shape* shape : self.GetAll<engine::Shape>())
        shape->SetEnabled(false);
    GetScene().Destroy(&self);
}

}  // namespace game
