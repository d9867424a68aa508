// The ticket codec the room service uses to admit signed-in players without asking the accounts service.
#include <gtest/gtest.h>

#include "servers/shared/AccountTicket.h"

namespace {

using tickets::TicketCheck;

TEST(AccountTicket, AcceptsOnlyAnUntamperedTicketFromTheRightKeyInsideItsLifetime) {
    tickets::PublicKey publicKey{}, otherPublic{};
    tickets::SecretKey secretKey{}, otherSecret{};
    tickets::GenerateKeyPair(publicKey, secretKey);
    tickets::GenerateKeyPair(otherPublic, otherSecret);
    // The claims are user id, display name, issue time and expiry, so this ticket runs from 1000
    // to 1300. The time to check against is passed to VerifyTicket, which lets the cases pick
    // exact moments.
    auto ticket = tickets::SignTicket({"u1", "Maverick", 1000, 1300}, secretKey);

    auto ok = tickets::VerifyTicket(ticket, publicKey, 1000);
    ASSERT_EQ(ok.check, TicketCheck::Valid);
    EXPECT_EQ(ok.claims.userId, "u1");
    EXPECT_EQ(ok.claims.displayName, "Maverick");
    EXPECT_EQ(ok.claims.expiresAt, 1300);

    std::string flipped = ticket;
    // Index 10 lies in the payload, past the four characters of "sf1.". Swapping in another letter
    // of the same alphabet keeps the ticket well formed, so the signature has to catch the change.
    flipped[10] = flipped[10] == 'A' ? 'B' : 'A';
    auto forged = tickets::SignTicket({"u1", "Maverick", 1000, 1300}, otherSecret);
    // Expiry is inclusive and gets no leeway: 1300 passes and 1301 fails. Leeway applies to the
    // issue time, where 25 seconds early passes and 100 early is refused. The malformed rows each
    // break the shape instead: prefix, number of parts, alphabet or length.
    struct Case {
        const char* what;
        std::string ticket;
        int64_t now;
        TicketCheck check;
    } cases[] = {
        {"at expiry", ticket, 1300, TicketCheck::Valid},
        {"inside the clock leeway", ticket, 975, TicketCheck::Valid},
        {"after expiry", ticket, 1301, TicketCheck::Expired},
        {"issued in the future", ticket, 900, TicketCheck::NotYetValid},
        {"another key", forged, 1000, TicketCheck::BadSignature},
        {"payload changed", flipped, 1000, TicketCheck::BadSignature},
        {"empty", "", 1000, TicketCheck::Malformed},
        {"wrong prefix", "sf2" + ticket.substr(3), 1000, TicketCheck::Malformed},
        {"no signature", ticket.substr(0, ticket.rfind('.')), 1000, TicketCheck::Malformed},
        {"extra part", ticket + ".x", 1000, TicketCheck::Malformed},
        {"not base64", "sf1.!!!.???", 1000, TicketCheck::Malformed},
        {"too long", "sf1." + std::string(5000, 'A') + ".AA", 1000, TicketCheck::Malformed},
    };
    for (auto& c : cases)
        EXPECT_EQ(tickets::VerifyTicket(c.ticket, publicKey, c.now).check, c.check) << c.what;
}

TEST(AccountTicket, PublicKeysRoundTripAsHexAndBadHexIsRefused) {
    tickets::PublicKey publicKey{};
    tickets::SecretKey secretKey{};
    tickets::GenerateKeyPair(publicKey, secretKey);
    auto hex = tickets::ToHex(publicKey.data(), publicKey.size());
    // Two digits per byte, so the key is 32 bytes.
    EXPECT_EQ(hex.size(), 64u);
    EXPECT_EQ(tickets::PublicKeyFromHex(hex), publicKey);
    // One byte short, one byte long, then the right length with two characters that are not hex
    // digits, so length and digits are tested separately.
    EXPECT_FALSE(tickets::PublicKeyFromHex(hex.substr(2)));
    EXPECT_FALSE(tickets::PublicKeyFromHex(hex + "00"));
    EXPECT_FALSE(tickets::PublicKeyFromHex("zz" + hex.substr(2)));
}

}  // namespace
