/*
 * Carries account and cloud-record requests over HTTP on one worker thread and keeps the signed-in
 * session that authorizes them. The request methods queue a job with Post() and return a Pending
 * at once; WorkerLoop() runs the jobs one by one, and each goes through Call() and Check() before
 * it completes or fails its Pending. Tokens, the session user, the job queue and queued user
 * changes are shared between threads under mutex_. Changes of user pass through PublishUser(),
 * which rewrites the session file and queues the change until DispatchEvents() hands it to
 * currentUser_ and the listeners.
 */
#include "engine/services/AccountsClient.h"

#include <fcntl.h>
#include <httplib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"

namespace engine::services {
namespace {

using nlohmann::json;

// An error name missing from the table, the empty one included, becomes Other, so a new name from
// the service still counts as a failure.
AccountErrorKind KindOf(const std::string& error) {
    static const std::map<std::string, AccountErrorKind> kinds = {
        {"invalid-email", AccountErrorKind::InvalidEmail},
        {"wrong-password", AccountErrorKind::WrongPassword},
        {"missing-email", AccountErrorKind::MissingEmail},
        {"missing-password", AccountErrorKind::MissingPassword},
        {"email-in-use", AccountErrorKind::EmailInUse},
        {"weak-password", AccountErrorKind::WeakPassword},
        {"too-many-attempts", AccountErrorKind::TooManyAttempts},
        {"unauthorized", AccountErrorKind::NotSignedIn},
        {"forbidden", AccountErrorKind::Forbidden},
        {"already-exists", AccountErrorKind::AlreadyExists},
    };
    auto found = kinds.find(error);
    return found == kinds.end() ? AccountErrorKind::Other : found->second;
}

// Only a string "id" is required: a missing email or display name becomes empty text, while
// anything that is not an object yields no user.
std::optional<AccountUser> UserFrom(const json& user) {
    if (!user.is_object() || !user.value("id", json()).is_string()) return std::nullopt;
    return AccountUser{user.value("id", ""), user.value("email", ""), user.value("displayName", "")};
}

}  // namespace

AccountsClient::AccountsClient(AddressResolver resolveAddress, std::string sessionFile)
    : resolveAddress_(std::move(resolveAddress)), sessionFile_(std::move(sessionFile)) {
    // Runs before the worker exists, so the session fields can be filled without the lock. The
    // remembered user goes straight into currentUser_, so no change is queued for it.
    LoadSessionFile();
    currentUser_ = sessionUser_;
    worker_ = std::thread([this] { WorkerLoop(); });
}

AccountsClient::~AccountsClient() {
    {
        // Set under the lock so the worker cannot test the condition, miss the flag and then sleep
        // through the notification. The join below still waits for a job that is already running,
        // network timeouts included.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void AccountsClient::Post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void AccountsClient::WorkerLoop() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            // The condition is tested before sleeping and after every wake-up, so a job posted
            // while the worker was busy is not missed.
            wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            // Pending work is dropped at shutdown: nobody is left to read its results.
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Runs with the lock released, because jobs take mutex_ themselves and it is not
        // recursive. Jobs run in posting order, so a read posted after a sign-in uses the token
        // that sign-in obtained.
        job();
    }
}

// Sends one request and returns whatever the service answered. Status 0 stands for no answer at
// all, with the reason under "message". Called only on the worker thread, which is why the address
// fields need no lock.
AccountsClient::Reply AccountsClient::Call(const std::string& method, const std::string& path,
                                           const json& body, bool authorized, const std::string& token) {
    // A successful lookup is kept for the life of the client; a failed one is tried again by the
    // next request.
    if (!resolved_) {
        std::string error;
        address_ = resolveAddress_(error);
        addressError_ = error;
        resolved_ = !address_.empty();
        if (!resolved_) return Reply{0, json{{"message", addressError_}}};
    }
    // Splits at the last colon: "host:8080" gives "host" and port 8080.
    auto colon = address_.rfind(':');
    httplib::Client client(address_.substr(0, colon), std::stoi(address_.substr(colon + 1)));
    client.set_connection_timeout(3, 0);
    client.set_read_timeout(15, 0);
    client.set_write_timeout(15, 0);
    // A second round happens only after a 401 that RefreshSession() could mend; a 401 on that
    // round is returned as it is. The refresh itself calls back into Call() unauthorized, so it
    // cannot start another refresh.
    for (int attempt = 0; attempt < 2; ++attempt) {
        httplib::Headers headers;
        if (authorized && !token.empty()) {
            headers.emplace("Authorization", "Bearer " + token);
        } else if (authorized) {
            // The stored token is read anew on each attempt, so the second one picks up the
            // renewed token.
            std::lock_guard lock(mutex_);
            if (!accessToken_.empty()) headers.emplace("Authorization", "Bearer " + accessToken_);
        }
        std::string text = body.is_null() ? "" : body.dump();
        httplib::Result result = method == "GET"      ? client.Get(path, headers)
                                 : method == "PATCH"  ? client.Patch(path, headers, text, "application/json")
                                 : method == "DELETE" ? client.Delete(path, headers, text, "application/json")
                                                      : client.Post(path, headers, text, "application/json");
        if (!result)
            return Reply{0, json{{"message", "The accounts service at " + address_ + " did not answer (" +
                                                 httplib::to_string(result.error()) + ")."}}};
        // Parsing without exceptions turns a body that is not JSON into a discarded value, which
        // is why Check() tests is_object() before reading fields.
        Reply reply{result->status, json::parse(result->body, nullptr, false)};
        // An access token lasts an hour; the refresh token renews it once and the request goes again.
        if (reply.status == 401 && authorized && token.empty() && attempt == 0 && RefreshSession()) continue;
        return reply;
    }
    return Reply{0, json{{"message", "The session could not be renewed."}}};
}

// Trades the refresh token for a new session. Only a 401 ends the session here; any other failure,
// such as status 0 or 500, keeps the token for a later try.
bool AccountsClient::RefreshSession() {
    std::string refresh;
    {
        // The token is copied so the lock is not held during the request, which would block the
        // main thread in DispatchEvents().
        std::lock_guard lock(mutex_);
        refresh = refreshToken_;
    }
    if (refresh.empty()) return false;
    auto reply = Call("POST", "/v1/sessions/refresh", json{{"refreshToken", refresh}}, false);
    if (reply.status == 200) {
        TakeSession(reply.body);
        return true;
    }
    if (reply.status == 401) EndSessionLocally();
    return false;
}

// Gives nothing for statuses 200 to 299 and an error otherwise. A 503 without a message becomes
// Other with "The accounts service answered 503."
std::optional<ServiceError> AccountsClient::Check(const Reply& reply) const {
    if (reply.status >= 200 && reply.status < 300) return std::nullopt;
    std::string message = reply.body.is_object() ? reply.body.value("message", "") : "";
    if (reply.status == 0) return ServiceError{AccountErrorKind::Unreachable, message};
    std::string kind = reply.body.is_object() ? reply.body.value("error", "") : "";
    if (message.empty()) message = "The accounts service answered " + std::to_string(reply.status) + ".";
    return ServiceError{KindOf(kind), message};
}

void AccountsClient::TakeSession(const json& answer) {
    auto user = UserFrom(answer.value("user", json()));
    {
        std::lock_guard lock(mutex_);
        accessToken_ = answer.value("accessToken", "");
        refreshToken_ = answer.value("refreshToken", "");
    }
    // Called after the lock is released, since PublishUser() locks the same mutex. The tokens must
    // already be stored, because the session file is written from them.
    PublishUser(user);
}

void AccountsClient::EndSessionLocally() {
    {
        std::lock_guard lock(mutex_);
        accessToken_.clear();
        refreshToken_.clear();
    }
    PublishUser(std::nullopt);
}

void AccountsClient::PublishUser(std::optional<AccountUser> user) {
    {
        std::lock_guard lock(mutex_);
        sessionUser_ = user;
        // Queued instead of reported here, because this may be the worker thread and listeners
        // belong to the main thread.
        userChanges_.push_back(user);
    }
    SaveSessionFile();
}

void AccountsClient::SaveSessionFile() {
    json state;
    {
        std::lock_guard lock(mutex_);
        // The file exists only for a session that can be resumed, so a missing user or refresh
        // token removes it.
        if (!sessionUser_ || refreshToken_.empty()) {
            std::error_code ignored;
            std::filesystem::remove(sessionFile_, ignored);
            return;
        }
        state = {{"user",
                  {{"id", sessionUser_->userId},
                   {"email", sessionUser_->email},
                   {"displayName", sessionUser_->displayName}}},
                 {"refreshToken", refreshToken_}};
    }
    // Written to a private temporary file and renamed over the old one, so a crash never leaves half a
    // session and no other user of the machine can read the token.
    std::string temporary = sessionFile_ + ".tmp";
    // The mode given here applies only when the file is created; the fchmod below also covers a
    // temporary file left from an earlier run.
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) {
        log::Warning("the sign-in cannot be remembered: " + temporary + " cannot be written");
        return;
    }
    ::fchmod(fd, 0600);
    std::string text = state.dump();
    // The data is flushed to disk before the rename, so the new name never points at unwritten
    // content. A short write counts as a failure and leaves the old session file in place.
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || std::rename(temporary.c_str(), sessionFile_.c_str()) != 0)
        log::Warning("the sign-in cannot be remembered: " + sessionFile_ + " cannot be written");
}

