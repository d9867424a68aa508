// The room service on ENet: one thread serves every endpoint of this process. A connection says hello
// with a signed accounts ticket and its region, then browses the region's lobby, creates or joins a room,
// and inside the room relays scene loads, networked objects, remote calls and transform streams.
//
// What one room holds: its members (actor numbers from 1, never reused within the room), the master
// client (the longest-present member; handed on when it leaves), the last scene the master loaded, its
// networked objects with their owners and last transforms, and the calls kept for late joiners. A
// member's objects, and every call kept on them, go when the member leaves.
//
// The server checks what it can: only an object's owner streams its transform or removes it or sends
// its owner-only calls; only the master loads scenes or changes the room's flags; packets are bounded in
// size and rate; a malformed packet drops its sender and nobody else.
#pragma once

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "servers/rooms/RoomDirectory.h"
#include "servers/rooms/RoomsConfig.h"
#include "servers/shared/AccountTicket.h"
#include "servers/shared/RoomPassword.h"
#include "servers/shared/RoomProtocol.h"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;

namespace rooms {

class RoomServer {
public:
    RoomServer(RoomsConfig config, std::unique_ptr<RoomDirectory> directory, BoxKeyPair keys,
               tickets::PublicKey ticketKey, std::string processId);
    ~RoomServer();
    RoomServer(const RoomServer&) = delete;
    RoomServer& operator=(const RoomServer&) = delete;

    // Binds every endpoint. False with `error` set when one cannot be bound.
    bool Bind(std::string& error);
    struct BoundEndpoint {
        Endpoint endpoint;  // with the port actually bound
        std::vector<std::string> regions;
    };
    std::vector<BoundEndpoint> Endpoints() const;
    // Serves until RequestStop (safe from a signal handler).
    void Run();
    void RequestStop() { stopping_ = true; }

private:
    struct Listener;
    struct Client;
    struct Room;
    struct Object;
    struct KeptMessage;

    void Service(Listener& listener);
    void OnConnect(Listener& listener, ENetPeer* peer);
    void OnReceive(Client& client, uint8_t channel, const uint8_t* data, size_t size);
    void OnDisconnect(Client& client);
    void Drop(Client& client, const std::string& why);
    void Handle(Client& client, wire::Message& message);

    void OnHello(Client& client, wire::Hello& hello);
    void OnEnterLobby(Client& client);
    void OnCreateRoom(Client& client, wire::CreateRoom& create);
    void OnJoinRoom(Client& client, wire::JoinRoom& join);
    void OnLeaveRoom(Client& client);
    void OnSetRoomFlags(Client& client, const wire::SetRoomFlags& flags);
    void OnLoadScene(Client& client, const wire::LoadScene& load);
    void OnCreateObject(Client& client, wire::CreateObject& create);
    void OnRemoveObject(Client& client, const wire::RemoveObject& remove);
    void OnSendCall(Client& client, wire::SendCall& call);
    void OnStreamUp(Client& client, const wire::StreamUp& stream);
    void OnSetNickname(Client& client, const wire::SetNickname& nickname);

    void Refuse(Client& client, wire::Operation operation, wire::Refusal reason, std::string message = {});
    void Send(Client& client, const wire::Message& message);
    void SendEncoded(Client& client, const std::vector<uint8_t>& packet, bool reliable);
    void Broadcast(Room& room, const wire::Message& message, const Client* except);
    void RemoveMember(Room& room, Client& client);
    void RemoveObject(Room& room, uint32_t viewId);
    void PublishRoom(Room& room);
    wire::EnteredRoom Describe(const Room& room, const Client& client, bool created) const;
    wire::LobbyRoom LobbyView(const Room& room) const;
    void RefreshLobby(const std::string& region);
    void FlushStreams();
    void Housekeeping();

    RoomsConfig config_;
    std::unique_ptr<RoomDirectory> directory_;
    BoxKeyPair keys_;
    tickets::PublicKey ticketKey_;
    std::string processId_;
    std::atomic<bool> stopping_{false};
    std::vector<std::unique_ptr<Listener>> listeners_;
    std::map<ENetPeer*, std::unique_ptr<Client>> clients_;
    std::map<std::pair<std::string, std::string>, std::unique_ptr<Room>> rooms_;  // (region, name)
    // What each region's lobby was last told, to send only the changes.
    std::map<std::string, std::map<std::string, wire::LobbyRoom>> listed_;
    std::set<std::string> dirtyRegions_;
};

}  // namespace rooms
