// The room service's wire format: what goes in comes out, and anything malformed is refused whole.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "servers/shared/RoomPassword.h"
#include "servers/shared/RoomProtocol.h"

namespace rooms_test {
namespace {

using namespace rooms::wire;

// Each int is cut to its low eight bits, so packets can be written as plain numbers: 0xFF becomes
// the byte 255.
std::vector<uint8_t> Bytes(std::initializer_list<int> list) {
    std::vector<uint8_t> out;
    for (int b : list)
        out.push_back(static_cast<uint8_t>(b));
    return out;
}

// Shared by the round-trip and the malformed-packet tests. The latter patches bytes at fixed
// offsets that count on "Room 1" being six bytes long, so a different name here moves the property
// count.
CreateRoom SampleCreate() {
    CreateRoom m;
    m.name = "Room 1";
    m.maxPlayers = 16;
    m.visible = false;
    m.properties = {{"MapName", "Multiplayer 1"}, {"Mode", ""}};
    m.lobbyKeys = {"MapName"};
    // Filler bytes stand in for a sealed password, since the codec carries them without opening
    // them.
    m.sealedPassword = std::vector<uint8_t>(49, 7);
    return m;
}

// Messages are compared by encoding the decoded copy again, which needs no equality operator on
// them. A field lost the same way in both directions could slip through that, so some values are
// also read back directly at the end.
TEST(RoomProtocol, EveryKindOfFieldComesBackAsItWasSent) {
    SendCall call;
    call.viewId = MakeViewId(3, 17);
    call.method = "ExplodeOnPositionGlobal";
    call.recipients = Recipients::OthersAndLateJoiners;
    call.targetActor = -5;
    // The odd sum spells the smallest int32_t: 2147483648 does not fit an int, so it cannot simply
    // be negated. The "ü" takes more than one byte in UTF-8, which separates byte length from
    // character count.
    call.arguments = {true,
                      int32_t{-2147483647 - 1},
                      2.5f,
                      std::string("ü name"),
                      Float3{1, -2, 3},
                      Float4{0, 0, 0.6f, 0.8f}};
    EnteredRoom entered;
    entered.name = "Alpha";
    // 300 does not fit in one byte. Cut to eight bits it would come back as 44.
    entered.localActor = 300;
    entered.masterActor = 1;
    entered.maxPlayers = 255;
    entered.members = {{1, "host", "uid-1"}, {300, "", "uid-300"}};
    entered.scene = "Multiplayer 1";
    StreamDown down;
    // The first entry has the largest 32-bit id and coordinates near both ends of the packed
    // range; the second has an empty transform.
    down.entries = {{0xFFFFFFFFu, PackTransform({-65535, 0, 65535}, {0, 1, 0, 0})}, {1, {}}};

    for (const Message& sent : std::vector<Message>{SampleCreate(), call, entered, down, LeftRoom{}}) {
        auto bytes = Encode(sent);
        auto decoded = Decode(bytes);
        ASSERT_TRUE(decoded.message) << decoded.error;
        EXPECT_EQ(decoded.message->index(), sent.index());
        EXPECT_EQ(Encode(*decoded.message), bytes) << "message " << sent.index() << " changed on the way";
    }
    auto back = std::get<SendCall>(*Decode(Encode(call)).message);
    EXPECT_EQ(back.targetActor, -5);
    EXPECT_EQ(std::get<int32_t>(back.arguments[1]), -2147483647 - 1);
    EXPECT_EQ(std::get<std::string>(back.arguments[3]), "ü name");
    EXPECT_EQ(ViewCreator(back.viewId), 3);
}

TEST(RoomProtocol, AMalformedPacketIsRefusedWithASentence) {
    auto create = Encode(SampleCreate());
    std::string longName(kMaxNameBytes + 1, 'x');
    CreateRoom tooManyProperties = SampleCreate();
    auto overCount = Encode(tooManyProperties);
    // The property count sits after the type, the name (1 + 6 bytes), max players and two flags.
    overCount[1 + 7 + 3] = static_cast<uint8_t>(kMaxProperties + 1);
    auto withTrailer = create;
    withTrailer.push_back(0);
    std::vector<uint8_t> badFlag = Encode(SetRoomFlags{});
    badFlag[1] = 2;
    std::vector<uint8_t> badRecipients = Encode(SendCall{1, "Go", Recipients::Everyone, 0, {}});
    // The recipient code is at index 5, after one byte of type, one for view id 1 and three for
    // "Go" with its length.
    badRecipients[1 + 1 + 3] = 9;
    std::vector<uint8_t> notFinite = Encode(CreateObject{MakeViewId(1, 1), "Drone", {}, {}, {}});
    // The x coordinate starts at index 10, after one byte of type, three of view id and six for
    // "Drone" with its length. The four bytes are a little-endian float NaN, 0x7FC00000.
    for (int i = 0; i < 4; ++i)
        notFinite[1 + 3 + 6 + i] = std::array<uint8_t, 4>{0x00, 0x00, 0xC0, 0x7F}[static_cast<size_t>(i)];
    // The length byte says 65 and all 65 characters follow, so the packet is complete and only the
    // bound on names can refuse it.
    std::vector<uint8_t> nameOverBound = {static_cast<uint8_t>(Message(LoadScene{}).index()),
                                          static_cast<uint8_t>(longName.size())};
    nameOverBound.insert(nameOverBound.end(), longName.begin(), longName.end());

    struct Case {
        const char* what;
        std::vector<uint8_t> packet;
        const char* says;
    };
    // Each entry pairs a packet with a fragment its error must contain, so being refused for
    // another reason also fails. In the varint case five bytes carry the continuation bit and a
    // sixth follows, while 32 bits at seven per byte need at most five.
    std::vector<Case> cases = {
        {"an empty packet", {}, "empty"},
        {"an unknown type", Bytes({250}), "unknown message type"},
        {"a count over its bound", overCount, "over its bound"},
        {"a byte left over", withTrailer, "left over"},
        {"a flag of 2", badFlag, "neither 0 nor 1"},
        {"an unknown recipient code", badRecipients, "unknown code"},
        {"a NaN coordinate", notFinite, "not finite"},
        {"a name longer than 64 bytes", nameOverBound, "over its bound"},
        {"a varint of six bytes",
         Bytes({static_cast<int>(Message(RemoveObject{}).index()), 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}),
         "longer than 32 bits"},
        {"an oversized packet", std::vector<uint8_t>(kMaxPacketBytes + 1, 1), "over the bound"},
    };
    for (auto& c : cases) {
        auto decoded = Decode(c.packet);
        EXPECT_FALSE(decoded.message) << c.what << " was accepted";
        EXPECT_NE(decoded.error.find(c.says), std::string::npos) << c.what << ": " << decoded.error;
    }
    // Every cut of a valid packet is refused: no field is read past the end.
    for (size_t n = 0; n < create.size(); ++n)
        EXPECT_FALSE(Decode(std::span<const uint8_t>(create.data(), n)).message) << "cut at " << n;
}

TEST(RoomProtocol, TransformsArePackedToSteps) {
    // In steps, 0.3 m is 38.4, rounded to 38, and 38 / 128 = 0.296875. Likewise 100.0039 m is
    // about 12800.5 but just below it, so it drops to 12800, or 100 m. The clamp is 8388607 steps,
    // 65535.9921875 m, the same on both sides, and NaN becomes 0.
    struct Case {
        float in;
        float out;
    };
    // 1/128 m steps, rounded to nearest, and clamped to the 24-bit range.
    for (auto c : {Case{1.5f, 1.5f}, Case{0.3f, 0.296875f}, Case{-0.3f, -0.296875f}, Case{100.0039f, 100.0f},
                   Case{1e9f, 65535.9921875f}, Case{-1e9f, -65535.9921875f}, Case{NAN, 0.0f}}) {
        Float3 p;
        Float4 q;
        UnpackTransform(PackTransform({c.in, 0, 0}, {0, 0, 0, 1}), p, q);
        // Exact comparison works because a float holds these multiples of 1/128 without rounding.
        EXPECT_EQ(p.x, c.out) << "position " << c.in;
    }
    // The fixed seed makes a failing rotation come up again on the next run.
    std::mt19937 random(7);
    std::normal_distribution<float> normal;
    for (int i = 0; i < 1000; ++i) {
        // Four independent normal values scaled to length one spread evenly over all rotations,
        // with no favoured axis.
        Float4 in{normal(random), normal(random), normal(random), normal(random)};
        float length = std::sqrt(in.x * in.x + in.y * in.y + in.z * in.z + in.w * in.w);
        in = {in.x / length, in.y / length, in.z / length, in.w / length};
        Float3 p;
        Float4 out;
        UnpackTransform(PackTransform({}, in), p, out);
        // q and -q are the same rotation, so the sign of the dot product is dropped.
        float dot = std::fabs(in.x * out.x + in.y * out.y + in.z * out.z + in.w * out.w);
        // The dot product is the cosine of half the angle between the rotations, hence the
        // doubling: a quarter of a degree apart gives about 0.9999976. Rounding can push it just
        // over 1, where acos would return NaN, so it is capped.
        float degrees = 2 * std::acos(std::min(1.0f, dot)) * 180 / 3.14159265f;
        ASSERT_LT(degrees, 0.25f) << "rotation " << i << " came back " << degrees << " degrees off";
    }
}

TEST(RoomProtocol, ASealedPasswordOpensOnlyWithTheServersKey) {
    auto server = rooms::GenerateBoxKeyPair();
    auto other = rooms::GenerateBoxKeyPair();
    auto sealed = rooms::SealPassword("hunter2", server.publicKey);
    EXPECT_EQ(std::string(sealed.begin(), sealed.end()).find("hunter2"), std::string::npos);
    EXPECT_EQ(rooms::OpenPassword(sealed, server), "hunter2");
    EXPECT_EQ(rooms::OpenPassword(sealed, other), std::nullopt);
    // A single flipped bit must be enough to make opening fail, even with the right key.
    sealed[20] ^= 1;
    EXPECT_EQ(rooms::OpenPassword(sealed, server), std::nullopt) << "a tampered box opened";
    // An empty password seals to no bytes at all, not to a box with nothing in it.
    EXPECT_TRUE(rooms::SealPassword("", server.publicKey).empty());
}

}  // namespace
}  // namespace rooms_test
