/*
 * Runs the room service connection on a thread of its own and keeps the main thread's picture of
 * the lobby and room. Public requests are posted as commands to Io, whose loop runs them, sends
 * pending transforms and services ENet. Decoded server messages become RoomEvents stamped with a
 * connection number. DispatchEvents, called on the main thread, takes those events, updates the
 * client's state through Apply and then calls the listeners. Io's mutex guards the queues, pending
 * transforms and traffic totals that both threads use; the rest of Io belongs to the client's
 * thread.
 */
#include "engine/net/RoomClient.h"

#include <enet/enet.h>

#include <chrono>
#include <cstdlib>
#include <sstream>

#include "engine/core/Log.h"
#include "servers/shared/RoomPassword.h"

namespace engine::net {

namespace wire = rooms::wire;

namespace {

// Covers the whole way from dialling to the server's Welcome, not just the ENet handshake: Dial
// sets the deadline once and Pump checks it until the phase is Ready.
constexpr int kConnectTimeoutMs = 5000;
// Counted per JoinRoom request: redirects 1, 2 and 3 are followed and a fourth ends in
// JoinRefused, so servers that point at each other cannot keep a client going round for ever.
constexpr int kMaxRedirects = 3;

// ENet is initialised once per process, so several RoomClient objects share this flag.
std::once_flag enetOnce;

// The wire variant has its own integer and vector types, so those are converted by hand. The other
// alternatives are passed through as they are and must convert to wire::Value by themselves.
wire::Value ToWire(const CallArgument& a) {
    return std::visit(
        [](const auto& v) -> wire::Value {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, int>)
                return static_cast<int32_t>(v);
            else if constexpr (std::is_same_v<T, Vec3>)
                return wire::Float3{v.x, v.y, v.z};
            else if constexpr (std::is_same_v<T, Quat>)
                return wire::Float4{v.x, v.y, v.z, v.w};
            else
                return v;
        },
        a);
}

// Inverse of ToWire. The engine's Quat constructor takes w first while the wire keeps it last: the
// identity travels as 0, 0, 0, 1 and comes back as Quat(1, 0, 0, 0). Mixing up the two orders
// still compiles but gives a wrong rotation.
CallArgument FromWire(const wire::Value& v) {
    return std::visit(
        [](const auto& x) -> CallArgument {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, int32_t>)
                return static_cast<int>(x);
            else if constexpr (std::is_same_v<T, wire::Float3>)
                return Vec3(x.x, x.y, x.z);
            else if constexpr (std::is_same_v<T, wire::Float4>)
                return Quat(x.w, x.x, x.y, x.z);
            else
                return x;
        },
        v);
}

RoomListing ToListing(const wire::LobbyRoom& r) {
    RoomListing l;
    l.name = r.name;
    l.playerCount = r.players;
    l.maxPlayers = r.maxPlayers;
    l.isOpen = r.open;
    l.isLocked = r.locked;
    // Carried along because a partial room list uses it to have Apply delete the room.
    l.removed = r.removed;
    for (auto& [k, v] : r.properties)
        l.properties[k] = v;
    return l;
}

RoomMember ToMember(const wire::Member& m) {
    return RoomMember{m.actor, m.nickname, m.userId};
}

}  // namespace

// A missing key and a key stored with an empty value give the same result; look in properties
// itself to tell them apart.
std::string RoomListing::Property(const std::string& key) const {
    auto found = properties.find(key);
    return found == properties.end() ? std::string() : found->second;
}

// The pointer leads into members, so it holds only until that vector changes; Apply copies the
// entry before it erases anyone. Null when nobody has this number.
const RoomMember* CurrentRoom::Member(int actorNumber) const {
    for (auto& m : members)
        if (m.actorNumber == actorNumber) return &m;
    return nullptr;
}

// Everything the client's thread owns. Only `mutex` guards what both threads touch.
struct RoomClient::Io {
    // Both callbacks are called from Open on the client's thread, so they must not rely on running
    // on the main thread.
    AddressResolver resolve;
    TicketSource ticketSource;

    std::mutex mutex;
    std::condition_variable wake;
    // Filled by Post and run in posting order by Loop, after the lock is released.
    std::deque<std::function<void(Io&)>> commands;
    std::vector<RoomEvent> events;
    std::map<uint32_t, wire::StreamEntry> stream;  // latest transform per view, sent once per loop
    bool stopping = false;
    std::thread thread;
    NetTraffic traffic;  // closed connections' totals plus the open one's, updated each loop
    NetTraffic closed;

