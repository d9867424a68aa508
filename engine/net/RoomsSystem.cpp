/*
 * Builds the room client from two callbacks, one giving the server address and one the sign-in
 * ticket, and puts the networked scene on top of it. The callbacks ask for keys and tickets only
 * when a connection starts, so their waits hold up the client's thread and not the game's. They
 * keep plain pointers to the embedded server and the accounts client, so both must outlive that
 * thread.
 */
#include "engine/net/RoomsSystem.h"

#include <chrono>
#include <thread>

#include "engine/services/AccountsClient.h"

namespace engine::net {
namespace {

// Waits on the client's thread for an accounts answer, at most `seconds`.
template <class T>
bool AwaitAnswer(const services::Pending<T>& pending, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // True means only that the answer arrived, not that it succeeded, so callers test Failed() as
    // well.
    while (!pending.IsDone()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace

RoomsSystem::RoomsSystem(Runtime& runtime, const std::string& dataDir, const std::string& address,
                         services::AccountsClient* accounts) {
    RoomClient::AddressResolver resolve;
    if (address.empty()) {
        embedded_ = std::make_unique<EmbeddedRoomsServer>(dataDir + "/rooms");
        resolve = [server = embedded_.get(), accounts](const std::string&,
                                                       std::string& error) -> std::string {
            if (!accounts) {
                error = "The game's own room server needs the accounts service for its ticket key.";
                return {};
            }
            auto key = accounts->RequestTicketKey();
            if (!AwaitAnswer(key, 30) || key.Failed() || key.Value().empty()) {
                error = "The accounts service did not give its ticket key: " + key.Error().message;
                return {};
            }
            return server->Start(key.Value(), error);
        };
    } else {
        // The address is captured by value because the constructor's parameter is gone by the time
        // a connection runs this.
        resolve = [address](const std::string& region, std::string& error) {
            std::string found = AddressForRegion(address, region);
            if (found.empty())
                error = "No room service address is configured for the region \"" + region + "\".";
            return found;
        };
    }
    RoomClient::TicketSource tickets = [accounts](std::string& error) -> std::string {
        // Checked at each connection, so a player who signs in after start-up can still connect.
        if (!accounts || !accounts->CurrentUser()) {
            error = "Sign in to play online.";
            return {};
        }
        auto ticket = accounts->RequestTicket();
        if (!AwaitAnswer(ticket, 30) || ticket.Failed()) {
            error = "No sign-in ticket for the room service: " + ticket.Error().message;
            return {};
        }
        return ticket.Value();
    };
    client_ = std::make_unique<RoomClient>(std::move(resolve), std::move(tickets));
    network_ = std::make_unique<NetworkScene>(runtime, *client_);
}

// client_ is declared before network_, so it exists when *client_ is read here; embedded_ stays
// null.
RoomsSystem::RoomsSystem(Runtime& runtime, RoomClient::AddressResolver resolve,
                         RoomClient::TicketSource tickets)
    : client_(std::make_unique<RoomClient>(std::move(resolve), std::move(tickets))),
      network_(std::make_unique<NetworkScene>(runtime, *client_)) {}

RoomsSystem::~RoomsSystem() {
    // The scene was built on the client, so it goes first.
    network_.reset();
    client_.reset();  // the client's thread ends before the server it talks to
    embedded_.reset();
}

}  // namespace engine::net
