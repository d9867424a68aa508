// The game's client of the room service (servers/rooms). ENet runs on the client's own thread; every
// request returns at once, and what the service answers arrives as RoomEvents that DispatchEvents() hands
// to listeners on the main thread, once per frame (the RoomsSystem calls it before the every-frame hooks).
//
// A session: Connect(region) -> Connected -> EnterLobby() -> LobbyEntered and RoomListChanged as rooms
// come and go -> CreateRoom() or JoinRoom() -> RoomEntered (or CreateRefused / JoinRefused) -> inside the
// room: members, the master client, scene loads, networked objects, remote calls and transforms ->
// LeaveRoom() -> RoomExited, and back in the lobby if the client was in it before.
//
// Room passwords are sealed to the server's public key before they leave this machine; the lobby only
// learns that a room is locked. A join for a room that another room process hosts is followed to that
// process without the game noticing.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Reflection.h"
#include "servers/shared/RoomProtocol.h"

namespace engine::net {

// Why the service refused a request (full, closed, wrong password, ...). RefusalText gives a sentence.
using RoomRefusal = rooms::wire::Refusal;
using rooms::wire::RefusalText;
// Who receives a remote call; the "AndLateJoiners" kinds are replayed in order to players who join later.
using CallRecipients = rooms::wire::Recipients;

// One argument of a remote call: the values a reflected method can be called with.
using CallArgument = engine::CallValue;

// A room as the lobby lists it.
struct RoomListing {
    std::string name;
    int playerCount = 0;
    int maxPlayers = 0;
    bool isOpen = true;
    bool isLocked = false;  // it has a password; the password itself never reaches the lobby
    bool removed = false;   // in an update: the room has gone from the list
    std::map<std::string, std::string> properties;  // the lobby-visible custom properties
    // The property's text, or empty when the room has none of that name.
    std::string Property(const std::string& key) const;
};

struct RoomMember {
    int actorNumber = 0;
    std::string nickname;
    std::string userId;
};

// What a new room is made with.
struct RoomSettings {
    int maxPlayers = 0;  // 0: the server's default; the server holds the room to it
    bool isOpen = true;
    bool isVisible = true;
    std::vector<std::pair<std::string, std::string>> properties;
    std::vector<std::string> lobbyProperties;  // the keys of `properties` that the lobby shows
    std::string password;                      // empty: no password
};

// The room the client is in, as last dispatched.
struct CurrentRoom {
    std::string name;
    int maxPlayers = 0;
    bool isOpen = true;
    bool isVisible = true;
    bool isLocked = false;
    std::map<std::string, std::string> properties;
    std::vector<RoomMember> members;  // in joining order, the local player included
    int masterActor = 0;
    int localActor = 0;
    std::string scene;  // the master's last scene load ("" until there is one)
    const RoomMember* Member(int actorNumber) const;
};

struct StreamedTransform {
    uint32_t viewId = 0;
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
};

enum class ClientState { Disconnected, Connecting, Connected, InLobby, InRoom };

struct RoomEvent {
    enum class Kind {
        Connected,      // the service let the client in (`message` empty)
        ConnectFailed,  // it did not: `message` says why, `refusal` when the service refused
        Disconnected,   // the connection ended (asked for, or lost: `message` says which)
        LobbyEntered,
        RoomListChanged,  // `rooms` holds the rooms this update carries; `completeList` for the whole list
        RoomEntered,      // `created` when this client made the room; `room` (and Room()) describe it
        CreateRefused,    // `refusal`, `message`
        JoinRefused,      // `refusal`, `message`
        RequestRefused,   // a request inside the room was refused (not the owner, not the master ...)
        RoomExited,
        MemberArrived,     // `member`
        MemberDeparted,    // `member`
        MasterHandedOver,  // `member` is the new master client
        RoomFlagsChanged,
        SceneRequested,    // the master loaded `scene`: every other client follows
        ObjectArrived,     // a networked object: `viewId`, `owner`, `templateName`, `position`, `rotation`
        ObjectRemoved,     // `viewId`
        CallArrived,       // `viewId`, `method`, `sender`, `arguments`
        TransformsArrived  // `transforms`
    };
    Kind kind = Kind::Connected;
    std::string message;
    RoomRefusal refusal = RoomRefusal::BadRequest;
    std::vector<RoomListing> rooms;
    bool completeList = false;
    bool created = false;
    RoomMember member;
    std::string scene;
    uint32_t viewId = 0;
    int owner = 0;
    std::string templateName;
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    std::string method;
    int sender = 0;
    std::vector<CallArgument> arguments;
    std::vector<StreamedTransform> transforms;
    CurrentRoom room;      // RoomEntered: the room as entered; RoomFlagsChanged: its new isOpen, isVisible
    int streamRateHz = 0;  // Connected: transform updates per second the service asks for
    int connection = 0;    // which Connect call the event belongs to (events of an older one change no state)
};

class RoomClient {
public:
    // Both run on the client's thread when a connection starts and may block there (the embedded server
    // starts inside `resolveAddress`; the ticket comes from the accounts service). Each gives its answer,
    // or an empty text with `error` set.
    using AddressResolver = std::function<std::string(const std::string& region, std::string& error)>;
    using TicketSource = std::function<std::string(std::string& error)>;

