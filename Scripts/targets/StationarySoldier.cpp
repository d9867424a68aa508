/*
 * Runs a soldier who stays at his post, from his idle pose to his death. Startling him sets a
 * lie-down flag on the animator. Death goes through StartDeath, which detaches a hitchhiker from
 * his vehicle and then calls Die. Die releases the body, credits the kill to the game mode his
 * flags select and ends with blood. The rag-doll release, the blood effects and the feed line come
 * from the infantry helpers in Soldier.h. References to mission, feed and drone controller are
 * tested before use, so a scene may leave them empty.
 */
#include "Scripts/targets/StationarySoldier.h"

#include "Scripts/modes/DataCarrier.h"
#include "Scripts/modes/DroneController.h"
#include "Scripts/modes/DropperMissionScript.h"
#include "Scripts/modes/KillFeed.h"
#include "Scripts/modes/MissionScript.h"
#include "Scripts/targets/BloodSplatter.h"
#include "Scripts/targets/Soldier.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/Shape.h"
#include "engine/render/AnimationState.h"
#include "engine/scene/SceneObject.h"

namespace game {

void StationarySoldier::OnCreated() {
    if (auto* anim = animator.Get()) {
        anim->SetInteger("StartIndex", startingAnimationIndex);
        anim->SetEnabled(true);
    }
    isNormal = true;
    // While he rides, his rifle's shape stays off; StartDeath switches it back on.
    if (isHitchhiker) DisableColliders();
}

void StationarySoldier::OnFrame() {
    if (isTest) {
        if (infantry::KeyPressed(*this, "H")) GoIntoHiding();
        if (infantry::KeyPressed(*this, "D")) StartDeath();
    }
}

void StationarySoldier::GetStartled() {
    GoIntoHiding();
}

// The flag is set even when he has no animator, so isHiding holds for a figure without animation
// too.
void StationarySoldier::GoIntoHiding() {
    if (animator) animator->SetBool("LieDown", true);
    isHiding = true;
}

// Bones without a rigid body are skipped, as is a rifle without a shape, so partly equipped
// figures work.
void StationarySoldier::EnableColliders() {
    for (auto& bone : bones)
        if (bone)
            if (auto* body = bone->Get<engine::RigidBody>()) body->SetKinematic(true);
    if (rifle)
        if (auto* shape = rifle->Get<engine::Shape>()) shape->SetEnabled(true);
}

void StationarySoldier::DisableColliders() {
    for (auto& bone : bones)
        if (bone)
            if (auto* body = bone->Get<engine::RigidBody>()) body->SetKinematic(false);
    if (rifle)
        if (auto* shape = rifle->Get<engine::Shape>()) shape->SetEnabled(false);
}

// Use this rather than Die to kill him: Die neither sets isDead nor takes a hitchhiker off his
// vehicle.
void StationarySoldier::StartDeath() {
    isDead = true;
    if (isHitchhiker) {
        // He leaves the vehicle before the body is released, so the rag doll no longer moves as
        // its child. EnableColliders must also come before Die: it makes the bones kinematic, and
        // ReleaseBody then sets them free.
        Object().SetParent(nullptr);
        EnableColliders();
    }
    Die();
}

// Die bleeds through here as well, so clearing bloodEnabled stops the blood at death and on later
// hits.
void StationarySoldier::DischargeBlood() {
    if (!bloodEnabled) return;
    infantry::PlayBlood(bloodObject.Get(), bloodObjects, splatter.Get());
}

// isKamikaze is tested first and wins when isDropper is set too. With neither flag he falls and
// bleeds, but nothing is credited.
void StationarySoldier::Die() {
    infantry::ReleaseBody(animator.Get(), Arrow.Get(), bones, rifle.Get());
    if (isKamikaze) {
        // Paid into the carrier of his mission; with no mission (the training range) he pays nothing.
        MissionScript* mission = missionScript.Get();
        if (DataCarrier* carrier = mission ? mission->dataCarrier.Get() : nullptr) {
            // A sniper with a reward of 200 adds 200 to sniperEarned and 200 to MoneyEarned and
            // leaves the infantry count alone; a rifleman adds 1 to infantry and 200 to both
            // infantryEarned and MoneyEarned.
            if (isSniper) {
                carrier->sniperEarned += rewardAmount;
            } else {
                carrier->infantry += 1;
                carrier->infantryEarned += rewardAmount;
            }
            carrier->MoneyEarned += rewardAmount;
        }
        // The reward is already credited above; the roster call only posts the line.
        if (droneController) droneController->InfantryKilled("NULL", 0);
        if (mission) {
            // The mission's counters move even when it has no carrier to pay into, and they change
            // before the status is refreshed.
            mission->remaining -= 1;
            mission->killed += 1;
            mission->ResetEnemyStatus();
        }
    } else if (isDropper) {
        // Until the dropper mission keeps a carrier of its own, its soldiers pay into the live one.
        if (DataCarrier* carrier = DataCarrier::GetInstance()) {
            carrier->infantry += 1;
            carrier->infantryEarned += rewardAmount;
            carrier->MoneyEarned += rewardAmount;
        }
        DischargeBlood();
        DropperMissionScript* mission = dropperMission.Get();
        KillFeed* feed = mission ? mission->killfeed.Get() : nullptr;
        // The mission's own feed comes first and the drone controller's is the fallback. The
        // result may still be null, which PostElimination accepts.
        if (!feed && droneController) feed = droneController->killFeed.Get();
        infantry::PostElimination(feed);
        if (mission) {
            mission->killed += 1;
            mission->left -= 1;
            mission->UpdateStatus();
        }
    }
    // Intended: a dropper soldier bleeds twice and throws two sets of droplets.
    DischargeBlood();
}

void StationarySoldier::Describe(engine::Describer<StationarySoldier>& d) {
    d.Field("rewardAmount", &StationarySoldier::rewardAmount)
        .Field("animator", &StationarySoldier::animator)
        .Field("startingAnimationIndex", &StationarySoldier::startingAnimationIndex)
        .Field("isNormal", &StationarySoldier::isNormal)
        .Field("isHiding", &StationarySoldier::isHiding)
        .Field("isDead", &StationarySoldier::isDead)
        .Field("bones", &StationarySoldier::bones)
        .Field("bloodObject", &StationarySoldier::bloodObject)
        .Field("bloodObjects", &StationarySoldier::bloodObjects)
        .Field("splatter", &StationarySoldier::splatter)
        .Field("rifle", &StationarySoldier::rifle)
        .Field("missionScript", &StationarySoldier::missionScript)
        .Field("dropperMission", &StationarySoldier::dropperMission)
        .Field("droneController", &StationarySoldier::droneController)
        .Field("isStationary", &StationarySoldier::isStationary)
        .Field("bloodEnabled", &StationarySoldier::bloodEnabled)
        .Field("Arrow", &StationarySoldier::Arrow)
        .Field("isSniper", &StationarySoldier::isSniper)
        .Field("isDropper", &StationarySoldier::isDropper)
        .Field("isTest", &StationarySoldier::isTest)
        .Field("isKamikaze", &StationarySoldier::isKamikaze)
        .Field("isHitchhiker", &StationarySoldier::isHitchhiker);
    d.Method("StartDeath", &StationarySoldier::StartDeath)
        .Method("DischargeBlood", &StationarySoldier::DischargeBlood)
        .Method("GetStartled", &StationarySoldier::GetStartled)
        .Method("GoIntoHiding", &StationarySoldier::GoIntoHiding)
        .Method("Die", &StationarySoldier::Die)
        .Method("EnableColliders", &StationarySoldier::EnableColliders)
        .Method("DisableColliders", &StationarySoldier::DisableColliders);
}

}  // namespace game