void AccountsClient::LoadSessionFile() {
    std::ifstream in(sessionFile_);
    if (!in) return;
    std::stringstream text;
    text << in.rdbuf();
    auto state = json::parse(text.str(), nullptr, false);
    auto user = state.is_object() ? UserFrom(state.value("user", json())) : std::nullopt;
    // The user test comes first because value() throws on JSON that is not an object, and in that
    // case there is no user.
    if (!user || !state.value("refreshToken", json()).is_string()) {
        log::Warning("the remembered sign-in in " + sessionFile_ + " is damaged and was ignored");
        return;
    }
    sessionUser_ = user;
    refreshToken_ = state["refreshToken"].get<std::string>();
}

Pending<AccountUser> AccountsClient::SignIn(const std::string& email, const std::string& password) {
    Pending<AccountUser> pending;
    // The job holds copies of the arguments, as it runs after this method has returned, and a copy
    // of the Pending that shares its state with the caller's.
    Post([this, pending, email, password]() mutable {
        auto reply = Call("POST", "/v1/sessions", json{{"email", email}, {"password", password}}, false);
        if (auto error = Check(reply)) return pending.Fail(*error);
        // The session is stored before the result completes, so a caller that sees IsDone() can
        // already rely on the new tokens and the queued user change.
        TakeSession(reply.body);
        pending.Complete(UserFrom(reply.body["user"]).value_or(AccountUser{}));
    });
    return pending;
}

