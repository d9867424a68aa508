/*
 * Turns a hit on a named part into lost health, visible damage and kill feed lines. ReceivedHit
 * selects a row by part and, for most parts, by the vehicle's Name; the row changes Health and
 * combines the small effect operations, such as fires, released pieces and delayed blasts.
 * SetVehicleStatus then compares Health with the startHealth saved in OnCreated to set isDamaged
 * and isDead, and shuts the vehicle down on death. EndGame pays out from those two flags, so it
 * depends on the status being up to date.
 */
#include "Scripts/targets/Vehicle.h"

#include <string_view>

#include "Scripts/modes/DroneController.h"
#include "Scripts/modes/Freeplay.h"
#include "Scripts/modes/KillFeed.h"
#include "Scripts/shared/VehicleTypes.h"
#include "Scripts/shared/Vocabulary.h"
#include "Scripts/targets/TankVehicle.h"
#include "Scripts/targets/VehicleAI.h"
#include "Scripts/targets/VehiclePart.h"
#include "engine/core/Random.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/Shape.h"
#include "engine/prefs/PreferenceSystem.h"
#include "engine/render/DecalProjector.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace game {

namespace {

constexpr float kBlastForce = 15;
// Both blow-away routines wait this long, in seconds, so the pieces released by the same hit
// already have their bodies when the force is applied.
constexpr double kBlastDelay = 0.1;
// Given only to pieces that had no body of their own. An impulse of kBlastForce changes the speed
// of such a piece by 15 / 5 = 3.
constexpr float kReleasedMass = 5;

// Each component uniform in [-1, 1], then normalised; an all-zero draw stays zero.
engine::Vec3 RandomSpinAxis() {
    engine::Random& r = engine::GlobalRandom();
    engine::Vec3 v{r.Range(-1, 1), r.Range(-1, 1), r.Range(-1, 1)};
    return engine::SafeNormalize(v);
}

// The match is exact and case-sensitive: "MT-LB" does not match "MT-LB 6MB", so a row meant for
// both has to list both.
bool IsAny(std::string_view name, std::initializer_list<std::string_view> names) {
    for (std::string_view n : names)
        if (n == name) return true;
    return false;
}

}  // namespace

void Vehicle::OnCreated() {
    // Health must hold its full value by now, since SetVehicleStatus measures damage against this
    // copy. A startHealth set beforehand is overwritten.
    startHealth = Health;
    if (engine::render::AnimationState* g = gunner.Get()) g->SetInteger("StartIndex", 1);
    // The roster's feed wins over any feed wired on the vehicle itself.
    if (DroneController* roster = droneController.Get(); roster && roster->killFeed)
        killFeed = roster->killFeed;
    ApplyDecalPreference();
}

void Vehicle::ApplyDecalPreference() {
    engine::PreferenceStore* prefs = engine::Preferences(GetRuntime());
    // Without a preference store the choice falls back to 1, the same as when nothing has been
    // saved.
    int selected = prefs ? prefs->GetInt("DecalSelected", 1) : 1;
    // Decal 1 is "no decal"; a number with no material on this vehicle shows nothing rather than a
    // stray default mark.
    bool show = selected != 1 && selected >= 1 && static_cast<size_t>(selected) <= decalMaterial.size();
    // When a decal is shown, the one-based choice is shifted by one: choice 3 uses
    // decalMaterial[2]. The range check in show keeps that index valid, and decalMaterial[0] is
    // never applied because choice 1 hides the decals.
    for (const auto& h : decals) {
        engine::SceneObject* o = h.Get();
        if (!o) continue;
        if (!show) {
            o->SetActive(false);
            continue;
        }
        auto* projector = o->Get<engine::render::DecalProjector>();
        // The projector may sit on the decal object itself or below it; the object's own one takes
        // precedence.
        if (!projector) projector = o->FindInChildren<engine::render::DecalProjector>(true);
        if (projector) projector->SetMaterial(decalMaterial[static_cast<size_t>(selected - 1)]);
    }
}

// A manual trigger for trying out StopTracks with a key; vehicles without isTest never read the
// input here.
void Vehicle::OnFrame() {
    if (!isTest) return;
    engine::input::InputSystem* input = engine::input::InputSystem::Of(GetRuntime());
    if (input && input->KeyPressed("B")) StopTracks();
}

// ---- effect operations ----

