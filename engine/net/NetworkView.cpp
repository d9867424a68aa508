/*
 * Ties a view to its runtime's networking: ownership is judged from the room client's state, while
 * calls and registration go through the NetworkScene, with calls run locally when there is none.
 */
#include "engine/net/NetworkView.h"

#include "engine/net/RoomsSystem.h"

namespace engine::net {

bool NetworkView::IsMine() const {
    RoomClient* client = Rooms(GetRuntime());
    if (!client || !client->InRoom()) return true;
    // With owner 0 only the master client gets true, and with owner 3 only the client whose local
    // actor is 3.
    return ownerActor == 0 ? client->IsMaster() : ownerActor == client->LocalActor();
}

void NetworkView::Call(const std::string& method, CallRecipients recipients,
                       const std::vector<CallArgument>& arguments, int targetActor) {
    if (NetworkScene* network = Network(GetRuntime())) {
        network->Call(*this, method, recipients, arguments, targetActor);
        return;
    }
    // No room service in this runtime: calls that include the sender run here, as in single-player.
    if (recipients == CallRecipients::Everyone || recipients == CallRecipients::EveryoneAndLateJoiners)
        for (auto& component : Object().Components())
            if (component->Type().FindMethod(method)) {
                std::string error;
                InvokeMethodWithValues(*component, method, arguments, error);
                break;
            }
}

void NetworkView::OnCreated() {
    // A view whose ownerActor is not 0 is left unregistered here.
    if (NetworkScene* network = Network(GetRuntime()); network && IsSceneView()) network->Register(*this);
}

void NetworkView::OnDestroyed() {
    if (NetworkScene* network = Network(GetRuntime())) network->Unregister(*this);
}

}  // namespace engine::net
