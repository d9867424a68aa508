/*
 * Receives the remote calls for a pilot's drone and passes them to whichever child model is shown.
 * SetupUMPDrone picks that model and sets currentDrone, which the other calls go through; while it
 * is empty they leave the model alone. Hits are worked out on the owner, whose results come back
 * to the copies as further calls such as SyncHealth and ExplodeGlobal. Respawn and reset are sent
 * to everyone, the sender included, so each client runs the same set-up code.
 */
#include "Scripts/multiplayer/DroneUniversalMP.h"

#include "Scripts/drones/DropperDrone.h"
#include "Scripts/drones/LauncherDrone.h"
#include "Scripts/multiplayer/Drone_MP.h"
#include "Scripts/multiplayer/GameManager.h"
#include "Scripts/multiplayer/StatsScript.h"
#include "engine/core/Log.h"
#include "engine/net/RoomsSystem.h"
#include "engine/net/TransformStream.h"
#include "engine/prefs/PreferenceSystem.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace game {

using engine::SceneObject;
using engine::net::CallRecipients;

namespace {

// Returns the first component whose described type lists the method, or null. This reaches a
// component by method name, without its class being known here.
engine::Component* Answering(SceneObject& object, const std::string& method) {
    for (const auto& c : object.Components())
        if (c->Type().FindMethod(method)) return c.get();
    return nullptr;
}

// An object with no such method is passed over silently; a call that is found but fails is logged
// as a warning.
void CallOn(SceneObject& object, const std::string& method, const std::vector<engine::CallValue>& args = {}) {
    engine::Component* c = Answering(object, method);
    if (!c) return;
    std::string error;
    if (!engine::InvokeMethodWithValues(*c, method, args, error))
        engine::log::Warning("\"" + method + "\" on \"" + object.Name() + "\": " + error);
}

// Compares the registered type name exactly, so a soldier component registered under another name
// would not count.
bool IsSoldier(const SceneObject& object) {
    for (const auto& c : object.Components())
        if (c->Type().name == "SoldierMP") return true;
    return false;
}

bool HasComponentNamed(const SceneObject& object, const char* type) {
    for (const auto& c : object.Components())
        if (c->Type().name == type) return true;
    return false;
}

}  // namespace

SceneObject* PlayerObjectOf(engine::Scene& scene, int actor) {
    // Actor 0 stands for nobody, so a hit without a known attacker finds no player.
    if (actor == 0) return nullptr;
    for (engine::net::NetworkView* view : scene.FindComponents<engine::net::NetworkView>(true)) {
        // A player can own other networked objects, such as rockets, and an old one may be on its
        // way out. Both are passed over until a live drone or soldier turns up.
        if (view->ownerActor != actor || view->IsDestroying()) continue;
        SceneObject& object = view->Object();
        if (object.Get<DroneUniversalMP>() || IsSoldier(object)) return &object;
    }
    return nullptr;
}

void DroneUniversalMP::Describe(engine::Describer<DroneUniversalMP>& d) {
    d.Field("droneModels", &DroneUniversalMP::droneModels)
        .Field("Name", &DroneUniversalMP::Name)
        .Field("manager", &DroneUniversalMP::manager)
        .Field("currentDrone", &DroneUniversalMP::currentDrone);
    DescribeShared(d);
    // Remote calls name these methods by string, so a string changed here must also change at each
    // place that sends it.
    d.Method("SetupUMPDrone", &DroneUniversalMP::SetupUMPDrone)
        .Method("SyncName", &DroneUniversalMP::SyncName)
        .Method("HandleDamage", &DroneUniversalMP::HandleDamage)
        .Method("SyncHealth", &DroneUniversalMP::SyncHealth)
        .Method("GetDamagedGlobal", &DroneUniversalMP::GetDamagedGlobal)
        .Method("ExplodeGlobal", &DroneUniversalMP::ExplodeGlobal)
        .Method("ResetDrone", &DroneUniversalMP::ResetDrone)
        .Method("ExplodeOnPositionGlobal", &DroneUniversalMP::ExplodeOnPositionGlobal)
        .Method("SyncDropSlot", &DroneUniversalMP::SyncDropSlot)
        .Method("DropNadeAll", &DroneUniversalMP::DropNadeAll)
        .Method("LaunchRocketAll", &DroneUniversalMP::LaunchRocketAll)
        .Method("AddKillToPlayer", &DroneUniversalMP::AddKillToPlayer)
        .Method("InitiateRespawn", &DroneUniversalMP::InitiateRespawn)
        .Method("InitiateReset", &DroneUniversalMP::InitiateReset)
        .Method("ChooseNext", &DroneUniversalMP::ChooseNext);
}

void DroneUniversalMP::OnCreated() {
    if (!PV) PV = engine::HandleTo(Get<engine::net::NetworkView>());
    if (!stats) stats = engine::HandleTo(Get<StatsScript>());
}

void DroneUniversalMP::OnFirstFrame() {
    Manager();
    if (IsMine()) {
        auto* prefs = engine::Preferences(GetRuntime());
        // The stored user name comes first and the room nickname fills in when it is empty. The
        // call below leaves out the sender, which is why the owner sets its own stats and name tag
        // directly.
        Name = prefs ? prefs->GetString("Username") : std::string();
        if (Name.empty())
            if (auto* client = engine::net::Rooms(GetRuntime())) Name = client->Nickname();
        if (auto* s = stats.Get()) s->playerName = Name;
        Send("SyncName", CallRecipients::OthersAndLateJoiners, {Name});
        if (Drone_MP* model = currentDrone.Get()) model->ShowName(Name);
    }
}

