/*
 * Turns the messages between game and room service into packets and back, and packs positions and
 * rotations into few bits. A packet is one type byte, the message's index in the Message variant,
 * followed by its fields. Encode runs a message's Fields overload with a Writer that appends
 * bytes; Decode picks the type from the first byte and runs the same overload with a Reader that
 * checks bounds and remembers its first error. Decode hands out a message only when its fields
 * read cleanly and used up the whole packet.
 */
#include "servers/shared/RoomProtocol.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace rooms::wire {
namespace {

// One archive type writes, the other reads; each message lists its fields once (Fields below) and both
// directions follow that one list.
class Writer {
public:
    // Shared field code tests this at compile time, so steps that only make sense when reading,
    // such as resizing a list, drop out of the writing version.
    static constexpr bool kReading = false;
    std::vector<uint8_t> out;

    void U8(uint8_t& v) { out.push_back(v); }
    void Bool(bool& v) { out.push_back(v ? 1 : 0); }
    // Low byte first, by shifts, so the wire form does not depend on the machine's byte order:
    // 5150 (0x141E) goes out as 1E 14.
    void U16(uint16_t& v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint32_t& v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    // Seven bits per byte, lowest first, with the top bit set while more follow: 300 becomes AC
    // 02, and values under 128 take one byte.
    void VarU32(uint32_t& v) {
        uint32_t x = v;
        while (x >= 0x80) {
            out.push_back(static_cast<uint8_t>(x | 0x80));
            x >>= 7;
        }
        out.push_back(static_cast<uint8_t>(x));
    }
    // Zigzag form interleaves the signs so that small negative numbers stay short too: 0, -1, 1,
    // -2 become 0, 1, 2, 3. Without it -1 would take five bytes.
    void VarI32(int32_t& v) {
        uint32_t z = (static_cast<uint32_t>(v) << 1) ^ static_cast<uint32_t>(v >> 31);
        VarU32(z);
    }
    void F32(float& v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        U32(bits);
    }
    // Keeps the low 24 bits in two's complement, so the value must lie within a signed 24-bit
    // range; PackTransform clamps coordinates to fit.
    void I24(int32_t& v) {
        uint32_t u = static_cast<uint32_t>(v) & 0xFFFFFFu;
        for (int i = 0; i < 3; ++i)
            out.push_back(static_cast<uint8_t>(u >> (8 * i)));
    }
    void Count(size_t& n, size_t) {
        uint32_t c = static_cast<uint32_t>(n);
        VarU32(c);
    }
    void Text(std::string& s, size_t max) {
        size_t n = std::min(s.size(), max);  // the senders check lengths; never write past a bound
        Count(n, max);
        out.insert(out.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
    }
    void Bytes(std::vector<uint8_t>& b, size_t max) {
        size_t n = std::min(b.size(), max);
        Count(n, max);
        out.insert(out.end(), b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
    }
    template <class E>
    void Enum(E& e, uint8_t) {
        uint8_t v = static_cast<uint8_t>(e);
        U8(v);
    }
    // Lets List ask either archive whether to go on; writing has no failure to report.
    bool Ok() const { return true; }
    void Fail(const std::string&) {}
};

// Errors stick: after the first one Need refuses every read, so nothing more is consumed and the
// first message is kept. That is why a Fields overload can list its fields without checking each
// one.
class Reader {
public:
    static constexpr bool kReading = true;
    Reader(std::span<const uint8_t> in) : in_(in) {}

    void U8(uint8_t& v) {
        if (Need(1, "a byte")) v = in_[at_++];
    }
    void Bool(bool& v) {
        uint8_t b = 0;
        U8(b);
        if (b > 1) Fail("a flag is neither 0 nor 1");
        v = b == 1;
    }
    void U16(uint16_t& v) {
        if (!Need(2, "a 16-bit number")) return;
        v = static_cast<uint16_t>(in_[at_] | (in_[at_ + 1] << 8));
        at_ += 2;
    }
    void U32(uint32_t& v) {
        if (!Need(4, "a 32-bit number")) return;
        v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(in_[at_ + static_cast<size_t>(i)]) << (8 * i);
        at_ += 4;
    }
    void VarU32(uint32_t& v) {
        uint32_t result = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            uint8_t b = 0;
            U8(b);
            if (!ok_) return;
            // The fifth byte can add only bits 28 to 31. The mask also catches a set continuation
            // bit, so the loop returns by its fifth pass at the latest.
            if (shift == 28 && (b & 0xF0)) return Fail("a number is longer than 32 bits");
            result |= static_cast<uint32_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) {
                v = result;
                return;
            }
        }
    }
    void VarI32(int32_t& v) {
        uint32_t z = 0;
        VarU32(z);
        // Undoes the zigzag: the second term is all ones for odd z and zero for even z. For z = 5,
        // 2 xor all ones gives -3.
        v = static_cast<int32_t>((z >> 1) ^ (~(z & 1) + 1));
    }
    void F32(float& v) {
        uint32_t bits = 0;
        U32(bits);
        std::memcpy(&v, &bits, 4);
        // NaN and infinities are refused here, so a decoded message holds only finite floats.
        if (ok_ && !std::isfinite(v)) Fail("a number is not finite");
    }
    void I24(int32_t& v) {
        if (!Need(3, "a packed coordinate")) return;
        uint32_t u = static_cast<uint32_t>(in_[at_]) | (static_cast<uint32_t>(in_[at_ + 1]) << 8) |
                     (static_cast<uint32_t>(in_[at_ + 2]) << 16);
        at_ += 3;
        // Copies bit 23 into the top byte to restore the sign: 0xFFFFFF becomes -1, while 0x7FFFFF
        // stays 8388607.
        v = (u & 0x800000u) ? static_cast<int32_t>(u | 0xFF000000u) : static_cast<int32_t>(u);
    }
    void Count(size_t& n, size_t max) {
        uint32_t c = 0;
        VarU32(c);
        if (!ok_) return;
        // Checked before the count is handed back, because List resizes to it; a short packet must
        // not be able to ask for a huge allocation.
        if (c > max)
            return Fail("a length of " + std::to_string(c) + " is over its bound of " + std::to_string(max));
        n = c;
    }
    void Text(std::string& s, size_t max) {
        size_t n = 0;
        Count(n, max);
        // A length can be within its bound and still run past the packet, so the bytes left are
        // checked as well before copying.
        if (!ok_ || !Need(n, "a text")) return;
        s.assign(reinterpret_cast<const char*>(in_.data() + at_), n);
        at_ += n;
    }
    void Bytes(std::vector<uint8_t>& b, size_t max) {
        size_t n = 0;
        Count(n, max);
        if (!ok_ || !Need(n, "a byte string")) return;
        b.assign(in_.begin() + static_cast<std::ptrdiff_t>(at_),
                 in_.begin() + static_cast<std::ptrdiff_t>(at_ + n));
        at_ += n;
    }
    template <class E>
    void Enum(E& e, uint8_t last) {
        // Codes from 0 to `last` are accepted. An enumerator added after the one a Fields overload
        // names is refused until that call names the new last one.
        uint8_t v = 0;
        U8(v);
        if (ok_ && v > last) return Fail("an unknown code " + std::to_string(v));
        e = static_cast<E>(v);
    }
    bool Ok() const { return ok_; }
    void Fail(const std::string& error) {
        if (!ok_) return;
        ok_ = false;
        error_ = error;
    }
    bool AtEnd() const { return at_ == in_.size(); }
    size_t Offset() const { return at_; }
    const std::string& Error() const { return error_; }

private:
    bool Need(size_t n, const char* what) {
        if (!ok_) return false;
        // at_ does not pass the end, so this subtraction cannot wrap, whereas at_ + n could for a
        // very large n.
        if (in_.size() - at_ < n) {
            Fail(std::string("the packet ends inside ") + what);
            return false;
        }
        return true;
    }
    std::span<const uint8_t> in_;
    size_t at_ = 0;
    bool ok_ = true;
    std::string error_;
};

// ---- compound fields ----

template <class A>
void Name(A& a, std::string& s) {
    a.Text(s, kMaxNameBytes);
}
template <class A>
void Vec(A& a, Float3& v) {
    a.F32(v.x);
    a.F32(v.y);
    a.F32(v.z);
}
template <class A>
void Rot(A& a, Float4& v) {
    a.F32(v.x);
    a.F32(v.y);
    a.F32(v.z);
    a.F32(v.w);
}
template <class A, class T, class F>
void List(A& a, std::vector<T>& list, size_t max, F each) {
    // When writing, n is the real size and Count sends it; when reading, Count replaces the zero
    // of an empty list with the size from the packet. The elements are made first and then filled
    // in place, and the loop stops at the first bad one.
    size_t n = list.size();
    a.Count(n, max);
    if (!a.Ok()) return;
    if constexpr (A::kReading) list.resize(n);
    for (size_t i = 0; i < n && a.Ok(); ++i)
        each(list[i]);
}
template <class A>
void Props(A& a, Properties& p) {
    List(a, p, kMaxProperties, [&](auto& kv) {
        Name(a, kv.first);
        a.Text(kv.second, kMaxTextBytes);
    });
}
template <class A>
void Names(A& a, std::vector<std::string>& names, size_t max) {
    List(a, names, max, [&](std::string& s) { Name(a, s); });
}
template <class A>
void Arguments(A& a, std::vector<Value>& args) {
    List(a, args, kMaxArguments, [&](Value& v) {
        // The tag is the index of the alternative that Value holds, so the cases below must keep
        // the order of Value's alternatives. Reordering them changes the wire format.
        uint8_t tag = static_cast<uint8_t>(v.index());
        a.U8(tag);
        if constexpr (A::kReading) {
            // Reading first puts an empty value of the tagged kind into v, so that the visit below
            // lands on the right alternative and fills it.
            switch (tag) {
                case 0:
                    v = false;
                    break;
                case 1:
                    v = int32_t{0};
                    break;
                case 2:
                    v = 0.0f;
                    break;
                case 3:
                    v = std::string();
                    break;
                case 4:
                    v = Float3{};
                    break;
                case 5:
                    v = Float4{};
                    break;
                default:
                    // Leaves the lambda before the visit, and the failure ends List's loop.
                    return a.Fail("an argument of unknown kind " + std::to_string(tag));
            }
        }
        std::visit(
            [&](auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, bool>)
                    a.Bool(x);
                else if constexpr (std::is_same_v<T, int32_t>)
                    a.VarI32(x);
                else if constexpr (std::is_same_v<T, float>)
                    a.F32(x);
                else if constexpr (std::is_same_v<T, std::string>)
                    a.Text(x, kMaxTextBytes);
                else if constexpr (std::is_same_v<T, Float3>)
                    Vec(a, x);
                else
                    Rot(a, x);
            },
            v);
    });
}
template <class A>
void Stream(A& a, std::vector<StreamEntry>& entries) {
    List(a, entries, kMaxTransformsPerBatch, [&](StreamEntry& e) {
        // Each coordinate takes three bytes and the whole rotation four, in place of the 28 bytes
        // that seven plain floats would need.
        a.VarU32(e.viewId);
        for (auto& c : e.transform.position)
            a.I24(c);
        a.U32(e.transform.rotation);
    });
}
template <class A>
void MemberFields(A& a, Member& m) {
    a.VarI32(m.actor);
    Name(a, m.nickname);
    Name(a, m.userId);
}

// ---- messages, in the order of the Message variant ----

template <class A>
void Fields(A& a, Hello& m) {
    // The order of the calls in a Fields overload is the wire layout. Adding, removing or moving
    // one makes the message unreadable to a peer built with the old list, so both ends must change
    // together.
    a.U16(m.version);
    Name(a, m.region);
    a.Text(m.ticket, kMaxTicketBytes);
    Name(a, m.nickname);
}
template <class A>
void Fields(A&, EnterLobby&) {}
template <class A>
void Fields(A& a, CreateRoom& m) {
    Name(a, m.name);
    a.U8(m.maxPlayers);
    a.Bool(m.open);
    a.Bool(m.visible);
    Props(a, m.properties);
    Names(a, m.lobbyKeys, kMaxProperties);
    // Carried as opaque bytes, still sealed; an empty string means no password, as SealPassword
    // returns for one.
    a.Bytes(m.sealedPassword, kMaxSealedBytes);
}
template <class A>
void Fields(A& a, JoinRoom& m) {
    Name(a, m.name);
    a.Bytes(m.sealedPassword, kMaxSealedBytes);
}
template <class A>
void Fields(A&, LeaveRoom&) {}
template <class A>
void Fields(A& a, SetRoomFlags& m) {
    a.Bool(m.open);
    a.Bool(m.visible);
}
template <class A>
void Fields(A& a, LoadScene& m) {
    Name(a, m.scene);
}
template <class A>
void Fields(A& a, CreateObject& m) {
    a.VarU32(m.viewId);
    Name(a, m.templateName);
    Vec(a, m.position);
    Rot(a, m.rotation);
    Names(a, m.ownerOnlyCalls, kMaxOwnerOnlyCalls);
}
template <class A>
void Fields(A& a, RemoveObject& m) {
    a.VarU32(m.viewId);
}
template <class A>
void Fields(A& a, SendCall& m) {
    a.VarU32(m.viewId);
    Name(a, m.method);
    // The target actor follows whatever the recipients are, so the layout does not depend on this
    // code.
    a.Enum(m.recipients, static_cast<uint8_t>(Recipients::OnePlayer));
    a.VarI32(m.targetActor);
    Arguments(a, m.arguments);
}
template <class A>
void Fields(A& a, StreamUp& m) {
    Stream(a, m.entries);
}
template <class A>
void Fields(A& a, SetNickname& m) {
    Name(a, m.nickname);
}
template <class A>
void Fields(A& a, Welcome& m) {
    Name(a, m.region);
    Name(a, m.nickname);
    Name(a, m.userId);
    // Sent without a length, so both ends must agree on the key's size.
    for (auto& b : m.serverKey)
        a.U8(b);
    a.U16(m.streamRateHz);
}
template <class A>
void Fields(A& a, Goodbye& m) {
    a.Enum(m.reason, static_cast<uint8_t>(Refusal::Unavailable));
    a.Text(m.message, kMaxTextBytes);
}
template <class A>
void Fields(A& a, RoomList& m) {
    a.Bool(m.complete);
    List(a, m.rooms, kMaxRoomsPerList, [&](LobbyRoom& r) {
        Name(a, r.name);
        a.U8(r.players);
        a.U8(r.maxPlayers);
        a.Bool(r.open);
        a.Bool(r.locked);
        // An entry marked as removed still carries the other fields, which keeps one layout for
        // the whole list.
        a.Bool(r.removed);
        Props(a, r.properties);
    });
}
template <class A>
void Fields(A& a, EnteredRoom& m) {
    Name(a, m.name);
    a.Bool(m.created);
    a.VarI32(m.localActor);
    a.VarI32(m.masterActor);
    a.U8(m.maxPlayers);
    a.Bool(m.open);
    a.Bool(m.visible);
    a.Bool(m.locked);
    Props(a, m.properties);
    List(a, m.members, kMaxMembers, [&](Member& member) { MemberFields(a, member); });
    Name(a, m.scene);
}
template <class A>
void Fields(A& a, Refused& m) {
    a.Enum(m.operation, static_cast<uint8_t>(Operation::Room));
    a.Enum(m.reason, static_cast<uint8_t>(Refusal::Unavailable));
    a.Text(m.message, kMaxTextBytes);
}
template <class A>
void Fields(A& a, Redirect& m) {
    Name(a, m.room);
    a.Text(m.address, kMaxTextBytes);
}
template <class A>
void Fields(A& a, MemberJoined& m) {
    MemberFields(a, m.member);
}
template <class A>
void Fields(A& a, MemberLeft& m) {
    a.VarI32(m.actor);
}
template <class A>
void Fields(A& a, MasterChanged& m) {
    a.VarI32(m.actor);
}
template <class A>
void Fields(A& a, RoomFlags& m) {
    a.Bool(m.open);
    a.Bool(m.visible);
}
template <class A>
void Fields(A& a, SceneChanged& m) {
    Name(a, m.scene);
}
template <class A>
void Fields(A& a, ObjectCreated& m) {
    // Carries the owner's actor number, which CreateObject does not send; the ownerOnlyCalls names
    // of the request are not passed on here.
    a.VarU32(m.viewId);
    a.VarI32(m.owner);
    Name(a, m.templateName);
    Vec(a, m.position);
    Rot(a, m.rotation);
}
template <class A>
void Fields(A& a, ObjectRemoved& m) {
    a.VarU32(m.viewId);
}
template <class A>
void Fields(A& a, CallDelivered& m) {
    a.VarU32(m.viewId);
    Name(a, m.method);
    // Takes the place of the recipients and target that SendCall holds: a receiver learns who
    // called, not who else was addressed.
    a.VarI32(m.sender);
    Arguments(a, m.arguments);
}
template <class A>
void Fields(A& a, StreamDown& m) {
    Stream(a, m.entries);
}
template <class A>
void Fields(A&, LeftRoom&) {}

template <size_t I = 0>
bool DecodeAs(size_t index, Reader& reader, Message& out) {
    // Steps through the variant's alternatives at compile time to turn a run-time index into a
    // type. The index is the wire's type byte, so a new message belongs at the end of Message; one
    // inserted earlier renumbers those after it. True means only that the type is known: the
    // fields may still have failed, which the reader reports.
    if constexpr (I < std::variant_size_v<Message>) {
        if (index == I) {
            std::variant_alternative_t<I, Message> m{};
            Fields(reader, m);
            out = std::move(m);
            return true;
        }
        return DecodeAs<I + 1>(index, reader, out);
    } else {
        return false;
    }
}

// Positions are kept in steps of 1/128 of a unit, about 0.008.
constexpr float kPositionScale = 128.0f;
// The largest value I24 can carry, 8388607, which at this scale reaches just under 65536 units
// either way.
constexpr int32_t kPositionLimit = (1 << 23) - 1;
constexpr float kRotationRange = 0.70710678f;  // the three smallest components lie in ±1/√2
// The highest value of a ten-bit field; each step covers about 0.0014 of a component.
constexpr uint32_t kRotationSteps = 1023;

}  // namespace

