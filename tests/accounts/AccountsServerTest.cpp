// The accounts server as the game and the room service see it: real processes on loopback, on SQLite
// and on PostgreSQL.
#include <sodium.h>
#include <sys/stat.h>

#include <thread>

#include "servers/accounts/AccountStore.h"
#include "servers/shared/AccountTicket.h"
#include "tests/accounts/AccountsTestFixture.h"

using nlohmann::json;
using testing_support::AccountsClient;
using testing_support::AccountsServerTest;
using testing_support::Backend;

namespace {

int64_t Now() {
    return static_cast<int64_t>(std::time(nullptr));
}

TEST_P(AccountsServerTest, RegistrationAndLoginRefuseBadInputWithTheKindTheGameShows) {
    StartServer();
    auto client = Client();
    client.Register("taken@example.com");
    struct Case {
        const char* path;
        json body;
        int status;
        const char* kind;
    } cases[] = {
        {"/v1/accounts", {{"password", "long enough"}}, 400, "missing-email"},
        {"/v1/accounts", {{"email", "a@example.com"}}, 400, "missing-password"},
        {"/v1/accounts", {{"email", "a@example.com"}, {"password", ""}}, 400, "missing-password"},
        {"/v1/accounts", {{"email", "not-an-address"}, {"password", "long enough"}}, 400, "invalid-email"},
        {"/v1/accounts", {{"email", "a@example"}, {"password", "long enough"}}, 400, "invalid-email"},
        {"/v1/accounts", {{"email", "a@example.com"}, {"password", "short"}}, 400, "weak-password"},
        {"/v1/accounts", {{"email", "TAKEN@example.com"}, {"password", "long enough"}}, 409, "email-in-use"},
        {"/v1/sessions", {{"password", "correct horse"}}, 400, "missing-email"},
        {"/v1/sessions", {{"email", "taken@example.com"}}, 400, "missing-password"},
        {"/v1/sessions", {{"email", "taken@@example.com"}, {"password", "x"}}, 400, "invalid-email"},
        {"/v1/sessions",
         {{"email", "taken@example.com"}, {"password", "wrong horse"}},
         401,
         "wrong-password"},
        // An unknown address reads like a wrong password: the answer does not say who has an account.
        {"/v1/sessions",
         {{"email", "nobody@example.com"}, {"password", "correct horse"}},
         401,
         "wrong-password"},
    };
    for (auto& c : cases) {
        auto reply = client.Call("POST", c.path, c.body);
        EXPECT_EQ(reply.status, c.status) << c.path << " " << c.body.dump();
        EXPECT_EQ(reply.body.value("error", ""), c.kind) << c.path << " " << c.body.dump();
    }
    auto login =
        client.Call("POST", "/v1/sessions", {{"email", "Taken@Example.com"}, {"password", "correct horse"}});
    ASSERT_EQ(login.status, 200);
    EXPECT_EQ(login.body["user"]["email"], "taken@example.com");
}

TEST_P(AccountsServerTest, PasswordsAreStoredAsInteractiveArgon2idHashesAndTokensAsHashes) {
    auto& server = StartServer();
    auto client = Client();
    auto session = client.Register("hash@example.com", "secret password 1");
    accounts::ConnectionPool pool(DatabaseUrl(), 1);
    accounts::AccountStore store(pool);
    auto account = store.FindByEmail("hash@example.com");
    ASSERT_TRUE(account);
    // libsodium's interactive limits: 64 MiB, two passes, one lane.
    EXPECT_TRUE(account->passwordHash.starts_with("$argon2id$v=19$m=65536,t=2,p=1$"))
        << account->passwordHash;
    EXPECT_EQ(crypto_pwhash_str_verify(account->passwordHash.c_str(), "secret password 1", 17), 0);

    auto lease = pool.Acquire();
    auto tokens = lease->Exec("SELECT token_hash FROM tokens");
    ASSERT_EQ(tokens.rows.size(), 2u);
    for (auto& row : tokens.rows) {
        EXPECT_NE(*row[0], session["accessToken"].get<std::string>());
        EXPECT_NE(*row[0], session["refreshToken"].get<std::string>());
    }
    if (GetParam() == Backend::SQLite) {
        struct stat info {};
        ASSERT_EQ(stat((Dir() / "accounts.sqlite").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0077, 0u) << "others can read the file that holds the password hashes";
    }
    // 256-bit tokens: 43 base64url characters.
    EXPECT_EQ(session["accessToken"].get<std::string>().size(), 43u);
    EXPECT_EQ(session["refreshToken"].get<std::string>().size(), 43u);

    client.Call("POST", "/v1/sessions", {{"email", "hash@example.com"}, {"password", "wrong password 1"}});
    auto log = server.Log();
    for (std::string secret : {std::string("secret password 1"), std::string("wrong password 1"),
                               session["accessToken"].get<std::string>(),
                               session["refreshToken"].get<std::string>(), std::string("$argon2id$")})
        EXPECT_EQ(log.find(secret), std::string::npos) << "the server log holds a secret: " << secret;
}

TEST_P(AccountsServerTest, AccessTokensExpireAndARefreshTokenWorksOnce) {
    StartServer({{"access_token_seconds", 1}});
    auto client = Client();
    auto session = client.Register("expiry@example.com");
    std::string access = session["accessToken"];
    EXPECT_EQ(client.Call("GET", "/v1/me", nullptr, access).status, 200);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int status = 200;
    while (status == 200 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        status = client.Call("GET", "/v1/me", nullptr, access).status;
    }
    ASSERT_EQ(status, 401) << "the access token never expired";

    auto refreshed = client.Call("POST", "/v1/sessions/refresh", {{"refreshToken", session["refreshToken"]}});
    ASSERT_EQ(refreshed.status, 200);
    EXPECT_EQ(refreshed.body["user"]["email"], "expiry@example.com");
    EXPECT_NE(refreshed.body["refreshToken"], session["refreshToken"]);
    EXPECT_EQ(client.Call("GET", "/v1/me", nullptr, refreshed.body["accessToken"]).status, 200);
    EXPECT_EQ(client.Call("POST", "/v1/sessions/refresh", {{"refreshToken", session["refreshToken"]}}).status,
              401)
        << "a refresh token was accepted twice";

    // Logging out ends both tokens of the session.
    std::string newAccess = refreshed.body["accessToken"];
    EXPECT_EQ(client.Call("DELETE", "/v1/sessions", nullptr, newAccess).status, 200);
    EXPECT_EQ(client.Call("GET", "/v1/me", nullptr, newAccess).status, 401);
    EXPECT_EQ(client.Call("POST", "/v1/sessions/refresh", {{"refreshToken", refreshed.body["refreshToken"]}})
                  .status,
              401);
}

TEST_P(AccountsServerTest, FailedLoginsAreLimitedPerAccountAndPerAddress) {
    StartServer({{"max_failures_per_account", 3}, {"max_failures_per_address", 6}});
    auto client = Client();
    client.Register("limited@example.com");
    client.Register("other@example.com");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(
            client.Call("POST", "/v1/sessions", {{"email", "limited@example.com"}, {"password", "wrong one"}})
                .status,
            401);
    auto blocked = client.Call("POST", "/v1/sessions",
                               {{"email", "limited@example.com"}, {"password", "correct horse"}});
    EXPECT_EQ(blocked.status, 429);
    EXPECT_EQ(blocked.body.value("error", ""), "too-many-attempts");
    // Another account from the same address still logs in until the address has failed six times.
    EXPECT_EQ(
        client.Call("POST", "/v1/sessions", {{"email", "other@example.com"}, {"password", "correct horse"}})
            .status,
        200);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(
            client
                .Call("POST", "/v1/sessions",
                      {{"email", "nobody" + std::to_string(i) + "@example.com"}, {"password", "wrong one"}})
                .status,
            401);
    EXPECT_EQ(
        client.Call("POST", "/v1/sessions", {{"email", "other@example.com"}, {"password", "correct horse"}})
            .status,
        429);
}

TEST_P(AccountsServerTest, TreeAccessRulesAllowOnlyWhatTheGameNeeds) {
    StartServer();
    auto client = Client();
    auto alice = client.Register("alice@example.com");
    auto bob = client.Register("bob@example.com");
    std::string a = alice["accessToken"], aid = alice["user"]["id"];
    std::string b = bob["accessToken"], bid = bob["user"]["id"];
    ASSERT_EQ(client.Tree("set", {"Usernames", "Alice"}, a, aid).status, 200);
    ASSERT_EQ(
        client.Tree("set", {"Users", aid}, a, {{"Username", "Alice"}, {"Email", "alice@example.com"}}).status,
        200);

    struct Case {
        const char* what;
        const char* op;
        std::vector<std::string> path;
        std::string token;
        json value;
        int status;
    } cases[] = {
        {"anyone tests a name", "read", {"Usernames", "Alice"}, "", nullptr, 200},
        {"anyone tests a free name", "read", {"Usernames", "Nobody"}, "", nullptr, 200},
        {"listing all names", "read", {"Usernames"}, b, nullptr, 403},
        {"claim without signing in", "set", {"Usernames", "Bob"}, "", bid, 401},
        {"claim for another account", "set", {"Usernames", "Bob"}, b, aid, 403},
        {"claim a taken name", "set", {"Usernames", "Alice"}, b, bid, 409},
        {"claim below a name", "set", {"Usernames", "Bob", "x"}, b, bid, 403},
        {"merge into a name", "merge", {"Usernames", "Bob"}, b, {{"x", 1}}, 403},
        {"release another's name", "remove", {"Usernames", "Alice"}, b, nullptr, 403},
        {"read another's record", "read", {"Users", aid}, b, nullptr, 403},
        {"read another's money", "read", {"Users", aid, "Money"}, b, nullptr, 403},
        {"write another's money", "set", {"Users", aid, "Money"}, b, 5, 403},
        {"merge into another's record", "merge", {"Users", aid}, b, {{"Money", 5}}, 403},
        {"remove another's record", "remove", {"Users", aid}, b, nullptr, 403},
        {"read a record signed out", "read", {"Users", aid}, "", nullptr, 401},
        {"read all records", "read", {"Users"}, a, nullptr, 403},
        {"write outside the two trees", "set", {"Other"}, a, 1, 403},
        {"read own record", "read", {"Users", aid}, a, nullptr, 200},
        {"write own money", "set", {"Users", aid, "Money"}, a, 250, 200},
        {"merge own defaults", "merge", {"Users", aid}, a, {{"Money", 0}}, 200},
        {"claim a free name", "set", {"Usernames", "Bob"}, b, bid, 200},
        {"release own name", "remove", {"Usernames", "Bob"}, b, nullptr, 200},
    };
    for (auto& c : cases) {
        auto reply = client.Tree(c.op, c.path, c.token, c.value);
        EXPECT_EQ(reply.status, c.status) << c.what << ": " << reply.body.dump();
    }
    // Nothing the refused calls tried changed what is stored.
    auto record = client.Tree("read", {"Users", aid}, a);
    EXPECT_EQ(record.body["value"],
              (json{{"Username", "Alice"}, {"Email", "alice@example.com"}, {"Money", 0}}));
    auto name = client.Tree("read", {"Usernames", "Alice"}, b);
    EXPECT_EQ(name.body, (json{{"exists", true}})) << "another account sees who owns a name";
    EXPECT_EQ(client.Tree("read", {"Usernames", "Alice"}, a).body, (json{{"exists", true}, {"value", aid}}));
    EXPECT_EQ(client.Tree("read", {"Usernames", "Bob"}, "").body, (json{{"exists", false}}));
}

TEST_P(AccountsServerTest, TreeSetMergeAndRemoveKeepTheRestOfTheRecord) {
    StartServer();
    auto client = Client();
    auto s = client.Register("tree@example.com");
    std::string t = s["accessToken"], id = s["user"]["id"];
    client.Tree("set", {"Users", id}, t, {{"Username", "Tree"}, {"Email", "tree@example.com"}});
    client.Tree("merge", {"Users", id}, t, {{"Money", 0}, {"Stats", {{"Kills", 3}}}});
    client.Tree("set", {"Users", id, "Money"}, t, 1500);
    EXPECT_EQ(client.Tree("read", {"Users", id, "Money"}, t).body, (json{{"exists", true}, {"value", 1500}}));
    EXPECT_EQ(client.Tree("read", {"Users", id, "Stats", "Kills"}, t).body["value"], 3);
    // A whole-record write replaces what was there.
    client.Tree("set", {"Users", id}, t, {{"Username", "Tree"}, {"Email", "tree@example.com"}});
    EXPECT_EQ(client.Tree("read", {"Users", id, "Money"}, t).body, (json{{"exists", false}}));
    // Writing below a leaf turns it into an object.
    client.Tree("set", {"Users", id, "Username", "x"}, t, "y");
    EXPECT_EQ(client.Tree("read", {"Users", id, "Username"}, t).body["value"], (json{{"x", "y"}}));
    client.Tree("remove", {"Users", id}, t);
    EXPECT_EQ(client.Tree("read", {"Users", id}, t).body, (json{{"exists", false}}));
}

TEST_P(AccountsServerTest, MalformedOversizedAndWrongTypedRequestsGet4xx) {
    StartServer();
    auto client = Client();
    auto s = client.Register("bad@example.com");
    std::string t = s["accessToken"], id = s["user"]["id"];
    std::string big(70 * 1024, 'x');
    struct Case {
        const char* method;
        const char* path;
        std::string body;
        int status;
    } cases[] = {
        {"POST", "/v1/accounts", "{not json", 400},
        {"POST", "/v1/accounts", "[1,2]", 400},
        {"POST", "/v1/accounts", R"({"email": 5, "password": "long enough"})", 400},
        {"POST", "/v1/sessions", R"({"email": "a@b.co", "password": ["x"]})", 400},
        {"POST", "/v1/sessions/refresh", R"({"refreshToken": 12})", 400},
        {"POST", "/v1/accounts", R"({"email": "a@b.co", "password": ")" + big + "\"}", 413},
        {"POST", "/v1/tree/read", R"({"path": "Users"})", 400},
        {"POST", "/v1/tree/read", R"({"path": []})", 400},
        {"POST", "/v1/tree/read", R"({"path": ["Users", 7]})", 400},
        {"POST", "/v1/tree/read", R"({"path": ["Users", "a/b"]})", 400},
        {"POST", "/v1/tree/read", R"({"path": ["Usernames", "a.b"]})", 400},
        {"POST", "/v1/tree/read", R"({"path": ["Usernames", "a#b"]})", 400},
        {"POST", "/v1/tree/read", R"({"path": ["Usernames", "a$b"]})", 400},
        {"POST", "/v1/tree/read", R"({"path": ["Usernames", "a[b"]})", 400},
        {"POST", "/v1/tree/read", R"({"path": ["Usernames", "a]b"]})", 400},
        {"POST", "/v1/tree/read", R"({"path": ["Usernames", "a\u0001b"]})", 400},
        {"POST", "/v1/tree/read", R"({"path": ["Usernames", ""]})", 400},
        {"POST", "/v1/tree/read", R"({"path": ["Usernames", ")" + std::string(129, 'n') + "\"]}", 400},
        {"POST", "/v1/tree/set", R"({"path": ["Users", ")" + id + "\"]}", 400},
        {"POST", "/v1/tree/set", R"({"path": ["Users", ")" + id + R"("], "value": [1, 2]})", 400},
        {"POST", "/v1/tree/set", R"({"path": ["Users", ")" + id + R"("], "value": null})", 400},
        {"POST", "/v1/tree/set", R"({"path": ["Users", ")" + id + R"("], "value": {"a.b": 1}})", 400},
        {"POST", "/v1/tree/merge", R"({"path": ["Users", ")" + id + R"("], "value": 5})", 400},
        {"POST", "/v1/tree/drop", R"({"path": ["Users"]})", 404},
        {"PATCH", "/v1/me", R"({"displayName": 5})", 400},
        {"PATCH", "/v1/me", R"({"displayName": "a\nb"})", 400},
        {"GET", "/v1/nothing", "", 404},
        {"POST", "/v2/accounts", "{}", 404},
    };
    for (auto& c : cases) {
        auto reply = client.Raw(c.method, c.path, c.body, t);
        EXPECT_EQ(reply.status, c.status) << c.method << " " << c.path << " " << c.body.substr(0, 120);
    }
    EXPECT_EQ(client.Call("GET", "/v1/me", nullptr, t).status, 200) << "the server stopped answering";
    EXPECT_EQ(client.Tree("read", {"Users", id}, t).body, (json{{"exists", false}}))
        << "a refused write stored data";
}