    // The client thread's own state.
    ENetHost* host = nullptr;
    // Null while there is no connection; SendBytes relies on this to drop packets that have
    // nowhere to go.
    ENetPeer* peer = nullptr;
    // Connecting lasts until ENet reports the link and Greeting until the server's Welcome. Only
    // in Ready does Send let messages out.
    enum class Phase { Idle, Connecting, Greeting, Ready } phase = Phase::Idle;
    // Number of the Connect call being served, by which Apply tells events of an earlier
    // connection from those of the present one.
    int connection = 0;
    std::string region;
    std::string ticket;
    std::string nickname;
    // Comes with each Welcome, so a redirect to another server replaces it.
    rooms::BoxPublicKey serverKey{};
    std::chrono::steady_clock::time_point deadline;
    bool inLobby = false;
    bool lobbyRequested = false;
    // Remembers through a stay in a room, and through redirects, that the player came from the
    // lobby, so that LeftRoom can ask for the lobby again.
    bool backToLobby = false;
    // A join in progress, kept until it is answered because following a redirect means sending it
    // again elsewhere. The password is held unsealed, since it has to be sealed anew with the key
    // the next server sends.
    struct Join {
        std::string room;
        std::string password;
        int redirects = 0;
    };
    std::optional<Join> join;
    // Set from a redirect's Dial to the next Welcome, which is then not reported as a new
    // Connected event.
    bool redirecting = false;

    // Takes the mutex, so it must not be called with the mutex held; the commands and message
    // handlers that use it run unlocked.
    void Push(RoomEvent event) {
        event.connection = connection;
        std::lock_guard lock(mutex);
        events.push_back(std::move(event));
    }
    void PushFailure(RoomEvent::Kind kind, std::string message,
                     wire::Refusal refusal = wire::Refusal::Unavailable) {
        RoomEvent e;
        e.kind = kind;
        e.message = std::move(message);
        e.refusal = refusal;
        Push(std::move(e));
    }

    // Outside the Ready phase the message is dropped without an event. That is why requests such
    // as JoinRoom and CreateRoom check the phase first and push a refusal of their own.
    void Send(const wire::Message& message) {
        if (!peer || phase != Phase::Ready) return;
        auto bytes = wire::Encode(message);
        SendBytes(bytes, true);
    }
    // Works before Ready as well, which the Hello needs. Reliable messages and transforms use
    // separate channels, so a reliable packet being resent does not hold up the stream.
    void SendBytes(const std::vector<uint8_t>& bytes, bool reliable) {
        if (!peer) return;
        ENetPacket* p =
            enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
        // ENet takes over the packet only when the send succeeds; after a failure it is still ours
        // to free.
        if (enet_peer_send(peer, reliable ? wire::kReliableChannel : wire::kStreamChannel, p) != 0)
            enet_packet_destroy(p);
    }

    // ENet counts per host, so the totals of hosts already destroyed are kept in closed and added:
    // 1000 bytes from a finished connection and 200 on the open one are reported as 1200.
    void CountTraffic() {
        NetTraffic now = closed;
        if (host) {
            now.bytesReceived += host->totalReceivedData;
            now.bytesSent += host->totalSentData;
            now.datagramsReceived += host->totalReceivedPackets;
            now.datagramsSent += host->totalSentPackets;
        }
        std::lock_guard lock(mutex);
        traffic = now;
    }

    // Tears the connection down without reporting it, so callers push the event that fits. It
    // leaves join, redirecting and backToLobby alone, because Dial calls it in the middle of a
    // redirect.
    void CloseHost() {
        if (host) {
            // The totals live in the host, so they are saved before it is destroyed. Once host is
            // null CountTraffic adds nothing to closed, and no byte is counted twice.
            CountTraffic();
            closed = traffic;
        }
        if (peer) {
            // This form of disconnecting raises no event on our side, so Pump does not mistake a
            // closure we started for a lost connection.
            enet_peer_disconnect_now(peer, 0);
            peer = nullptr;
        }
        if (host) {
            enet_host_flush(host);
            enet_host_destroy(host);
            host = nullptr;
        }
        phase = Phase::Idle;
        inLobby = false;
        // Transforms queued for the old connection must not go out on the next one, where the same
        // view ids may stand for other objects.
        std::lock_guard lock(mutex);
        stream.clear();
    }

