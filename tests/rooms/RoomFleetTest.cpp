// Two room processes behind one redis-server, as a region's fleet runs: each lobby lists both processes'
// rooms, and a join sent to the wrong process is redirected to the one that hosts the room.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "tests/rooms/RoomsFixture.h"

namespace rooms_test {
namespace {

using engine::net::RoomEvent;
using K = RoomEvent::Kind;

// Only these two fixed paths are tried, in order, and PATH is not searched. The first one this
// user may execute wins. An empty result means neither exists in runnable form, and the test then
// skips itself instead of failing.
std::string FindRedis() {
    for (const char* path : {"/usr/bin/redis-server", "/usr/local/bin/redis-server"})
        if (access(path, X_OK) == 0) return path;
    return {};
}

// The address leaves sin_port at 0, so bind makes the kernel pick an unused port, and getsockname
// reads back which one it was. The socket has to be closed before returning, because redis-server
// binds the same port itself.
int FreeLoopbackPort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
}

// A completed TCP connect is the whole test, and nothing is sent. On loopback a port without a
// listener refuses at once, which keeps the polling in RedisProcess cheap.
bool Accepts(int port) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(s);
    return ok;
}

// A throw-away redis-server on a loopback port, no persistence.
class RedisProcess {
public:
    // port_ is chosen before the fork, so the child that becomes redis-server and the parent that
    // polls it agree on the number. The constructor returns only once the port accepts
    // connections, so Url() can be used straight away.
    RedisProcess(const std::string& executable, const std::string& dir) : port_(FreeLoopbackPort()) {
        pid_ = fork();
        if (pid_ == 0) {
            // If the log cannot be opened, the child carries on with the output streams it
            // inherited from the test.
            int log = open((dir + "/redis.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            if (log >= 0) {
                dup2(log, STDOUT_FILENO);
                dup2(log, STDERR_FILENO);
            }
            std::string port = std::to_string(port_);
            // The argument list is variadic, so the null that ends it needs its explicit pointer
            // type.
            execl(executable.c_str(), executable.c_str(), "--port", port.c_str(), "--bind", "127.0.0.1",
                  "--save", "", "--appendonly", "no", "--dir", dir.c_str(), static_cast<char*>(nullptr));
            // Reached only when execl fails. _exit ends the forked copy without running the test
            // program's exit handlers or flushing its buffers a second time.
            _exit(127);
        }
        // Polls every 20 ms for up to 20 seconds, roughly a thousand tries. The steady clock keeps
        // the limit right even if the system time is changed meanwhile.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!Accepts(port_)) {
            if (std::chrono::steady_clock::now() > deadline)
                throw std::runtime_error("redis-server did not start");
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~RedisProcess() {
        // waitpid blocks until the server has really gone, so no zombie is left and nothing is
        // still writing to the directory when the test removes it.
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    std::string Url() const { return "redis://127.0.0.1:" + std::to_string(port_); }

private:
    int port_;
    pid_t pid_ = -1;
};

TEST(RoomFleet, TwoProcessesBehindOneRedisListEachOthersRoomsAndRedirectAJoin) {
    std::string redisServer = FindRedis();
    if (redisServer.empty()) GTEST_SKIP() << "redis-server is not installed (apt-get install redis-server)";
    std::string dir = TempDir("fleet");
    TicketSigner signer;
    {
        // The inner scope sets the shutdown order. Locals die in reverse, so the players go first,
        // then both room servers, then redis, and the directory is removed after that.
        RedisProcess redis(redisServer, dir);
        const std::string config = R"({"directory_refresh_ms": 100})";
        RoomsServer north(signer, dir, {"--redis", redis.Url()}, config);
        RoomsServer south(signer, dir, {"--redis", redis.Url()}, config);
        ASSERT_NE(north.Address(), south.Address());

        // Players are held by unique_ptr so that their addresses stay fixed for the raw pointers
        // in the wait lists. The checks are EXPECT because a fatal ASSERT cannot be used in a
        // function that returns a value.
        auto player = [&](const RoomsServer& server, const std::string& name) {
            auto p = std::make_unique<Player>(server.Address(), signer.Ticket("uid-" + name, name));
            (*p)->Connect("eu");
            EXPECT_TRUE(
                WaitUntil({p.get()}, [&] { return (*p)->State() == engine::net::ClientState::Connected; }));
            (*p)->EnterLobby();
            EXPECT_TRUE(WaitUntil({p.get()}, [&] { return (*p)->InLobby(); }));
            return p;
        };
        // The two hosts will go into rooms of their own, while one browser per process stays in
        // the lobby to watch the lists.
        auto northHost = player(north, "north-host");
        auto southHost = player(south, "south-host");
        auto northBrowser = player(north, "north-browser");
        auto southBrowser = player(south, "south-browser");
        std::vector<Player*> all{northHost.get(), southHost.get(), northBrowser.get(), southBrowser.get()};

        engine::net::RoomSettings settings;
        settings.maxPlayers = 8;
        settings.properties = {{"MapName", "Multiplayer 1"}};
        settings.lobbyProperties = {"MapName"};
        (*northHost)->CreateRoom("Northern Room", settings);
        (*southHost)->CreateRoom("Southern Room", settings);
        // Two entries on each side means each lobby shows its own process's room and the other
        // one's.
        ASSERT_TRUE(WaitUntil(all, [&] {
            return (*northBrowser)->LobbyRooms().size() == 2 && (*southBrowser)->LobbyRooms().size() == 2;
        })) << "a lobby does not list the other process's room";
        EXPECT_EQ((*southBrowser)->LobbyRooms().at("Northern Room").Property("MapName"), "Multiplayer 1");

        // A room name is the region's, not one process's.
        auto rival = player(south, "rival");
        // The rival joins the wait list because the next condition depends on an event it
        // receives.
        all.push_back(rival.get());
        (*rival)->CreateRoom("Northern Room", settings);
        ASSERT_TRUE(WaitUntil(all, [&] { return rival->Saw(K::CreateRefused); }));
        EXPECT_EQ(rival->Of(K::CreateRefused)[0].refusal, engine::net::RoomRefusal::NameTaken);

        // Joined through the southern process, the room is found on the northern one.
        (*southBrowser)->JoinRoom("Northern Room");
        // Both ends are checked. The second member seen by the northern host proves that the join
        // landed in that very room, not in a southern room of the same name.
        ASSERT_TRUE(WaitUntil(all, [&] {
            return (*southBrowser)->InRoom() && (*northHost)->Room().members.size() == 2;
        })) << "the redirected join never arrived";
        EXPECT_EQ((*southBrowser)->Room().name, "Northern Room");
        EXPECT_EQ((*southBrowser)->Room().masterActor, (*northHost)->LocalActor());
        ASSERT_TRUE(WaitUntil(
            all, [&] { return (*northBrowser)->LobbyRooms().at("Northern Room").playerCount == 2; }));

        // And when it closes, both lobbies hear so.
        (*northHost)->LeaveRoom();
        (*southBrowser)->LeaveRoom();
        // The rival speaks for the southern lobby here, since its room was refused and
        // southBrowser has been inside one. Only the northern room is looked for, as southHost
        // still keeps its own open.
        ASSERT_TRUE(WaitUntil(all, [&] {
            return (*rival)->LobbyRooms().count("Northern Room") == 0 &&
                   (*northBrowser)->LobbyRooms().count("Northern Room") == 0;
        }));
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace rooms_test
