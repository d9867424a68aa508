// The game's client of the accounts and cloud-records service (servers/accounts). Every request runs on
// the client's own worker thread and returns at once with a pending result; game code tests the result
// once per frame on the main thread, so a slow or absent server never holds up a frame. Changes of the
// signed-in user are queued and reported to listeners by DispatchEvents(), also on the main thread.
//
// The signed-in state survives restarts in a session file (mode 0600) that holds the user and a refresh
// token, never the password.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace engine::services {

struct AccountUser {
    std::string userId;
    std::string email;
    std::string displayName;
    bool operator==(const AccountUser&) const = default;
};

enum class AccountErrorKind {
    None,
    InvalidEmail,
    WrongPassword,
    MissingEmail,
    MissingPassword,
    EmailInUse,
    WeakPassword,
    TooManyAttempts,
    NotSignedIn,    // no session, or it has ended
    Forbidden,      // the service's access rules refuse the request
    AlreadyExists,  // a claim on a node that is taken
    Unreachable,    // no answer from the service
    Other,
};

struct ServiceError {
    AccountErrorKind kind = AccountErrorKind::None;
    std::string message;  // a plain sentence for the diagnostic log
};

// The answer to one request, filled in by the worker thread.
template <class T>
class Pending {
public:
    Pending() : state_(std::make_shared<State>()) {}
    bool IsDone() const {
        std::lock_guard lock(state_->mutex);
        return state_->done;
    }
    bool Failed() const {
        std::lock_guard lock(state_->mutex);
        return state_->done && state_->error.kind != AccountErrorKind::None;
    }
    ServiceError Error() const {
        std::lock_guard lock(state_->mutex);
        return state_->error;
    }
    T Value() const {
        std::lock_guard lock(state_->mutex);
        return state_->value;
    }
    void Complete(T value) {
        std::lock_guard lock(state_->mutex);
        state_->value = std::move(value);
        state_->done = true;
    }
    void Fail(ServiceError error) {
        std::lock_guard lock(state_->mutex);
        state_->error = std::move(error);
        state_->done = true;
    }

private:
    struct State {
        mutable std::mutex mutex;
        bool done = false;
        ServiceError error;
        T value{};
    };
    std::shared_ptr<State> state_;
};

struct Done {};

// What a read of a tree node found.
struct NodeSnapshot {
    bool exists = false;
    nlohmann::json value;
};

using NodePath = std::vector<std::string>;

class AccountsClient {
public:
    // `resolveAddress` runs on the worker thread before the first request and gives "host:port" of the
    // service (an embedded server is started there), or an empty text with `error` set.
    using AddressResolver = std::function<std::string(std::string& error)>;

    AccountsClient(AddressResolver resolveAddress, std::string sessionFile);
    ~AccountsClient();
    AccountsClient(const AccountsClient&) = delete;
    AccountsClient& operator=(const AccountsClient&) = delete;

    // The signed-in user as last dispatched to the main thread; at start, the one the session file holds.
    std::optional<AccountUser> CurrentUser() const { return currentUser_; }

    Pending<AccountUser> SignIn(const std::string& email, const std::string& password);
    Pending<AccountUser> CreateUser(const std::string& email, const std::string& password);
    // Ends the session here at once (the session file goes too); the server is told in the background.
    void SignOut();
    // Fetches the user from the server with the stored session; fails with NotSignedIn when it ended.
    Pending<AccountUser> Reload();
    Pending<Done> UpdateDisplayName(const std::string& displayName);
    Pending<Done> DeleteUser();
    // A fresh signed ticket for the room service (servers/shared/AccountTicket.h says how it is checked).
    Pending<std::string> RequestTicket();
    // The hex public key tickets are checked with (the game's own room server is configured with it).
    Pending<std::string> RequestTicketKey();

    Pending<NodeSnapshot> Read(const NodePath& path);
    Pending<Done> Set(const NodePath& path, const nlohmann::json& value);
    Pending<Done> Merge(const NodePath& path, const nlohmann::json& children);
    Pending<Done> Remove(const NodePath& path);

    // Listeners are called from DispatchEvents when the signed-in user changes.
    int AddStateListener(std::function<void()> listener);
    void RemoveStateListener(int id);
    // Main thread, once per frame: applies queued changes of the signed-in user and calls listeners.
    void DispatchEvents();

private:
    struct Reply {
        int status = 0;
        nlohmann::json body;
    };
    void Post(std::function<void()> job);
    void WorkerLoop();
    // `token` signs the request with a session other than the current one (a logout sent after the
    // device has already forgotten it).
    Reply Call(const std::string& method, const std::string& path, const nlohmann::json& body,
               bool authorized, const std::string& token = "");
    bool RefreshSession();
    std::optional<ServiceError> Check(const Reply& reply) const;
    void TakeSession(const nlohmann::json& answer);
    void EndSessionLocally();
    void PublishUser(std::optional<AccountUser> user);
    void SaveSessionFile();
    void LoadSessionFile();
    template <class T>
    Pending<T> Tree(const std::string& op, const NodePath& path, const nlohmann::json* value);

    AddressResolver resolveAddress_;
    std::string sessionFile_;
    std::optional<AccountUser> currentUser_;  // main thread only

    // Worker side.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::string address_;
    std::string addressError_;
    bool resolved_ = false;
    std::optional<AccountUser> sessionUser_;
    std::string accessToken_;
    std::string refreshToken_;
    std::vector<std::optional<AccountUser>> userChanges_;
    std::map<int, std::function<void()>> listeners_;
    int nextListener_ = 1;
    std::thread worker_;
};

}  // namespace engine::services