    // Opens a connection to `address` and says hello once it is up.
    bool Dial(const std::string& address, std::string& error) {
        CloseHost();
        // Split at the last colon: in "name:7000" the host is "name" and the port 7000.
        auto colon = address.rfind(':');
        ENetAddress target{};
        if (colon == std::string::npos ||
            enet_address_set_host(&target, address.substr(0, colon).c_str()) != 0) {
            error = "The room service address \"" + address + "\" is not host:port.";
            return false;
        }
        target.port = static_cast<enet_uint16>(std::atoi(address.c_str() + colon + 1));
        // No local address and a single peer make this a client-only host; the zeros leave the
        // bandwidth unlimited.
        host = enet_host_create(nullptr, 1, wire::kChannelCount, 0, 0);
        if (!host) {
            error = "No network socket for the room service.";
            return false;
        }
        // This only starts the handshake. Success shows later as a connect event in Pump, so a
        // true result from Dial does not yet mean connected.
        peer = enet_host_connect(host, &target, wire::kChannelCount, 0);
        if (!peer) {
            CloseHost();
            error = "The room service at " + address + " cannot be dialled.";
            return false;
        }
        phase = Phase::Connecting;
        deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kConnectTimeoutMs);
        return true;
    }

    // The connection number is set before anything can fail, so a failure below carries the number
    // the main thread now expects. Clearing the join and lobby flags keeps unfinished business of
    // the former connection out of the new one.
    void Open(const std::string& wantedRegion, int wantedConnection) {
        CloseHost();
        connection = wantedConnection;
        region = wantedRegion;
        join.reset();
        redirecting = false;
        lobbyRequested = backToLobby = false;
        std::string error;
        // The ticket first: a player who is not signed in has none, and then no room server is looked up
        // (or, for the embedded one, started) for nothing.
        ticket = ticketSource(error);
        if (ticket.empty())
            return PushFailure(RoomEvent::Kind::ConnectFailed,
                               error.empty() ? "No sign-in ticket for the room service." : error,
                               wire::Refusal::BadTicket);
        error.clear();
        std::string address = resolve(region, error);
        if (address.empty())
            return PushFailure(
                RoomEvent::Kind::ConnectFailed,
                error.empty() ? "No room service address for region \"" + region + "\"." : error);
        if (!Dial(address, error)) return PushFailure(RoomEvent::Kind::ConnectFailed, error);
    }

    // Always reports, even when the connection had already failed: the main thread asked, and waits
    // for the Disconnected event to stop counting as connected.
    void Close(const std::string& why) {
        CloseHost();
        join.reset();
        PushFailure(RoomEvent::Kind::Disconnected, why);
    }

    void Seal(const std::string& password, std::vector<uint8_t>& out) {
        out = rooms::SealPassword(password, serverKey);
    }

    // Needs join to be set and a Welcome to have arrived, since the password is sealed with that
    // server's key.
    void SendJoin() {
        wire::JoinRoom request;
        request.name = join->room;
        Seal(join->password, request.sealedPassword);
        Send(request);
    }

    // Runs on the client's thread and turns a server message into events, leaving the main
    // thread's state to Apply. Some branches close or replace the host, which is why Pump tests
    // host again before each further event.
    void OnMessage(wire::Message& message) {
        using K = RoomEvent::Kind;
        std::visit(
            [&](auto& m) {
                using T = std::decay_t<decltype(m)>;
                RoomEvent e;
                if constexpr (std::is_same_v<T, wire::Welcome>) {
                    phase = Phase::Ready;
                    std::copy(m.serverKey.begin(), m.serverKey.end(), serverKey.begin());
                    // This Welcome comes from the server a redirect led to. For the main thread
                    // the connection never ended, so the waiting join is sent in place of a
                    // Connected event.
                    if (redirecting) {
                        redirecting = false;
                        if (join) SendJoin();
                        return;
                    }
                    e.kind = K::Connected;
                    e.member.nickname = m.nickname;
                    e.member.userId = m.userId;
                    e.streamRateHz = m.streamRateHz;
                    Push(std::move(e));
                } else if constexpr (std::is_same_v<T, wire::Goodbye>) {
                    CloseHost();
                    PushFailure(K::ConnectFailed, m.message, m.reason);
                } else if constexpr (std::is_same_v<T, wire::RoomList>) {
                    // The first complete list after a request counts as entering the lobby.
                    // LobbyEntered goes ahead of the list, so the client is already in the InLobby
                    // state when listeners get the rooms.
                    if (lobbyRequested && m.complete) {
                        lobbyRequested = false;
                        inLobby = true;
                        RoomEvent entered;
                        entered.kind = K::LobbyEntered;
                        Push(std::move(entered));
                    }
                    e.kind = K::RoomListChanged;
                    e.completeList = m.complete;
                    for (auto& r : m.rooms)
                        e.rooms.push_back(ToListing(r));
                    Push(std::move(e));
                } else if constexpr (std::is_same_v<T, wire::EnteredRoom>) {
                    join.reset();
                    // A flag already set is kept: after a redirect inLobby is false on the new
                    // connection, although the player did come from the lobby.
                    backToLobby = backToLobby || inLobby;
                    inLobby = false;
                    e.kind = K::RoomEntered;
                    e.created = m.created;
                    e.room.name = m.name;
                    e.room.maxPlayers = m.maxPlayers;
                    e.room.isOpen = m.open;
                    e.room.isVisible = m.visible;
                    e.room.isLocked = m.locked;
                    for (auto& [k, v] : m.properties)
                        e.room.properties[k] = v;
                    for (auto& member : m.members)
                        e.room.members.push_back(ToMember(member));
                    e.room.masterActor = m.masterActor;
                    e.room.localActor = m.localActor;
                    e.room.scene = m.scene;
                    Push(std::move(e));
                } else if constexpr (std::is_same_v<T, wire::Refused>) {
                    e.kind = m.operation == wire::Operation::Create ? K::CreateRefused
                             : m.operation == wire::Operation::Join ? K::JoinRefused
                                                                    : K::RequestRefused;
                    // A refused join is over, while a refusal of some other operation leaves a
                    // waiting join in place.
                    if (m.operation == wire::Operation::Join) join.reset();
                    e.refusal = m.reason;
                    e.message = m.message;
                    Push(std::move(e));
                } else if constexpr (std::is_same_v<T, wire::Redirect>) {
                    if (!join || join->room != m.room || ++join->redirects > kMaxRedirects) {
                        join.reset();
                        return PushFailure(K::JoinRefused,
                                           "The room \"" + m.room + "\" could not be reached.");
                    }
                    engine::log::Info("room \"" + m.room + "\" is hosted at " + m.address +
                                      "; following it there");
                    Join keep = *join;
                    // Read before Dial, because the CloseHost inside it clears inLobby.
                    bool lobby = inLobby;
                    std::string error;
                    if (!Dial(m.address, error)) return PushFailure(K::JoinRefused, error);
                    join = keep;
                    redirecting = true;
                    backToLobby = backToLobby || lobby;
                } else if constexpr (std::is_same_v<T, wire::MemberJoined>) {
                    e.kind = K::MemberArrived;
                    e.member = ToMember(m.member);
                    Push(std::move(e));
                } else if constexpr (std::is_same_v<T, wire::MemberLeft>) {
                    e.kind = K::MemberDeparted;
                    e.member.actorNumber = m.actor;
                    Push(std::move(e));
                } else if constexpr (std::is_same_v<T, wire::MasterChanged>) {
                    e.kind = K::MasterHandedOver;
                    e.member.actorNumber = m.actor;
                    Push(std::move(e));
                } else if constexpr (std::is_same_v<T, wire::RoomFlags>) {
                    e.kind = K::RoomFlagsChanged;
                    e.room.isOpen = m.open;
                    e.room.isVisible = m.visible;
                    Push(std::move(e));
                } else if constexpr (std::is_same_v<T, wire::SceneChanged>) {
                    e.kind = K::SceneRequested;
                    e.scene = m.scene;
                    Push(std::move(e));
                } else if constexpr (std::is_same_v<T, wire::ObjectCreated>) {
                    e.kind = K::ObjectArrived;
                    e.viewId = m.viewId;
                    e.owner = m.owner;
                    e.templateName = m.templateName;
                    e.position = Vec3(m.position.x, m.position.y, m.position.z);
                    e.rotation = Quat(m.rotation.w, m.rotation.x, m.rotation.y, m.rotation.z);
                    Push(std::move(e));
                } else if constexpr (std::is_same_v<T, wire::ObjectRemoved>) {
                    e.kind = K::ObjectRemoved;
                    e.viewId = m.viewId;
                    Push(std::move(e));
                } else if constexpr (std::is_same_v<T, wire::CallDelivered>) {
                    e.kind = K::CallArrived;
                    e.viewId = m.viewId;
                    e.method = m.method;
                    e.sender = m.sender;
                    for (auto& a : m.arguments)
                        e.arguments.push_back(FromWire(a));
                    Push(std::move(e));
                } else if constexpr (std::is_same_v<T, wire::StreamDown>) {
                    e.kind = K::TransformsArrived;
                    for (auto& entry : m.entries) {
                        wire::Float3 p;
                        wire::Float4 q;
                        wire::UnpackTransform(entry.transform, p, q);
                        e.transforms.push_back({entry.viewId, Vec3(p.x, p.y, p.z), Quat(q.w, q.x, q.y, q.z)});
                    }
                    Push(std::move(e));
                } else if constexpr (std::is_same_v<T, wire::LeftRoom>) {
                    e.kind = K::RoomExited;
                    Push(std::move(e));
                    // The way back to the lobby starts here. RoomExited first puts the main thread
                    // in the Connected state, and LobbyEntered follows once the server has sent a
                    // complete list.
                    if (backToLobby) {
                        backToLobby = false;
                        lobbyRequested = true;
                        Send(wire::EnterLobby{});
                    }
                } else {
                    engine::log::Warning("the room service sent a message meant for servers; ignored");
                }
            },
            message);
    }

    // Waits up to 5 ms for the first event, then handles whatever else has arrived without
    // waiting. That wait is what paces the loop while a host is open.
    void Pump() {
        ENetEvent event;
        int timeoutMs = 5;
        // ENet returns 0 when no event is left and a negative number on failure; both end the
        // loop.
        while (host && enet_host_service(host, &event, static_cast<enet_uint32>(timeoutMs)) > 0) {
            timeoutMs = 0;
            switch (event.type) {
                case ENET_EVENT_TYPE_CONNECT: {
                    phase = Phase::Greeting;
                    wire::Hello hello;
                    hello.region = region;
                    hello.ticket = ticket;
                    hello.nickname = nickname;
                    // Goes through SendBytes, since Send would drop it in the Greeting phase.
                    SendBytes(wire::Encode(hello), true);
                    break;
                }
                case ENET_EVENT_TYPE_RECEIVE: {
                    auto decoded =
                        wire::Decode(std::span<const uint8_t>(event.packet->data, event.packet->dataLength));
                    enet_packet_destroy(event.packet);
                    // A packet that cannot be decoded is logged and skipped; the connection stays
                    // open.
                    if (!decoded.message) {
                        engine::log::Warning("room service: " + decoded.error);
                        break;
                    }
                    OnMessage(*decoded.message);
                    break;
                }
                case ENET_EVENT_TYPE_DISCONNECT: {
                    // Read before CloseHost, which sets the phase to Idle. It decides whether the
                    // main thread hears of a connection that never came about or of one that was
                    // lost.
                    bool wasReady = phase == Phase::Ready;
                    // ENet has already let go of this peer, so CloseHost must not disconnect it
                    // again.
                    peer = nullptr;
                    CloseHost();
                    if (redirecting || !wasReady)
                        PushFailure(RoomEvent::Kind::ConnectFailed,
                                    "The room service closed the connection.");
                    else
                        PushFailure(RoomEvent::Kind::Disconnected,
                                    "The connection to the room service was lost.");
                    redirecting = false;
                    join.reset();
                    break;
                }
                case ENET_EVENT_TYPE_NONE:
                    break;
            }
        }
        // Once Ready, this check is off, and a silent link is left to ENet's own time-out, which
        // arrives as a disconnect event.
        if (host && phase != Phase::Ready && std::chrono::steady_clock::now() > deadline) {
            CloseHost();
            redirecting = false;
            join.reset();
            PushFailure(RoomEvent::Kind::ConnectFailed, "The room service did not answer.");
        }
    }

    // Takes the whole map under the lock and encodes it afterwards, so StreamTransform on the main
    // thread is hardly held up. Before Ready the batch is thrown away, not kept, so old positions
    // do not pile up.
    void FlushStream() {
        std::map<uint32_t, wire::StreamEntry> batch;
        {
            std::lock_guard lock(mutex);
            batch.swap(stream);
        }
        if (batch.empty() || phase != Phase::Ready) return;
        wire::StreamUp up;
        for (auto& [id, entry] : batch) {
            up.entries.push_back(entry);
            // If the limit were 50, 120 entries would go out as packets of 50, 50 and 20, and
            // exactly 100 as two packets with no empty one after them.
            if (up.entries.size() == wire::kMaxTransformsPerBatch) {
                SendBytes(wire::Encode(up), false);
                up.entries.clear();
            }
        }
        if (!up.entries.empty()) SendBytes(wire::Encode(up), false);
    }

    // A round runs the commands, then sends the transforms, then services the network. Commands
    // come first, so a CreateObject posted before a transform of that object is also sent before
    // it.
    void Loop() {
        for (;;) {
            std::deque<std::function<void(Io&)>> todo;
            {
                std::unique_lock lock(mutex);
                // Without a host Pump has nothing to wait on, so the thread sleeps here, for 50 ms
                // at most, until Post or the destructor wakes it. With a host it goes straight on,
                // and a new command waits for the current round to end.
                if (!host)
                    wake.wait_for(lock, std::chrono::milliseconds(50),
                                  [&] { return stopping || !commands.empty(); });
                // Commands still queued at this point are not run.
                if (stopping) break;
                // Commands take the mutex themselves through Push and CloseHost, so they are moved
                // out and run after it is released; running them under the lock would deadlock.
                todo.swap(commands);
            }
            for (auto& command : todo)
                command(*this);
            FlushStream();
            Pump();
            if (host) enet_host_flush(host);
            CountTraffic();
        }
        // Reached with the lock released, as CloseHost needs, because leaving the loop ends the
        // scope that held it.
        CloseHost();
    }
};

