/*
 * Makes and checks signed sign-in tickets, and turns keys into hex text and back. SignTicket
 * serialises the claims to JSON, encodes them and signs the prefixed text; VerifyTicket undoes
 * this in the order shape, signature, JSON, times, so no payload field is read before the
 * signature has matched. Each failing step returns early with its own verdict or the default
 * Malformed, and claims are handed over only at the very end. Nothing is kept between calls, and
 * the caller passes in the current time.
 */
#include "servers/shared/AccountTicket.h"

#include <sodium.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <vector>

namespace tickets {
namespace {

constexpr const char* kPrefix = "sf1.";
// Checked before any decoding, so an oversized string costs only a length comparison.
constexpr size_t kMaxTicketSize = 2048;

// sodium_init returns 0 the first time and 1 when already initialised, so calling this at every
// entry point is harmless; only a negative result throws.
void EnsureSodium() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium failed to initialise");
}

std::string Base64Url(const unsigned char* data, size_t size) {
    // The length macro counts the terminating NUL. A 64-byte signature needs 86 characters, so the
    // buffer starts at 87 and is then cut by one.
    std::string out(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
    sodium_bin2base64(out.data(), out.size(), data, size, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    out.resize(out.size() - 1);  // the terminating NUL
    return out;
}

std::optional<std::vector<unsigned char>> FromBase64Url(const std::string& text) {
    std::vector<unsigned char> out(text.size());
    size_t length = 0;
    const char* end = nullptr;
    // Because an end pointer is passed, decoding can succeed after stopping at a foreign
    // character. Comparing end with the end of the text is what refuses trailing junk.
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
        end != text.data() + text.size())
        return std::nullopt;
    out.resize(length);
    return out;
}

}  // namespace

void GenerateKeyPair(PublicKey& publicKey, SecretKey& secretKey) {
    EnsureSodium();
    crypto_sign_keypair(publicKey.data(), secretKey.data());
}

std::string SignTicket(const TicketClaims& claims, const SecretKey& secretKey) {
    EnsureSodium();
    nlohmann::json payload = {{"sub", claims.userId},
                              {"name", claims.displayName},
                              {"iat", claims.issuedAt},
                              {"exp", claims.expiresAt}};
    // The signature covers this exact encoded text, so the verifier never has to rebuild the JSON
    // byte for byte.
    std::string body = payload.dump();
    std::string signedPart =
        kPrefix + Base64Url(reinterpret_cast<const unsigned char*>(body.data()), body.size());
    std::array<unsigned char, crypto_sign_BYTES> signature{};
    crypto_sign_detached(signature.data(), nullptr, reinterpret_cast<const unsigned char*>(signedPart.data()),
                         signedPart.size(), secretKey.data());
    return signedPart + "." + Base64Url(signature.data(), signature.size());
}

TicketVerdict VerifyTicket(const std::string& ticket, const PublicKey& publicKey, int64_t now,
                           int64_t leewaySeconds) {
    EnsureSodium();
    TicketVerdict verdict;
    if (ticket.size() > kMaxTicketSize || !ticket.starts_with(kPrefix)) return verdict;
    // Starts at 4, just past "sf1.", or the prefix's own dot would be found. A further dot is
    // refused, leaving exactly two parts.
    auto dot = ticket.find('.', 4);
    if (dot == std::string::npos || ticket.find('.', dot + 1) != std::string::npos) return verdict;
    auto payload = FromBase64Url(ticket.substr(4, dot - 4));
    auto signature = FromBase64Url(ticket.substr(dot + 1));
    if (!payload || !signature || signature->size() != crypto_sign_BYTES) return verdict;
    if (crypto_sign_verify_detached(signature->data(), reinterpret_cast<const unsigned char*>(ticket.data()),
                                    dot, publicKey.data()) != 0) {
        verdict.check = TicketCheck::BadSignature;
        return verdict;
    }
    // With exceptions off, bad JSON yields a discarded value, which is not an object. On an
    // object, a missing key reads as null and fails its type check.
    auto json = nlohmann::json::parse(payload->begin(), payload->end(), nullptr, false);
    if (!json.is_object() || !json["sub"].is_string() || !json["name"].is_string() ||
        !json["iat"].is_number_integer() || !json["exp"].is_number_integer())
        return verdict;
    TicketClaims claims{json["sub"].get<std::string>(), json["name"].get<std::string>(),
                        json["iat"].get<int64_t>(), json["exp"].get<int64_t>()};
    if (claims.userId.empty()) return verdict;
    // Expiry gets no leeway: now equal to expiresAt still passes, one second later does not.
    if (now > claims.expiresAt) {
        verdict.check = TicketCheck::Expired;
        return verdict;
    }
    // With issuedAt 1000 and a leeway of 30, now 970 passes and 969 is NotYetValid.
    if (now + leewaySeconds < claims.issuedAt) {
        verdict.check = TicketCheck::NotYetValid;
        return verdict;
    }
    verdict.check = TicketCheck::Valid;
    verdict.claims = std::move(claims);
    return verdict;
}

std::string ToHex(const unsigned char* data, size_t size) {
    std::string out(size * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), data, size);
    out.resize(size * 2);
    return out;
}

std::optional<PublicKey> PublicKeyFromHex(const std::string& hex) {
    PublicKey key{};
    size_t length = 0;
    const char* end = nullptr;
    // A 32-byte key needs exactly 64 digits: fewer leave length short, and more do not fit the
    // array.
    if (sodium_hex2bin(key.data(), key.size(), hex.data(), hex.size(), nullptr, &length, &end) != 0 ||
        length != key.size() || end != hex.data() + hex.size())
        return std::nullopt;
    return key;
}

}  // namespace tickets