void Vehicle::SetFire(const ObjectList& fires) {
    // Unset handles are skipped, so a vehicle can leave slots empty. Fires are only switched on,
    // which makes a repeated hit on the same part harmless to the effect.
    for (const auto& h : fires)
        if (engine::SceneObject* o = h.Get()) o->SetActive(true);
}

// Intact wheels are hidden and, if a second list is passed, their broken versions are shown. With
// no second list the wheels simply disappear, as in the HMMWV rows.
void Vehicle::DestroyWheels(const ObjectList& wheels, const ObjectList* brokenWheels) {
    for (const auto& h : wheels)
        if (engine::SceneObject* o = h.Get()) o->SetActive(false);
    if (brokenWheels)
        for (const auto& h : *brokenWheels)
            if (engine::SceneObject* o = h.Get()) o->SetActive(true);
}

// Goes through KillGunner for each figure, so unset handles in the list are tolerated.
void Vehicle::KillAllTroops(const FigureList& soldiers) {
    for (const auto& h : soldiers)
        KillGunner(h.Get());
}

// Only sets an animation flag; the vehicle's health is charged separately by the row that calls
// this.
void Vehicle::KillGunner(engine::render::AnimationState* figure) {
    if (figure) figure->SetBool("VehicleHit", true);
}

void Vehicle::ReleaseHatches(const ObjectList& hatches) {
    for (const auto& h : hatches)
        ReleaseSingularObject(h.Get());
}

// Turns a part of the vehicle into a loose physics object. It must run before a blast or throw is
// due to act, because those skip objects without a body. A null piece is ignored, and releasing
// the same piece again does not add another body.
void Vehicle::ReleaseSingularObject(engine::SceneObject* thing) {
    if (!thing) return;
    // A piece that already carries a body keeps it; a second body on one object would fight the first.
    if (!thing->Get<engine::RigidBody>()) {
        auto* body = thing->Add<engine::RigidBody>();
        body->mass = kReleasedMass;
        body->Refresh();
    }
    // Once detached, the piece no longer follows the hull. Clearing its tag and disabling its
    // VehiclePart then stops either of them from marking it as part of the vehicle.
    thing->SetParent(nullptr, true);
    thing->SetTag(std::string(tag::Untagged));
    if (auto* marker = thing->Get<VehiclePart>()) marker->SetEnabled(false);
}

// Takes a handle and resolves it after the wait, because the origin object may be gone by then; in
// that case the blast is dropped.
engine::Routine Vehicle::BlowAway(engine::Handle<engine::SceneObject> origin, float radius, float force) {
    co_await engine::Seconds(kBlastDelay);
    engine::SceneObject* from = origin.Get();
    auto* world = GetRuntime().GetSystem<engine::PhysicsWorld>();
    if (!from || !world) co_return;
    engine::Vec3 centre = from->Position();
    // The overlap is evaluated after the delay, so it finds objects where they are now, not where
    // they were at the moment of the hit.
    for (engine::Shape* shape : world->OverlapSphere(centre, radius)) {
        engine::SceneObject& target = shape->Object();
        auto* body = target.Get<engine::RigidBody>();
        // Only a body on the shape's own object counts. Parts still attached without a body of
        // their own are left alone, which is why hatches and doors are released first.
        if (!body) continue;
        // The impulse has the same strength anywhere inside the radius; distance affects only the
        // direction. An object exactly at the centre has no direction and gets just the spin.
        body->AddForce(engine::SafeNormalize(target.Position() - centre) * force, engine::ForceMode::Impulse);
        body->AddTorque(RandomSpinAxis() * force, engine::ForceMode::Impulse);
    }
}

// Throws one piece upwards with a random spin. It adds no body itself, so the cupola has to go
// through ReleaseSingularObject first or nothing happens.
engine::Routine Vehicle::BlowCupolaAway(engine::Handle<engine::SceneObject> cupola, float force,
                                        float torqueForce) {
    co_await engine::Seconds(kBlastDelay);
    engine::SceneObject* piece = cupola.Get();
    if (!piece) co_return;
    if (auto* body = piece->Get<engine::RigidBody>()) {
        body->AddForce(engine::Up() * force, engine::ForceMode::Impulse);
        body->AddTorque(RandomSpinAxis() * torqueForce, engine::ForceMode::Impulse);
    }
}