// The thread starts last, when everything its loop uses is in place. It holds a plain pointer to
// Io, which stays valid because the destructor joins the thread before io_ is freed.
RoomClient::RoomClient(AddressResolver resolveAddress, TicketSource ticketSource)
    : io_(std::make_unique<Io>()) {
    std::call_once(enetOnce, [] {
        if (enet_initialize() != 0) engine::log::Error("ENet failed to initialise");
    });
    io_->resolve = std::move(resolveAddress);
    io_->ticketSource = std::move(ticketSource);
    io_->thread = std::thread([io = io_.get()] { io->Loop(); });
}

// Blocks until the loop has finished its current round, including a ticket or address lookup in
// progress.
RoomClient::~RoomClient() {
    {
        std::lock_guard lock(io_->mutex);
        io_->stopping = true;
    }
    io_->wake.notify_all();
    io_->thread.join();
}

// Hands work to the client's thread. A command runs after the posting call has returned, so it
// must capture copies of its arguments, not references.
void RoomClient::Post(std::function<void(Io&)> command) {
    {
        std::lock_guard lock(io_->mutex);
        io_->commands.push_back(std::move(command));
    }
    io_->wake.notify_one();
}

// The state is reset at once, and the raised connection number makes Apply ignore events still
// queued from the previous connection. After two quick calls, a late failure stamped 1 changes
// nothing because connection_ is already 2.
void RoomClient::Connect(const std::string& region) {
    state_ = ClientState::Connecting;
    region_ = region;
    lobbyRooms_.clear();
    room_ = {};
    int connection = ++connection_;
    Post([region, connection](Io& io) { io.Open(region, connection); });
}