// The switch has no default, so a compiler can warn when a new refusal lacks its text; the last
// line answers for a value outside the enumeration.
const char* RefusalText(Refusal refusal) {
    switch (refusal) {
        case Refusal::RoomFull:
            return "The room is full.";
        case Refusal::RoomClosed:
            return "The room is closed.";
        case Refusal::NoSuchRoom:
            return "There is no such room.";
        case Refusal::WrongPassword:
            return "The password is wrong.";
        case Refusal::NameTaken:
            return "A room of that name exists.";
        case Refusal::BadRequest:
            return "The request is not valid.";
        case Refusal::BadTicket:
            return "The sign-in ticket is not valid.";
        case Refusal::WrongVersion:
            return "The game and the room service speak different versions.";
        case Refusal::RegionNotServed:
            return "This address does not serve that region.";
        case Refusal::NotInLobby:
            return "The client is not in the lobby.";
        case Refusal::AlreadyInRoom:
            return "The client is already in a room.";
        case Refusal::NotInRoom:
            return "The client is not in a room.";
        case Refusal::NotMaster:
            return "Only the master client may do that.";
        case Refusal::NotOwner:
            return "Only the object's owner may do that.";
        case Refusal::Unavailable:
            return "The room service cannot do that now.";
    }
    return "The request was refused.";
}

