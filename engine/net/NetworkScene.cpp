/*
 * Keeps the objects of the loaded scene in step with a network room. Events from the room client
 * reach OnEvent, which follows scene changes at once and passes object, call and transform events
 * to Apply, or queues them in held_ while a scene load is under way. In the other direction
 * Create, Remove and Call act on the local scene and tell the room. Both directions find objects
 * through views_, a map from view id to a handle on the view, which is emptied when a scene
 * unloads and filled again from the next one.
 */
#include "engine/net/NetworkScene.h"

#include "engine/core/Log.h"
#include "engine/net/TransformStream.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace engine::net {

namespace {

// Tells whether a call also runs on the client that makes it; Call then invokes it locally itself.
bool IncludesSender(CallRecipients r) {
    return r == CallRecipients::Everyone || r == CallRecipients::EveryoneAndLateJoiners;
}

}  // namespace

// The listener captures this object, so the destructor has to remove it, and the client must
// outlive this object.
NetworkScene::NetworkScene(Runtime& runtime, RoomClient& client) : runtime_(runtime), client_(client) {
    listener_ = client_.AddListener([this](const RoomEvent& e) { OnEvent(e); });
}

NetworkScene::~NetworkScene() {
    client_.RemoveListener(listener_);
}

void NetworkScene::DispatchEvents() {
    client_.DispatchEvents();
}

// Does nothing when the scene is already the current one, so entering a room whose scene is loaded
// does not reload it. loading_ is set only when the load is accepted, because only OnSceneLoaded
// clears it and events would otherwise stay held.
void NetworkScene::Follow(const std::string& scene) {
    if (!followMaster_ || scene.empty() || runtime_.GetScene().Name() == scene) return;
    engine::log::Info("following the master client to the scene \"" + scene + "\"");
    if (runtime_.LoadScene(scene)) loading_ = true;
}

// The room is told only when connected, but the local load happens either way, so this also works
// offline.
void NetworkScene::LoadSceneForRoom(const std::string& scene) {
    if (client_.IsConnected()) client_.LoadSceneForRoom(scene);
    if (runtime_.LoadScene(scene)) loading_ = true;
}

void NetworkScene::OnEvent(const RoomEvent& e) {
    using K = RoomEvent::Kind;
    switch (e.kind) {
        case K::RoomEntered:
            Follow(e.room.scene);
            return;
        case K::SceneRequested:
            Follow(e.scene);
            return;
        case K::RoomExited:
        case K::Disconnected:
            // Events still waiting for a load belong to the room just left and would otherwise
            // create its objects in the next scene.
            held_.clear();
            ForgetNetworkedObjects();
            return;
        case K::ObjectArrived:
        case K::ObjectRemoved:
        case K::CallArrived:
        case K::TransformsArrived:
            // Applied now, these events would act on the scene about to be replaced; the queue
            // keeps their order for OnSceneLoaded.
            if (loading_)
                held_.push_back(e);
            else
                Apply(e);
            return;
        default:
            return;
    }
}

void NetworkScene::Apply(const RoomEvent& e) {
    using K = RoomEvent::Kind;
    Scene& scene = runtime_.GetScene();
    switch (e.kind) {
        case K::ObjectArrived: {
            // An id that already has a live view is not spawned twice.
            if (FindView(e.viewId)) return;
            SceneObject* object = scene.Spawn(e.templateName, e.position, e.rotation);
            if (!object) {
                engine::log::Error("the networked object \"" + e.templateName + "\" of player " +
                                   std::to_string(e.owner) + " cannot be made here: no such template");
                return;
            }
            NetworkView* view = object->Get<NetworkView>();
            // A template need not carry a view itself; one is added so that the object can be
            // found by its id.
            if (!view) view = object->Add<NetworkView>();
            view->viewId = static_cast<int>(e.viewId);
            view->ownerActor = e.owner;
            view->templateName = e.templateName;
            Register(*view);
            return;
        }
        case K::ObjectRemoved: {
            NetworkView* view = FindView(e.viewId);
            // The entry goes even when its handle no longer leads to a view.
            views_.erase(e.viewId);
            if (view) scene.Destroy(&view->Object());
            return;
        }
        case K::CallArrived: {
            NetworkView* view = FindView(e.viewId);
            if (!view) {
                engine::log::Warning("the call \"" + e.method + "\" came for view " +
                                     std::to_string(e.viewId) + ", which this client does not have");
                return;
            }
            Invoke(*view, e.method, e.arguments, e.sender);
            return;
        }
        case K::TransformsArrived:
            for (auto& t : e.transforms) {
                NetworkView* view = FindView(t.viewId);
                // Transforms for an unknown view are dropped without a log entry, unlike calls.
                if (!view) continue;
                // Only the first active stream on the object or its children takes the transform.
                for (TransformStream* stream : view->Object().FindAllInChildren<TransformStream>())
                    if (stream->IsActiveAndEnabled()) {
                        stream->Receive(t.position, t.rotation);
                        break;
                    }
            }
            return;
        default:
            return;
    }
}

void NetworkScene::Invoke(NetworkView& view, const std::string& method,
                          const std::vector<CallArgument>& arguments, int sender) {
    // Invocations can nest, so the sender is saved and put back. If a call from player 3 runs a
    // method that itself calls Everyone on client 1, callSender_ goes from 3 to 1 and back to 3
    // for the rest of the outer method.
    int previous = callSender_;
    callSender_ = sender;
    std::string error;
    bool found = false;
    for (auto& component : view.Object().Components()) {
        if (!component->Type().FindMethod(method)) continue;
        found = true;
        if (!InvokeMethodWithValues(*component, method, arguments, error))
            engine::log::Warning("the call \"" + method + "\" on \"" + view.Object().Name() +
                                 "\" was not run: " + error);
        // The first component with a method of that name takes the call, even if its arguments did
        // not fit; later components are not tried.
        break;
    }
    if (!found)
        engine::log::Warning("the call \"" + method + "\" came for \"" + view.Object().Name() +
                             "\", which has no method of that name");
    callSender_ = previous;
}