// The state stays as it is until the Disconnected event has been dispatched.
void RoomClient::Disconnect() {
    if (state_ == ClientState::Disconnected) return;
    Post([](Io& io) { io.Close("The client disconnected."); });
}

// Also works before connecting: Send drops the message then, but the stored name goes out in the
// next Hello. The player's own entry in the room is updated here at once, without an event.
void RoomClient::SetNickname(const std::string& nickname) {
    nickname_ = nickname;
    for (auto& m : room_.members)
        if (m.actorNumber == room_.localActor) m.nickname = nickname;
    Post([nickname](Io& io) {
        io.nickname = nickname;
        io.Send(wire::SetNickname{nickname});
    });
}

void RoomClient::EnterLobby() {
    Post([](Io& io) {
        if (io.phase != Io::Phase::Ready)
            return io.PushFailure(RoomEvent::Kind::RequestRefused, "Not connected to the room service.",
                                  wire::Refusal::NotInLobby);
        io.lobbyRequested = true;
        io.Send(wire::EnterLobby{});
    });
}

void RoomClient::CreateRoom(const std::string& name, const RoomSettings& settings) {
    Post([name, settings](Io& io) {
        if (io.phase != Io::Phase::Ready)
            return io.PushFailure(RoomEvent::Kind::CreateRefused, "Not connected to the room service.",
                                  wire::Refusal::NotInLobby);
        wire::CreateRoom request;
        request.name = name;
        // Clamped before the cast to one byte: 300 cast directly would become 44, and -3 would
        // become 253.
        request.maxPlayers = static_cast<uint8_t>(std::clamp(settings.maxPlayers, 0, wire::kMaxRoomPlayers));
        request.open = settings.isOpen;
        request.visible = settings.isVisible;
        request.properties = settings.properties;
        request.lobbyKeys = settings.lobbyProperties;
        io.Seal(settings.password, request.sealedPassword);
        io.Send(request);
    });
}

