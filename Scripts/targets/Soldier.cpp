/*
 * Takes a soldier from patrol through alarm to death, and holds infantry helpers for the rag doll,
 * blood, kill feed and test keys. OnCreated sends him on the first leg, and OnFrame picks the next
 * step whenever his agent arrives. GetStartled sets isRunning, which turns the next arrival into
 * hiding instead of another leg. StartDeath halts the agent and calls Die, which releases the body
 * and then settles the kill for each role flag that is set.
 */
#include "Scripts/targets/Soldier.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "Scripts/modes/DataCarrier.h"
#include "Scripts/modes/DroneController.h"
#include "Scripts/modes/DropperMissionScript.h"
#include "Scripts/modes/Freeplay.h"
#include "Scripts/modes/KillFeed.h"
#include "Scripts/modes/MissionScript.h"
#include "Scripts/targets/BloodSplatter.h"
#include "engine/input/InputSystem.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/AnimationState.h"
#include "engine/render/KeyframeAnimation.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/scene/SceneObject.h"

namespace game {

namespace infantry {

namespace {
constexpr float kSlumpSpeed = 2.0f;    // m/s at the top of the head
constexpr float kFigureHeight = 1.8f;  // m
}  // namespace

// Reads an object reference out of a component by field name, by writing the field to JSON and
// parsing the address back. The cast is unchecked, so `field` must name a handle to a SceneObject.
// The result is a plain pointer, good only while that object lives.
engine::SceneObject* ReferencedObject(const engine::Component* c, const char* field) {
    if (!c) return nullptr;
    const engine::FieldInfo* f = c->Type().FindField(field);
    if (!f) return nullptr;
    // Written as a live address, so two objects of the same name cannot be mistaken for each other.
    engine::SaveContext ctx;
    ctx.pointersOutside = true;
    engine::Json ref = f->write(c, ctx);
    // Anything not written as an address string counts as no reference.
    if (!ref.is_object() || !ref.contains("$ptr") || !ref["$ptr"].is_string()) return nullptr;
    auto address = static_cast<uintptr_t>(std::strtoull(ref["$ptr"].get<std::string>().c_str(), nullptr, 16));
    return reinterpret_cast<engine::SceneObject*>(address);
}

// Hands an animated figure over to physics. The animation has to stop first, or it would go on
// posing the bones that physics is meant to move.
void ReleaseBody(engine::render::AnimationState* animator, engine::SceneObject* arrow,
                 const std::vector<engine::Handle<engine::SceneObject>>& bones, engine::SceneObject* rifle) {
    if (arrow) arrow->SetActive(false);
    if (animator) {
        animator->SetEnabled(false);
        // The pose player would keep writing the figure's pose and hold the rag doll up.
        if (auto* clips = animator->Object().Get<engine::render::KeyframeAnimation>()) clips->Stop();
    }
    for (auto& bone : bones) {
        engine::SceneObject* b = bone.Get();
        if (!b) continue;
        if (auto* body = b->Get<engine::RigidBody>()) {
            body->useGravity = true;
            // Made dynamic before the velocities are set, because a kinematic body is not driven
            // by them in the simulation.
            body->isKinematic = false;
            body->Refresh();
            body->WakeUp();
            // Our bones have no joints, so a figure released upright would stay standing as a stack of
            // parts; every bone starts as if the whole figure were tipping backwards about his feet.
            if (engine::SceneObject* figure = b->Parent()) {
                // 2.0 / 1.8 gives about 1.11 rad/s, so a bone 0.9 m up starts at 1 m/s and the top
                // of the head at 2 m/s.
                const float spin = kSlumpSpeed / kFigureHeight;  // radians per second
                // Bones below the figure's origin count as height zero and get no linear push.
                float height = std::max(0.0f, figure->WorldToLocal(b->Position()).y);
                body->SetVelocity(-figure->Forward() * (spin * height));
                // The same turn as the linear velocity above, so each bone rotates at the rate at
                // which it travels round the feet.
                body->SetAngularVelocity(-figure->RightDir() * spin);
            }
        }
    }
    if (rifle) {
        // Detached so that the rifle falls by itself instead of following the figure.
        rifle->SetParent(nullptr);
        if (auto* body = rifle->Get<engine::RigidBody>()) {
            body->SetKinematic(false);
            body->WakeUp();
        }
    }
}

void PlayBlood(engine::SceneObject* bloodObject,
               const std::vector<engine::Handle<engine::SceneObject>>& bloodObjects,
               BloodSplatter* splatter) {
    if (bloodObject) {
        // Switching it off first restarts the effect even if the object was already active.
        bloodObject->SetActive(false);
        bloodObject->SetActive(true);
    }
    for (auto& o : bloodObjects) {
        if (!o) continue;
        if (auto* effect = o->Get<engine::render::ParticleEmitter>()) {
            effect->Stop();
            effect->Play();
        }
    }
    if (splatter) splatter->SpawnObjects(0.5f);
}

void PostElimination(KillFeed* feed) {
    if (feed) feed->Post("Red", "SOLDIER ELIMINATED");
}

bool KeyPressed(engine::Component& c, const char* key) {
    auto* input = engine::input::InputSystem::Of(c.GetRuntime());
    return input && input->KeyPressed(key);
}

}  // namespace infantry

// Starts the animation and the first leg, and picks the kill feed. A feed found through the
// mission or freeplay script replaces the one wired in the scene; if none is found, the wired one
// stays. With both flags set, freeplay is looked up last and wins.
void Soldier::OnCreated() {
    if (auto* anim = animator.Get()) {
        anim->SetInteger("StartIndex", startingAnimationIndex);
        anim->SetEnabled(true);
    }
    isNormal = true;
    if (!isStationary) MoveToNextCheckpoint();
    if (isKamikaze) {
        if (MissionScript* mission = missionScript.Get(); mission && mission->killFeed)
            killFeed = mission->killFeed;
    }
    if (isFreeplay) {
        if (Freeplay* freeplay = freeplayScript.Get())
            if (DroneController* roster = freeplay->droneController.Get())
                if (roster->killFeed) killFeed = roster->killFeed;
    }
}

void Soldier::OnFrame() {
    if (isTest) {
        if (infantry::KeyPressed(*this, "H")) GetStartled();
        if (infantry::KeyPressed(*this, "D")) StartDeath();
    }

    engine::NavAgent* nav = agent.Get();
    // A dead man's agent is disabled by StartDeath, so this also ends his patrol.
    if (isStationary || !nav || !nav->Enabled()) return;
    // The remaining distance means nothing while a path is still being computed; without the first
    // test a checkpoint could be taken as reached too early.
    if (!nav->PathPending() && nav->RemainingDistance() <= closeEnoughDistance) {
        if (isRunning)
            GoIntoHiding();
        else
            MoveToNextCheckpoint();
    }
}

// Heads for the current checkpoint and moves the index on at once, so between calls the index
// names the stop after the one he is walking to.
void Soldier::MoveToNextCheckpoint() {
    if (checkpoints.empty()) return;
    // A scene may leave the index out of range; the route then starts over rather than reading past it.
    if (currentCheckpointIndex < 0 || currentCheckpointIndex >= static_cast<int>(checkpoints.size()))
        currentCheckpointIndex = 0;
    engine::SceneObject* target = checkpoints[currentCheckpointIndex].Get();
    // A checkpoint whose object is gone sets no destination, but the index still advances past it.
    if (target && agent) agent->SetDestination(target->Position());
    // Wraps the route into a loop: with three checkpoints, index 2 is followed by 0.
    currentCheckpointIndex = (currentCheckpointIndex + 1) % static_cast<int>(checkpoints.size());
    if (animator) animator->SetFloat("X", movingState);
}

// A stationary soldier lies down on the spot; a walking one runs to his next checkpoint and hides
// there.
void Soldier::GetStartled() {
    if (isStationary) {
        GoIntoHiding();
        return;
    }
    isRunning = true;
    if (agent) agent->speed = runningSpeed;
    // Must be set before the call below, which passes movingState to the animator.
    movingState = 1;
    MoveToNextCheckpoint();
}

void Soldier::GoIntoHiding() {
    if (animator) animator->SetBool("LieDown", true);
    isHiding = true;
    movingState = 0;
}

void Soldier::StartDeath() {
    // Stopped before the body is released, so that navigation does not keep moving a figure that
    // physics now owns.
    if (!isStationary && agent) agent->SetEnabled(false);
    isDead = true;
    Die();
}

void Soldier::DischargeBlood() {
    if (!bloodEnabled) return;
    infantry::PlayBlood(bloodObject.Get(), bloodObjects, splatter.Get());
}

// Each call pays and counts again, so it must run once per soldier. The role blocks are
// independent: with two flags set, both run.
void Soldier::Die() {
    infantry::ReleaseBody(animator.Get(), Arrow.Get(), bones, rifle.Get());
    // Adds one kill and the reward to a carrier; a null carrier is passed over.
    auto credit = [&](DataCarrier* carrier) {
        if (!carrier) return;
        carrier->infantry += 1;
        carrier->infantryEarned += rewardAmount;
        carrier->MoneyEarned += rewardAmount;
    };
    if (isDropper) {
        // Until the dropper mission keeps a carrier of its own, its soldiers pay into the live one.
        credit(DataCarrier::GetInstance());
        DischargeBlood();
        DropperMissionScript* mission = dropperMission.Get();
        KillFeed* feed = mission ? mission->killfeed.Get() : nullptr;
        if (!feed) feed = killFeed.Get();  // until the dropper mission exists, the scene wires the feed here
        infantry::PostElimination(feed);
        if (mission) {
            // The counts are changed before the status call, so that it sees this kill.
            mission->killed += 1;
            mission->left -= 1;
            mission->UpdateStatus();
        }
    }
    if (isKamikaze) {
        infantry::PostElimination(killFeed.Get());
        // The reward goes to the carrier of the mission he belongs to; a soldier with no mission (the
        // training range) pays nothing and leaves nothing for a later debrief.
        MissionScript* mission = missionScript.Get();
        credit(mission ? mission->dataCarrier.Get() : nullptr);
        DischargeBlood();
        if (mission) {
            // Here too the numbers come first, then the status reset.
            mission->remaining -= 1;
            mission->killed += 1;
            mission->ResetEnemyStatus();
        }
    }
    // Freeplay posts the kill and shows the blood but pays no reward.
    if (isFreeplay) {
        infantry::PostElimination(killFeed.Get());
        DischargeBlood();
        if (freeplayScript) freeplayScript->ResetEnemyStatus();
    }
}

void Soldier::Describe(engine::Describer<Soldier>& d) {
    // FindField looks fields up by these strings at run time, so a renamed string must also change
    // wherever that name is passed.
    d.Field("rewardAmount", &Soldier::rewardAmount)
        .Field("animator", &Soldier::animator)
        .Field("startingAnimationIndex", &Soldier::startingAnimationIndex)
        .Field("isRunning", &Soldier::isRunning)
        .Field("isNormal", &Soldier::isNormal)
        .Field("isHiding", &Soldier::isHiding)
        .Field("isDead", &Soldier::isDead)
        .Field("movingState", &Soldier::movingState)
        .Field("runningSpeed", &Soldier::runningSpeed)
        .Field("agent", &Soldier::agent)
        .Field("checkpoints", &Soldier::checkpoints)
        .Field("currentCheckpointIndex", &Soldier::currentCheckpointIndex)
        .Field("closeEnoughDistance", &Soldier::closeEnoughDistance)
        .Field("bones", &Soldier::bones)
        .Field("bloodObject", &Soldier::bloodObject)
        .Field("bloodObjects", &Soldier::bloodObjects)
        .Field("splatter", &Soldier::splatter)
        .Field("rifle", &Soldier::rifle)
        .Field("dropperMission", &Soldier::dropperMission)
        .Field("missionScript", &Soldier::missionScript)
        .Field("freeplayScript", &Soldier::freeplayScript)
        .Field("isStationary", &Soldier::isStationary)
        .Field("bloodEnabled", &Soldier::bloodEnabled)
        .Field("isDropper", &Soldier::isDropper)
        .Field("isTest", &Soldier::isTest)
        .Field("isKamikaze", &Soldier::isKamikaze)
        .Field("isFreeplay", &Soldier::isFreeplay)
        .Field("Arrow", &Soldier::Arrow)
        .Field("killFeed", &Soldier::killFeed);
    d.Method("StartDeath", &Soldier::StartDeath)
        .Method("DischargeBlood", &Soldier::DischargeBlood)
        .Method("GetStartled", &Soldier::GetStartled)
        .Method("GoIntoHiding", &Soldier::GoIntoHiding)
        .Method("Die", &Soldier::Die)
        .Method("MoveToNextCheckpoint", &Soldier::MoveToNextCheckpoint);
}

}  // namespace game