TEST_P(AccountsServerTest, DisplayNameReloadAndDeletion) {
    StartServer();
    auto client = Client();
    auto s = client.Register("del@example.com");
    std::string t = s["accessToken"], id = s["user"]["id"];
    EXPECT_EQ(s["user"]["displayName"], "");
    EXPECT_EQ(client.Call("PATCH", "/v1/me", {{"displayName", "Ace"}}, t).status, 200);
    EXPECT_EQ(client.Call("GET", "/v1/me", nullptr, t).body["user"]["displayName"], "Ace");
    client.Tree("set", {"Usernames", "Ace"}, t, id);
    client.Tree("set", {"Users", id}, t, {{"Username", "Ace"}, {"Email", "del@example.com"}});

    EXPECT_EQ(client.Call("DELETE", "/v1/me", nullptr, t).status, 200);
    EXPECT_EQ(client.Call("GET", "/v1/me", nullptr, t).status, 401);
    EXPECT_EQ(
        client.Call("POST", "/v1/sessions", {{"email", "del@example.com"}, {"password", "correct horse"}})
            .status,
        401);
    EXPECT_EQ(client.Tree("read", {"Usernames", "Ace"}, "").body, (json{{"exists", false}}))
        << "a deleted account left its user-name claim";
    auto again = client.Register("del@example.com");
    EXPECT_EQ(client.Tree("read", {"Users", id}, again["accessToken"]).status, 403);
    accounts::ConnectionPool pool(DatabaseUrl(), 1);
    accounts::AccountStore store(pool);
    EXPECT_FALSE(store.Read({"Users", id})) << "a deleted account left its record";
}

