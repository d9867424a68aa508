/*
 * Keeps accounts, hashed tokens, failed logins, the signing key and a JSON tree in SQL tables,
 * borrowing a pooled connection for each call. The tree is stored flat: one row per leaf, keyed by
 * its slash-joined path, with the leaf's JSON text as value. Writes flatten a value into such
 * rows, and Read folds a row range back into nested objects. That range trick needs paths compared
 * in byte order. Multi-statement changes run in a write transaction, and Migrate has to have
 * created the tables before the other methods are used.
 */
#include "servers/accounts/AccountStore.h"

#include <string_view>

namespace accounts {
namespace {

// A version is recorded once its statements have run, and from then on the number alone decides
// whether it is skipped. Editing the statements of an applied version therefore changes nothing in
// an existing database; a schema change needs a new entry.
struct Migration {
    int64_t version;
    std::vector<std::string> statements;  // "{path}" stands for the connection's path text type
};

// Applied in list order, so a later entry may build on tables made by an earlier one.
const std::vector<Migration>& Migrations() {
    static const std::vector<Migration> migrations = {
        {1,
         {
             "CREATE TABLE accounts (id TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE, password_hash TEXT NOT "
             "NULL, "
             "display_name TEXT NOT NULL DEFAULT '', created_at BIGINT NOT NULL)",
             "CREATE TABLE tokens (token_hash TEXT PRIMARY KEY, session_id TEXT NOT NULL, kind TEXT NOT "
             "NULL, "
             "account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE, expires_at BIGINT NOT "
             "NULL)",
             "CREATE INDEX tokens_session ON tokens (session_id)",
             "CREATE INDEX tokens_account ON tokens (account_id)",
             "CREATE TABLE login_failures (failure_key TEXT NOT NULL, at BIGINT NOT NULL)",
             "CREATE INDEX login_failures_key ON login_failures (failure_key, at)",
             "CREATE TABLE server_keys (name TEXT PRIMARY KEY, value TEXT NOT NULL)",
             "CREATE TABLE nodes (path {path} PRIMARY KEY, value TEXT NOT NULL)",
         }},
    };
    return migrations;
}

// Replaces the first "{path}" only, 6 being the length of that marker; a statement without it
// passes through unchanged.
std::string Substitute(std::string statement, std::string_view pathType) {
    auto at = statement.find("{path}");
    if (at != std::string::npos) statement.replace(at, 6, pathType);
    return statement;
}

// Rows of a subtree: the path itself and every path below it. '0' follows '/' in byte order, so the range
// [p + "/", p + "0") holds exactly the descendants.
constexpr const char* kSubtreeWhere = "(path = ? OR (path >= ? AND path < ?))";

// Values for the three placeholders of kSubtreeWhere, in their order. "Users/ab" gives "Users/ab",
// "Users/ab/" and "Users/ab0", so "Users/ab/name" matches while the sibling "Users/abc" does not.
std::vector<SqlValue> SubtreeParams(const std::string& path) {
    return {path, path + "/", path + "0"};
}

// Turns a value into (path, JSON text) pairs, one per leaf. With prefix "Users/ab",
// {"name":"Bo","stats":{"wins":3}} gives "Users/ab/name" with "Bo" in its quotes and
// "Users/ab/stats/wins" with 3. An empty object gives no pair, so it leaves no trace in the table.
void Flatten(const std::string& prefix, const nlohmann::json& value,
             std::vector<std::pair<std::string, std::string>>& out) {
    if (value.is_object()) {
        for (auto& [key, child] : value.items())
            Flatten(prefix + "/" + key, child, out);
    } else {
        out.emplace_back(prefix, value.dump());
    }
}

// Relies on the column order id, email, password_hash, display_name, which both SELECTs on
// accounts use, and on none of them being NULL.
Account RowToAccount(const SqlRow& row) {
    return Account{*row[0], *row[1], *row[2], *row[3]};
}

}  // namespace

// {"Users", "ab"} becomes "Users/ab". The result is unambiguous only while no name contains a
// slash itself.
std::string JoinPath(const NodePath& path) {
    std::string out;
    for (size_t i = 0; i < path.size(); ++i) {
        if (i) out += '/';
        out += path[i];
    }
    return out;
}

void AccountStore::Migrate() {
    auto connection = pool_.Acquire();
    InWriteTransaction(*connection, [&] {
        // Taken before the version table is created or read, so the list of applied versions is
        // read under the lock and not ahead of it.
        connection->LockSchema();
        connection->Exec("CREATE TABLE IF NOT EXISTS schema_migrations (version BIGINT PRIMARY KEY)");
        auto applied = connection->Exec("SELECT version FROM schema_migrations");
        std::vector<int64_t> versions;
        for (auto& row : applied.rows)
            versions.push_back(std::stoll(*row[0]));
        for (auto& migration : Migrations()) {
            if (std::find(versions.begin(), versions.end(), migration.version) != versions.end()) continue;
            for (auto& statement : migration.statements)
                connection->Exec(Substitute(statement, connection->PathTextType()));
            // Recorded in the same transaction as the statements, so the schema change and its
            // version number are committed together.
            connection->Exec("INSERT INTO schema_migrations (version) VALUES (?)", {migration.version});
        }
    });
}

// The conflict clause also covers a repeated id. A conflict inserts no row, giving 0 changes and
// false, so the unique constraint settles two simultaneous registrations of one address.
bool AccountStore::CreateAccount(const Account& account, int64_t now) {
    auto connection = pool_.Acquire();
    auto result = connection->Exec(
        "INSERT INTO accounts (id, email, password_hash, display_name, created_at) VALUES (?, ?, ?, ?, ?) "
        "ON CONFLICT DO NOTHING",
        {account.id, account.email, account.passwordHash, account.displayName, now});
    return result.changes == 1;
}

std::optional<Account> AccountStore::FindByEmail(const std::string& email) {
    auto connection = pool_.Acquire();
    auto result = connection->Exec(
        "SELECT id, email, password_hash, display_name FROM accounts WHERE email = ?", {email});
    if (result.rows.empty()) return std::nullopt;
    return RowToAccount(result.rows[0]);
}

std::optional<Account> AccountStore::FindById(const std::string& id) {
    auto connection = pool_.Acquire();
    auto result =
        connection->Exec("SELECT id, email, password_hash, display_name FROM accounts WHERE id = ?", {id});
    if (result.rows.empty()) return std::nullopt;
    return RowToAccount(result.rows[0]);
}

// False when no account has this id.
bool AccountStore::SetDisplayName(const std::string& id, const std::string& displayName) {
    auto connection = pool_.Acquire();
    return connection->Exec("UPDATE accounts SET display_name = ? WHERE id = ?", {displayName, id}).changes ==
           1;
}

void AccountStore::DeleteAccount(const std::string& id) {
    auto connection = pool_.Acquire();
    InWriteTransaction(*connection, [&] {
        auto record = "Users/" + id;
        connection->Exec(std::string("DELETE FROM nodes WHERE ") + kSubtreeWhere, SubtreeParams(record));
        // Claims are leaves holding the owner's id as JSON text, so the id is compared in its
        // quoted form: ab is looked up as "ab" with the quotes. The range covers every path below
        // "Usernames".
        connection->Exec("DELETE FROM nodes WHERE path >= 'Usernames/' AND path < 'Usernames0' AND value = ?",
                         {nlohmann::json(id).dump()});
        // Tokens refer to the account row, so they go before it.
        connection->Exec("DELETE FROM tokens WHERE account_id = ?", {id});
        connection->Exec("DELETE FROM accounts WHERE id = ?", {id});
    });
}

// A plain insert: a token hash that is already stored violates the primary key instead of
// replacing the earlier row.
void AccountStore::StoreToken(const std::string& tokenHash, const std::string& sessionId,
                              const std::string& kind, const std::string& accountId, int64_t expiresAt) {
    auto connection = pool_.Acquire();
    connection->Exec(
        "INSERT INTO tokens (token_hash, session_id, kind, account_id, expires_at) VALUES (?, ?, ?, ?, ?)",
        {tokenHash, sessionId, kind, accountId, expiresAt});
}

// The kind is part of the lookup, so a refresh token is not accepted where an access token is
// asked for. A token is already expired in the second equal to its expires_at.
std::optional<AccountStore::TokenOwner> AccountStore::FindToken(const std::string& tokenHash,
                                                                const std::string& kind, int64_t now) {
    auto connection = pool_.Acquire();
    auto result = connection->Exec(
        "SELECT account_id, session_id FROM tokens WHERE token_hash = ? AND kind = ? AND expires_at > ?",
        {tokenHash, kind, now});
    if (result.rows.empty()) return std::nullopt;
    return TokenOwner{*result.rows[0][0], *result.rows[0][1]};
}

bool AccountStore::EndSession(const std::string& sessionId) {
    auto connection = pool_.Acquire();
    return connection->Exec("DELETE FROM tokens WHERE session_id = ?", {sessionId}).changes > 0;
}

// The bound is inclusive. COUNT yields one row even when nothing matches, so the first row can be
// read without a check.
int64_t AccountStore::CountFailures(const std::string& key, int64_t since) {
    auto connection = pool_.Acquire();
    auto result = connection->Exec("SELECT COUNT(*) FROM login_failures WHERE failure_key = ? AND at >= ?",
                                   {key, since});
    return std::stoll(*result.rows[0][0]);
}

// Prunes old rows of this key alone before adding the new one. The cut-off fits CountFailures:
// with 100 for both bounds, a failure at 99 is deleted and one at 100 is kept and counted.
void AccountStore::RecordFailure(const std::string& key, int64_t now, int64_t forgetBefore) {
    auto connection = pool_.Acquire();
    InWriteTransaction(*connection, [&] {
        connection->Exec("DELETE FROM login_failures WHERE failure_key = ? AND at < ?", {key, forgetBefore});
        connection->Exec("INSERT INTO login_failures (failure_key, at) VALUES (?, ?)", {key, now});
    });
}

// The candidate is stored only if no key exists yet. Reading the row back afterwards gives the key
// that was kept, which may differ from the candidate, so callers must use the returned one.
std::string AccountStore::SigningKey(const std::string& candidateHex) {
    auto connection = pool_.Acquire();
    connection->Exec(
        "INSERT INTO server_keys (name, value) VALUES ('ticket-signing', ?) ON CONFLICT DO NOTHING",
        {candidateHex});
    return *connection->Exec("SELECT value FROM server_keys WHERE name = 'ticket-signing'").rows.at(0).at(0);
}

std::optional<nlohmann::json> AccountStore::Read(const NodePath& path) {
    auto connection = pool_.Acquire();
    auto joined = JoinPath(path);
    auto result = connection->Exec(
        std::string("SELECT path, value FROM nodes WHERE ") + kSubtreeWhere + " ORDER BY path",
        SubtreeParams(joined));
    if (result.rows.empty()) return std::nullopt;
    // A path sorts before everything that extends it, so a leaf stored at the path itself can only
    // be the first row.
    if (*result.rows[0][0] == joined) return nlohmann::json::parse(*result.rows[0][1]);
    nlohmann::json object = nlohmann::json::object();
    for (auto& row : result.rows) {
        // Drops the requested path and its slash: reading "Users/ab", the row
        // "Users/ab/stats/wins" leaves "stats/wins".
        std::string_view rest = std::string_view(*row[0]).substr(joined.size() + 1);
        nlohmann::json* node = &object;
        // Descends one name per slash, creating missing objects on the way; "stats/wins" enters
        // "stats" and leaves "wins" as the final key. A scalar in the middle would make the lookup
        // throw, which is why a leaf must not have rows below it.
        for (size_t slash; (slash = rest.find('/')) != std::string_view::npos; rest.remove_prefix(slash + 1))
            node = &(*node)[std::string(rest.substr(0, slash))];
        (*node)[std::string(rest)] = nlohmann::json::parse(*row[1]);
    }
    return object;
}

void AccountStore::ClearForWrite(Connection& connection, const NodePath& path) {
    // A leaf on the way down is replaced by the subtree being written.
    std::string prefix;
    // Stops before the last name, which the callers clear themselves. For {"Users", "ab", "stats"}
    // it deletes leaves at exactly "Users" and "Users/ab"; siblings below them stay.
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        prefix += (i ? "/" : "") + path[i];
        connection.Exec("DELETE FROM nodes WHERE path = ?", {prefix});
    }
}