SceneObject* NetworkScene::Create(const std::string& templateName, Vec3 position, Quat rotation) {
    SceneObject* object = runtime_.GetScene().Spawn(templateName, position, rotation);
    if (!object) return nullptr;
    NetworkView* view = object->Get<NetworkView>();
    if (!view) view = object->Add<NetworkView>();
    view->templateName = templateName;
    // Outside a room the object stays purely local, with no new id and no entry in views_.
    if (!client_.InRoom()) return object;
    view->viewId = static_cast<int>(client_.NewViewId());
    view->ownerActor = client_.LocalActor();
    Register(*view);
    client_.CreateObject(static_cast<uint32_t>(view->viewId), templateName, position, rotation,
                         view->ownerOnlyCalls);
    return object;
}

// In a room, an object whose view is not a scene view can be removed only by its owner, and the
// room is told. In the other cases, such as no view, no room or a scene view, the object is
// destroyed here without a message.
void NetworkScene::Remove(SceneObject& object) {
    NetworkView* view = object.Get<NetworkView>();
    if (view && client_.InRoom() && !view->IsSceneView()) {
        if (view->ownerActor != client_.LocalActor()) {
            engine::log::Warning("\"" + object.Name() + "\" belongs to player " +
                                 std::to_string(view->ownerActor) + "; only its owner removes it");
            return;
        }
        client_.RemoveObject(static_cast<uint32_t>(view->viewId));
        views_.erase(static_cast<uint32_t>(view->viewId));
    }
    runtime_.GetScene().Destroy(&object);
}

// Gives null both for an unknown id and for an entry whose object is gone, so callers need just
// one check.
NetworkView* NetworkScene::FindView(uint32_t viewId) const {
    auto found = views_.find(viewId);
    return found == views_.end() ? nullptr : found->second.Get();
}

void NetworkScene::Call(NetworkView& view, const std::string& method, CallRecipients recipients,
                        const std::vector<CallArgument>& arguments, int targetActor) {
    bool inRoom = client_.InRoom();
    // Example for local actor 2 in a room: OnePlayer with target 2 runs here and sends nothing,
    // target 5 is only sent, and Everyone does both.
    bool toSelf = IncludesSender(recipients) || !inRoom ||
                  (recipients == CallRecipients::OnePlayer && targetActor == client_.LocalActor());
    if (inRoom && !(recipients == CallRecipients::OnePlayer && targetActor == client_.LocalActor()))
        client_.SendCall(static_cast<uint32_t>(view.viewId), method, recipients, arguments, targetActor);
    // Outside a room only the recipients that include the sender run, with 0 as the sender; a
    // OnePlayer call does nothing there.
    if (toSelf && (inRoom || IncludesSender(recipients)))
        Invoke(view, method, arguments, inRoom ? client_.LocalActor() : 0);
}

void NetworkScene::OnSceneLoaded(Scene& scene) {
    // The new scene's own views; created objects of the old scene went with it.
    for (NetworkView* view : scene.FindComponents<NetworkView>(true))
        if (view->IsSceneView() && view->viewId != 0) Register(*view);
    loading_ = false;
    // An applied call may run game code that starts another load; the loop then stops and the
    // remaining events wait for that scene. Each event is moved out of the queue first, so changes
    // to held_ during Apply cannot touch it.
    while (!held_.empty() && !loading_) {
        RoomEvent e = std::move(held_.front());
        held_.pop_front();
        Apply(e);
    }
}

void NetworkScene::OnSceneUnloading(Scene&) {
    // held_ is left alone, because its events are meant for the scene that comes next.
    views_.clear();
}

// Id 0 means that no id was given, and such a view is never entered. When two views share an id,
// the later one replaces the earlier after a warning.
void NetworkScene::Register(NetworkView& view) {
    if (view.viewId == 0) return;
    auto key = static_cast<uint32_t>(view.viewId);
    NetworkView* existing = FindView(key);
    if (existing && existing != &view)
        engine::log::Warning("two network views share the id " + std::to_string(view.viewId) + ": \"" +
                             existing->Object().Name() + "\" and \"" + view.Object().Name() + "\"");
    views_[key] = HandleTo(&view);
}

void NetworkScene::Unregister(NetworkView& view) {
    auto found = views_.find(static_cast<uint32_t>(view.viewId));
    // The entry is erased only if it still leads to this view; otherwise a view replaced under a
    // shared id would take its successor's entry with it.
    if (found != views_.end() && found->second.Get() == &view) views_.erase(found);
}

// Keeps the scene's own views and destroys the objects created over the network. They are
// collected first and destroyed after both passes over views_, so that nothing set off by Destroy
// can change the map during a pass.
void NetworkScene::ForgetNetworkedObjects() {
    std::vector<SceneObject*> doomed;
    for (auto& [id, handle] : views_)
        if (NetworkView* view = handle.Get(); view && !view->IsSceneView()) doomed.push_back(&view->Object());
    std::erase_if(views_, [](auto& entry) {
        NetworkView* view = entry.second.Get();
        return !view || !view->IsSceneView();
    });
    for (SceneObject* object : doomed)
        runtime_.GetScene().Destroy(object);
}

}  // namespace engine::net