// Does nothing on a vehicle without VehicleAI, so it can be called without checking the type of
// drive.
void Vehicle::StopAI() {
    if (auto* ai = Object().Get<VehicleAI>()) ai->SetEnabled(false);
}

// The counterpart of StopAI for vehicles with a TankVehicle, and likewise a no-op on others. Motor
// torque is set to zero as well as braking, so the drive does not push against the brakes.
void Vehicle::StopTracks() {
    if (auto* tracks = Object().Get<TankVehicle>()) {
        tracks->maxMotorTorque = 0;
        tracks->Breaks();
    }
}

// Rows choose the origin and radius, 4 or 6, while the strength is the same for every blast.
void Vehicle::StartBlast(const engine::Handle<engine::SceneObject>& origin, float radius) {
    StartRoutine(BlowAway(origin, radius, kBlastForce));
}

void Vehicle::StartCupolaThrow() {
    // One tuning value, cupolaBlowoutForce, sets both the upward impulse and the spin.
    StartRoutine(BlowCupolaAway(cupola, cupolaBlowoutForce, cupolaBlowoutForce));
}

// Hides the hood where it stands, unlike ReleaseSingularObject, which would send it off as a loose
// piece.
void Vehicle::HideHood() {
    if (engine::SceneObject* h = hood.Get()) h->SetActive(false);
}

// ---- hits ----

