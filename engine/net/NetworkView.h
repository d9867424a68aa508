// A networked object's identity in its room: the view id every client knows it by, the player (actor
// number) who owns it and the template each client made its copy from. Remote calls are sent on a view
// and run, on each receiving client, on the view's object: on the first of its components whose
// reflection table has a method of that name.
//
// Objects made with NetworkScene::Create get their view from the creator. A view placed in a scene's
// data keeps the id given there (1 to 1048575, unique in the scene) and belongs to the room itself:
// anybody may call on it and the master client acts for it.
#pragma once

#include <string>
#include <vector>

#include "engine/net/RoomClient.h"
#include "engine/scene/Component.h"

namespace engine::net {

class NetworkView : public Component {
public:
    int viewId = 0;
    int ownerActor = 0;  // 0 for a scene's own view
    std::string templateName;
    // Calls on this object that the room service accepts from its owner alone ("SyncHealth" and the
    // like); others, such as a hit reported by whoever fired, stay open to every player.
    std::vector<std::string> ownerOnlyCalls;

    static void Describe(Describer<NetworkView>& d) {
        d.Field("viewId", &NetworkView::viewId)
            .Field("ownerActor", &NetworkView::ownerActor)
            .Field("templateName", &NetworkView::templateName)
            .Field("ownerOnlyCalls", &NetworkView::ownerOnlyCalls);
    }

    // True on the owner's client (for a scene view: on the master client), and whenever no room is
    // joined, so that single-player code paths keep working.
    bool IsMine() const;
    bool IsSceneView() const { return ownerActor == 0; }
    // Sends `method` with `arguments` on this view. Recipients that include the sender run it here at
    // once, through the same reflection table.
    void Call(const std::string& method, CallRecipients recipients,
              const std::vector<CallArgument>& arguments = {}, int targetActor = 0);

    void OnCreated() override;
    void OnDestroyed() override;
};

}  // namespace engine::net