// Registrations of one user name at the same moment, spread over every running server process: the
// claim is atomic, so exactly one account holds the name and every other registration is told so.
void RaceForOneName(std::vector<int> ports) {
    constexpr int kRacers = 100;
    std::vector<int> status(kRacers, 0);
    std::vector<std::string> ids(kRacers);
    std::vector<int> registered(kRacers, 0);
    std::atomic<int> ready{0};
    std::vector<std::thread> racers;
    for (int i = 0; i < kRacers; ++i) {
        racers.emplace_back([&, i] {
            AccountsClient client(ports[static_cast<size_t>(i) % ports.size()]);
            auto s = client.Call(
                "POST", "/v1/accounts",
                {{"email", "racer" + std::to_string(i) + "@example.com"}, {"password", "correct horse"}});
            ready.fetch_add(1);
            registered[static_cast<size_t>(i)] = s.status;
            if (s.status != 200) ADD_FAILURE() << s.body.dump();
            if (s.status != 200) return;
            ids[static_cast<size_t>(i)] = s.body["user"]["id"];
            // All claims go out together, once every racer has its account.
            while (ready.load() < kRacers)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            status[static_cast<size_t>(i)] = client
                                                 .Tree("set", {"Usernames", "Maverick"},
                                                       s.body["accessToken"], ids[static_cast<size_t>(i)])
                                                 .status;
        });
    }
    for (auto& t : racers)
        t.join();
    for (int i = 0; i < kRacers; ++i)
        ASSERT_EQ(registered[static_cast<size_t>(i)], 200) << "racer " << i << " could not register";
    int won = 0, refused = 0;
    std::string winner;
    for (int i = 0; i < kRacers; ++i) {
        if (status[static_cast<size_t>(i)] == 200) {
            ++won;
            winner = ids[static_cast<size_t>(i)];
        } else if (status[static_cast<size_t>(i)] == 409) {
            ++refused;
        }
    }
    EXPECT_EQ(won, 1);
    EXPECT_EQ(refused, kRacers - 1);
    AccountsClient client(ports[0]);
    EXPECT_EQ(client.Tree("read", {"Usernames", "Maverick"}, "").body["exists"], true);
}