void RoomClient::JoinRoom(const std::string& name, const std::string& password) {
    Post([name, password](Io& io) {
        if (io.phase != Io::Phase::Ready)
            return io.PushFailure(RoomEvent::Kind::JoinRefused, "Not connected to the room service.",
                                  wire::Refusal::NotInLobby);
        // Replaces any earlier join and starts its redirect count at 0. It has to be stored before
        // SendJoin, which reads it.
        io.join = Io::Join{name, password, 0};
        io.SendJoin();
    });
}

// The room is kept here until the server's LeftRoom arrives and is dispatched as RoomExited.
void RoomClient::LeaveRoom() {
    Post([](Io& io) { io.Send(wire::LeaveRoom{}); });
}

void RoomClient::SetRoomFlags(bool isOpen, bool isVisible) {
    Post([isOpen, isVisible](Io& io) { io.Send(wire::SetRoomFlags{isOpen, isVisible}); });
}

void RoomClient::LoadSceneForRoom(const std::string& scene) {
    // Set at once, so the caller sees the new scene without waiting for the server.
    room_.scene = scene;
    Post([scene](Io& io) { io.Send(wire::LoadScene{scene}); });
}

// Combines the local actor number with a counter that Apply resets on RoomEntered, so an id is
// made without asking the server. It needs a joined room, and the first sequence number used is 1.
uint32_t RoomClient::NewViewId() {
    return wire::MakeViewId(room_.localActor, ++nextViewSequence_);
}

