// The game's accounts client against a real accounts server on loopback.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <sstream>
#include <thread>

#include "engine/services/AccountsClient.h"
#include "engine/services/EmbeddedAccountsServer.h"
#include "servers/shared/AccountTicket.h"
#include "tests/accounts/AccountsTestFixture.h"

namespace {

using engine::services::AccountErrorKind;
using engine::services::AccountsClient;
using engine::services::Pending;

// Waits for a request on the event (its completion), with a deadline, dispatching as the game's frame does.
template <class T>
bool Wait(AccountsClient& client, const Pending<T>& pending) {
    // The deadline uses the steady clock, so a change of the system time can neither shorten nor
    // extend the wait.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!pending.IsDone() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Events are dispatched on the calling thread, once, after the polling ends. This happens on a
    // timeout too, and the result then tells the caller whether the request finished.
    client.DispatchEvents();
    return pending.IsDone();
}

// A file that can't be opened reads as an empty string, so callers that search the text check
// first that the file exists.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class AccountsClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        // The random suffix keeps runs at the same time from sharing a folder.
        dir_ = std::filesystem::temp_directory_path() / ("sf-client-" + std::to_string(random()));
        std::filesystem::create_directories(dir_);
        // The server's data gets its own subfolder, apart from the client's session.json and the
        // server log beside it.
        server_ = std::make_unique<testing_support::AccountsServerProcess>(
            std::vector<std::string>{"--data-dir", (dir_ / "server").string()},
            (dir_ / "server.log").string());
    }
    void TearDown() override {
        // The server has its data and log in this folder, so it has to go before the folder is
        // removed.
        server_.reset();
        std::filesystem::remove_all(dir_);
    }
    // Clients made by one test share the same session.json, so dropping one and making another
    // plays the part of restarting the game. The lookup captures the address by value and doesn't
    // depend on the fixture afterwards.
    std::unique_ptr<AccountsClient> NewClient() {
        std::string address = "127.0.0.1:" + std::to_string(server_->Port());
        return std::make_unique<AccountsClient>([address](std::string&) { return address; },
                                                (dir_ / "session.json").string());
    }
    std::filesystem::path dir_;
    std::unique_ptr<testing_support::AccountsServerProcess> server_;
};

TEST_F(AccountsClientTest, TheSignInSurvivesARestartInAPrivateFileWithoutThePassword) {
    auto client = NewClient();
    auto created = client->CreateUser("pilot@example.com", "correct horse");
    ASSERT_TRUE(Wait(*client, created));
    ASSERT_FALSE(created.Failed()) << created.Error().message;
    ASSERT_TRUE(client->CurrentUser());
    EXPECT_EQ(client->CurrentUser()->email, "pilot@example.com");

    auto session = dir_ / "session.json";
    ASSERT_TRUE(std::filesystem::exists(session));
    struct stat info {};
    ASSERT_EQ(stat(session.c_str(), &info), 0);
    // The mask drops the file type bits and keeps the permissions; 0600 is read and write for the
    // owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "the session file is readable by others";
    EXPECT_EQ(ReadFile(session).find("correct horse"), std::string::npos) << "the password was stored";

    // The old client is destroyed before the new one is built, so two clients never use the
    // session file at once.
    client.reset();
    client = NewClient();
    // No request has been made yet, so the user can only come from the session file. Reload then
    // confirms with the server that the stored session still works.
    ASSERT_TRUE(client->CurrentUser()) << "the restart forgot the sign-in";
    auto reloaded = client->Reload();
    ASSERT_TRUE(Wait(*client, reloaded));
    ASSERT_FALSE(reloaded.Failed()) << reloaded.Error().message;
    EXPECT_EQ(reloaded.Value().userId, created.Value().userId);

    auto named = client->UpdateDisplayName("Maverick");
    ASSERT_TRUE(Wait(*client, named));
    EXPECT_EQ(client->CurrentUser()->displayName, "Maverick");

    // The ticket the room service admits players with names the signed-in user, after a restart too.
    auto ticket = client->RequestTicket();
    ASSERT_TRUE(Wait(*client, ticket));
    ASSERT_FALSE(ticket.Failed()) << ticket.Error().message;
    // The key is fetched from the server over a separate test client, and the ticket is then
    // checked locally with that public key and the current time in seconds.
    auto key = tickets::PublicKeyFromHex(
        testing_support::AccountsClient(server_->Port()).Call("GET", "/v1/ticket-key").body["publicKey"]);
    ASSERT_TRUE(key);
    auto verdict = tickets::VerifyTicket(ticket.Value(), *key, static_cast<int64_t>(std::time(nullptr)));
    ASSERT_EQ(verdict.check, tickets::TicketCheck::Valid);
    EXPECT_EQ(verdict.claims.userId, created.Value().userId);
    EXPECT_EQ(verdict.claims.displayName, "Maverick");

    client->SignOut();
    EXPECT_FALSE(client->CurrentUser());
    // There is no Wait before this check: the file must be gone by the time SignOut returns, not
    // when the worker gets round to it.
    EXPECT_FALSE(std::filesystem::exists(session))
        << "a game closed right after logging out would start signed in";
    auto after = client->Reload();  // runs after the sign-out on the worker
    ASSERT_TRUE(Wait(*client, after));
    EXPECT_EQ(after.Error().kind, AccountErrorKind::NotSignedIn);
    client.reset();
    client = NewClient();
    EXPECT_FALSE(client->CurrentUser());
}