// ---- set-up ----

void DroneUniversalMP::SetupUMPDrone(int drone, int warhead) {
    // A bad index or an empty slot leaves the shown model and currentDrone as they were.
    if (drone < 0 || drone >= static_cast<int>(droneModels.size()) || !droneModels[drone]) {
        engine::log::Warning("\"" + Object().Name() + "\" has no drone model " + std::to_string(drone));
        return;
    }
    for (size_t i = 0; i < droneModels.size(); ++i)
        if (SceneObject* m = droneModels[i].Get(); m && static_cast<int>(i) != drone) m->SetActive(false);
    SceneObject* model = droneModels[drone].Get();
    // Activation comes before Arm, because Arm reads the manager handle that the model's OnEnabled
    // looks up.
    model->SetActive(true);
    currentDrone = engine::HandleTo(model->Get<Drone_MP>());
    // The view streams the pose of the shown model only.
    for (size_t i = 0; i < droneModels.size(); ++i)
        if (SceneObject* m = droneModels[i].Get())
            if (auto* stream = m->Get<engine::net::TransformStream>())
                stream->SetEnabled(static_cast<int>(i) == drone);
    // A model with a Lancet component skips Arm, so it keeps its own blast values and is not moved
    // to the spawn point here.
    if (!HasComponentNamed(*model, "Lancet"))
        if (Drone_MP* handler = currentDrone.Get()) handler->Arm(warhead);
    // The name may arrive before or after the set-up. Here it is shown if already known; otherwise
    // SyncName shows it once it comes.
    if (Drone_MP* handler = currentDrone.Get(); handler && !Name.empty()) handler->ShowName(Name);
}

void DroneUniversalMP::SyncName(std::string name) {
    Name = name;
    if (auto* s = stats.Get()) s->playerName = name;
    if (Drone_MP* model = currentDrone.Get()) model->ShowName(name);
}

// ---- hits and death ----

void DroneUniversalMP::HandleDamage(float damage, int attacker, std::string attackerName) {
    if (!IsMine()) return;  // the owner's health is the one that counts; SyncHealth brings the copies in line
    if (Drone_MP* model = currentDrone.Get()) model->HandleDamage(damage, attacker, attackerName);
}

void DroneUniversalMP::SyncHealth(float health) {
    // Only the number is copied; the hit effects come through GetDamagedGlobal and death through
    // ExplodeGlobal.
    if (Drone_MP* model = currentDrone.Get()) model->Health = health;
}

void DroneUniversalMP::GetDamagedGlobal() {
    if (Drone_MP* model = currentDrone.Get())
        if (SceneObject* smoke = model->smoke.Get()) smoke->SetActive(true);
}

void DroneUniversalMP::ExplodeGlobal() {
    // The owner adds its own death in Drone_MP::Explode and sends this call to the others, so each
    // client counts the death once.
    if (auto* s = stats.Get()) s->deaths += 1;
    if (Drone_MP* model = currentDrone.Get()) model->ExplodeRemote();
}

void DroneUniversalMP::ResetDrone() {
    if (Drone_MP* model = currentDrone.Get()) model->Reset();
}

void DroneUniversalMP::ExplodeOnPositionGlobal(engine::Vec3 position, int index) {
    if (Drone_MP* model = currentDrone.Get()) model->ExplodeOnPositionRemote(position, index);
}

void DroneUniversalMP::SyncDropSlot(int slot) {
    // The slot matters on the copies too, since DropNadeAll makes each client's own bomber drop.
    if (Drone_MP* model = currentDrone.Get())
        if (auto* bomber = model->Object().Get<DropperDrone>()) bomber->SelectSlot(slot);
}

void DroneUniversalMP::DropNadeAll() {
    if (Drone_MP* model = currentDrone.Get())
        if (auto* bomber = model->Object().Get<DropperDrone>()) bomber->DropGrenade();
}

void DroneUniversalMP::LaunchRocketAll() {
    if (Drone_MP* model = currentDrone.Get())
        if (auto* launcher = model->Object().Get<LauncherDrone>()) launcher->LaunchRocket();
}

void DroneUniversalMP::Explode() {
    if (Drone_MP* model = currentDrone.Get()) model->Explode();
}

// ---- kills ----

void DroneUniversalMP::AddKillToPlayer(int killerActor) {
    // The call goes to every client and names the killer by actor, so each one looks up its own
    // copy of that player.
    SceneObject* killer = PlayerObjectOf(GetScene(), killerActor);
    if (!killer) return;
    auto* view = killer->Get<engine::net::NetworkView>();
    if (!view || !view->IsMine()) return;  // counted once, on the killer's own client
    // A soldier is reached by method name, another drone through its class.
    if (IsSoldier(*killer))
        CallOn(*killer, "AddKill");
    else if (auto* drone = killer->Get<DroneUniversalMP>())
        drone->AddKill();
}

// ---- respawn ----

void DroneUniversalMP::InitiateRespawn(int drone, int warhead) {
    // Also kept for late joiners, so a client that enters mid-match still shows the right model
    // and warhead.
    Send("SetupUMPDrone", CallRecipients::EveryoneAndLateJoiners, {drone, warhead});
}

void DroneUniversalMP::InitiateReset() {
    Send("ResetDrone", CallRecipients::EveryoneAndLateJoiners);
}

void DroneUniversalMP::ChooseNext() {
    if (GameManager* m = Manager())
        if (SceneObject* recon = m->bayraktar.Get()) recon->SetActive(true);
    InitiateReset();
}

}  // namespace game
