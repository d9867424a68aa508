// A target vehicle: hit points, named parts and the fixed per-type reaction to a hit on each part. Sits on
// the vehicle's root object; the hull's shapes carry the tag "Vehicle" and a VehiclePart naming the part.
#pragma once

#include <string>
#include <vector>

#include "engine/render/AnimationState.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"

namespace engine {
class Shape;
}

namespace game {

class DroneController;
class KillFeed;

class Vehicle : public engine::Component {
public:
    using ObjectList = std::vector<engine::Handle<engine::SceneObject>>;
    using FigureList = std::vector<engine::Handle<engine::render::AnimationState>>;
    using ShapeList = std::vector<engine::Handle<engine::Shape>>;

    std::string Name;  // one of kVehicleTypeNames
    float Health = 100;
    float startHealth = 0;  // taken from Health on creation
    bool isDamaged = false;
    bool isDead = false;
    engine::Handle<engine::SceneObject> arrow;
    int moneyEarnedOnKill = 0;
    int moneyEarnedOnDamage = 0;
    engine::Handle<DroneController> droneController;
    ObjectList decals;
    engine::Handle<engine::SceneObject> hood;
    engine::Handle<engine::SceneObject> cupola;
    ObjectList hatches1, hatches2, hatches3;
    ObjectList doors1, doors2;
    ObjectList wheels1, wheels2;
    ObjectList wheels1Broken;
    ObjectList fires1, fires2, fires3, fires4;
    ObjectList tracksLeft, tracksRight;
    FigureList passengers;
    engine::Handle<engine::render::AnimationState> gunner;
    engine::Handle<engine::SceneObject> transform1, transform2, transform3, transform4;
    ShapeList wheelsLeft, wheelsRight;  // road-wheel shapes, disabled until that side's track breaks
    engine::Handle<KillFeed> killFeed;
    engine::Handle<KillFeed> killFeedLauncher;  // a rocket-launcher drone's display; set by the rocket
    std::vector<engine::render::Material> decalMaterial;
    float cupolaBlowoutForce = 80;
    bool isTest = false;

    // Resolves one hit on the part named `part` (a VehiclePart text); `damage` is the warhead's.
    void ReceivedHit(float damage, std::string part, bool penetration);
    // Recomputes isDamaged/isDead and applies the consequences of death; runs after every hit.
    void SetVehicleStatus();
    // Credits this vehicle's reward to the drone roster when the mission is left.
    void EndGame();
    // Posts one hidden status line to the kill feed (and the launcher's feed when set).
    void InstantiateKillfeedElement(const std::string& color, const std::string& message);

    // ---- effect operations ----
    void SetFire(const ObjectList& fires);
    // Hides `wheels` and shows `brokenWheels` when given.
    void DestroyWheels(const ObjectList& wheels, const ObjectList* brokenWheels = nullptr);
    // Plays the death of every figure ("VehicleHit").
    void KillAllTroops(const FigureList& soldiers);
    void KillGunner(engine::render::AnimationState* figure);
    // Makes every object of the group a loose body that no longer counts as a vehicle part.
    void ReleaseHatches(const ObjectList& hatches);
    void ReleaseSingularObject(engine::SceneObject* thing);
    // Debris blast 0.1 s after it starts: pushes every body with a shape within `radius` of `origin`.
    engine::Routine BlowAway(engine::Handle<engine::SceneObject> origin, float radius, float force);
    // Cupola throw 0.1 s after it starts: straight up with `force`, spun with `torqueForce`.
    engine::Routine BlowCupolaAway(engine::Handle<engine::SceneObject> cupola, float force,
                                   float torqueForce);
    // Stops whichever drive the vehicle has: the waypoint AI or the tracks.
    void StopAI();
    void StopTracks();

    void OnCreated() override;
    void OnFrame() override;

    static void Describe(engine::Describer<Vehicle>& d);

private:
    void StartBlast(const engine::Handle<engine::SceneObject>& origin, float radius);
    void StartCupolaThrow();
    void HideHood();
    void ApplyDecalPreference();
};

}  // namespace game
