// Room passwords never cross the network in the clear: the client seals the typed text to the room
// server's public key (libsodium's sealed box: only the holder of the secret key opens it) and the server
// compares what it opens with the room's password.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace rooms {

using BoxPublicKey = std::array<unsigned char, 32>;
using BoxSecretKey = std::array<unsigned char, 32>;

struct BoxKeyPair {
    BoxPublicKey publicKey{};
    BoxSecretKey secretKey{};
};

BoxKeyPair GenerateBoxKeyPair();
// Empty `password` seals to nothing (no password). At most 64 bytes of password are accepted.
std::vector<uint8_t> SealPassword(const std::string& password, const BoxPublicKey& serverKey);
// The password, or nothing when the box does not open with these keys.
std::optional<std::string> OpenPassword(const std::vector<uint8_t>& sealed, const BoxKeyPair& keys);

// Reads the key pair from `path` (JSON {"public": hex, "secret": hex}); when the file does not exist a
// fresh pair is made and stored there (mode 0600). False with `error` set when the file is unreadable.
bool LoadOrCreateKeyPair(const std::string& path, BoxKeyPair& keys, std::string& error);

}  // namespace rooms
