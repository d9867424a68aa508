/*
 * Decides once, at construction, where the accounts client finds its server: a configured address
 * is handed back unchanged, while an empty one becomes a deferred start of the embedded server.
 */
#include "engine/services/AccountsSystem.h"

#include <cstdlib>

namespace engine::services {

AccountsSystem::AccountsSystem(const std::string& dataDir, const std::string& address) {
    AccountsClient::AddressResolver resolve;
    if (address.empty()) {
        embedded_ = std::make_unique<EmbeddedAccountsServer>(dataDir + "/accounts");
        // The raw pointer stays valid because the client, whose worker makes this call, is
        // destroyed before embedded_.
        resolve = [server = embedded_.get()](std::string& error) { return server->Start(error); };
    } else {
        resolve = [address](std::string&) { return address; };
    }
    client_ = std::make_unique<AccountsClient>(std::move(resolve), dataDir + "/session.json");
}

AccountsSystem::~AccountsSystem() {
    client_.reset();  // the worker thread ends before the server it talks to
    embedded_.reset();
}

std::string ConfiguredAccountsAddress() {
    const char* address = std::getenv("STRIKEFEED_ACCOUNTS_ADDRESS");
    return address ? address : "";
}

}  // namespace engine::services