// Takes the caller's connection so that its statements belong to the caller's transaction. The old
// subtree goes first, both to drop children absent from the new value and to keep the inserts from
// hitting existing paths. An empty object thus amounts to a removal.
void AccountStore::WriteSubtree(Connection& connection, const NodePath& path, const nlohmann::json& value) {
    auto joined = JoinPath(path);
    connection.Exec(std::string("DELETE FROM nodes WHERE ") + kSubtreeWhere, SubtreeParams(joined));
    std::vector<std::pair<std::string, std::string>> leaves;
    Flatten(joined, value, leaves);
    for (auto& [leafPath, leafValue] : leaves)
        connection.Exec("INSERT INTO nodes (path, value) VALUES (?, ?)", {leafPath, leafValue});
}

void AccountStore::Set(const NodePath& path, const nlohmann::json& value) {
    auto connection = pool_.Acquire();
    InWriteTransaction(*connection, [&] {
        ClearForWrite(*connection, path);
        WriteSubtree(*connection, path, value);
    });
}

// Replaces each named child whole and keeps the others: merging {"b":{"y":2}} into
// {"a":1,"b":{"x":1}} gives {"a":1,"b":{"y":2}}.
void AccountStore::Merge(const NodePath& path, const nlohmann::json& children) {
    auto connection = pool_.Acquire();
    InWriteTransaction(*connection, [&] {
        ClearForWrite(*connection, path);
        // A scalar at the path itself has to go, since the path is about to have children.
        connection->Exec("DELETE FROM nodes WHERE path = ?", {JoinPath(path)});
        for (auto& [key, child] : children.items()) {
            auto childPath = path;
            childPath.push_back(key);
            WriteSubtree(*connection, childPath, child);
        }
    });
}

