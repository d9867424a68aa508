// Ties the room client to the runtime's scenes on the main thread: automatic scene synchronisation
// (every client in the room loads the scene the master client loads, late joiners too), networked
// creation and removal of template copies, remote calls dispatched by name through each component's
// reflection table, and streamed transforms handed to TransformStream components.
//
// What arrives while a synchronised scene load is under way (the objects and calls a late joiner is
// replayed) waits for the new scene and is applied to it, in order, once it is loaded.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/net/NetworkView.h"
#include "engine/net/RoomClient.h"
#include "engine/scene/Handle.h"

namespace engine {
class Runtime;
class Scene;
class SceneObject;
}  // namespace engine

namespace engine::net {

class NetworkScene {
public:
    NetworkScene(Runtime& runtime, RoomClient& client);
    ~NetworkScene();
    NetworkScene(const NetworkScene&) = delete;
    NetworkScene& operator=(const NetworkScene&) = delete;

    RoomClient& Client() { return client_; }

    // Automatic scene synchronisation; on by default.
    void SetFollowMasterScene(bool follow) { followMaster_ = follow; }
    bool FollowsMasterScene() const { return followMaster_; }
    // Loads `scene` here (at the end of the frame) and, from the master client, in every client of the
    // room and every later joiner. Also right after CreateRoom: the room exists by the time it arrives.
    void LoadSceneForRoom(const std::string& scene);

    // A copy of the template at a world pose, owned by the local player, made on every client in the room
    // and on every later joiner. Null (and an error in the log) when the template does not exist. Outside
    // a room the copy is made here only.
    SceneObject* Create(const std::string& templateName, Vec3 position, Quat rotation);
    // Removes a networked object everywhere, with every call kept for late joiners on it. Only the owner
    // may; anybody else gets a warning and nothing happens.
    void Remove(SceneObject& object);
    NetworkView* FindView(uint32_t viewId) const;
    // Sends a call on `view`; see NetworkView::Call.
    void Call(NetworkView& view, const std::string& method, CallRecipients recipients,
              const std::vector<CallArgument>& arguments, int targetActor = 0);
    // The actor number of the player whose call is running now (inside a remote call), else the local one.
    int CallSender() const { return callSender_; }

    // The RoomsSystem's hooks.
    void DispatchEvents();
    void OnSceneLoaded(Scene& scene);
    void OnSceneUnloading(Scene& scene);
    void Register(NetworkView& view);
    void Unregister(NetworkView& view);

private:
    void OnEvent(const RoomEvent& event);
    void Apply(const RoomEvent& event);
    void Follow(const std::string& scene);
    void Invoke(NetworkView& view, const std::string& method, const std::vector<CallArgument>& arguments,
                int sender);
    void ForgetNetworkedObjects();

    Runtime& runtime_;
    RoomClient& client_;
    int listener_ = 0;
    bool followMaster_ = true;
    bool loading_ = false;  // a synchronised load is under way: room events wait for the new scene
    std::deque<RoomEvent> held_;
    std::map<uint32_t, Handle<NetworkView>> views_;
    int callSender_ = 0;
};

}  // namespace engine::net
