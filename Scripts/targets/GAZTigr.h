// A second set of damage effects for the GAZ Tigr armoured car: fires, loose hood, doors and hatches,
// broken windows and wheels, and blasts around the car. Its operations have no caller in the game; a
// scene or a test drives them.
#pragma once

#include <vector>

#include "Scripts/targets/Vehicle.h"
#include "Scripts/targets/VehicleAI.h"
#include "Scripts/targets/WheeledVehicle.h"
#include "engine/render/AnimationState.h"
#include "engine/scene/Component.h"

namespace game {

class GAZTigr : public engine::Component {
public:
    using ObjectList = std::vector<engine::Handle<engine::SceneObject>>;

    engine::Handle<engine::SceneObject> hood;
    ObjectList engineFires, crew1Fires, crew2Fires, vehicleFires;
    ObjectList frontDoors, rearDoors, topHatches;
    ObjectList frontWheels, rearWheels, frontWheelsBroken, rearWheelsBroken;
    ObjectList windows, windowsBroken;
    float engineExplosionRadius = 5, crew1ExplosionRadius = 5, crew2ExplosionRadius = 5,
          hatchExplosionRadius = 5;
    float engineExplosionForce = 10, crew1ExplosionForce = 10, crew2ExplosionForce = 10,
          hatchExplosionForce = 10;
    engine::Handle<engine::SceneObject> engineExplosionTransform, crew1ExplosionTransform,
        crew2ExplosionTransform, hatchExplosionTransform;
    engine::Handle<Vehicle> vehicle;
    float startHealth = 100;
    std::vector<engine::Handle<engine::render::AnimationState>> passenger;
    engine::Handle<VehicleAI> vehicleAI;
    engine::Handle<WheeledVehicle> wheeledVehicle;

    void SetVehicleStatus();
    void EngineDestroyed();
    void Crew1Destroyed();
    void Crew2Destroyed();
    void VehicleDestroyed();

    static void Describe(engine::Describer<GAZTigr>& d);

private:
    void StopCar();
    void HitPassengers();
    void Blast(const engine::Handle<engine::SceneObject>& origin, float radius, float force);
};

}  // namespace game