void Vehicle::ReceivedHit(float damage, std::string partName, bool penetration) {
    // Rows are chosen by part first and then by vehicle name. A combination with no row costs no
    // health and posts nothing. The views stay valid because partName is this call's own copy and
    // Name is not changed here.
    const std::string_view p = partName;
    const std::string_view type = Name;
    // A reference, so rows write straight to Health. It is not clamped: 100 health minus 5 * 30
    // leaves -50, which SetVehicleStatus treats as dead just like 0.
    float& H = Health;
    const float d = damage;
    // The status lines of the row that ran; none when no row matched.
    std::vector<std::pair<const char*, const char*>> lines;
    auto is = [&](std::initializer_list<std::string_view> names) { return IsAny(type, names); };
    // Builds a copy, so adding the gunner does not lengthen the passengers list with every hit. An
    // unset gunner is harmless because KillGunner ignores null.
    auto withGunner = [&] {
        FigureList all = passengers;
        all.push_back(gunner);
        return all;
    };

    // This row, the ammo hit without penetration and the track rows apply to any vehicle name; the
    // others need a name match.
    if (p == part::Damage) {
        H -= d;
        lines = {{"White", "VEHICLE HIT"}};
    } else if (p == part::Ammo) {
        // Ammo is the one part for which penetration matters. Without it the hit costs plain
        // damage and has no further effects.
        if (!penetration) {
            H -= d;
            lines = {{"Yellow", "AMMO HIT, NO PENETRATION"}};
        } else if (is({"HMMWV"})) {
            H -= 2 * d;
            SetFire(fires3);
            DestroyWheels(wheels2);
            StopAI();
            lines = {{"Red", "AMMO IGNITED"}};
        } else if (is({"BTR-80", "BTR-82"})) {
            // Setting health to 0 kills the vehicle whatever the damage was; the shutdown then
            // follows in SetVehicleStatus.
            H = 0;
            SetFire(fires4);
            // The release comes before the throw, as BlowCupolaAway needs the body it adds. The
            // other rows that throw a cupola keep this order.
            ReleaseSingularObject(cupola.Get());
            StartCupolaThrow();
            StopAI();
            lines = {{"Red", "AMMO IGNITED"}, {"Red", "VEHICLE DESTROYED"}};
        } else if (is({"MT-LB 6MB", "BMP-2"})) {
            H = 0;
            SetFire(fires3);
            ReleaseSingularObject(cupola.Get());
            StartCupolaThrow();
            StopTracks();
            lines = {{"Red", "AMMO IGNITED"}, {"Red", "VEHICLE DESTROYED"}};
        } else if (is({"M1A1"})) {
            // Posts "VEHICLE DESTROYED" even when hit points remain; intended.
            H -= 2 * d;
            SetFire(fires2);
            ReleaseHatches(hatches2);
            StartBlast(transform1, 4);
            lines = {{"Red", "AMMO IGNITED"}, {"Red", "VEHICLE DESTROYED"}};
        } else if (is({"T-72"})) {
            H = 0;
            SetFire(fires4);
            ReleaseSingularObject(cupola.Get());
            ReleaseHatches(hatches2);
            // The blast may also catch the released cupola if it lies within 6 of transform2,
            // adding to the upward throw started next.
            StartBlast(transform2, 6);
            StartCupolaThrow();
            StopTracks();
            lines = {{"Red", "AMMO IGNITED"}, {"Red", "VEHICLE DESTROYED"}};
        } else if (is({"TUTEL"})) {
            H = 0;
            SetFire(fires4);
            ReleaseSingularObject(cupola.Get());
            ReleaseHatches(hatches2);
            // The hood is hidden instead of released, so the blast below has no loose hood to
            // push.
            HideHood();
            StartBlast(transform2, 6);
            StartCupolaThrow();
            StopTracks();
            lines = {{"Red", "AMMO IGNITED"}, {"Red", "VEHICLE DESTROYED"}};
        }
    } else if (p == part::SmallAmmo) {
        if (is({"MT-LB"})) {
            H -= 2 * d;
            SetFire(fires4);
            lines = {{"Red", "AMMO IGNITED"}};
        }
    } else if (p == part::Crew) {
        if (is({"HMMWV"})) {
            H = 0;
            SetFire(fires2);
            // The gunner is included here, whereas the GAZ Tigr row below passes the passengers
            // alone.
            KillAllTroops(withGunner());
            ReleaseHatches(doors1);
            ReleaseHatches(doors2);
            // The two blasts act independently: a loose piece within 4 of both origins receives
            // two impulses.
            StartBlast(transform1, 4);
            StartBlast(transform2, 4);
            StopAI();
            lines = {{"Orange", "CREW KNOCKED OUT"}};
        } else if (is({"GAZ Tigr"})) {
            H = 0;
            SetFire(fires2);
            KillAllTroops(passengers);
            ReleaseHatches(doors1);
            ReleaseHatches(doors2);
            StartBlast(transform2, 4);
            StartBlast(transform3, 4);
            StopAI();
            lines = {{"Orange", "CREW KNOCKED OUT"}};
        } else if (is({"M113"})) {
            H = 0;
            KillGunner(gunner.Get());
            SetFire(fires2);
            StopTracks();
            lines = {{"Orange", "CREW KNOCKED OUT"}};
        } else if (is({"T-72"})) {
            // A crew hit stops this vehicle but need not destroy it: 100 health and 40 damage
            // leave 100 - 1.5 * 40 = 40, so it counts as damaged.
            H -= 1.5f * d;
            ReleaseHatches(hatches1);
            SetFire(fires1);
            StartBlast(transform1, 4);
            StopTracks();
            lines = {{"Orange", "CREW KNOCKED OUT"}};
        } else if (is({"TUTEL"})) {
            H -= 1.5f * d;
            ReleaseHatches(hatches1);
            ReleaseHatches(hatches2);
            HideHood();
            SetFire(fires1);
            StartBlast(transform1, 6);
            StopTracks();
            lines = {{"Orange", "CREW KNOCKED OUT"}};
        }
    } else if (p == part::Crew1) {
        if (is({"VAB"})) {
            H -= 1.5f * d;
            SetFire(fires1);
            KillAllTroops(withGunner());
            ReleaseHatches(doors1);
            ReleaseHatches(hatches1);
            StartBlast(transform1, 4);
            StopAI();
            lines = {{"Orange", "DRIVER KNOCKED OUT"}};
        } else if (is({"BTR-80", "BTR-82"})) {
            // The highest multiplier of the table: 20 damage already takes 100 health.
            H -= 5 * d;
            SetFire(fires1);
            ReleaseHatches(hatches1);
            StartBlast(transform1, 4);
            StopAI();
            lines = {{"Orange", "DRIVER KNOCKED OUT"}};
        } else if (is({"MT-LB", "MT-LB 6MB"})) {
            H -= 2 * d;
            // Here the hood is a single loose piece, released on its own so that the blast from
            // transform1 can push it if it is in range.
            ReleaseSingularObject(hood.Get());
            StartBlast(transform1, 4);
            SetFire(fires1);
            StopTracks();
            lines = {{"Orange", "DRIVER KNOCKED OUT"}};
        } else if (is({"M113"})) {
            H -= 2 * d;
            ReleaseHatches(hatches2);
            StartBlast(transform1, 4);
            SetFire(fires4);
            StopTracks();
            lines = {{"Orange", "DRIVER KNOCKED OUT"}};
        } else if (is({"BMP-2"})) {
            H -= 2 * d;
            ReleaseHatches(hatches1);
            StartBlast(transform1, 4);
            SetFire(fires2);
            StopTracks();
            lines = {{"Orange", "DRIVER KNOCKED OUT"}};
        } else if (is({"M1A1"})) {
            // Unlike the other rows for this part, this one kills outright, hence the message
            // about the vehicle and not the driver.
            H = 0;
            ReleaseHatches(hatches1);
            StartBlast(transform1, 4);
            SetFire(fires3);
            StopTracks();
            lines = {{"Red", "VEHICLE DESTROYED"}};
        }
    } else if (p == part::Crew2) {
        // The rows for this part cost 1.5 times the damage and do not stop the drive, so the
        // vehicle keeps moving unless its health runs out and SetVehicleStatus stops it.
        if (is({"VAB"})) {
            H -= 1.5f * d;
            SetFire(fires3);
            ReleaseHatches(doors2);
            ReleaseHatches(hatches2);
            StartBlast(transform2, 4);
            lines = {{"Yellow", "PASSENGERS KNOCKED OUT"}};
        } else if (is({"BTR-80", "BTR-82"})) {
            H -= 1.5f * d;
            SetFire(fires2);
            ReleaseHatches(hatches2);
            StartBlast(transform2, 4);
            lines = {{"Yellow", "PASSENGERS KNOCKED OUT"}};
        } else if (is({"MT-LB"})) {
            H -= 1.5f * d;
            SetFire(fires3);
            ReleaseHatches(hatches2);
            StartBlast(transform3, 6);
            lines = {{"Yellow", "PASSENGERS KNOCKED OUT"}};
        } else if (is({"MT-LB 6MB"})) {
            H -= 1.5f * d;
            SetFire(fires4);
            ReleaseHatches(hatches2);
            StartBlast(transform4, 6);
            lines = {{"Yellow", "PASSENGERS KNOCKED OUT"}};
        } else if (is({"M113"})) {
            H -= 1.5f * d;
            SetFire(fires3);
            ReleaseHatches(hatches3);
            StartBlast(transform2, 6);
            lines = {{"Yellow", "PASSENGERS KNOCKED OUT"}};
        } else if (is({"BMP-2"})) {
            H -= 1.5f * d;
            SetFire(fires4);
            ReleaseHatches(hatches2);
            StartBlast(transform2, 6);
            lines = {{"Yellow", "PASSENGERS KNOCKED OUT"}};
        }
    } else if (p == part::Engine) {
        // The vehicle rows here stop the drive at once, through StopAI or StopTracks, even if
        // health remains.
        if (is({"HMMWV"})) {
            H -= 2 * d;
            SetFire(fires1);
            DestroyWheels(wheels1);
            StopAI();
            lines = {{"Orange", "ENGINE DESTROYED"}};
        } else if (is({"GAZ Tigr"})) {
            H -= 2 * d;
            SetFire(fires1);
            // Passing the second list replaces the hidden wheels with broken ones; the HMMWV row
            // above only hides them.
            DestroyWheels(wheels1, &wheels1Broken);
            StopAI();
            lines = {{"Orange", "ENGINE DESTROYED"}};
        } else if (is({"VAB"})) {
            H -= 2 * d;
            SetFire(fires2);
            StopAI();
            lines = {{"Orange", "ENGINE DESTROYED"}};
        } else if (is({"BTR-80", "BTR-82"})) {
            H -= 2 * d;
            ReleaseHatches(hatches3);
            StartBlast(transform3, 4);
            SetFire(fires3);
            StopAI();
            lines = {{"Orange", "ENGINE DESTROYED"}};
        } else if (is({"M1A1"})) {
            H -= 1.5f * d;
            SetFire(fires1);
            StopTracks();
            lines = {{"Orange", "ENGINE DESTROYED"}};
        } else if (is({"M113"})) {
            H -= 2 * d;
            ReleaseHatches(hatches1);
            StartBlast(transform1, 4);
            SetFire(fires1);
            StopTracks();
            lines = {{"Orange", "ENGINE DESTROYED"}};
        } else if (is({"BMP-2"})) {
            H -= 1.5f * d;
            ReleaseSingularObject(hood.Get());
            StartBlast(transform1, 4);
            SetFire(fires1);
            StopTracks();
            lines = {{"Orange", "ENGINE DESTROYED"}};
        } else if (is({"T-72", "TUTEL"})) {
            H -= 2 * d;
            SetFire(fires2);
            StopTracks();
            lines = {{"Orange", "ENGINE DESTROYED"}};
        } else if (is({"Command Post"})) {
            // This row and the next need no stop call of their own: health 0 makes
            // SetVehicleStatus call both, and each ignores a missing component.
            H = 0;
            SetFire(fires1);
            lines = {{"Red", "COMMAND POST DESTROYED"}};
        } else if (is({"Murom-P"})) {
            H = 0;
            SetFire(fires1);
            lines = {{"Red", "MUROM-P DESTROYED"}};
        }
    } else if (p == part::Engine1) {
        // A hit on this part leaves the tracks running; only part::Engine2 below stops them and
        // costs the full double damage.
        if (is({"MT-LB", "MT-LB 6MB"})) {
            H -= 1.5f * d;
            ReleaseSingularObject(hood.Get());
            StartBlast(transform1, 4);
            SetFire(fires1);
            lines = {{"Yellow", "ENGINE DAMAGED"}};
        }
    } else if (p == part::Engine2) {
        if (is({"MT-LB", "MT-LB 6MB"})) {
            H -= 2 * d;
            ReleaseHatches(hatches1);
            StartBlast(transform2, 4);
            SetFire(fires2);
            StopTracks();
            lines = {{"Orange", "ENGINE DESTROYED"}};
        }
    } else if (p == part::TrackRight || p == part::TrackLeft) {
        // One flag picks the lists and the message, keeping the two sides identical. The lists are
        // iterated in place, not copied.
        const bool right = p == part::TrackRight;
        H -= d;
        for (const auto& h : right ? tracksRight : tracksLeft)
            if (engine::SceneObject* o = h.Get()) o->SetActive(false);
        // The wheel shapes of the side that lost its tracks are enabled. The drive itself is not
        // stopped here; that happens only if the lost health kills the vehicle.
        for (const auto& h : right ? wheelsRight : wheelsLeft)
            if (engine::Shape* s = h.Get()) s->SetEnabled(true);
        lines = {{"Orange", right ? "RIGHT TRACKS DESTROYED" : "LEFT TRACKS DESTROYED"}};
    } else if (p == part::Hood) {
        if (is({"HMMWV", "VAB"})) {
            H -= 1.5f * d;
            KillGunner(gunner.Get());
            lines = {{"Yellow", "GUNNER KNOCKED OUT"}};
        } else if (is({"M113"})) {
            // Costs no health, unlike the row above, so this hit alone leaves the vehicle's damage
            // state as it was.
            KillGunner(gunner.Get());
            lines = {{"Yellow", "GUNNER KNOCKED OUT"}};
        } else if (is({"GAZ Tigr"})) {
            H = 0;
            SetFire(fires3);
            ReleaseHatches(doors1);
            ReleaseHatches(doors2);
            ReleaseHatches(hatches1);
            StartBlast(transform2, 4);
            StartBlast(transform3, 4);
            StartBlast(transform4, 4);
            StopAI();
            lines = {{"Red", "VEHICLE DESTROYED"}};
        }
    }

    // Lines are posted in the order listed, so "AMMO IGNITED" goes out ahead of "VEHICLE
    // DESTROYED".
    for (const auto& [color, message] : lines)
        InstantiateKillfeedElement(color, message);
    // Runs even when no row matched, so any hit on a wreck goes through the dead branch again.
    SetVehicleStatus();
}