// One statement, so it needs no explicit transaction; a path with nothing stored is no error.
void AccountStore::Remove(const NodePath& path) {
    auto connection = pool_.Acquire();
    connection->Exec(std::string("DELETE FROM nodes WHERE ") + kSubtreeWhere, SubtreeParams(JoinPath(path)));
}

bool AccountStore::Claim(const NodePath& path, const nlohmann::json& value) {
    auto connection = pool_.Acquire();
    auto joined = JoinPath(path);
    return InWriteTransaction(*connection, [&] {
        // Nothing may sit below the claimed name either; the insert itself is the atomic test.
        auto below = connection->Exec("SELECT 1 FROM nodes WHERE path >= ? AND path < ? LIMIT 1",
                                      {joined + "/", joined + "0"});
        if (!below.rows.empty()) return false;
        return connection
                   ->Exec("INSERT INTO nodes (path, value) VALUES (?, ?) ON CONFLICT DO NOTHING",
                          {joined, value.dump()})
                   .changes == 1;
    });
}

// Test and deletion are one statement, so the value cannot change between them. The JSON texts are
// compared, which makes 1 and 1.0 different values.
bool AccountStore::RemoveIfEquals(const NodePath& path, const nlohmann::json& value) {
    auto connection = pool_.Acquire();
    return connection->Exec("DELETE FROM nodes WHERE path = ? AND value = ?", {JoinPath(path), value.dump()})
               .changes == 1;
}

}  // namespace accounts