TEST_P(AccountsServerTest, HundredSimultaneousRegistrationsOfOneNameGiveOneOwner) {
    StartServer();
    if (GetParam() == Backend::Postgres) StartServer();  // two processes on one database
    std::vector<int> ports;
    for (size_t i = 0; i < ServerCount(); ++i)
        ports.push_back(ServerPort(i));
    RaceForOneName(ports);
    accounts::ConnectionPool pool(DatabaseUrl(), 1);
    auto lease = pool.Acquire();
    auto claims = lease->Exec("SELECT value FROM nodes WHERE path >= 'Usernames/' AND path < 'Usernames0'");
    ASSERT_EQ(claims.rows.size(), 1u) << "orphan or duplicate user-name claims";
    auto owner = lease->Exec("SELECT email FROM accounts WHERE id = ?",
                             {json::parse(*claims.rows[0][0]).get<std::string>()});
    ASSERT_EQ(owner.rows.size(), 1u) << "the claim points at no account";
    EXPECT_EQ(lease->Exec("SELECT COUNT(*) FROM accounts").rows[0][0], "100");
}

TEST_P(AccountsServerTest, TicketsAreSignedShortLivedAndCheckedOffline) {
    StartServer({{"ticket_seconds", 120}});
    auto client = Client();
    auto s = client.Register("pilot@example.com");
    client.Call("PATCH", "/v1/me", {{"displayName", "Pilot"}}, s["accessToken"]);
    auto key = tickets::PublicKeyFromHex(client.Call("GET", "/v1/ticket-key").body["publicKey"]);
    ASSERT_TRUE(key);
    auto fresh = client.Call("POST", "/v1/tickets", nullptr, s["accessToken"]);
    ASSERT_EQ(fresh.status, 200);
    std::string ticket = fresh.body["ticket"];
    auto verdict = tickets::VerifyTicket(ticket, *key, Now());
    ASSERT_EQ(verdict.check, tickets::TicketCheck::Valid);
    EXPECT_EQ(verdict.claims.userId, s["user"]["id"]);
    EXPECT_EQ(verdict.claims.displayName, "Pilot");
    EXPECT_EQ(verdict.claims.expiresAt - verdict.claims.issuedAt, 120);
    EXPECT_EQ(tickets::VerifyTicket(ticket, *key, verdict.claims.expiresAt + 1).check,
              tickets::TicketCheck::Expired);
    EXPECT_EQ(client.Call("POST", "/v1/tickets", nullptr, "").status, 401);
}

