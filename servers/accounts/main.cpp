// strikefeed-accounts: the accounts and cloud-records server. See AccountsApi.h for the requests.
#include <httplib.h>
#include <sodium.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <thread>

#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include "engine/core/Log.h"
#include "servers/accounts/AccountStore.h"
#include "servers/accounts/AccountsApi.h"
#include "servers/accounts/ServerConfig.h"

namespace {

// SIGTERM and SIGINT, which stop the server.
sigset_t StopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

// Serves until a stop signal or the listener ends by itself. The signal is taken by this thread, never a
// handler: the listener may not have started accepting when it comes (a stop asked for then used to be
// lost, and the server served on for ever), so the stop waits for it to be running first.
void ServeUntilStopped(httplib::Server& server) {
    std::atomic<bool> finished{false};
    std::thread listener([&] {
        server.listen_after_bind();
        finished = true;
    });
    const sigset_t stops = StopSignals();
    const timespec poll{0, 200'000'000};
    while (!finished) {
        if (sigtimedwait(&stops, nullptr, &poll) < 0) continue;  // timed out: look again
        while (!finished && !server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        server.stop();
        break;
    }
    listener.join();
}

}  // namespace

int main(int argc, char** argv) {
    using namespace accounts;
    // Every thread the server starts inherits this: only ServeUntilStopped takes the stop signals.
    const sigset_t stops = StopSignals();
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    auto parsed = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (parsed.help) {
        std::cout << UsageText();
        return 0;
    }
    if (!parsed.config) {
        std::cerr << "strikefeed-accounts: " << parsed.error << "\n";
        return 2;
    }
    const ServerConfig& config = *parsed.config;
    // The database holds password hashes and the ticket signing key: whatever files it makes are private.
    ::umask(077);
    if (sodium_init() < 0) {
        std::cerr << "strikefeed-accounts: libsodium failed to initialise\n";
        return 1;
    }

    std::unique_ptr<ConnectionPool> pool;
    std::unique_ptr<AccountStore> store;
    std::unique_ptr<AccountsApi> api;
    try {
        if (config.database.empty()) std::filesystem::create_directories(config.dataDir);
        pool = std::make_unique<ConnectionPool>(config.DatabaseUrl(), config.threads);
        store = std::make_unique<AccountStore>(*pool);
        store->Migrate();
        api = std::make_unique<AccountsApi>(config, *store);
    } catch (const std::exception& error) {
        std::cerr << "strikefeed-accounts: " << error.what() << "\n";
        return 1;
    }

    std::unique_ptr<httplib::Server> server;
    if (config.tlsCertificate.empty()) {
        server = std::make_unique<httplib::Server>();
    } else {
        auto secure =
            std::make_unique<httplib::SSLServer>(config.tlsCertificate.c_str(), config.tlsKey.c_str());
        if (!secure->is_valid()) {
            std::cerr << "strikefeed-accounts: the TLS certificate or key cannot be loaded\n";
            return 1;
        }
        server = std::move(secure);
    }
    int threads = config.threads;
    server->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    server->set_payload_max_length(static_cast<size_t>(config.maxBodyBytes));

    auto handler = [&](const httplib::Request& request, httplib::Response& response) {
        auto started = std::chrono::steady_clock::now();
        ApiRequest call{request.method, request.path, request.body, request.remote_addr,
                        request.get_header_value("Authorization")};
        auto answer = api->Handle(call);
        response.status = answer.status;
        response.set_content(answer.body.dump(), "application/json");
        auto ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        // Method, path and status only: bodies and headers carry passwords and tokens.
        if (answer.status >= 400)
            engine::log::Info(request.method + " " + request.path + " " + std::to_string(answer.status) +
                              " " + std::to_string(static_cast<int>(ms)) + " ms");
    };
    for (const char* pattern : {"/v1/.*"}) {
        server->Get(pattern, handler);
        server->Post(pattern, handler);
        server->Patch(pattern, handler);
        server->Put(pattern, handler);
        server->Delete(pattern, handler);
    }
    server->set_error_handler([](const httplib::Request&, httplib::Response& response) {
        if (response.body.empty()) {
            nlohmann::json body{{"error", response.status == 413 ? "payload-too-large" : "not-found"},
                                {"message", response.status == 413 ? "The request is too large."
                                                                   : "There is no such request."}};
            response.set_content(body.dump(), "application/json");
        }
    });

    // The library listens with a backlog of five, which turns away a burst of players connecting at
    // once; the socket is remembered here and listened on again with a deep queue once bound.
    int listeningSocket = -1;
    server->set_socket_options([&listeningSocket](int socket) {
        int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listeningSocket = socket;
    });

    int port = config.listenPort;
    if (port == 0) {
        port = server->bind_to_any_port(config.listenHost);
    } else if (!server->bind_to_port(config.listenHost, port)) {
        port = -1;
    }
    if (port < 0) {
        std::cerr << "strikefeed-accounts: cannot listen on " << config.listenHost << ":" << config.listenPort
                  << "\n";
        return 1;
    }
    if (listeningSocket >= 0) ::listen(listeningSocket, 1024);
    std::signal(SIGPIPE, SIG_IGN);
    // The one line a parent process waits for (the game and the tests read the port from it).
    std::printf("strikefeed-accounts listening on %s:%d\n", config.listenHost.c_str(), port);
    std::fflush(stdout);
    engine::log::Info("storage: " + RedactDatabaseUrl(config.DatabaseUrl()));
    ServeUntilStopped(*server);
    return 0;
}