void RoomClient::CreateObject(uint32_t viewId, const std::string& templateName, Vec3 position, Quat rotation,
                              const std::vector<std::string>& ownerOnlyCalls) {
    wire::CreateObject request{viewId,
                               templateName,
                               {position.x, position.y, position.z},
                               {rotation.x, rotation.y, rotation.z, rotation.w},
                               ownerOnlyCalls};
    Post([request](Io& io) { io.Send(request); });
}

void RoomClient::RemoveObject(uint32_t viewId) {
    Post([viewId](Io& io) { io.Send(wire::RemoveObject{viewId}); });
}

void RoomClient::SendCall(uint32_t viewId, const std::string& method, CallRecipients recipients,
                          const std::vector<CallArgument>& arguments, int targetActor) {
    wire::SendCall request{viewId, method, recipients, targetActor, {}};
    for (auto& a : arguments)
        request.arguments.push_back(ToWire(a));
    Post([request](Io& io) { io.Send(request); });
}

// Bypasses the command queue. A newer transform replaces an unsent one of the same view, so two
// calls for view 7 before the next flush send only the second, and a high frame rate cannot build
// up a backlog.
void RoomClient::StreamTransform(uint32_t viewId, Vec3 position, Quat rotation) {
    wire::StreamEntry entry{viewId, wire::PackTransform({position.x, position.y, position.z},
                                                        {rotation.x, rotation.y, rotation.z, rotation.w})};
    {
        std::lock_guard lock(io_->mutex);
        io_->stream[viewId] = entry;
    }
}

// Sent as given through SendBytes, in any phase that has a peer, so it can also reach a server
// before the Welcome.
void RoomClient::SendRawForTesting(std::vector<uint8_t> packet) {
    Post([packet](Io& io) { io.SendBytes(packet, true); });
}

// A copy of the totals as the client's thread last stored them, not a live count.
NetTraffic RoomClient::Traffic() const {
    std::lock_guard lock(io_->mutex);
    return io_->traffic;
}

void RoomClient::CutConnectionForTesting() {
    Post([](Io& io) {
        // A reset tells the other side nothing, so to the server this looks like a broken link,
        // and CloseHost finds no peer to disconnect. No event is pushed here.
        if (io.peer) enet_peer_reset(io.peer);
        io.peer = nullptr;
        io.CloseHost();
    });
}

int RoomClient::AddListener(std::function<void(const RoomEvent&)> listener) {
    // Ids are not reused, so an old id cannot remove a listener added later.
    int id = nextListener_++;
    listeners_[id] = std::move(listener);
    return id;
}

// An unknown or already removed id does nothing.
void RoomClient::RemoveListener(int id) {
    listeners_.erase(id);
}

