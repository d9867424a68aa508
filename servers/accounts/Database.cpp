#include "servers/accounts/Database.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <thread>

namespace accounts {
namespace {

bool IsPostgresUrl(const std::string& database) {
    return database.starts_with("postgresql://") || database.starts_with("postgres://");
}

class SqliteConnection final : public Connection {
public:
    explicit SqliteConnection(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw DatabaseError("cannot open the SQLite database " + path + ": " + message);
        }
        sqlite3_busy_timeout(db_, 10000);
        // WAL is a property of the file: set once, it stays, and asking again would need the write lock.
        auto mode = Exec("PRAGMA journal_mode");
        if (mode.rows.empty() || mode.rows[0][0] != "wal") Exec("PRAGMA journal_mode=WAL");
        Exec("PRAGMA synchronous=NORMAL");
        Exec("PRAGMA foreign_keys=ON");
    }
    ~SqliteConnection() override { sqlite3_close(db_); }

    SqlResult Exec(std::string_view sql, const std::vector<SqlValue>& params) override {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement, nullptr) !=
            SQLITE_OK)
            throw DatabaseError(std::string("SQLite statement failed to prepare: ") + sqlite3_errmsg(db_));
        struct Finalize {
            sqlite3_stmt* s;
            ~Finalize() { sqlite3_finalize(s); }
        } finalize{statement};
        for (size_t i = 0; i < params.size(); ++i) {
            int index = static_cast<int>(i + 1);
            if (auto* text = std::get_if<std::string>(&params[i]))
                sqlite3_bind_text(statement, index, text->data(), static_cast<int>(text->size()),
                                  SQLITE_TRANSIENT);
            else if (auto* number = std::get_if<int64_t>(&params[i]))
                sqlite3_bind_int64(statement, index, *number);
            else
                sqlite3_bind_null(statement, index);
        }
        SqlResult result;
        for (;;) {
            int rc = sqlite3_step(statement);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW)
                throw DatabaseError(std::string("SQLite statement failed: ") + sqlite3_errmsg(db_));
            SqlRow row;
            int columns = sqlite3_column_count(statement);
            for (int c = 0; c < columns; ++c) {
                if (sqlite3_column_type(statement, c) == SQLITE_NULL) {
                    row.emplace_back();
                } else {
                    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
                    row.emplace_back(
                        std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, c))));
                }
            }
            result.rows.push_back(std::move(row));
        }
        result.changes = sqlite3_changes(db_);
        return result;
    }
    void BeginWrite() override { Exec("BEGIN IMMEDIATE"); }
    void Commit() override { Exec("COMMIT"); }
    void Rollback() override { Exec("ROLLBACK"); }
    void LockSchema() override {}
    std::string_view PathTextType() const override { return "TEXT"; }

private:
    SqlResult Exec(std::string_view sql) { return Exec(sql, {}); }
    sqlite3* db_ = nullptr;
};

class PostgresConnection final : public Connection {
public:
    explicit PostgresConnection(const std::string& url) {
        conn_ = PQconnectdb(url.c_str());
        if (PQstatus(conn_) != CONNECTION_OK) {
            std::string message = PQerrorMessage(conn_);
            PQfinish(conn_);
            throw DatabaseError("cannot connect to PostgreSQL at " + RedactDatabaseUrl(url) + ": " + message);
        }
        Exec("SET client_min_messages TO warning", {});
    }
    ~PostgresConnection() override { PQfinish(conn_); }