Pending<AccountUser> AccountsClient::CreateUser(const std::string& email, const std::string& password) {
    Pending<AccountUser> pending;
    Post([this, pending, email, password]() mutable {
        auto reply = Call("POST", "/v1/accounts", json{{"email", email}, {"password", password}}, false);
        if (auto error = Check(reply)) return pending.Fail(*error);
        TakeSession(reply.body);
        pending.Complete(UserFrom(reply.body["user"]).value_or(AccountUser{}));
    });
    return pending;
}

void AccountsClient::SignOut() {
    // Cleared directly, so CurrentUser() is empty as soon as this returns, without waiting for
    // DispatchEvents().
    currentUser_.reset();
    std::string access;
    {
        std::lock_guard lock(mutex_);
        // Copied before EndSessionLocally() clears it; the background request needs it to name the
        // session to end. Passed explicitly, it is also exempt from renewal on a 401.
        access = accessToken_;
    }
    // The device forgets the session at once, on this thread, so a game closed right after logging out
    // starts signed out; the server is told in the background.
    EndSessionLocally();
    if (!access.empty()) Post([this, access] { Call("DELETE", "/v1/sessions", nullptr, true, access); });
}

Pending<AccountUser> AccountsClient::Reload() {
    Pending<AccountUser> pending;
    Post([this, pending]() mutable {
        bool haveAccess;
        {
            std::lock_guard lock(mutex_);
            haveAccess = !accessToken_.empty();
        }
        // After a restart only the refresh token is known, so an access token is obtained first.
        // If that fails, a refresh token that is still stored means the session was not refused,
        // and one that is gone means it has ended.
        if (!haveAccess && !RefreshSession()) {
            bool signedIn;
            {
                std::lock_guard lock(mutex_);
                signedIn = !refreshToken_.empty();
            }
            // An unreachable service leaves the remembered sign-in for the next start.
            return pending.Fail(signedIn
                                    ? ServiceError{AccountErrorKind::Unreachable,
                                                   "The accounts service could not be reached."}
                                    : ServiceError{AccountErrorKind::NotSignedIn, "Nobody is signed in."});
        }
        auto reply = Call("GET", "/v1/me", nullptr, true);
        if (auto error = Check(reply)) return pending.Fail(*error);
        auto user = UserFrom(reply.body["user"]).value_or(AccountUser{});
        PublishUser(user);
        pending.Complete(user);
    });
    return pending;
}