    RoomClient(AddressResolver resolveAddress, TicketSource ticketSource);
    ~RoomClient();
    RoomClient(const RoomClient&) = delete;
    RoomClient& operator=(const RoomClient&) = delete;

    // ---- connection ----
    // Connects to the region's room service ("eu", "us", "sa", "asia", "za"). A connection already open
    // is closed first.
    void Connect(const std::string& region);
    void Disconnect();
    // True from Connect until the Disconnected (or ConnectFailed) event has been dispatched.
    bool IsConnected() const { return state_ != ClientState::Disconnected; }
    ClientState State() const { return state_; }
    std::string Region() const { return region_; }
    // The name the room shows for this player: the account's user name unless SetNickname chose another.
    std::string Nickname() const { return nickname_; }
    void SetNickname(const std::string& nickname);

    // ---- lobby ----
    void EnterLobby();
    bool InLobby() const { return state_ == ClientState::InLobby; }
    // Every room the lobby lists now, by name (updates merged, removed rooms gone).
    const std::map<std::string, RoomListing>& LobbyRooms() const { return lobbyRooms_; }

    // ---- rooms ----
    void CreateRoom(const std::string& name, const RoomSettings& settings);
    void JoinRoom(const std::string& name, const std::string& password = "");
    void LeaveRoom();
    bool InRoom() const { return state_ == ClientState::InRoom; }
    const CurrentRoom& Room() const { return room_; }
    int LocalActor() const { return room_.localActor; }
    bool IsMaster() const { return InRoom() && room_.masterActor == room_.localActor; }
    // Master only: whether the room takes new players and whether the lobby lists it.
    void SetRoomFlags(bool isOpen, bool isVisible);
    // Master only: every other client in the room, and every later joiner, is asked to load `scene`.
    void LoadSceneForRoom(const std::string& scene);

    // ---- networked objects, calls and transforms (in a room) ----
    // A fresh view id owned by the local player, unique in the room.
    uint32_t NewViewId();
    // Tells the room about an object this client made; `ownerOnlyCalls` lists the calls on it that the
    // server accepts from its owner alone.
    void CreateObject(uint32_t viewId, const std::string& templateName, Vec3 position, Quat rotation,
                      const std::vector<std::string>& ownerOnlyCalls = {});
    void RemoveObject(uint32_t viewId);
    // Sends a call to the other clients. The server never echoes a call to its sender: a caller that
    // is among the recipients runs its own copy (engine/net's NetworkScene does).
    void SendCall(uint32_t viewId, const std::string& method, CallRecipients recipients,
                  const std::vector<CallArgument>& arguments, int targetActor = 0);
    // Queues this object's transform for the next stream packet (sent unreliably, quantised to 1/128 m).
    void StreamTransform(uint32_t viewId, Vec3 position, Quat rotation);
    // Transform updates per second the room service asks for (from its configuration).
    int StreamRateHz() const { return streamRateHz_; }

    // ---- events ----
    int AddListener(std::function<void(const RoomEvent&)> listener);
    void RemoveListener(int id);
    // Main thread, once per frame: updates the state above and calls listeners with every queued event.
    void DispatchEvents();

    // Sends raw bytes as one reliable packet (load tests and tests of the server's defences).
    void SendRawForTesting(std::vector<uint8_t> packet);

private:
    struct Io;
    void Post(std::function<void(Io&)> command);
    void Apply(RoomEvent& event);

    ClientState state_ = ClientState::Disconnected;
    std::string region_;
    std::string nickname_;
    int streamRateHz_ = 20;
    std::map<std::string, RoomListing> lobbyRooms_;
    CurrentRoom room_;
    uint32_t nextViewSequence_ = 0;
    int connection_ = 0;
    std::map<int, std::function<void(const RoomEvent&)>> listeners_;
    int nextListener_ = 1;

    std::unique_ptr<Io> io_;
};

// STRIKEFEED_ROOMS_ADDRESS: "host:port" for every region, or "eu=host:port,us=host:port,...".
// Empty when unset (the game then runs its own server on loopback).
std::string ConfiguredRoomsAddress();
// The address for `region` in such a text; empty when it names none.
std::string AddressForRegion(const std::string& configured, const std::string& region);

}  // namespace engine::net
