// The accounts server's storage connection: one small interface over SQLite and PostgreSQL, so the
// account, session and tree rules are written once in SQL both understand. Statements use `?` for
// parameters; the PostgreSQL connection rewrites them to $1, $2, ...
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace accounts {

// A failed statement or a lost connection. The message never holds parameter values.
class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using SqlValue = std::variant<std::nullptr_t, int64_t, std::string>;
using SqlRow = std::vector<std::optional<std::string>>;

struct SqlResult {
    std::vector<SqlRow> rows;
    int64_t changes = 0;  // rows inserted, updated or deleted by the statement
};

class Connection {
public:
    virtual ~Connection() = default;
    virtual SqlResult Exec(std::string_view sql, const std::vector<SqlValue>& params = {}) = 0;
    // A write transaction: SQLite takes the write lock at once (BEGIN IMMEDIATE) so two writers never
    // deadlock upgrading a read lock.
    virtual void BeginWrite() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    // Serialises schema migrations between processes (PostgreSQL advisory lock; SQLite's write lock).
    virtual void LockSchema() = 0;
    // The text type of path columns, compared byte by byte so a prefix range finds a subtree.
    virtual std::string_view PathTextType() const = 0;
};

// "sqlite:PATH" or a PostgreSQL connection URI ("postgresql://..."); a plain path means SQLite.
std::unique_ptr<Connection> OpenConnection(const std::string& database);
// The URL with any password replaced by "***", for log lines.
std::string RedactDatabaseUrl(const std::string& database);

// Runs `body` inside one write transaction, rolling back if it throws.
template <class F>
auto InWriteTransaction(Connection& connection, F&& body) {
    connection.BeginWrite();
    try {
        if constexpr (std::is_void_v<decltype(body())>) {
            body();
            connection.Commit();
        } else {
            auto result = body();
            connection.Commit();
            return result;
        }
    } catch (...) {
        try {
            connection.Rollback();
        } catch (...) {
        }
        throw;
    }
}

// A fixed set of connections that request handlers borrow one at a time.
class ConnectionPool {
public:
    ConnectionPool(std::string database, int size);

    class Lease {
    public:
        Lease(ConnectionPool& pool, std::unique_ptr<Connection> connection)
            : pool_(&pool), connection_(std::move(connection)) {}
        Lease(Lease&& other) noexcept
            : pool_(std::exchange(other.pool_, nullptr)), connection_(std::move(other.connection_)) {}
        Lease& operator=(Lease&&) = delete;
        ~Lease();
        Connection& operator*() { return *connection_; }
        Connection* operator->() { return connection_.get(); }
        // A connection that failed is dropped rather than handed to the next request.
        void Discard() { connection_.reset(); }

    private:
        ConnectionPool* pool_;
        std::unique_ptr<Connection> connection_;
    };

    Lease Acquire();
    const std::string& Url() const { return database_; }

private:
    void Return(std::unique_ptr<Connection> connection);

    std::string database_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<std::unique_ptr<Connection>> idle_;
    int open_ = 0;
    int size_;
};

}  // namespace accounts
