// Puts the room client into the runtime: game code reaches it with engine::net::Rooms(runtime), and the
// networked scene (scene sync, networked objects, remote calls) with engine::net::Network(runtime).
// With a room service address configured (STRIKEFEED_ROOMS_ADDRESS) the client talks to it; otherwise the
// game starts its own strikefeed-rooms on loopback, serving all five regions, on the first connect, and
// stops it when the system goes. Tickets come from the accounts client (a signed-in player only).
#pragma once

#include <memory>
#include <string>

#include "engine/net/EmbeddedRoomsServer.h"
#include "engine/net/NetworkScene.h"
#include "engine/net/RoomClient.h"
#include "engine/scene/Runtime.h"

namespace engine::services {
class AccountsClient;
}

namespace engine::net {

class RoomsSystem : public System {
public:
    // `address` empty: the embedded server (its files in `dataDir`/rooms). `accounts` gives tickets and,
    // for the embedded server, the key they are checked with.
    RoomsSystem(Runtime& runtime, const std::string& dataDir, const std::string& address,
                services::AccountsClient* accounts);
    // A client with its own address and ticket source (tests, headless tools).
    RoomsSystem(Runtime& runtime, RoomClient::AddressResolver resolve, RoomClient::TicketSource tickets);
    ~RoomsSystem() override;

    RoomClient& Client() { return *client_; }
    NetworkScene& Network() { return *network_; }

    // Room events are handed to the game before the every-frame hooks.
    void SampleInput() override { network_->DispatchEvents(); }
    void OnSceneLoaded(Scene& scene) override { network_->OnSceneLoaded(scene); }
    void OnSceneUnloading(Scene& scene) override { network_->OnSceneUnloading(scene); }

private:
    std::unique_ptr<EmbeddedRoomsServer> embedded_;
    std::unique_ptr<RoomClient> client_;
    std::unique_ptr<NetworkScene> network_;
};

// The runtime's room client / networked scene, or null when it has none.
inline RoomClient* Rooms(Runtime& runtime) {
    auto* s = runtime.GetSystem<RoomsSystem>();
    return s ? &s->Client() : nullptr;
}
inline NetworkScene* Network(Runtime& runtime) {
    auto* s = runtime.GetSystem<RoomsSystem>();
    return s ? &s->Network() : nullptr;
}

}  // namespace engine::net