std::vector<uint8_t> Encode(const Message& message) {
    Writer w;
    w.out.reserve(64);
    w.out.push_back(static_cast<uint8_t>(message.index()));
    // The writer only reads the fields; Fields takes them by reference so that one list serves both ways.
    std::visit([&](const auto& m) { Fields(w, const_cast<std::decay_t<decltype(m)>&>(m)); }, message);
    // The move is needed because a member of a local object, unlike the object itself, would be
    // copied on return.
    return std::move(w.out);
}

Decoded Decode(std::span<const uint8_t> packet) {
    Decoded result;
    if (packet.empty()) {
        result.error = "The packet is empty.";
        return result;
    }
    if (packet.size() > kMaxPacketBytes) {
        result.error = "The packet is " + std::to_string(packet.size()) + " bytes, over the bound of " +
                       std::to_string(kMaxPacketBytes) + ".";
        return result;
    }
    Reader reader(packet.subspan(1));
    Message message;
    // This rules out unknown types only; the two checks after it decide whether the fields were
    // sound.
    if (!DecodeAs(packet[0], reader, message)) {
        result.error = "The packet has an unknown message type " + std::to_string(packet[0]) + ".";
        return result;
    }
    if (!reader.Ok()) {
        result.error = "Malformed message " + std::to_string(packet[0]) + ": " + reader.Error() + ".";
        return result;
    }
    // Leftover bytes mean that the sender's field list differs from this one, so the message is
    // refused even though its known fields were read.
    if (!reader.AtEnd()) {
        // The reader starts after the type byte, so one is added to give the offset within the
        // packet.
        result.error = "Message " + std::to_string(packet[0]) + " has bytes left over after offset " +
                       std::to_string(reader.Offset() + 1) + ".";
        return result;
    }
    // Set only after the checks have passed, so a failed result carries an error and no partly
    // read message.
    result.message = std::move(message);
    return result;
}

