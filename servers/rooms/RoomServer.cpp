/*
 * Hosts one process's rooms over ENet: it signs clients in by ticket, lists rooms, and relays
 * calls, objects and transforms between the members of a room. Bind must succeed before Run, whose
 * loop calls every handler on its own thread; the handlers take no locks. A packet passes from
 * Service to OnReceive, which checks rate, size and channel, then through Handle to the handler
 * for its type. Room changes go to the directory through PublishRoom and mark the region, and
 * RefreshLobby later sends lobby clients the differences. Clients and rooms point at each other
 * with raw pointers, so a client must leave its room before it is destroyed.
 */
#include "servers/rooms/RoomServer.h"

#include <enet/enet.h>
#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "engine/core/Log.h"

namespace rooms {

using namespace wire;

namespace {

// Steady time for deadlines and rate limits, so a change of the system clock neither stalls nor
// rushes them.
double NowSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Wall-clock time, needed for checking tickets, where a steady clock's arbitrary starting point
// would be useless.
int64_t UnixSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string PeerAddress(const ENetPeer* peer) {
    char host[64] = "?";
    enet_address_get_host_ip(&peer->address, host, sizeof host);
    return std::string(host) + ":" + std::to_string(peer->address.port);
}

using PasswordHash = std::array<unsigned char, 32>;

// Gives 32 bytes for a password of any length, so a room need not keep the plain text and a join
// compares two values of equal size.
PasswordHash HashPassword(const std::string& password) {
    PasswordHash hash{};
    crypto_generichash(hash.data(), hash.size(), reinterpret_cast<const unsigned char*>(password.data()),
                       password.size(), nullptr, 0);
    return hash;
}

// The length is counted in bytes, not characters. The cast matters where char is signed: the UTF-8
// byte 0xC3 would read as -61, fall below 0x20 and be refused as a control character.
bool ValidName(const std::string& name) {
    if (name.empty() || name.size() > kMaxNameBytes) return false;
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

}  // namespace

// One ENet host on one endpoint. Regions configured with the same endpoint share it, so a client
// has to name its region in the hello.
struct RoomServer::Listener {
    ENetHost* host = nullptr;
    Endpoint endpoint;
    std::vector<std::string> regions;
    std::string advertised;  // host:port given in redirects
    bool Serves(const std::string& region) const {
        return std::find(regions.begin(), regions.end(), region) != regions.end();
    }
};

// One connection, owned by clients_ under its ENet peer. While the client is in a room, room is
// set, actor is its number there and the room's members point back to it; outside a room they are
// null and 0.
struct RoomServer::Client {
    ENetPeer* peer = nullptr;
    Listener* listener = nullptr;
    std::string address;
    bool welcomed = false;
    std::string region;
    std::string userId;
    std::string nickname;
    bool inLobby = false;
    Room* room = nullptr;
    int32_t actor = 0;
    double connectedAt = 0;
    // What is left of the message allowance; OnReceive refills it from the time passed since
    // refilledAt.
    double tokens = 0;
    double refilledAt = 0;
    // Not reset once set, so a connection that keeps sending too fast is logged a single time.
    bool warnedRate = false;
};

// What the server knows of a networked object: who owns it, which calls only the owner may send,
// and its last transform. A set dirty flag means that transform has not yet gone out with a stream
// tick.
struct RoomServer::Object {
    uint32_t viewId = 0;
    int32_t owner = 0;
    std::set<std::string> ownerOnly;
    std::optional<PackedTransform> transform;
    bool dirty = false;
};

// A message kept for late joiners: an object's creation or a call sent to late joiners, in send order.
struct RoomServer::KeptMessage {
    // Ties the packet to its object, so that RemoveObject can discard the creation and the later
    // calls together.
    uint32_t viewId = 0;
    std::vector<uint8_t> packet;
};

// Owned by rooms_ and destroyed when its last member leaves. Its members are borrowed pointers
// into clients_.
struct RoomServer::Room {
    std::string region;
    std::string name;
    Listener* listener = nullptr;
    uint8_t maxPlayers = 0;
    bool open = true;
    bool visible = true;
    std::optional<PasswordHash> password;
    Properties properties;
    // Names of the properties the lobby may see; the others reach only those who enter.
    std::vector<std::string> lobbyKeys;
    std::vector<Client*> members;  // in joining order: the first is the longest present
    // Grows with each entry and is not reused, so a newcomer is not mistaken for a player who
    // left.
    int32_t nextActor = 1;
    int32_t master = 0;
    std::string scene;
    std::map<uint32_t, Object> objects;
    std::deque<KeptMessage> kept;
    // Lets a stream tick skip a room without looking through its objects.
    bool streamsDirty = false;
};

RoomServer::RoomServer(RoomsConfig config, std::unique_ptr<RoomDirectory> directory, BoxKeyPair keys,
                       tickets::PublicKey ticketKey, std::string processId)
    : config_(std::move(config)),
      directory_(std::move(directory)),
      keys_(keys),
      ticketKey_(ticketKey),
      processId_(std::move(processId)) {
    if (enet_initialize() != 0) throw std::runtime_error("ENet failed to initialise");
}

// Names are released first, so the directory stops offering these rooms. The peers are then told
// at once, since no loop is left to service a gradual disconnect, and ENet is shut down after its
// hosts are gone.
RoomServer::~RoomServer() {
    for (auto& [key, room] : rooms_)
        directory_->Release(room->region, room->name);
    for (auto& listener : listeners_) {
        if (!listener->host) continue;
        for (size_t i = 0; i < listener->host->peerCount; ++i)
            enet_peer_disconnect_now(&listener->host->peers[i], 0);
        enet_host_destroy(listener->host);
    }
    enet_deinitialize();
}

// Groups the regions by endpoint and opens one host for each. On failure it returns with the
// reason in error; listeners opened before that stay in listeners_ until the destructor closes
// them.
bool RoomServer::Bind(std::string& error) {
    std::map<Endpoint, std::vector<std::string>> byEndpoint;
    for (auto& [region, endpoint] : config_.regions)
        byEndpoint[endpoint].push_back(region);
    for (auto& [endpoint, regions] : byEndpoint) {
        auto listener = std::make_unique<Listener>();
        ENetAddress address{};
        if (enet_address_set_host(&address, endpoint.host.c_str()) != 0) {
            error = "The host " + endpoint.host + " cannot be resolved.";
            return false;
        }
        address.port = static_cast<enet_uint16>(endpoint.port);
        // The two zeros leave the bandwidth unlimited in both directions.
        listener->host =
            enet_host_create(&address, static_cast<size_t>(config_.maxPeers), kChannelCount, 0, 0);
        if (!listener->host) {
            error = "Cannot listen on " + endpoint.Text() + ".";
            return false;
        }
        // ENet refuses larger packets itself, before they are reassembled.
        listener->host->maximumPacketSize = kMaxPacketBytes;
        // With port 0 the system picks the port, so the real one is read back for Endpoints and
        // for redirects.
        ENetAddress bound{};
        enet_socket_get_address(listener->host->socket, &bound);
        listener->endpoint = endpoint;
        listener->endpoint.port = bound.port;
        listener->regions = regions;
        // Other processes send players to this address, so advertiseHost replaces the listening
        // host when clients must reach the machine under another name.
        listener->advertised = (config_.advertiseHost.empty() ? endpoint.host : config_.advertiseHost) + ":" +
                               std::to_string(bound.port);
        listeners_.push_back(std::move(listener));
    }
    return true;
}

std::vector<RoomServer::BoundEndpoint> RoomServer::Endpoints() const {
    std::vector<BoundEndpoint> out;
    for (auto& l : listeners_)
        out.push_back({l->endpoint, l->regions});
    return out;
}

// One pass waits for traffic, services the sockets, sends lobby changes and then runs whatever
// timer is due. A streamRateHz of 20 gives a stream period of 0.05 s.
void RoomServer::Run() {
    double streamPeriod = 1.0 / config_.streamRateHz;
    double nextStream = NowSeconds() + streamPeriod;
    double refreshPeriod = config_.directoryRefreshMs / 1000.0;
    double nextRefresh = NowSeconds() + refreshPeriod;
    double nextHousekeeping = NowSeconds() + 1.0;
    // select needs the highest descriptor. The listeners do not change while the loop runs, so it
    // is found once.
    ENetSocket highest = 0;
    for (auto& l : listeners_)
        highest = std::max(highest, l->host->socket);
    while (!stopping_) {
        double now = NowSeconds();
        // Negative when a timer is overdue, which the clamp turns into a poll without waiting. A
        // deadline 0.25 s away still waits just 10 ms.
        double wait = std::min({nextStream, nextRefresh, nextHousekeeping}) - now;
        ENetSocketSet readable;
        ENET_SOCKETSET_EMPTY(readable);
        for (auto& l : listeners_)
            ENET_SOCKETSET_ADD(readable, l->host->socket);
        // ENet's own timers (resends, pings) need servicing too: never sleep past 10 ms.
        int waitMs = static_cast<int>(std::clamp(wait * 1000.0, 0.0, 10.0));
        enet_socketset_select(highest, &readable, nullptr, static_cast<enet_uint32>(waitMs));
        // Each listener is serviced whatever select reported, because resends and timeouts fall
        // due without incoming traffic.
        for (auto& l : listeners_)
            Service(*l);
        // Refreshing after all packets are handled merges the changes: ten joins in one region
        // during a pass cause one lobby update.
        for (auto region : dirtyRegions_)
            RefreshLobby(region);
        dirtyRegions_.clear();
        now = NowSeconds();
        if (now >= nextStream) {
            FlushStreams();
            nextStream += streamPeriod;
            // Adding the period keeps the average rate steady, but after a long stall the missed
            // ticks are dropped. With a period of 0.05, a tick due at 10.00 and a clock at 10.20,
            // the next would be 10.05, already past, so it becomes 10.25.
            if (nextStream < now) nextStream = now + streamPeriod;
        }
        if (now >= nextRefresh) {
            // Renews this process's sign of life, so directoryRefreshMs has to stay well under the
            // ten seconds a Redis process key lasts.
            directory_->KeepAlive();
            // Rooms changed by other processes do not mark dirtyRegions_ here, so this regular
            // look at the directory is how they reach the lobbies.
            for (auto& code : RegionCodes())
                if (config_.regions.count(code)) RefreshLobby(code);
            nextRefresh = now + refreshPeriod;
        }
        if (now >= nextHousekeeping) {
            Housekeeping();
            nextHousekeeping = now + 1.0;
        }
    }
}

void RoomServer::Service(Listener& listener) {
    ENetEvent event;
    // Bounded, so one busy endpoint cannot starve the others or the stream ticks.
    for (int i = 0; i < 4096 && enet_host_service(listener.host, &event, 0) > 0; ++i) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                OnConnect(listener, event.peer);
                break;
            case ENET_EVENT_TYPE_RECEIVE: {
                // A peer may have no client any more, for instance after Drop; its packet is then
                // ignored but must still be destroyed.
                auto found = clients_.find(event.peer);
                if (found != clients_.end())
                    OnReceive(*found->second, event.channelID, event.packet->data, event.packet->dataLength);
                // ENet hands a received packet over to the receiver. It is destroyed after
                // OnReceive because the data passed there points into it.
                enet_packet_destroy(event.packet);
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT: {
                auto found = clients_.find(event.peer);
                if (found != clients_.end()) OnDisconnect(*found->second);
                break;
            }
            case ENET_EVENT_TYPE_NONE:
                break;
        }
    }
    // Sends the answers queued by the handlers now. Packets queued later in the pass leave with
    // the next service call.
    enet_host_flush(listener.host);
}

void RoomServer::OnConnect(Listener& listener, ENetPeer* peer) {
    auto client = std::make_unique<Client>();
    client->peer = peer;
    client->listener = &listener;
    client->address = PeerAddress(peer);
    client->connectedAt = client->refilledAt = NowSeconds();
    // The allowance starts full, at two seconds' worth, so the burst of messages after connecting
    // is not cut.
    client->tokens = 2.0 * config_.messagesPerSecond;
    // ENet gives up on a peer that leaves reliable packets unacknowledged for idleTimeoutMs, and
    // may do so from half of that on. The zero keeps ENet's default for the remaining limit.
    enet_peer_timeout(peer, 0, static_cast<enet_uint32>(config_.idleTimeoutMs / 2),
                      static_cast<enet_uint32>(config_.idleTimeoutMs));
    clients_[peer] = std::move(client);
}

// The client leaves its room before it is erased, since the room's member list holds a raw pointer
// to it. The reference is dead on return.
void RoomServer::OnDisconnect(Client& client) {
    if (client.room) RemoveMember(*client.room, client);
    clients_.erase(client.peer);
}

// Ends a connection that broke the protocol, while Refuse turns down a request and keeps the
// connection. The client is destroyed here, so callers must return without using it again.
void RoomServer::Drop(Client& client, const std::string& why) {
    engine::log::Warning("dropping " + client.address +
                         (client.userId.empty() ? "" : " (" + client.userId + ")") + ": " + why);
    // Copied out first, because OnDisconnect destroys the client that holds it.
    ENetPeer* peer = client.peer;
    OnDisconnect(client);
    enet_peer_disconnect_now(peer, 0);
}

void RoomServer::OnReceive(Client& client, uint8_t channel, const uint8_t* data, size_t size) {
    double now = NowSeconds();
    // Refills the allowance by elapsed time up to two seconds' worth. At 50 messages a second the
    // cap is 100, and a client with 20 left that was quiet for 0.1 s comes to 25.
    client.tokens = std::min(2.0 * config_.messagesPerSecond,
                             client.tokens + (now - client.refilledAt) * config_.messagesPerSecond);
    client.refilledAt = now;
    // The excess is discarded before it is decoded, on the reliable channel too, so a flood costs
    // little work.
    if (client.tokens < 1) {
        if (!client.warnedRate)
            engine::log::Warning(client.address + " sends faster than " +
                                 std::to_string(config_.messagesPerSecond) +
                                 " messages a second; the excess is discarded");
        client.warnedRate = true;
        return;
    }
    client.tokens -= 1;
    if (channel == kReliableChannel && size > static_cast<size_t>(config_.maxMessageBytes))
        return Drop(client, "a message of " + std::to_string(size) + " bytes, over the bound of " +
                                std::to_string(config_.maxMessageBytes));
    auto decoded = Decode(std::span<const uint8_t>(data, size));
    if (!decoded.message) return Drop(client, decoded.error);
    // Transforms belong on the stream channel and everything else on the reliable one. The test
    // fails in both directions: a stream sent reliably, or any other message sent as a stream.
    bool stream = std::holds_alternative<StreamUp>(*decoded.message);
    if (stream != (channel == kStreamChannel))
        return Drop(client, "a message on the wrong channel " + std::to_string(channel));
    Handle(client, *decoded.message);
}

void RoomServer::Handle(Client& client, Message& message) {
    // Until a hello is accepted there is no region or user id, so no other handler may run.
    if (!client.welcomed) {
        if (auto* hello = std::get_if<Hello>(&message)) return OnHello(client, *hello);
        return Drop(client, "a message before hello");
    }
    std::visit(
        [&](auto& m) {
            using T = std::decay_t<decltype(m)>;
            // Picks the handler by message type at compile time. Types that decode but have no
            // branch are those the server itself sends, and a client sending one is dropped. Some
            // branches destroy the client, so nothing may use it after the visit.
            if constexpr (std::is_same_v<T, Hello>)
                Drop(client, "a second hello");
            else if constexpr (std::is_same_v<T, EnterLobby>)
                OnEnterLobby(client);
            else if constexpr (std::is_same_v<T, CreateRoom>)
                OnCreateRoom(client, m);
            else if constexpr (std::is_same_v<T, JoinRoom>)
                OnJoinRoom(client, m);
            else if constexpr (std::is_same_v<T, LeaveRoom>)
                OnLeaveRoom(client);
            else if constexpr (std::is_same_v<T, SetRoomFlags>)
                OnSetRoomFlags(client, m);
            else if constexpr (std::is_same_v<T, LoadScene>)
                OnLoadScene(client, m);
            else if constexpr (std::is_same_v<T, CreateObject>)
                OnCreateObject(client, m);
            else if constexpr (std::is_same_v<T, wire::RemoveObject>)
                OnRemoveObject(client, m);
            else if constexpr (std::is_same_v<T, SendCall>)
                OnSendCall(client, m);
            else if constexpr (std::is_same_v<T, StreamUp>)
                OnStreamUp(client, m);
            else if constexpr (std::is_same_v<T, SetNickname>)
                OnSetNickname(client, m);
            else
                Drop(client, "a message only the server sends");
        },
        message);
}

void RoomServer::Send(Client& client, const Message& message) {
    SendEncoded(client, Encode(message), true);
}

// Takes encoded bytes so that a message for many clients is encoded once. The reliable flag
// chooses both delivery and channel, which keeps the split that OnReceive demands of clients.
void RoomServer::SendEncoded(Client& client, const std::vector<uint8_t>& packet, bool reliable) {
    ENetPacket* p =
        enet_packet_create(packet.data(), packet.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    // ENet owns the packet only if the send succeeds; after a failure it would leak unless
    // destroyed here.
    if (enet_peer_send(client.peer, reliable ? kReliableChannel : kStreamChannel, p) != 0)
        enet_packet_destroy(p);
}

// A null except reaches every member, including the one whose request caused the message.
void RoomServer::Broadcast(Room& room, const Message& message, const Client* except) {
    auto packet = Encode(message);
    for (Client* member : room.members)
        if (member != except) SendEncoded(*member, packet, true);
}

// An empty message is replaced by the standard text for the reason. The client stays connected and
// may try again.
void RoomServer::Refuse(Client& client, Operation operation, Refusal reason, std::string message) {
    Send(client, Refused{operation, reason, message.empty() ? RefusalText(reason) : std::move(message)});
}

// Checks version, region and ticket in that order, and sets the client's identity only after all
// three pass. The user id is taken from the verified ticket, not from anything the client says of
// itself.
void RoomServer::OnHello(Client& client, Hello& hello) {
    auto refuse = [&](Refusal reason, const std::string& message) {
        Send(client, Goodbye{reason, message});
        engine::log::Info("refused " + client.address + ": " + message);
        // Let the goodbye go out before the connection closes.
        enet_peer_disconnect_later(client.peer, 0);
        client.welcomed = false;
    };
    if (hello.version != kProtocolVersion)
        return refuse(Refusal::WrongVersion, "The room service speaks version " +
                                                 std::to_string(kProtocolVersion) + ", the game " +
                                                 std::to_string(hello.version) + ".");
    // The region picks the lobby and the rooms this client sees, so it must be one that the
    // connected endpoint serves.
    if (!client.listener->Serves(hello.region))
        return refuse(Refusal::RegionNotServed,
                      "This address does not serve the region \"" + hello.region + "\".");
    auto verdict = tickets::VerifyTicket(hello.ticket, ticketKey_, UnixSeconds());
    if (verdict.check != tickets::TicketCheck::Valid)
        return refuse(Refusal::BadTicket, verdict.check == tickets::TicketCheck::Expired
                                              ? "The sign-in ticket has expired; sign in again."
                                              : "The sign-in ticket is not valid; sign in again.");
    client.welcomed = true;
    client.region = hello.region;
    // The claims are cut to the wire bound for names, because user id and nickname go into
    // messages to other players.
    client.userId = verdict.claims.userId.substr(0, kMaxNameBytes);
    // An unusable nickname does not refuse the player; the display name from the ticket takes its
    // place.
    client.nickname =
        ValidName(hello.nickname) ? hello.nickname : verdict.claims.displayName.substr(0, kMaxNameBytes);
    Welcome welcome;
    welcome.region = client.region;
    welcome.nickname = client.nickname;
    welcome.userId = client.userId;
    // Clients seal room passwords with this key, and OpenPassword opens them with the matching
    // secret key.
    std::copy(keys_.publicKey.begin(), keys_.publicKey.end(), welcome.serverKey.begin());
    welcome.streamRateHz = static_cast<uint16_t>(config_.streamRateHz);
    Send(client, welcome);
}

// Builds what the lobby may see of a room: whether it has a password but not which, and only the
// properties named in lobbyKeys, in that order. A key with no matching property is left out.
wire::LobbyRoom RoomServer::LobbyView(const Room& room) const {
    LobbyRoom view;
    view.name = room.name;
    view.players = static_cast<uint8_t>(room.members.size());
    view.maxPlayers = room.maxPlayers;
    view.open = room.open;
    view.locked = room.password.has_value();
    for (auto& key : room.lobbyKeys)
        for (auto& [k, v] : room.properties)
            if (k == key) view.properties.emplace_back(k, v);
    return view;
}

// Must follow a change to the members, flags or anything else LobbyView shows. The directory is
// written at once, while lobby clients hear of it when the loop next refreshes the region.
void RoomServer::PublishRoom(Room& room) {
    DirectoryEntry entry{LobbyView(room), room.visible, room.listener->advertised, processId_};
    directory_->Update(room.region, entry);
    dirtyRegions_.insert(room.region);
}

void RoomServer::OnEnterLobby(Client& client) {
    if (client.room) return Refuse(client, Operation::Room, Refusal::AlreadyInRoom);
    client.inLobby = true;
    // The whole list, in packets of at most kMaxRoomsPerList rooms; the first says it is complete.
    auto& listed = listed_[client.region];
    RoomList list{true, {}};
    for (auto& [name, room] : listed) {
        list.rooms.push_back(room);
        if (list.rooms.size() == kMaxRoomsPerList) {
            Send(client, list);
            list = RoomList{false, {}};
        }
    }
    // An empty lobby still gets one packet, because complete is still true, and the client learns
    // there are no rooms. If the rooms exactly fill a packet, the leftover list is empty and no
    // longer complete, so nothing more is sent.
    if (list.complete || !list.rooms.empty()) Send(client, list);
}

// Compares the directory's current rooms with the snapshot last announced and sends only new,
// changed and removed ones. The snapshot is replaced even when no client is in the lobby, ready
// for the next to enter.
void RoomServer::RefreshLobby(const std::string& region) {
    std::map<std::string, LobbyRoom> now;
    for (auto& entry : directory_->List(region))
        if (entry.visible) now[entry.room.name] = entry.room;
    // Tested after List, because that call is what discovers a lost connection.
    if (!directory_->Healthy())  // the shared directory is away: list this process's own rooms at least
        for (auto& [key, room] : rooms_)
            if (room->region == region && room->visible) now[room->name] = LobbyView(*room);
    auto& before = listed_[region];
    std::vector<LobbyRoom> changes;
    for (auto& [name, room] : now) {
        auto found = before.find(name);
        if (found == before.end() || !(found->second == room)) changes.push_back(room);
    }
    for (auto& [name, room] : before)
        if (!now.count(name)) {
            LobbyRoom gone = room;
            // A vanished room is announced by its last known state with this mark. Hidden rooms
            // come this way too, as they are missing from now.
            gone.removed = true;
            changes.push_back(gone);
        }
    before = std::move(now);
    if (changes.empty()) return;
    std::vector<RoomList> packets;
    // Cuts the changes into packets: with a bound of 3, seven changes would go out as 3, 3 and 1.
    // None is marked complete, since they add to a list the client already has.
    for (size_t at = 0; at < changes.size(); at += kMaxRoomsPerList) {
        RoomList list{false, {}};
        list.rooms.assign(
            changes.begin() + static_cast<std::ptrdiff_t>(at),
            changes.begin() + static_cast<std::ptrdiff_t>(std::min(changes.size(), at + kMaxRoomsPerList)));
        packets.push_back(std::move(list));
    }
    for (auto& packet : packets) {
        auto bytes = Encode(packet);
        for (auto& [peer, client] : clients_)
            if (client->inLobby && client->region == region) SendEncoded(*client, bytes, true);
    }
}

// Call it once the client is among the members and has its actor number, or the description will
// lack the player it is meant for.
wire::EnteredRoom RoomServer::Describe(const Room& room, const Client& client, bool created) const {
    EnteredRoom entered;
    entered.name = room.name;
    entered.created = created;
    entered.localActor = client.actor;
    entered.masterActor = room.master;
    entered.maxPlayers = room.maxPlayers;
    entered.open = room.open;
    entered.visible = room.visible;
    entered.locked = room.password.has_value();
    entered.properties = room.properties;
    for (const Client* member : room.members)
        entered.members.push_back({member->actor, member->nickname, member->userId});
    entered.scene = room.scene;
    return entered;
}

// Everything that can refuse is checked before the room enters rooms_ or the client changes, so a
// refused creation leaves the player where it was.
void RoomServer::OnCreateRoom(Client& client, CreateRoom& create) {
    if (client.room) return Refuse(client, Operation::Create, Refusal::AlreadyInRoom);
    if (!ValidName(create.name))
        return Refuse(client, Operation::Create, Refusal::BadRequest,
                      "A room needs a name of 1 to 64 bytes.");
    if (rooms_.size() >= static_cast<size_t>(config_.maxRooms))
        return Refuse(client, Operation::Create, Refusal::Unavailable,
                      "This room server holds all the rooms it can.");
    std::optional<PasswordHash> password;
    if (!create.sealedPassword.empty()) {
        auto opened = OpenPassword(create.sealedPassword, keys_);
        if (!opened)
            return Refuse(client, Operation::Create, Refusal::BadRequest,
                          "The room's password does not open.");
        password = HashPassword(*opened);
    }
    auto room = std::make_unique<Room>();
    room->region = client.region;
    room->name = create.name;
    room->listener = client.listener;
    // Zero asks for the configured default. The result is held between 1 and maxRoomPlayers, so a
    // request for 200 where the limit is 16 gives 16.
    int max = create.maxPlayers == 0 ? config_.defaultMaxPlayers : create.maxPlayers;
    room->maxPlayers = static_cast<uint8_t>(std::clamp(max, 1, config_.maxRoomPlayers));
    room->open = create.open;
    room->visible = create.visible;
    room->password = password;
    room->properties = std::move(create.properties);
    room->lobbyKeys = std::move(create.lobbyKeys);
    // Claimed before the creator is a member, so this entry shows no players; PublishRoom below
    // replaces it with the true count.
    DirectoryEntry entry{LobbyView(*room), room->visible, client.listener->advertised, processId_};
    // The local map is asked first, which spares a directory call for a name already held here. A
    // false from Claim is answered as a taken name.
    if (rooms_.count({room->region, room->name}) || !directory_->Claim(room->region, entry))
        return Refuse(client, Operation::Create, Refusal::NameTaken);
    // The room stays at the same address when its owning pointer moves into the map, so this
    // reference and the pointers clients keep remain valid.
    Room& r = *room;
    rooms_[{r.region, r.name}] = std::move(room);
    client.inLobby = false;
    client.room = &r;
    client.actor = r.nextActor++;
    r.master = client.actor;
    r.members.push_back(&client);
    Send(client, Describe(r, client, true));
    PublishRoom(r);
    engine::log::Info(client.nickname + " created room \"" + r.name + "\" in " + r.region);
}

// A room hosted here is entered; one that the directory places in another process gives a
// redirect, and the client must connect there itself. The joiner's state changes only after the
// open, size and password checks.
void RoomServer::OnJoinRoom(Client& client, JoinRoom& join) {
    if (client.room) return Refuse(client, Operation::Join, Refusal::AlreadyInRoom);
    auto found = rooms_.find({client.region, join.name});
    if (found == rooms_.end()) {
        auto elsewhere = directory_->Find(client.region, join.name);
        // An entry naming this process without a room in rooms_ is answered as missing, since a
        // redirect would send the player straight back here.
        if (elsewhere && elsewhere->process != processId_ && !elsewhere->address.empty())
            return Send(client, Redirect{join.name, elsewhere->address});
        return Refuse(client, Operation::Join, Refusal::NoSuchRoom);
    }
    Room& room = *found->second;
    if (!room.open) return Refuse(client, Operation::Join, Refusal::RoomClosed);
    if (room.members.size() >= room.maxPlayers) return Refuse(client, Operation::Join, Refusal::RoomFull);
    if (room.password) {
        auto opened = join.sealedPassword.empty() ? std::optional<std::string>()
                                                  : OpenPassword(join.sealedPassword, keys_);
        // Compares hashes in constant time, so the duration does not tell how many leading bytes
        // matched. A missing password and one that does not open get the same refusal as a wrong
        // one.
        if (!opened || sodium_memcmp(HashPassword(*opened).data(), room.password->data(), 32) != 0)
            return Refuse(client, Operation::Join, Refusal::WrongPassword);
    }
    client.inLobby = false;
    client.room = &room;
    client.actor = room.nextActor++;
    // Announced before the joiner is added, so the others hear of it and the joiner does not.
    // Describe comes after the addition and therefore lists the joiner too.
    Broadcast(room, MemberJoined{{client.actor, client.nickname, client.userId}}, nullptr);
    room.members.push_back(&client);
    Send(client, Describe(room, client, false));
    // The late joiner rebuilds the room from what was kept, in the order it was sent.
    for (auto& kept : room.kept)
        SendEncoded(client, kept.packet, true);
    // Kept creation messages carry the starting positions, so the latest transforms follow them.
    // They go reliably, because an object that stays still would not be streamed again to correct
    // a loss.
    StreamDown last;
    for (auto& [id, object] : room.objects)
        if (object.transform) {
            last.entries.push_back({id, *object.transform});
            if (last.entries.size() == kMaxTransformsPerBatch) {
                SendEncoded(client, Encode(last), true);
                last.entries.clear();
            }
        }
    if (!last.entries.empty()) SendEncoded(client, Encode(last), true);
    PublishRoom(room);
}

// The client stays connected but does not return to the lobby by itself; it has to send EnterLobby
// again.
void RoomServer::OnLeaveRoom(Client& client) {
    if (!client.room) return Refuse(client, Operation::Room, Refusal::NotInRoom);
    RemoveMember(*client.room, client);
    Send(client, LeftRoom{});
}

// The single way out of a room, shared by leaving, disconnecting and being dropped. With members
// left, they hear of the removed objects first, then of the departure, then of a new master.
void RoomServer::RemoveMember(Room& room, Client& client) {
    room.members.erase(std::remove(room.members.begin(), room.members.end(), &client), room.members.end());
    client.room = nullptr;
    int32_t actor = client.actor;
    client.actor = 0;
    if (room.members.empty()) {
        directory_->Release(room.region, room.name);
        dirtyRegions_.insert(room.region);
        engine::log::Info("room \"" + room.name + "\" in " + room.region + " closed: its last player left");
        // This destroys the room, so the room reference must not be used past this point.
        rooms_.erase({room.region, room.name});
        return;
    }
    // The ids are gathered first because RemoveObject erases from the map that would otherwise
    // still be iterated.
    std::vector<uint32_t> owned;
    for (auto& [id, object] : room.objects)
        if (object.owner == actor) owned.push_back(id);
    for (uint32_t id : owned)
        RemoveObject(room, id);
    Broadcast(room, MemberLeft{actor}, nullptr);
    if (room.master == actor) {
        // The longest present member takes over: if actors 1, 2 and 3 are inside and master 1
        // leaves, 2 becomes master.
        room.master = room.members.front()->actor;
        Broadcast(room, MasterChanged{room.master}, nullptr);
    }
    PublishRoom(room);
}

// Kept calls go along with the object, or a late joiner would receive calls for a view it was
// never told to create. The owner is notified as well as the others.
void RoomServer::RemoveObject(Room& room, uint32_t viewId) {
    room.objects.erase(viewId);
    std::erase_if(room.kept, [viewId](const KeptMessage& k) { return k.viewId == viewId; });
    Broadcast(room, ObjectRemoved{viewId}, nullptr);
}

void RoomServer::OnSetRoomFlags(Client& client, const SetRoomFlags& flags) {
    if (!client.room) return Refuse(client, Operation::Room, Refusal::NotInRoom);
    Room& room = *client.room;
    if (room.master != client.actor) return Refuse(client, Operation::Room, Refusal::NotMaster);
    room.open = flags.open;
    room.visible = flags.visible;
    // The master is included, so its own view of the flags is confirmed by the server.
    Broadcast(room, RoomFlags{room.open, room.visible}, nullptr);
    PublishRoom(room);
}

void RoomServer::OnLoadScene(Client& client, const LoadScene& load) {
    if (!client.room) return Refuse(client, Operation::Room, Refusal::NotInRoom);
    Room& room = *client.room;
    if (room.master != client.actor) return Refuse(client, Operation::Room, Refusal::NotMaster);
    if (!ValidName(load.scene))
        return Refuse(client, Operation::Room, Refusal::BadRequest, "A scene needs a name.");
    // Stored so that Describe can tell later joiners which scene to load. The master is left out
    // of the broadcast because it asked for the change itself.
    room.scene = load.scene;
    Broadcast(room, SceneChanged{room.scene}, &client);
}

void RoomServer::OnCreateObject(Client& client, CreateObject& create) {
    if (!client.room) return Refuse(client, Operation::Room, Refusal::NotInRoom);
    Room& room = *client.room;
    // A view id carries its creator's actor number, so players can pick ids without asking the
    // server and still not collide. Its low 20 bits must not be zero; 0x300000, for example, is
    // refused.
    if (ViewCreator(create.viewId) != client.actor || (create.viewId & 0xFFFFFu) == 0)
        return Refuse(client, Operation::Room, Refusal::BadRequest,
                      "View id " + std::to_string(create.viewId) + " is not one of this player's.");
    if (room.objects.count(create.viewId))
        return Refuse(client, Operation::Room, Refusal::BadRequest,
                      "View id " + std::to_string(create.viewId) + " is taken.");
    if (!ValidName(create.templateName))
        return Refuse(client, Operation::Room, Refusal::BadRequest,
                      "A networked object needs a template name.");
    if (room.objects.size() >= static_cast<size_t>(config_.maxObjectsPerRoom))
        return Refuse(client, Operation::Room, Refusal::Unavailable,
                      "The room holds all the objects it can.");
    Object& object = room.objects[create.viewId];
    object.viewId = create.viewId;
    object.owner = client.actor;
    object.ownerOnly.insert(create.ownerOnlyCalls.begin(), create.ownerOnlyCalls.end());
    // Gives late joiners a position even if the object never moves. It is not marked dirty, since
    // the creation message already carries the position.
    object.transform = PackTransform(create.position, create.rotation);
    ObjectCreated created{create.viewId, client.actor, create.templateName, create.position, create.rotation};
    auto packet = Encode(created);
    // The same bytes serve present members and late joiners. The entry also counts towards the
    // bound that OnSendCall puts on kept messages.
    room.kept.push_back({create.viewId, packet});
    for (Client* member : room.members)
        if (member != &client) SendEncoded(*member, packet, true);
}

void RoomServer::OnRemoveObject(Client& client, const wire::RemoveObject& remove) {
    if (!client.room) return Refuse(client, Operation::Room, Refusal::NotInRoom);
    Room& room = *client.room;
    auto found = room.objects.find(remove.viewId);
    if (found == room.objects.end()) return;  // already gone: removals cross on the wire
    // Ownership decides here, so even the room's master cannot remove another player's object.
    if (found->second.owner != client.actor)
        return Refuse(
            client, Operation::Room, Refusal::NotOwner,
            "Only its owner may remove the object with view id " + std::to_string(remove.viewId) + ".");
    RemoveObject(room, remove.viewId);
}

// Relays a call without interpreting its arguments. Any member may call on any object, except for
// the methods the owner reserved when creating it.
void RoomServer::OnSendCall(Client& client, SendCall& call) {
    if (!client.room) return Refuse(client, Operation::Room, Refusal::NotInRoom);
    Room& room = *client.room;
    if (!ValidName(call.method)) return Drop(client, "a call with no method name");
    // A creator of 0 marks a view that no player made. There is no object record for it, so
    // neither existence nor ownership is checked.
    bool sceneView = ViewCreator(call.viewId) == 0;
    if (!sceneView) {
        auto found = room.objects.find(call.viewId);
        if (found == room.objects.end()) return;  // its object went while the call was on its way
        if (found->second.owner != client.actor && found->second.ownerOnly.count(call.method))
            return Refuse(client, Operation::Room, Refusal::NotOwner,
                          "Only its owner may send \"" + call.method + "\" on view " +
                              std::to_string(call.viewId) + ".");
    }
    // The name and arguments are moved out, so call.method must not be read below this line.
    CallDelivered delivered{call.viewId, std::move(call.method), client.actor, std::move(call.arguments)};
    auto packet = Encode(delivered);
    // The sender runs its own copy of a call to everyone at once; the server never echoes it back.
    switch (call.recipients) {
        // A target who has already left matches nobody and the call disappears quietly. The sender
        // is not excluded here, so a call aimed at itself does come back.
        case Recipients::OnePlayer:
            for (Client* member : room.members)
                if (member->actor == call.targetActor) SendEncoded(*member, packet, true);
            return;
        case Recipients::EveryoneAndLateJoiners:
        case Recipients::OthersAndLateJoiners:
            // The bound is checked before anything is sent, so a refused call reaches nobody and
            // present and late players do not drift apart. Kept object creations count here as
            // well.
            if (room.kept.size() >= static_cast<size_t>(config_.maxKeptCallsPerRoom))
                return Refuse(client, Operation::Room, Refusal::Unavailable,
                              "The room keeps all the calls for late joiners it can.");
            room.kept.push_back({call.viewId, packet});
            break;
        case Recipients::Everyone:
        case Recipients::Others:
            break;
    }
    for (Client* member : room.members)
        if (member != &client) SendEncoded(*member, packet, true);
}

// Only records the newest transform; FlushStreams sends it. Several updates to one object within a
// tick therefore go out as one, holding the last.
void RoomServer::OnStreamUp(Client& client, const StreamUp& stream) {
    if (!client.room) return;  // unreliable: a stream may still arrive after leaving
    Room& room = *client.room;
    for (auto& entry : stream.entries) {
        auto found = room.objects.find(entry.viewId);
        // Skipped without an answer, because the object may have been removed while this
        // unreliable packet was on its way.
        if (found == room.objects.end() || found->second.owner != client.actor) continue;
        found->second.transform = entry.transform;
        found->second.dirty = true;
        room.streamsDirty = true;
    }
}

// Works outside a room too. Inside one, MemberJoined is sent again with the same actor number, so
// receivers must treat a known actor as renamed, not as a second player.
void RoomServer::OnSetNickname(Client& client, const SetNickname& nickname) {
    if (!ValidName(nickname.nickname))
        return Refuse(client, Operation::Room, Refusal::BadRequest, "A nickname needs 1 to 64 bytes.");
    client.nickname = nickname.nickname;
    if (client.room)
        Broadcast(*client.room, MemberJoined{{client.actor, client.nickname, client.userId}}, nullptr);
}

// Collects each room's moved objects once, clearing their marks, and then builds a separate batch
// for each member. If two members each moved one object, each receives a single entry, the
// other's.
void RoomServer::FlushStreams() {
    for (auto& [key, room] : rooms_) {
        if (!room->streamsDirty) continue;
        room->streamsDirty = false;
        std::vector<std::pair<int32_t, StreamEntry>> changed;
        for (auto& [id, object] : room->objects)
            if (object.dirty) {
                object.dirty = false;
                // The transform can be read unchecked because OnStreamUp, which sets dirty, stores
                // a transform first.
                changed.push_back({object.owner, {id, *object.transform}});
            }
        // One packet per member per tick holds every object that moved, except the member's own.
        for (Client* member : room->members) {
            StreamDown down;
            for (auto& [owner, entry] : changed) {
                if (owner == member->actor) continue;
                down.entries.push_back(entry);
                if (down.entries.size() == kMaxTransformsPerBatch) {
                    // Full batches go out early to stay within the wire bound. They are
                    // unreliable, as a resent position would arrive after newer ones had replaced
                    // it.
                    SendEncoded(*member, Encode(down), false);
                    down.entries.clear();
                }
            }
            if (!down.entries.empty()) SendEncoded(*member, Encode(down), false);
        }
    }
}

void RoomServer::Housekeeping() {
    double now = NowSeconds();
    // Collected first because Drop erases from clients_, which would break the loop over that map.
    std::vector<Client*> silent;
    // Closes connections that never completed a hello, which ENet's timeout misses as long as the
    // peer keeps acknowledging. A client refused in OnHello is caught here too if its connection
    // lingers.
    for (auto& [peer, client] : clients_)
        if (!client->welcomed && now - client->connectedAt > config_.idleTimeoutMs / 1000.0)
            silent.push_back(client.get());
    for (Client* client : silent)
        Drop(*client, "no hello within " + std::to_string(config_.idleTimeoutMs) + " ms");
}

}  // namespace rooms