// Derives the two flags from Health, and they are never both true. With a startHealth of 100, 40
// means damaged, 0 or -50 means dead, and 100 or more means neither.
void Vehicle::SetVehicleStatus() {
    if (Health > 0 && Health < startHealth) {
        isDamaged = true;
        isDead = false;
    } else if (Health <= 0) {
        isDamaged = false;
        isDead = true;
        if (engine::SceneObject* a = arrow.Get()) a->SetActive(false);
        // Only wheeled vehicles carry the waypoint AI, so finding it is finding the wheeled drive.
        StopAI();
        // Together with StopAI this covers both kinds of drive, also for rows that set health to 0
        // without stopping anything themselves.
        StopTracks();
        DroneController* roster = droneController.Get();
        // Stays null unless the roster exists, is in freeplay and has its script set, so other
        // modes do not ask for a new target.
        Freeplay* freeplay = roster && roster->isFreeplay ? roster->freeplayScript.Get() : nullptr;
        // Every update that finds the wreck dead asks for another target, later hits included; intended.
        if (freeplay) freeplay->EnableRandomObject();
    } else {
        isDamaged = false;
        isDead = false;
    }
}

// Pays for the state left by the last SetVehicleStatus: the damage amount for a survivor, the kill
// amount for a wreck, nothing for an untouched vehicle. A call makes one payment at most, but
// nothing records it, so calling again assigns the money again.
void Vehicle::EndGame() {
    DroneController* roster = droneController.Get();
    if (!roster) return;
    if (isDamaged)
        roster->AssignCorrectVehicleMoney(Name, moneyEarnedOnDamage);
    else if (isDead)
        roster->AssignCorrectVehicleMoney(Name, moneyEarnedOnKill);
}