PackedTransform PackTransform(Float3 position, Float4 rotation) {
    PackedTransform p;
    const float in[3] = {position.x, position.y, position.z};
    for (int i = 0; i < 3; ++i) {
        // A coordinate of 1.5 becomes 192. NaN and infinities become 0, since converting them to
        // an integer is undefined; the clamp does the same service for finite values too large to
        // fit.
        float scaled = std::isfinite(in[i]) ? std::round(in[i] * kPositionScale) : 0.0f;
        p.position[static_cast<size_t>(i)] = static_cast<int32_t>(
            std::clamp(scaled, static_cast<float>(-kPositionLimit), static_cast<float>(kPositionLimit)));
    }
    float q[4] = {rotation.x, rotation.y, rotation.z, rotation.w};
    float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    // Written as a negation so that a NaN length fails too. A rotation that is near zero or not
    // finite becomes the identity, which avoids dividing by zero below.
    if (!(length > 1e-6f) || !std::isfinite(length)) {
        q[0] = q[1] = q[2] = 0;
        q[3] = 1;
        length = 1;
    }
    // The largest component is left out, since the other three determine its size. Ties keep the
    // lower index.
    uint32_t largest = 0;
    for (uint32_t i = 1; i < 4; ++i)
        if (std::fabs(q[i]) > std::fabs(q[largest])) largest = i;
    // q and -q are the same rotation: make the dropped component positive so it can be rebuilt.
    float sign = q[largest] < 0 ? -1.0f : 1.0f;
    // The low two bits name the dropped component; the other three follow in index order, ten bits
    // each, from bits 2, 12 and 22, filling all 32.
    uint32_t bits = largest;
    int shift = 2;
    for (uint32_t i = 0; i < 4; ++i) {
        if (i == largest) continue;
        // Rounding in the division can push a component slightly past the range, which would
        // overflow its ten bits into the next field; the clamp prevents that.
        float v = std::clamp(sign * q[i] / length, -kRotationRange, kRotationRange);
        // Maps the range onto 0 to 1023. A zero component falls at 511.5 and rounds to 512, which
        // unpacks to about 0.0007, so the identity comes back very slightly turned.
        auto step =
            static_cast<uint32_t>(std::lround((v + kRotationRange) / (2 * kRotationRange) * kRotationSteps));
        bits |= step << shift;
        shift += 10;
    }
    p.rotation = bits;
    return p;
}

