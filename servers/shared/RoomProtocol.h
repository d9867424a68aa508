// The room service's wire format, shared by strikefeed-rooms and the game's client (engine/net).
//
// Every ENet packet holds exactly one message: a type byte, then the message's fields in order.
// Integers are little-endian; counts, view ids and actor numbers are LEB128 varints (actor numbers
// zig-zag signed); texts are a varint length and UTF-8 bytes; floats are IEEE 754 binary32. Decoding is
// strict: a field that runs past the end, a count or text over its bound, an unknown type or tag, or a
// byte left over makes the whole packet malformed, and the server drops the peer that sent it.
//
// Channel 0 is reliable and ordered (everything but transforms); channel 1 is unreliable (transforms).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace rooms::wire {

constexpr uint16_t kProtocolVersion = 1;
constexpr uint8_t kReliableChannel = 0;
constexpr uint8_t kStreamChannel = 1;
constexpr size_t kChannelCount = 2;

// Bounds every decoder enforces.
constexpr size_t kMaxPacketBytes = 16 * 1024;
constexpr size_t kMaxNameBytes = 64;         // room names, nicknames, region codes, template and method names
constexpr size_t kMaxTextBytes = 512;        // property values, text arguments, messages, addresses
constexpr size_t kMaxTicketBytes = 2048;     // an accounts ticket
constexpr size_t kMaxSealedBytes = 48 + 64;  // a sealed password (box overhead + at most 64 bytes)
constexpr size_t kMaxProperties = 16;
constexpr size_t kMaxArguments = 16;
constexpr size_t kMaxRoomsPerList = 256;
constexpr size_t kMaxMembers = 255;
constexpr size_t kMaxTransformsPerBatch = 128;
constexpr size_t kMaxOwnerOnlyCalls = 32;
constexpr int kMaxRoomPlayers = 255;

struct Float3 {
    float x = 0, y = 0, z = 0;
    bool operator==(const Float3&) const = default;
};
// A rotation quaternion (x, y, z, w).
struct Float4 {
    float x = 0, y = 0, z = 0, w = 1;
    bool operator==(const Float4&) const = default;
};

// One argument of a remote call.
using Value = std::variant<bool, int32_t, float, std::string, Float3, Float4>;

using Properties = std::vector<std::pair<std::string, std::string>>;

// Who receives a remote call. The "AndLateJoiners" kinds are kept by the room and replayed, in order,
// to every player who joins later, until the object they were sent on is removed.
enum class Recipients : uint8_t {
    Everyone = 0,
    Others = 1,
    EveryoneAndLateJoiners = 2,
    OthersAndLateJoiners = 3,
    OnePlayer = 4,
};

// Why the service refused a request.
enum class Refusal : uint8_t {
    RoomFull = 1,
    RoomClosed = 2,
    NoSuchRoom = 3,
    WrongPassword = 4,
    NameTaken = 5,
    BadRequest = 6,
    BadTicket = 7,
    WrongVersion = 8,
    RegionNotServed = 9,
    NotInLobby = 10,
    AlreadyInRoom = 11,
    NotInRoom = 12,
    NotMaster = 13,
    NotOwner = 14,
    Unavailable = 15,
};
const char* RefusalText(Refusal refusal);

// A transform as it travels: position in 1/128 m steps (24 bits a component, ±65 km) and rotation as
// the smallest three quaternion components at 10 bits each plus the index of the dropped one.
struct PackedTransform {
    std::array<int32_t, 3> position{};  // each in [-2^23, 2^23)
    uint32_t rotation = 0;
    bool operator==(const PackedTransform&) const = default;
};
PackedTransform PackTransform(Float3 position, Float4 rotation);
void UnpackTransform(const PackedTransform& packed, Float3& position, Float4& rotation);

struct StreamEntry {
    uint32_t viewId = 0;
    PackedTransform transform;
    bool operator==(const StreamEntry&) const = default;
};

// ---- client to server ----