INSTANTIATE_TEST_SUITE_P(Backends, AccountsServerTest, ::testing::Values(Backend::SQLite, Backend::Postgres),
                         testing_support::BackendName);

TEST(AccountsServerCommandLine, RefusesToServeOffLoopbackWithoutTlsAndExplainsFlags) {
    auto err = (std::filesystem::temp_directory_path() / "sf-accounts-cli.txt").string();
    struct Case {
        std::vector<std::string> flags;
        int exitCode;
        const char* says;
    } cases[] = {
        {{"--help"}, 0, "--database URL"},
        {{"--listen", "0.0.0.0:8370"}, 2, "needs TLS"},
        {{"--listen", "127.0.0.1"}, 2, "HOST:PORT"},
        {{"--listen", "127.0.0.1:99999"}, 2, "valid port"},
        {{"--tls-cert", "a.pem"}, 2, "both --tls-cert and --tls-key"},
        {{"--frobnicate", "1"}, 2, "Unknown option"},
        {{"--config", "/nonexistent/accounts.json"}, 2, "cannot be read"},
        {{"--database", "postgresql://user:hunter2@127.0.0.1:1/none"}, 1, "user:***@"},
    };
    for (auto& c : cases) {
        auto [code, text] = testing_support::RunAccountsServer(c.flags, err);
        EXPECT_EQ(code, c.exitCode) << text;
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        EXPECT_EQ(text.find("hunter2"), std::string::npos) << "a database password reached the log";
    }
}

