// What the accounts server keeps: accounts, login sessions, failed-login records, the ticket signing
// key and the cloud tree. Every method is one short transaction on a pooled connection, so several
// server processes can share one PostgreSQL database; nothing is cached between requests.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "servers/accounts/Database.h"

namespace accounts {

struct Account {
    std::string id;
    std::string email;  // lower case
    std::string passwordHash;
    std::string displayName;
};

// A node path: node names, outermost first. Names are validated before they reach the store.
using NodePath = std::vector<std::string>;

class AccountStore {
public:
    explicit AccountStore(ConnectionPool& pool) : pool_(pool) {}

    // Brings the schema up to date; safe when several processes start at once.
    void Migrate();

    // False when the e-mail address already has an account.
    bool CreateAccount(const Account& account, int64_t now);
    std::optional<Account> FindByEmail(const std::string& email);
    std::optional<Account> FindById(const std::string& id);
    bool SetDisplayName(const std::string& id, const std::string& displayName);
    // Removes the account with its sessions, its "Users" record and any user-name claim pointing at it.
    void DeleteAccount(const std::string& id);

    // Sessions are stored by the hash of their token only. `kind` is "access" or "refresh"; both tokens of
    // one login share `sessionId`.
    void StoreToken(const std::string& tokenHash, const std::string& sessionId, const std::string& kind,
                    const std::string& accountId, int64_t expiresAt);
    struct TokenOwner {
        std::string accountId;
        std::string sessionId;
    };
    std::optional<TokenOwner> FindToken(const std::string& tokenHash, const std::string& kind, int64_t now);
    // Removes every token of the session; false when it was already gone (a refresh token used twice).
    bool EndSession(const std::string& sessionId);

    int64_t CountFailures(const std::string& key, int64_t since);
    void RecordFailure(const std::string& key, int64_t now, int64_t forgetBefore);

    // The ticket signing key, created by whichever process asks first and shared by all.
    std::string SigningKey(const std::string& candidateHex);

    // The cloud tree. Leaves hold JSON scalars; an object is the set of leaves below its path.
    std::optional<nlohmann::json> Read(const NodePath& path);
    void Set(const NodePath& path, const nlohmann::json& value);
    void Merge(const NodePath& path, const nlohmann::json& children);
    void Remove(const NodePath& path);
    // Writes `value` at `path` only when nothing is stored there; false when it was taken.
    bool Claim(const NodePath& path, const nlohmann::json& value);
    // Removes the leaf at `path` only while it holds `value`; false otherwise.
    bool RemoveIfEquals(const NodePath& path, const nlohmann::json& value);

private:
    void WriteSubtree(Connection& connection, const NodePath& path, const nlohmann::json& value);
    void ClearForWrite(Connection& connection, const NodePath& path);

    ConnectionPool& pool_;
};

std::string JoinPath(const NodePath& path);

}  // namespace accounts
