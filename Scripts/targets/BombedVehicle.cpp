/*
 * Tracks the hit points of a bombed vehicle and settles its death with the mission and the money
 * tally. Direct hits come in through GetHit and fuses through StartCountdown; both end in Die,
 * whose dead_ flag lets the death be settled once. The mission, feed and carrier are optional, and
 * the steps that need them are skipped when they are absent.
 */
#include "Scripts/targets/BombedVehicle.h"

#include "Scripts/modes/DataCarrier.h"
#include "Scripts/modes/DropperMissionScript.h"
#include "Scripts/modes/KillFeed.h"
#include "engine/scene/SceneObject.h"

namespace game {

void BombedVehicle::Describe(engine::Describer<BombedVehicle>& d) {
    d.Field("Health", &BombedVehicle::Health)
        .Field("MaxHealth", &BombedVehicle::MaxHealth)
        .Field("Arrow", &BombedVehicle::Arrow)
        .Field("Explosion", &BombedVehicle::Explosion)
        .Field("missionScript", &BombedVehicle::missionScript)
        .Field("deathReward", &BombedVehicle::deathReward)
        .Field("bmp2", &BombedVehicle::bmp2)
        .Field("t72", &BombedVehicle::t72);
    d.Method("GetHit", &BombedVehicle::GetHit)
        .Method("Die", &BombedVehicle::Die)
        .Method("StartCountdown", &BombedVehicle::StartCountdown);
}

void BombedVehicle::OnCreated() {
    // Replaces any MaxHealth set in the scene data.
    MaxHealth = Health;
}

void BombedVehicle::GetHit(int damage) {
    if (dead_) return;
    Health -= damage;
    DropperMissionScript* mission = missionScript.Get();
    KillFeed* feed = mission ? mission->killfeed.Get() : nullptr;
    // From Health 10, a hit of 4 leaves 6 and counts as damage, a hit of 10 leaves 0 and reports
    // nothing, and a hit of 11 leaves -1 and kills.
    if (Health < 0) {
        if (feed) feed->Post("Red", "VEHICLE DESTROYED");
        Die();
    } else if (Health == 0 || Health >= MaxHealth) {
        return;
    } else {
        if (mission) {
            mission->damaged += 1;
            mission->UpdateStatus();
        }
        if (feed) feed->Post("Orange", "VEHICLE DAMAGED");
    }
}

void BombedVehicle::Die() {
    // A vehicle dies once; a second call (a fused grenade running out after a collector hit) is ignored.
    if (dead_) return;
    // Set before the mission is called, so a call back into GetHit or Die from there returns
    // early.
    dead_ = true;
    if (auto* arrow = Arrow.Get()) arrow->SetActive(false);
    if (auto* fx = Explosion.Get()) fx->SetActive(true);
    DropperMissionScript* mission = missionScript.Get();
    DataCarrier* carrier = DataCarrier::GetInstance();
    // The mission's own carrier is used only when there is no live instance.
    if (!carrier && mission) carrier = mission->dataCarrier.Get();
    if (carrier) {
        if (bmp2) {
            carrier->bmp2 += 1;
            carrier->bmp2Earned += deathReward;
        }
        if (t72) {
            carrier->t72 += 1;
            carrier->t72Earned += deathReward;
        }
        carrier->MoneyEarned += deathReward;
    }
    if (mission) {
        // The counters change first, so that UpdateStatus and CheckIfNoMore work with this death
        // included.
        mission->killed += 1;
        mission->left -= 1;
        mission->UpdateStatus();
        mission->CheckIfNoMore();
    }
}

void BombedVehicle::StartCountdown(float time) {
    StartRoutine(Countdown(time));
}

engine::Routine BombedVehicle::Countdown(float time) {
    // A count rather than a flag, since several fuses can burn at once.
    ++fuses_;
    // A time of 0.5 runs through 0.3, 0.1 and -0.1, so death comes after three waits, about 0.6 s.
    // A time of zero or less kills without waiting.
    float t = time;
    // The 0.2 s steps are subtracted in single precision, as the fuse shows them.
    while (t > 0) {
        co_await engine::Seconds(0.2f);
        t -= 0.2f;
    }
    --fuses_;
    Die();
}

}  // namespace game