// Brings the main thread's state up to date before the listeners see the event, and fills in
// member details the message lacked. State changes are skipped for events stamped with another
// connection's number.
void RoomClient::Apply(RoomEvent& e) {
    using K = RoomEvent::Kind;
    bool current = e.connection == connection_;
    switch (e.kind) {
        case K::Connected:
            if (!current) break;
            state_ = ClientState::Connected;
            nickname_ = e.member.nickname;
            // A rate of zero or less is replaced by 20, so the rate stored here is positive.
            streamRateHz_ = e.streamRateHz > 0 ? e.streamRateHz : 20;
            break;
        case K::ConnectFailed:
        case K::Disconnected:
            if (!current) break;
            state_ = ClientState::Disconnected;
            lobbyRooms_.clear();
            room_ = {};
            break;
        case K::LobbyEntered:
            if (current) state_ = ClientState::InLobby;
            break;
        case K::RoomListChanged:
            if (!current) break;
            // A complete list replaces the old one and a partial list amends it: with A and B
            // known, a partial list with B removed and C added leaves A and C.
            if (e.completeList) lobbyRooms_.clear();
            for (auto& r : e.rooms)
                if (r.removed)
                    lobbyRooms_.erase(r.name);
                else
                    lobbyRooms_[r.name] = r;
            break;
        case K::RoomEntered: {
            if (!current) break;
            state_ = ClientState::InRoom;
            room_ = e.room;
            nextViewSequence_ = 0;
            if (const RoomMember* self = room_.Member(room_.localActor)) e.member = *self;
            break;
        }
        case K::RoomExited:
            if (!current) break;
            state_ = ClientState::Connected;
            room_ = {};
            break;
        case K::MemberArrived: {
            if (!current) break;
            bool known = false;
            for (auto& m : room_.members)
                if (m.actorNumber == e.member.actorNumber) {
                    // An actor already listed is overwritten, so an arrival reported twice does
                    // not make a second entry.
                    m = e.member;
                    known = true;
                }
            if (!known) room_.members.push_back(e.member);
            break;
        }
        case K::MemberDeparted:
            if (!current) break;
            // The server sends only the actor number. The entry is copied into the event before it
            // is erased, so listeners still get the nickname and user id.
            if (const RoomMember* m = room_.Member(e.member.actorNumber)) e.member = *m;
            std::erase_if(room_.members,
                          [&](const RoomMember& m) { return m.actorNumber == e.member.actorNumber; });
            break;
        case K::MasterHandedOver:
            if (!current) break;
            room_.masterActor = e.member.actorNumber;
            if (const RoomMember* m = room_.Member(e.member.actorNumber)) e.member = *m;
            break;
        case K::RoomFlagsChanged:
            if (!current) break;
            room_.isOpen = e.room.isOpen;
            room_.isVisible = e.room.isVisible;
            break;
        case K::SceneRequested:
            if (current) room_.scene = e.scene;
            break;
        default:
            break;
    }
}

void RoomClient::DispatchEvents() {
    std::vector<RoomEvent> events;
    {
        std::lock_guard lock(io_->mutex);
        // The swap keeps the lock short; events pushed while the listeners run wait for the next
        // call.
        events.swap(io_->events);
    }
    for (auto& e : events) {
        Apply(e);
        // A listener may add or remove listeners: walk a snapshot of the ids.
        std::vector<int> ids;
        for (auto& [id, l] : listeners_)
            ids.push_back(id);
        for (int id : ids) {
            auto found = listeners_.find(id);
            // Removed by a listener that ran earlier for this same event. One added meanwhile is
            // not in the snapshot and starts with the next event.
            if (found == listeners_.end()) continue;
            auto listener = found->second;  // a copy: the listener may remove itself
            listener(e);
        }
    }
}

std::string ConfiguredRoomsAddress() {
    const char* address = std::getenv("STRIKEFEED_ROOMS_ADDRESS");
    // getenv returns null for an unset variable, and a std::string must not be built from null.
    return address ? address : "";
}

// Takes either one address for all regions or a comma-separated list of region=address. From
// "eu=a:1,us=b:2", region "us" gives "b:2", while "a:1" alone is returned whatever the region.
// Names must match exactly, as spaces around the commas are not trimmed.
std::string AddressForRegion(const std::string& configured, const std::string& region) {
    if (configured.find('=') == std::string::npos) return configured;
    std::stringstream list(configured);
    std::string item;
    while (std::getline(list, item, ',')) {
        auto eq = item.find('=');
        if (eq != std::string::npos && item.substr(0, eq) == region) return item.substr(eq + 1);
    }
    // No entry for the region. A resolver that passes this empty result on makes Open report
    // ConnectFailed.
    return {};
}

}  // namespace engine::net
