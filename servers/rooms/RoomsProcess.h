// Starting strikefeed-rooms (or any server that prints "listening on HOST:PORT" first) as a child
// process, and signing accounts tickets with a key of one's own: shared by the room tests, the load tool
// and the benchmark, which all run real processes on loopback.
#pragma once

#include <chrono>
#include <string>

#include "servers/shared/AccountTicket.h"
#include "servers/shared/ChildProcess.h"

namespace rooms {

using servers::ListeningProcess;

// Signs tickets the way the accounts service does, with a key pair of the test's own.
class TicketSigner {
public:
    TicketSigner() { tickets::GenerateKeyPair(publicKey_, secretKey_); }
    std::string PublicKeyHex() const { return tickets::ToHex(publicKey_.data(), publicKey_.size()); }
    std::string Ticket(const std::string& userId, const std::string& name, int64_t lifetime = 300) const {
        int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
        return tickets::SignTicket({userId, name, now, now + lifetime}, secretKey_);
    }

private:
    tickets::PublicKey publicKey_{};
    tickets::SecretKey secretKey_{};
};

}  // namespace rooms
