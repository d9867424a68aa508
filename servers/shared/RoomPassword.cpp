/*
 * Seals room passwords to a server's public key, opens them with the key pair, and keeps that pair
 * in a JSON file of hex strings. A client needs only the public half to seal; opening takes both
 * halves. The functions that use keys initialise libsodium themselves, so callers need no set-up
 * call, but they throw when it fails.
 */
#include "servers/shared/RoomPassword.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace rooms {
namespace {

// sodium_init may be called repeatedly: it returns 1 when the work is already done, so only a
// negative result is a failure.
void EnsureSodium() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium failed to initialise");
}

std::string Hex(const unsigned char* data, size_t size) {
    // sodium_bin2hex also writes a terminating zero, hence the extra byte, which is cut off again
    // below.
    std::string out(size * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), data, size);
    out.resize(size * 2);
    return out;
}

bool FromHex(const std::string& hex, unsigned char* out, size_t size) {
    size_t length = 0;
    const char* end = nullptr;
    // Given an end pointer, sodium_hex2bin stops at the first non-hex character and still reports
    // success. Without the comparison with the end, a key followed by stray text would pass.
    return sodium_hex2bin(out, size, hex.data(), hex.size(), nullptr, &length, &end) == 0 && length == size &&
           end == hex.data() + hex.size();
}

}  // namespace

BoxKeyPair GenerateBoxKeyPair() {
    EnsureSodium();
    BoxKeyPair keys;
    crypto_box_keypair(keys.publicKey.data(), keys.secretKey.data());
    return keys;
}

std::vector<uint8_t> SealPassword(const std::string& password, const BoxPublicKey& serverKey) {
    EnsureSodium();
    if (password.empty()) return {};
    std::string text = password.substr(0, 64);
    // A sealed box is 48 bytes longer than its text, so a full 64-byte password makes 112 bytes.
    std::vector<uint8_t> sealed(text.size() + crypto_box_SEALBYTES);
    crypto_box_seal(sealed.data(), reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                    serverKey.data());
    return sealed;
}

std::optional<std::string> OpenPassword(const std::vector<uint8_t>& sealed, const BoxKeyPair& keys) {
    EnsureSodium();
    // Refuses lengths SealPassword cannot produce: only 49 to 112 bytes go on. A box of exactly 48
    // would hold an empty password, which is sent as no box at all.
    if (sealed.size() <= crypto_box_SEALBYTES || sealed.size() > crypto_box_SEALBYTES + 64)
        return std::nullopt;
    std::string text(sealed.size() - crypto_box_SEALBYTES, '\0');
    if (crypto_box_seal_open(reinterpret_cast<unsigned char*>(text.data()), sealed.data(), sealed.size(),
                             keys.publicKey.data(), keys.secretKey.data()) != 0)
        return std::nullopt;
    return text;
}

bool LoadOrCreateKeyPair(const std::string& path, BoxKeyPair& keys, std::string& error) {
    EnsureSodium();
    std::error_code ignored;
    if (!std::filesystem::exists(path, ignored)) {
        keys = GenerateBoxKeyPair();
        auto parent = std::filesystem::path(path).parent_path();
        if (!parent.empty()) std::filesystem::create_directories(parent, ignored);
        // O_EXCL makes the creation fail if another process made the file after the check above,
        // so an existing key is not overwritten.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0) {
            error = "The key file " + path + " cannot be created.";
            return false;
        }
        std::string text = nlohmann::json{{"public", Hex(keys.publicKey.data(), keys.publicKey.size())},
                                          {"secret", Hex(keys.secretKey.data(), keys.secretKey.size())}}
                               .dump() +
                           "\n";
        bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::close(fd);
        if (!written) error = "The key file " + path + " could not be written.";
        return written;
    }
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions off, bad JSON gives a discarded value, which the is_object test below turns
    // away.
    auto json = nlohmann::json::parse(text.str(), nullptr, false);
    if (!in || !json.is_object() || !json.value("public", nlohmann::json()).is_string() ||
        !json.value("secret", nlohmann::json()).is_string() ||
        !FromHex(json["public"].get<std::string>(), keys.publicKey.data(), keys.publicKey.size()) ||
        !FromHex(json["secret"].get<std::string>(), keys.secretKey.data(), keys.secretKey.size())) {
        error = "The key file " + path + " is not a key pair ({\"public\": hex, \"secret\": hex}).";
        return false;
    }
    // The public half is derived again from the secret one: with a mismatched pair, clients would
    // seal passwords this server could not open.
    BoxPublicKey derived{};
    crypto_scalarmult_base(derived.data(), keys.secretKey.data());
    if (derived != keys.publicKey) {
        error = "The key file " + path + " holds a public key that does not belong to its secret key.";
        return false;
    }
    return true;
}

}  // namespace rooms
