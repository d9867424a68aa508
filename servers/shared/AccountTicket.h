// A signed-in player's ticket: a short-lived statement by the accounts service that "user id X, named Y,
// is signed in until T", signed with the service's Ed25519 key. The room service admits a player by
// checking the ticket against the service's public key alone, with no call back to the accounts service.
//
// Wire form (ASCII, safe in a URL or a packet): "sf1." base64url(payload) "." base64url(signature), where
// payload is the JSON object {"sub": user id, "name": display name, "iat": issued, "exp": expires}
// (seconds since the Unix epoch) and the signature covers everything before the second dot.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace tickets {

using PublicKey = std::array<unsigned char, 32>;
using SecretKey = std::array<unsigned char, 64>;

struct TicketClaims {
    std::string userId;
    std::string displayName;
    int64_t issuedAt = 0;   // seconds since the Unix epoch
    int64_t expiresAt = 0;  // seconds since the Unix epoch
};

enum class TicketCheck { Valid, Malformed, BadSignature, Expired, NotYetValid };

struct TicketVerdict {
    TicketCheck check = TicketCheck::Malformed;
    TicketClaims claims;  // filled only when check is Valid
};

// A fresh signing key pair.
void GenerateKeyPair(PublicKey& publicKey, SecretKey& secretKey);
std::string SignTicket(const TicketClaims& claims, const SecretKey& secretKey);
// Accepts a ticket signed by `publicKey` whose [iat - leeway, exp] holds `now`; the leeway covers
// clocks that differ slightly between machines.
TicketVerdict VerifyTicket(const std::string& ticket, const PublicKey& publicKey, int64_t now,
                           int64_t leewaySeconds = 30);
// Keys as lowercase hex, the way the accounts service publishes its public key.
std::string ToHex(const unsigned char* data, size_t size);
std::optional<PublicKey> PublicKeyFromHex(const std::string& hex);

}  // namespace tickets