Pending<Done> AccountsClient::UpdateDisplayName(const std::string& displayName) {
    Pending<Done> pending;
    Post([this, pending, displayName]() mutable {
        auto reply = Call("PATCH", "/v1/me", json{{"displayName", displayName}}, true);
        if (auto error = Check(reply)) return pending.Fail(*error);
        // Publishing the returned user brings the new name to the session file at once and to
        // CurrentUser() at the next dispatch.
        if (auto user = UserFrom(reply.body["user"])) PublishUser(user);
        pending.Complete({});
    });
    return pending;
}

Pending<Done> AccountsClient::DeleteUser() {
    Pending<Done> pending;
    Post([this, pending]() mutable {
        auto reply = Call("DELETE", "/v1/me", nullptr, true);
        if (auto error = Check(reply)) return pending.Fail(*error);
        // The local session ends only once the service has confirmed the deletion; after a failure
        // the user stays signed in.
        EndSessionLocally();
        pending.Complete({});
    });
    return pending;
}

Pending<std::string> AccountsClient::RequestTicket() {
    Pending<std::string> pending;
    Post([this, pending]() mutable {
        auto reply = Call("POST", "/v1/tickets", nullptr, true);
        if (auto error = Check(reply)) return pending.Fail(*error);
        pending.Complete(reply.body.value("ticket", ""));
    });
    return pending;
}

Pending<std::string> AccountsClient::RequestTicketKey() {
    Pending<std::string> pending;
    Post([this, pending]() mutable {
        // Sent without authorization, so it works with nobody signed in.
        auto reply = Call("GET", "/v1/ticket-key", nullptr, false);
        if (auto error = Check(reply)) return pending.Fail(*error);
        pending.Complete(reply.body.value("publicKey", ""));
    });
    return pending;
}

// Shared path of the four tree operations. Read({"a", "b"}) posts {"path": ["a", "b"]} to
// /v1/tree/read. A null `value` pointer leaves the field out, which differs from sending a JSON
// null.
template <class T>
Pending<T> AccountsClient::Tree(const std::string& op, const NodePath& path, const json* value) {
    Pending<T> pending;
    json body{{"path", path}};
    // Copied before the job is posted, so the caller's value need not outlive this call.
    if (value) body["value"] = *value;
    Post([this, pending, op, body]() mutable {
        auto reply = Call("POST", "/v1/tree/" + op, body, true);
        if (auto error = Check(reply)) return pending.Fail(*error);
        if constexpr (std::is_same_v<T, NodeSnapshot>) {
            NodeSnapshot snapshot;
            // An answer without "exists" reads as an absent node, and one without "value" leaves
            // the snapshot's value null.
            snapshot.exists = reply.body.value("exists", false);
            if (reply.body.contains("value")) snapshot.value = reply.body["value"];
            pending.Complete(snapshot);
        } else {
            pending.Complete({});
        }
    });
    return pending;
}

Pending<NodeSnapshot> AccountsClient::Read(const NodePath& path) {
    return Tree<NodeSnapshot>("read", path, nullptr);
}
Pending<Done> AccountsClient::Set(const NodePath& path, const json& value) {
    return Tree<Done>("set", path, &value);
}
Pending<Done> AccountsClient::Merge(const NodePath& path, const json& children) {
    return Tree<Done>("merge", path, &children);
}
Pending<Done> AccountsClient::Remove(const NodePath& path) {
    return Tree<Done>("remove", path, nullptr);
}

int AccountsClient::AddStateListener(std::function<void()> listener) {
    // Ids start at 1 and are not reused after removal. The listener map has no lock, so adding and
    // removing belong on the thread that calls DispatchEvents().
    int id = nextListener_++;
    listeners_[id] = std::move(listener);
    return id;
}

void AccountsClient::RemoveStateListener(int id) {
    listeners_.erase(id);
}

void AccountsClient::DispatchEvents() {
    std::vector<std::optional<AccountUser>> changes;
    {
        std::lock_guard lock(mutex_);
        // Taking the whole queue in one swap keeps the lock short and lets listeners call methods
        // that lock mutex_.
        changes.swap(userChanges_);
    }
    for (auto& change : changes) {
        // A token renewal publishes the same user again; such a repeat calls no listener.
        if (change == currentUser_) continue;
        currentUser_ = change;
        // Iterating over a copy lets a listener add or remove listeners. One removed during the
        // round is still called in it, and one added waits for the next change.
        auto listeners = listeners_;
        for (auto& [id, listener] : listeners)
            listener();
    }
}

}  // namespace engine::services