TEST_F(AccountsClientTest, ServiceErrorsArriveAsTheirKinds) {
    auto client = NewClient();
    auto created = client->CreateUser("kind@example.com", "correct horse");
    ASSERT_TRUE(Wait(*client, created));
    struct Case {
        const char* email;
        const char* password;
        AccountErrorKind kind;
    } cases[] = {
        {"kind@example.com", "wrong horse", AccountErrorKind::WrongPassword},
        {"", "x", AccountErrorKind::MissingEmail},
        {"kind@example.com", "", AccountErrorKind::MissingPassword},
        {"kind.example.com", "x", AccountErrorKind::InvalidEmail},
    };
    for (auto& c : cases) {
        auto signIn = client->SignIn(c.email, c.password);
        ASSERT_TRUE(Wait(*client, signIn));
        EXPECT_EQ(signIn.Error().kind, c.kind) << c.email << " / " << c.password;
    }
    // The password is the right one here, yet creating the user again must fail and not turn into
    // a sign-in.
    auto again = client->CreateUser("kind@example.com", "correct horse");
    ASSERT_TRUE(Wait(*client, again));
    EXPECT_EQ(again.Error().kind, AccountErrorKind::EmailInUse);
    auto weak = client->CreateUser("weak@example.com", "short");
    ASSERT_TRUE(Wait(*client, weak));
    EXPECT_EQ(weak.Error().kind, AccountErrorKind::WeakPassword);
}

TEST(AccountsClientOffline, ASlowOrAbsentServiceNeverHoldsUpTheCaller) {
    auto dir = std::filesystem::temp_directory_path() / "sf-client-offline";
    std::filesystem::create_directories(dir);
    std::promise<void> release;
    // A shared_future can be copied, unlike a plain future, so the lambda that captures it can be
    // copied as well.
    auto released = release.get_future().share();
    // The address lookup stands for a server that takes its time: the caller gets its pending result
    // back while the worker is still stuck.
    AccountsClient client(
        [released](std::string& error) {
            released.wait();
            error = "no server";
            return std::string();
        },
        (dir / "session.json").string());
    auto signIn = client.SignIn("a@example.com", "correct horse");
    // Not a race: the lookup can't return until release is set, so the request can't have finished
    // yet.
    EXPECT_FALSE(signIn.IsDone());
    // Has to come before Wait, which would otherwise poll until its deadline while the worker
    // stays blocked.
    release.set_value();
    ASSERT_TRUE(Wait(client, signIn));
    EXPECT_EQ(signIn.Error().kind, AccountErrorKind::Unreachable);

    // The second way to be unreachable: here the lookup succeeds at once with an address, and it
    // is the connection to port 1, where no server is expected, that fails.
    AccountsClient closed([](std::string&) { return std::string("127.0.0.1:1"); },
                          (dir / "session.json").string());
    auto read = closed.Read({"Usernames", "Ace"});
    ASSERT_TRUE(Wait(closed, read));
    EXPECT_EQ(read.Error().kind, AccountErrorKind::Unreachable);
    std::filesystem::remove_all(dir);
}

TEST(EmbeddedAccountsServer, StartsOnLoopbackWithItsDataInTheGivenFolderAndStops) {
    auto dir = std::filesystem::temp_directory_path() / "sf-embedded-accounts";
    std::filesystem::remove_all(dir);
    engine::services::EmbeddedAccountsServer server((dir / "accounts").string(), STRIKEFEED_ACCOUNTS_SERVER);
    std::string error;
    auto address = server.Start(error);
    // Start reports failure as an empty address and puts the reason in error.
    ASSERT_FALSE(address.empty()) << error;
    EXPECT_TRUE(address.starts_with("127.0.0.1:"));
    AccountsClient client([address](std::string&) { return address; }, (dir / "session.json").string());
    auto created = client.CreateUser("embedded@example.com", "correct horse");
    ASSERT_TRUE(Wait(client, created));
    EXPECT_FALSE(created.Failed()) << created.Error().message;
    // Shows that the server put its database in the folder it was given.
    EXPECT_TRUE(std::filesystem::exists(dir / "accounts" / "accounts.sqlite"));
    server.Stop();
    // The client is still signed in and keeps its old address, so Reload gets as far as the
    // network and fails with Unreachable, not NotSignedIn.
    auto after = client.Reload();
    ASSERT_TRUE(Wait(client, after));
    EXPECT_EQ(after.Error().kind, AccountErrorKind::Unreachable) << "the server still answers after Stop";
    std::filesystem::remove_all(dir);
}

}  // namespace