// A stop signal that comes the moment the server has said where it listens, before it is accepting
// connections, still stops it (it used to be lost, and the server served on for ever).
TEST(AccountsServerCommandLine, AStopSignalRightAfterStartingEndsTheServer) {
    auto dir = std::filesystem::temp_directory_path() / ("sf-accounts-stop-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    for (int attempt = 0; attempt < 20; ++attempt) {
        SCOPED_TRACE(attempt);
        testing_support::AccountsServerProcess server({"--data-dir", dir.string()},
                                                      (dir / "log.txt").string());
        EXPECT_EQ(server.Terminate(20), 0) << server.Log();
    }
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

TEST(AccountsServerTls, ServesHttpsWithTheGivenCertificateAndKey) {
    auto dir = std::filesystem::temp_directory_path() / ("sf-accounts-tls-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    auto cert = (dir / "cert.pem").string(), key = (dir / "key.pem").string();
    std::string make =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 -subj "
        "/CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout " +
        key + " -out " + cert + " 2>/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0) << "openssl could not make a test certificate";
    testing_support::AccountsServerProcess server(
        {"--data-dir", dir.string(), "--tls-cert", cert, "--tls-key", key}, (dir / "server.log").string());
    httplib::SSLClient secure("127.0.0.1", server.Port());
    secure.set_ca_cert_path(cert.c_str());
    secure.enable_server_certificate_verification(true);
    auto answer = secure.Post("/v1/accounts", R"({"email":"tls@example.com","password":"correct horse"})",
                              "application/json");
    ASSERT_TRUE(answer) << httplib::to_string(answer.error());
    EXPECT_EQ(answer->status, 200);
    httplib::Client plain("127.0.0.1", server.Port());
    plain.set_read_timeout(5, 0);
    auto refused = plain.Get("/v1/health");
    EXPECT_TRUE(!refused || refused->status >= 400) << "plain HTTP was answered by a TLS server";
    server.Stop();
    std::filesystem::remove_all(dir);
}

}  // namespace
