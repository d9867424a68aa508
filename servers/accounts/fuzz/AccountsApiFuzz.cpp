// libFuzzer target for the accounts server's request handlers: any bytes become one request (method,
// path and body picked from the input, signed in or not) against a real store in a temporary SQLite file.
// A crash, a sanitizer report or an answer outside 200..499 is a finding (500 means the store failed,
// which a well-formed or malformed request must never cause).
#include <sodium.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "servers/accounts/AccountStore.h"
#include "servers/accounts/AccountsApi.h"

namespace {

struct Harness {
    std::unique_ptr<accounts::ConnectionPool> pool;
    std::unique_ptr<accounts::AccountStore> store;
    std::unique_ptr<accounts::AccountsApi> api;
    std::string token, userId;

    Harness() {
        engine::log::SetEchoLevel(engine::LogLevel::Error);
        auto dir = std::filesystem::temp_directory_path() / ("sf-accounts-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        accounts::ServerConfig config;
        config.dataDir = dir.string();
        pool = std::make_unique<accounts::ConnectionPool>(config.DatabaseUrl(), 1);
        store = std::make_unique<accounts::AccountStore>(*pool);
        store->Migrate();
        api = std::make_unique<accounts::AccountsApi>(config, *store);
        auto made =
            api->Handle({"POST", "/v1/accounts", R"({"email":"fuzz@example.com","password":"fuzzing pass"})",
                         "127.0.0.1", ""});
        token = made.body.value("accessToken", "");
        userId = made.body["user"].value("id", "");
    }
};

const char* kMethods[] = {"GET", "POST", "PATCH", "DELETE", "PUT"};
const char* kPaths[] = {"/v1/accounts",   "/v1/sessions",    "/v1/sessions/refresh", "/v1/me",
                        "/v1/tickets",    "/v1/ticket-key",  "/v1/tree/read",        "/v1/tree/set",
                        "/v1/tree/merge", "/v1/tree/remove", "/v1/health",           "/v1/tree/"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness harness;
    if (size < 2) return 0;
    accounts::ApiRequest request;
    request.method = kMethods[data[0] % 5];
    request.path = kPaths[data[1] % 12];
    request.remoteAddress = "127.0.0.1";
    // Deleting the account would end the signed-in half of the run; every other request may go.
    if (request.method == "DELETE" && request.path == "/v1/me") return 0;
    if (data[0] & 0x80) request.authorization = "Bearer " + harness.token;
    std::string body(reinterpret_cast<const char*>(data + 2), size - 2);
    // Let the fuzzer's text stand for the signed-in user's id, so own-record paths get explored.
    for (size_t at; (at = body.find("$ME")) != std::string::npos;)
        body.replace(at, 3, harness.userId);
    request.body = body;
    auto answer = harness.api->Handle(request);
    if (answer.status < 200 || answer.status >= 500) std::abort();
    return 0;
}