void Vehicle::InstantiateKillfeedElement(const std::string& color, const std::string& message) {
    // The two feeds are independent; either may be unset, and each one that is set gets the line.
    if (KillFeed* feed = killFeed.Get()) feed->Post(color, message);
    if (KillFeed* launcher = killFeedLauncher.Get()) launcher->Post(color, message);
}

void Vehicle::Describe(engine::Describer<Vehicle>& d) {
    // startHealth, isDamaged and isDead are registered as well, though OnCreated overwrites the
    // first and SetVehicleStatus recomputes the flags.
    d.Field("Name", &Vehicle::Name)
        .Field("Health", &Vehicle::Health)
        .Field("startHealth", &Vehicle::startHealth)
        .Field("isDamaged", &Vehicle::isDamaged)
        .Field("isDead", &Vehicle::isDead)
        .Field("arrow", &Vehicle::arrow)
        .Field("moneyEarnedOnKill", &Vehicle::moneyEarnedOnKill)
        .Field("moneyEarnedOnDamage", &Vehicle::moneyEarnedOnDamage)
        .Field("droneController", &Vehicle::droneController)
        .Field("decals", &Vehicle::decals)
        .Field("hood", &Vehicle::hood)
        .Field("cupola", &Vehicle::cupola)
        .Field("hatches1", &Vehicle::hatches1)
        .Field("hatches2", &Vehicle::hatches2)
        .Field("hatches3", &Vehicle::hatches3)
        .Field("doors1", &Vehicle::doors1)
        .Field("doors2", &Vehicle::doors2)
        .Field("wheels1", &Vehicle::wheels1)
        .Field("wheels2", &Vehicle::wheels2)
        .Field("wheels1Broken", &Vehicle::wheels1Broken)
        .Field("fires1", &Vehicle::fires1)
        .Field("fires2", &Vehicle::fires2)
        .Field("fires3", &Vehicle::fires3)
        .Field("fires4", &Vehicle::fires4)
        .Field("tracksLeft", &Vehicle::tracksLeft)
        .Field("tracksRight", &Vehicle::tracksRight)
        .Field("passengers", &Vehicle::passengers)
        .Field("gunner", &Vehicle::gunner)
        .Field("transform1", &Vehicle::transform1)
        .Field("transform2", &Vehicle::transform2)
        .Field("transform3", &Vehicle::transform3)
        .Field("transform4", &Vehicle::transform4)
        .Field("wheelsLeft", &Vehicle::wheelsLeft)
        .Field("wheelsRight", &Vehicle::wheelsRight)
        .Field("killFeed", &Vehicle::killFeed)
        .Field("killFeedLauncher", &Vehicle::killFeedLauncher)
        .Field("decalMaterial", &Vehicle::decalMaterial)
        .Field("cupolaBlowoutForce", &Vehicle::cupolaBlowoutForce)
        .Field("isTest", &Vehicle::isTest);
    // These methods are registered by name, so a rename or a changed signature has to be carried
    // through here too.
    d.Method("SetVehicleStatus", &Vehicle::SetVehicleStatus)
        .Method("EndGame", &Vehicle::EndGame)
        .Method("ReleaseSingularObject", &Vehicle::ReleaseSingularObject);
}

}  // namespace game