struct Hello {
    uint16_t version = kProtocolVersion;
    std::string region;
    std::string ticket;
    std::string nickname;  // empty: the ticket's user name
};
struct EnterLobby {};
struct CreateRoom {
    std::string name;
    uint8_t maxPlayers = 0;  // 0: the server's limit
    bool open = true;
    bool visible = true;
    Properties properties;
    std::vector<std::string> lobbyKeys;   // the properties the lobby shows
    std::vector<uint8_t> sealedPassword;  // empty: no password
};
struct JoinRoom {
    std::string name;
    std::vector<uint8_t> sealedPassword;
};
struct LeaveRoom {};
struct SetRoomFlags {
    bool open = true;
    bool visible = true;
};
struct LoadScene {
    std::string scene;
};
struct CreateObject {
    uint32_t viewId = 0;  // (actor << 20) | sequence: the creator picks it so it can use it at once
    std::string templateName;
    Float3 position;
    Float4 rotation;
    std::vector<std::string> ownerOnlyCalls;  // calls on this object that only its owner may send
};
struct RemoveObject {
    uint32_t viewId = 0;
};
struct SendCall {
    uint32_t viewId = 0;
    std::string method;
    Recipients recipients = Recipients::Everyone;
    int32_t targetActor = 0;  // for OnePlayer
    std::vector<Value> arguments;
};
struct StreamUp {
    std::vector<StreamEntry> entries;
};
struct SetNickname {
    std::string nickname;
};

// ---- server to client ----

struct Welcome {
    std::string region;
    std::string nickname;
    std::string userId;
    std::array<uint8_t, 32> serverKey{};  // passwords are sealed to this key
    uint16_t streamRateHz = 20;
};
// The connection is refused (a bad ticket, a region this address does not serve); it closes next.
struct Goodbye {
    Refusal reason = Refusal::BadRequest;
    std::string message;
};
struct LobbyRoom {
    std::string name;
    uint8_t players = 0;
    uint8_t maxPlayers = 0;
    bool open = true;
    bool locked = false;
    bool removed = false;
    Properties properties;  // only the lobby-visible ones
    bool operator==(const LobbyRoom&) const = default;
};
struct RoomList {
    bool complete = false;  // true: this is the whole list; false: changes since the last list
    std::vector<LobbyRoom> rooms;
};
struct Member {
    int32_t actor = 0;
    std::string nickname;
    std::string userId;
};
struct EnteredRoom {
    std::string name;
    bool created = false;
    int32_t localActor = 0;
    int32_t masterActor = 0;
    uint8_t maxPlayers = 0;
    bool open = true;
    bool visible = true;
    bool locked = false;
    Properties properties;
    std::vector<Member> members;  // including the local player
    std::string scene;            // the master's last scene load, empty if none yet
};
enum class Operation : uint8_t { Create = 1, Join = 2, Room = 3 };
struct Refused {
    Operation operation = Operation::Join;
    Refusal reason = Refusal::BadRequest;
    std::string message;
};
// The room lives on another room process: connect there and ask again.
struct Redirect {
    std::string room;
    std::string address;  // host:port
};
struct MemberJoined {
    Member member;
};
struct MemberLeft {
    int32_t actor = 0;
};
struct MasterChanged {
    int32_t actor = 0;
};
struct RoomFlags {
    bool open = true;
    bool visible = true;
};
struct SceneChanged {
    std::string scene;
};
struct ObjectCreated {
    uint32_t viewId = 0;
    int32_t owner = 0;
    std::string templateName;
    Float3 position;
    Float4 rotation;
};
struct ObjectRemoved {
    uint32_t viewId = 0;
};
struct CallDelivered {
    uint32_t viewId = 0;
    std::string method;
    int32_t sender = 0;
    std::vector<Value> arguments;
};
struct StreamDown {
    std::vector<StreamEntry> entries;
};
struct LeftRoom {};

using Message =
    std::variant<Hello, EnterLobby, CreateRoom, JoinRoom, LeaveRoom, SetRoomFlags, LoadScene, CreateObject,
                 RemoveObject, SendCall, StreamUp, SetNickname, Welcome, Goodbye, RoomList, EnteredRoom,
                 Refused, Redirect, MemberJoined, MemberLeft, MasterChanged, RoomFlags, SceneChanged,
                 ObjectCreated, ObjectRemoved, CallDelivered, StreamDown, LeftRoom>;

std::vector<uint8_t> Encode(const Message& message);

struct Decoded {
    std::optional<Message> message;
    std::string error;  // a plain sentence when the packet is malformed
};
Decoded Decode(std::span<const uint8_t> packet);

// The view id's creator: view ids are (actor << 20) | sequence.
constexpr int32_t ViewCreator(uint32_t viewId) {
    return static_cast<int32_t>(viewId >> 20);
}
constexpr uint32_t MakeViewId(int32_t actor, uint32_t sequence) {
    return (static_cast<uint32_t>(actor) << 20) | (sequence & 0xFFFFFu);
}

}  // namespace rooms::wire
