// Puts the accounts client into the runtime: game code reaches it with engine::services::Accounts(runtime).
// With a server address configured (STRIKEFEED_ACCOUNTS_ADDRESS=host:port) the client talks to it;
// otherwise the game's own embedded server is started on first use and stopped when the system goes.
#pragma once

#include <memory>
#include <string>

#include "engine/scene/Runtime.h"
#include "engine/services/AccountsClient.h"
#include "engine/services/EmbeddedAccountsServer.h"

namespace engine::services {

class AccountsSystem : public System {
public:
    // `dataDir` is the player's data directory: the session file lives there, the embedded server's
    // database in its "accounts" folder. An empty `address` means the embedded server.
    AccountsSystem(const std::string& dataDir, const std::string& address);
    ~AccountsSystem() override;
    AccountsClient& Client() { return *client_; }

private:
    std::unique_ptr<EmbeddedAccountsServer> embedded_;
    std::unique_ptr<AccountsClient> client_;
};

// The runtime's client, or null when it has none (tests that build scenes in code).
inline AccountsClient* Accounts(Runtime& runtime) {
    auto* s = runtime.GetSystem<AccountsSystem>();
    return s ? &s->Client() : nullptr;
}

// STRIKEFEED_ACCOUNTS_ADDRESS, or empty.
std::string ConfiguredAccountsAddress();

}  // namespace engine::services
