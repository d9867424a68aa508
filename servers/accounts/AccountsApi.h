// The accounts server's request handlers, apart from the HTTP transport so that tests and the fuzz
// target can drive them directly. Every answer is JSON; errors are {"error": kind, "message": sentence}
// with a 4xx status for anything the client got wrong and 500 only for a storage failure.
//
// POST   /v1/accounts          {email, password}      create an account; answers like a login
// POST   /v1/sessions          {email, password}      log in: user, access and refresh tokens, ticket
// POST   /v1/sessions/refresh  {refreshToken}         trade a refresh token for a fresh session
// DELETE /v1/sessions          (signed in)            log out: both tokens of this session end
// GET    /v1/me                (signed in)            reload the user
// PATCH  /v1/me                {displayName}          set the display name
// DELETE /v1/me                (signed in)            delete the account and everything it owns
// POST   /v1/tickets           (signed in)            a fresh ticket for the room service
// GET    /v1/ticket-key                               the public key tickets are checked with
// POST   /v1/tree/read|set|merge|remove  {path: [names...], value}   the cloud tree
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <semaphore>
#include <string>

#include "servers/accounts/AccountStore.h"
#include "servers/accounts/ServerConfig.h"
#include "servers/shared/AccountTicket.h"

namespace accounts {

struct ApiRequest {
    std::string method;
    std::string path;
    std::string body;
    std::string remoteAddress;
    std::string authorization;  // the Authorization header, "Bearer <token>"
};

struct ApiResponse {
    int status = 200;
    nlohmann::json body = nlohmann::json::object();
};

class AccountsApi {
public:
    AccountsApi(const ServerConfig& config, AccountStore& store);
    ApiResponse Handle(const ApiRequest& request);
    const tickets::PublicKey& TicketPublicKey() const { return publicKey_; }

private:
    ApiResponse Route(const ApiRequest& request);
    ApiResponse Register(const nlohmann::json& body, const std::string& address);
    ApiResponse Login(const nlohmann::json& body, const std::string& address);
    ApiResponse Refresh(const nlohmann::json& body);
    ApiResponse Tree(const std::string& operation, const nlohmann::json& body,
                     const std::optional<Account>& user);
    nlohmann::json StartSession(const Account& account, const std::string& sessionId);
    std::string Ticket(const Account& account);
    std::string HashPassword(const std::string& password);
    bool VerifyPassword(const std::string& hash, const std::string& password);

    struct Caller {
        Account account;
        std::string sessionId;
    };
    std::optional<Caller> Authenticate(const std::string& authorization);

    ServerConfig config_;
    AccountStore& store_;
    tickets::PublicKey publicKey_{};
    tickets::SecretKey secretKey_{};
    std::string dummyHash_;  // verified against for unknown e-mail addresses, so both take as long
    // Argon2id needs 64 MiB per hash: at most one hash per core runs at a time.
    std::unique_ptr<std::counting_semaphore<1024>> hashSlots_;
};

// Validation shared with the game's client: a single node name of the cloud tree.
bool IsValidNodeName(const std::string& name);
bool IsValidEmail(const std::string& email);
constexpr size_t kMinPasswordLength = 8;

}  // namespace accounts