void UnpackTransform(const PackedTransform& packed, Float3& position, Float4& rotation) {
    position = {packed.position[0] / kPositionScale, packed.position[1] / kPositionScale,
                packed.position[2] / kPositionScale};
    // Must walk the fields in the same order as PackTransform, skipping the dropped index. Both
    // masks keep their values in range, so any 32 bits can be unpacked.
    uint32_t largest = packed.rotation & 3u;
    float q[4];
    float sum = 0;
    int shift = 2;
    for (uint32_t i = 0; i < 4; ++i) {
        if (i == largest) continue;
        uint32_t step = (packed.rotation >> shift) & 1023u;
        shift += 10;
        q[i] = static_cast<float>(step) / kRotationSteps * (2 * kRotationRange) - kRotationRange;
        sum += q[i] * q[i];
    }
    // The four squares of a unit quaternion add up to 1, which gives the missing one. Bits from
    // the network need not be a real rotation: three zero steps sum to 1.5, and without the max
    // the root would be NaN.
    q[largest] = std::sqrt(std::max(0.0f, 1.0f - sum));
    // At least about 1 in either case, so the division is defined; it also brings such an
    // oversized sum back to unit length.
    float length = std::sqrt(sum + q[largest] * q[largest]);
    rotation = {q[0] / length, q[1] / length, q[2] / length, q[3] / length};
}

}  // namespace rooms::wire