    SqlResult Exec(std::string_view sql, const std::vector<SqlValue>& params) override {
        // A pooled connection outlives a database restart: reconnect rather than fail every later request.
        if (PQstatus(conn_) == CONNECTION_BAD) PQreset(conn_);
        std::string text;
        int next = 1;
        for (char c : sql) {
            if (c == '?') {
                text += '$';
                text += std::to_string(next++);
            } else
                text += c;
        }
        std::vector<std::string> values(params.size());
        std::vector<const char*> pointers(params.size(), nullptr);
        for (size_t i = 0; i < params.size(); ++i) {
            if (auto* s = std::get_if<std::string>(&params[i])) {
                values[i] = *s;
                pointers[i] = values[i].c_str();
            } else if (auto* n = std::get_if<int64_t>(&params[i])) {
                values[i] = std::to_string(*n);
                pointers[i] = values[i].c_str();
            }
        }
        PGresult* res = PQexecParams(conn_, text.c_str(), static_cast<int>(params.size()), nullptr,
                                     pointers.data(), nullptr, nullptr, 0);
        struct Clear {
            PGresult* r;
            ~Clear() { PQclear(r); }
        } clear{res};
        auto status = PQresultStatus(res);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            throw DatabaseError(std::string("PostgreSQL statement failed: ") + PQresultErrorMessage(res));
        SqlResult result;
        int rows = PQntuples(res), columns = PQnfields(res);
        for (int r = 0; r < rows; ++r) {
            SqlRow row;
            for (int c = 0; c < columns; ++c) {
                if (PQgetisnull(res, r, c))
                    row.emplace_back();
                else
                    row.emplace_back(
                        std::string(PQgetvalue(res, r, c), static_cast<size_t>(PQgetlength(res, r, c))));
            }
            result.rows.push_back(std::move(row));
        }
        const char* tuples = PQcmdTuples(res);
        result.changes = tuples && *tuples ? std::stoll(tuples) : 0;
        return result;
    }
    void BeginWrite() override { Exec("BEGIN", {}); }
    void Commit() override { Exec("COMMIT", {}); }
    void Rollback() override { Exec("ROLLBACK", {}); }
    void LockSchema() override { Exec("SELECT pg_advisory_xact_lock(7193548)", {}); }
    std::string_view PathTextType() const override { return "TEXT COLLATE \"C\""; }

private:
    PGconn* conn_ = nullptr;
};

}  // namespace

std::unique_ptr<Connection> OpenConnection(const std::string& database) {
    if (IsPostgresUrl(database)) return std::make_unique<PostgresConnection>(database);
    std::string path = database.starts_with("sqlite:") ? database.substr(7) : database;
    return std::make_unique<SqliteConnection>(path);
}

std::string RedactDatabaseUrl(const std::string& database) {
    if (!IsPostgresUrl(database)) return database;
    // scheme://user:password@host/... -> scheme://user:***@host/...; also "password=" parameters.
    std::string out = database;
    auto scheme = out.find("://");
    auto at = out.find('@', scheme + 3);
    if (at != std::string::npos) {
        auto colon = out.find(':', scheme + 3);
        if (colon != std::string::npos && colon < at) out.replace(colon + 1, at - colon - 1, "***");
    }
    for (auto key = out.find("password="); key != std::string::npos; key = out.find("password=", key + 1)) {
        auto end = out.find('&', key);
        out.replace(key + 9, (end == std::string::npos ? out.size() : end) - key - 9, "***");
    }
    return out;
}

ConnectionPool::ConnectionPool(std::string database, int size) : database_(std::move(database)), size_(size) {
    // Open one at once so a bad URL fails at start, not at the first request.
    idle_.push_back(OpenConnection(database_));
    open_ = 1;
}

ConnectionPool::Lease::~Lease() {
    if (pool_) pool_->Return(std::move(connection_));
}

ConnectionPool::Lease ConnectionPool::Acquire() {
    std::unique_lock lock(mutex_);
    available_.wait(lock, [&] { return !idle_.empty() || open_ < size_; });
    if (!idle_.empty()) {
        auto connection = std::move(idle_.back());
        idle_.pop_back();
        return Lease(*this, std::move(connection));
    }
    ++open_;
    lock.unlock();
    try {
        return Lease(*this, OpenConnection(database_));
    } catch (...) {
        std::lock_guard relock(mutex_);
        --open_;
        available_.notify_one();
        throw;
    }
}

void ConnectionPool::Return(std::unique_ptr<Connection> connection) {
    std::lock_guard lock(mutex_);
    if (connection)
        idle_.push_back(std::move(connection));
    else
        --open_;
    available_.notify_one();
}

}  // namespace accounts
