// Starts real accounts servers on loopback against a fresh database: SQLite in a temporary directory, or
// a new database in the PostgreSQL cluster that pg_virtualenv has started (PGHOST and friends set).
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>

#include "servers/accounts/Database.h"
#include "tests/accounts/AccountsServerProcess.h"

namespace testing_support {

enum class Backend { SQLite, Postgres };

// The returned text becomes part of a test's name when this is passed to INSTANTIATE_TEST_SUITE_P.
// The default filter in main.cpp excludes "*Postgres*", so renaming that string would let those
// cases run without a cluster.
inline std::string BackendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::SQLite ? "SQLite" : "Postgres";
}

struct Reply {
    int status = 0;  // 0 when the request never got an answer; body["transport"] says why
    // Holds a discarded JSON value, not an exception, when the answer's body is empty or not JSON.
    nlohmann::json body;
};

class AccountsClient {
public:
    explicit AccountsClient(int port) : client_("127.0.0.1", port) {
        client_.set_read_timeout(60, 0);
        client_.set_connection_timeout(10, 0);
    }
    // A null body is sent as empty text, so a literal JSON null or deliberately malformed JSON has
    // to go through Raw.
    Reply Call(const std::string& method, const std::string& path, const nlohmann::json& body = nullptr,
               const std::string& token = "") {
        return Raw(method, path, body.is_null() ? "" : body.dump(), token);
    }
    Reply Raw(const std::string& method, const std::string& path, const std::string& body,
              const std::string& token = "") {
        httplib::Headers headers;
        if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
        // GET drops the body, and any method name not listed here, misspellings included, goes out
        // as POST.
        auto send = [&]() -> httplib::Result {
            if (method == "GET") return client_.Get(path, headers);
            if (method == "PATCH") return client_.Patch(path, headers, body, "application/json");
            if (method == "DELETE") return client_.Delete(path, headers, body, "application/json");
            return client_.Post(path, headers, body, "application/json");
        };
        auto result = send();
        if (!result) return Reply{0, {{"transport", httplib::to_string(result.error())}}};
        return Reply{result->status, nlohmann::json::parse(result->body, nullptr, false)};
    }
    // Registers and returns the session answer (user, tokens, ticket); fails the test when refused.
    nlohmann::json Register(const std::string& email, const std::string& password = "correct horse") {
        auto reply = Call("POST", "/v1/accounts", {{"email", email}, {"password", password}});
        // EXPECT rather than ASSERT, because ASSERT needs a function returning void. After a
        // refusal the test carries on, and the caller receives the error body in place of a
        // session.
        EXPECT_EQ(reply.status, 200) << reply.body.dump();
        return reply.body;
    }
    Reply Tree(const std::string& op, const std::vector<std::string>& path, const std::string& token,
               const nlohmann::json& value = nullptr) {
        nlohmann::json body{{"path", path}};
        // A null value leaves the key out altogether, so this helper cannot send an explicit null:
        // path {"a", "b"} alone posts {"path":["a","b"]}.
        if (!value.is_null()) body["value"] = value;
        return Call("POST", "/v1/tree/" + op, body, token);
    }

private:
    httplib::Client client_;
};

class AccountsServerTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        std::random_device random;
        // Two random draws joined as decimal digits keep parallel runs apart. Digits alone need no
        // quoting in the CREATE DATABASE statement or in a file name.
        suffix_ = std::to_string(random()) + std::to_string(random());
        dir_ = std::filesystem::temp_directory_path() / ("sf-accounts-" + suffix_);
        std::filesystem::create_directories(dir_);
        if (GetParam() == Backend::Postgres) {
            auto admin = accounts::OpenConnection("postgresql://");
            admin->Exec("CREATE DATABASE sf_" + suffix_);
            database_ = "postgresql:///sf_" + suffix_;
        } else {
            database_ = "sqlite:" + (dir_ / "accounts.sqlite").string();
        }
    }
    void TearDown() override {
        // The server objects go first, because they were started on the database and directory
        // removed below.
        servers_.clear();
        if (GetParam() == Backend::Postgres) {
            auto admin = accounts::OpenConnection("postgresql://");
            // IF EXISTS covers a SetUp that failed before creating the database, as TearDown still
            // runs then. FORCE ends sessions still connected, which would otherwise make the drop
            // fail.
            admin->Exec("DROP DATABASE IF EXISTS sf_" + suffix_ + " WITH (FORCE)");
        }
        std::filesystem::remove_all(dir_);
    }
    // A server on this test's database; `config` goes into a --config file.
    AccountsServerProcess& StartServer(const nlohmann::json& config = nlohmann::json::object()) {
        auto file = dir_ / ("config" + std::to_string(servers_.size()) + ".json");
        // The temporary stream closes at the end of this statement, so the config is fully written
        // before the server starts and reads it.
        std::ofstream(file) << config.dump();
        // The size is read before the new entry is added, so config and log share a number: the
        // first server gets config0.json and server0.log. Every server of a test shares one
        // database and data directory.
        servers_.push_back(std::make_unique<AccountsServerProcess>(
            std::vector<std::string>{"--config", file.string(), "--database", database_, "--data-dir",
                                     dir_.string()},
            (dir_ / ("server" + std::to_string(servers_.size()) + ".log")).string()));
        // The vector holds pointers, so this reference stays valid when later calls make it grow;
        // it ends with TearDown.
        return *servers_.back();
    }
    size_t ServerCount() const { return servers_.size(); }
    int ServerPort(size_t server) const { return servers_.at(server)->Port(); }
    // Needs an earlier StartServer call, since at() throws for an index that has not been started.
    AccountsClient Client(size_t server = 0) { return AccountsClient(servers_.at(server)->Port()); }
    const std::string& DatabaseUrl() const { return database_; }
    std::filesystem::path Dir() const { return dir_; }

private:
    std::string suffix_;
    std::filesystem::path dir_;
    std::string database_;
    std::vector<std::unique_ptr<AccountsServerProcess>> servers_;
};

}  // namespace testing_support
