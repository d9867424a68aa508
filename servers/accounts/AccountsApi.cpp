/*
 * Answers the accounts service's HTTP-style requests: registration, login, token refresh, profile,
 * tickets and access to the stored tree. Handle wraps Route, which serves the public requests,
 * parses the body, resolves the bearer token to an account and passes the work on, turning
 * exceptions into 500 answers. Login, registration and refresh all end in StartSession, which
 * issues an access token, a refresh token and a signed ticket. The constructor must finish first,
 * as it loads the shared signing key and creates the slots that limit concurrent password hashing.
 */
#include "servers/accounts/AccountsApi.h"

#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/core/Log.h"

namespace accounts {
namespace {

using nlohmann::json;

// Text limits count bytes, so non-ASCII text reaches them in fewer characters. The error texts in
// Tree spell out 128 and 32 and must change together with these two constants.
constexpr size_t kMaxNodeNameBytes = 128;
// Applies to the request path and the value's nesting added together, see CheckValue.
constexpr size_t kMaxPathDepth = 32;
// Counts scalars; the objects around them are free.
constexpr size_t kMaxLeavesPerWrite = 1000;
constexpr size_t kMaxPasswordBytes = 1024;
constexpr size_t kMaxDisplayNameBytes = 64;
constexpr size_t kMaxTextBytes = 16 * 1024;

// Wall-clock seconds since the epoch. Expiry times are stored in the database and compared later,
// possibly by another process, which a steady clock could not support.
int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// `kind` is the fixed word for programs to test, `message` the sentence for people.
ApiResponse Error(int status, const std::string& kind, const std::string& message) {
    return ApiResponse{status, json{{"error", kind}, {"message", message}}};
}

// Unpadded URL-safe base64 of random bytes: 32 bytes give 43 characters, 16 give 22.
std::string RandomToken(size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    randombytes_buf(raw.data(), raw.size());
    std::string out(sodium_base64_ENCODED_LEN(bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
    sodium_bin2base64(out.data(), out.size(), raw.data(), raw.size(),
                      sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    // The encoded length includes the terminating zero that libsodium writes, so 32 bytes reserve
    // 44 characters and the last one is cut off.
    out.resize(out.size() - 1);
    return out;
}

// Hex digits contain none of the characters IsValidNodeName refuses, so an account id can serve as
// a node name below "Users".
std::string RandomId() {
    unsigned char raw[16];
    randombytes_buf(raw, sizeof raw);
    return tickets::ToHex(raw, sizeof raw);
}

// Tokens are stored as their BLAKE2b hash: a copy of the database lets nobody sign in.
std::string HashToken(const std::string& token) {
    // No key and no salt: the same token must give the same hash, because the store finds it by
    // that hash. A fast hash is enough for tokens made of 32 random bytes, unlike for passwords.
    unsigned char digest[32];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()),
                       token.size(), nullptr, 0);
    return tickets::ToHex(digest, sizeof digest);
}

// Works byte by byte. The unsigned parameter matters, as std::tolower is undefined for negative
// values other than EOF.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Bytes are taken as unsigned so that UTF-8 bytes from 0x80 up do not turn negative and count as
// being below 0x20.
bool HasControlCharacter(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

// Names the fields one by one so that the password hash stays out of answers.
json UserJson(const Account& account) {
    return json{{"id", account.id}, {"email", account.email}, {"displayName", account.displayName}};
}

// Counts leaves and checks names and depth of a value about to be written; returns a sentence on error.
std::string CheckValue(const json& value, size_t depth, size_t& leaves) {
    // The caller starts `depth` at the length of the request path, so it equals the length of the
    // path each part would be stored under. Below a path of 2 names a value may nest 30 levels
    // further; a part at depth 33 is refused.
    if (depth > kMaxPathDepth) return "The value nests too deeply.";
    if (value.is_object()) {
        for (auto& [key, child] : value.items()) {
            if (!IsValidNodeName(key))
                return "The value has a child named \"" + key + "\", which is not a valid node name.";
            auto problem = CheckValue(child, depth + 1, leaves);
            if (!problem.empty()) return problem;
        }
        // An empty object is accepted and adds nothing to the count.
        return {};
    }
    if (value.is_string()) {
        if (value.get_ref<const std::string&>().size() > kMaxTextBytes) return "A text value is too long.";
    } else if (!value.is_number() && !value.is_boolean()) {
        // Null and arrays end up here, so what reaches the store as a leaf is a text, a number or
        // a boolean.
        return "Values are texts, numbers, true/false or objects of them.";
    }
    // The counter is shared by the whole recursion: the 1000th leaf passes, the 1001st fails.
    if (++leaves > kMaxLeavesPerWrite) return "The value has too many entries.";
    return {};
}

}  // namespace

// Refusing the slash is what keeps stored paths unambiguous: otherwise the single name "a/b" and
// the two names "a", "b" would join to the same path.
bool IsValidNodeName(const std::string& name) {
    if (name.empty() || name.size() > kMaxNodeNameBytes || HasControlCharacter(name)) return false;
    return name.find_first_of("/.#$[]") == std::string::npos;
}

bool IsValidEmail(const std::string& email) {
    if (email.size() > 254 || HasControlCharacter(email) || email.find(' ') != std::string::npos)
        return false;
    auto at = email.find('@');
    if (at == std::string::npos || at == 0 || email.find('@', at + 1) != std::string::npos) return false;
    auto domain = email.substr(at + 1);
    auto dot = domain.find('.');
    // The test for a missing dot comes first and also catches an empty domain, on which back()
    // must not be called.
    return dot != std::string::npos && dot != 0 && domain.back() != '.' &&
           domain.find("..") == std::string::npos;
}

AccountsApi::AccountsApi(const ServerConfig& config, AccountStore& store) : config_(config), store_(store) {
    // Comes before any other libsodium call, since key generation and random bytes below depend on
    // it.
    if (sodium_init() < 0) throw std::runtime_error("libsodium failed to initialise");
    tickets::PublicKey candidatePublic{};
    tickets::SecretKey candidateSecret{};
    tickets::GenerateKeyPair(candidatePublic, candidateSecret);
    // The fresh key is only an offer. The store answers with the key already kept there, if any,
    // so processes sharing a database sign with the same one.
    auto hex = store_.SigningKey(tickets::ToHex(candidateSecret.data(), candidateSecret.size()));
    size_t length = 0;
    // Too long or non-hex text makes the conversion itself fail, while text that is too short
    // converts without error, hence the separate length test.
    if (sodium_hex2bin(secretKey_.data(), secretKey_.size(), hex.data(), hex.size(), nullptr, &length,
                       nullptr) != 0 ||
        length != secretKey_.size())
        throw std::runtime_error("the stored ticket signing key is damaged");
    // Derived from the stored secret; candidatePublic would be wrong whenever another key was
    // kept.
    crypto_sign_ed25519_sk_to_pk(publicKey_.data(), secretKey_.data());
    // hardware_concurrency may return 0, and a semaphore without slots would block the first hash
    // forever. The upper bound is the maximum the semaphore type is declared with.
    unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    hashSlots_ = std::make_unique<std::counting_semaphore<1024>>(std::min<unsigned>(cores, 1024));
    // Needs the slots created above, because HashPassword acquires one. Made with the same cost
    // settings as real hashes, so checking against it takes comparable time.
    dummyHash_ = HashPassword(RandomToken(16));
}

// Argon2id is costly in memory as well as time, so callers wait here until a slot is free. The
// returned text carries salt and cost settings, which is why VerifyPassword needs nothing but the
// text.
std::string AccountsApi::HashPassword(const std::string& password) {
    char out[crypto_pwhash_STRBYTES];
    hashSlots_->acquire();
    int rc = crypto_pwhash_str_alg(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                   crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13);
    // Released before the failure check; throwing first would lose the slot for good.
    hashSlots_->release();
    if (rc != 0) throw std::runtime_error("out of memory while hashing a password");
    return out;
}

// Shares the slots with HashPassword. The cost comes from the hash itself, so older hashes still
// verify after the settings above change. A malformed hash counts as a mismatch.
bool AccountsApi::VerifyPassword(const std::string& hash, const std::string& password) {
    hashSlots_->acquire();
    bool ok = crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
    hashSlots_->release();
    return ok;
}

// The display name is copied into the signed ticket, so a later change shows only in tickets
// issued after it.
std::string AccountsApi::Ticket(const Account& account) {
    int64_t now = Now();
    return tickets::SignTicket({account.id, account.displayName, now, now + config_.ticketSeconds},
                               secretKey_);
}

// The plain tokens exist only in this answer; the store gets their hashes. Both carry the same
// session id, which lets EndSession delete them together. Lifetimes are returned as seconds from
// now, so the client's clock need not agree with the server's.
json AccountsApi::StartSession(const Account& account, const std::string& sessionId) {
    int64_t now = Now();
    auto access = RandomToken(32);
    auto refresh = RandomToken(32);
    store_.StoreToken(HashToken(access), sessionId, "access", account.id, now + config_.accessTokenSeconds);
    store_.StoreToken(HashToken(refresh), sessionId, "refresh", account.id,
                      now + config_.refreshTokenSeconds);
    return json{{"user", UserJson(account)},
                {"accessToken", access},
                {"accessExpiresIn", config_.accessTokenSeconds},
                {"refreshToken", refresh},
                {"refreshExpiresIn", config_.refreshTokenSeconds},
                {"ticket", Ticket(account)}};
}

// Gives nothing for a missing header, a malformed one, an unknown or expired token or a vanished
// account alike; the caller decides whether that is an error.
std::optional<AccountsApi::Caller> AccountsApi::Authenticate(const std::string& authorization) {
    if (!authorization.starts_with("Bearer ")) return std::nullopt;
    auto token = authorization.substr(7);
    // Tokens made here have 43 characters; the limit spares hashing oversized input.
    if (token.empty() || token.size() > 128) return std::nullopt;
    auto owner = store_.FindToken(HashToken(token), "access", Now());
    if (!owner) return std::nullopt;
    // Read afresh on each request, so the caller's data reflects the current account row.
    auto account = store_.FindById(owner->accountId);
    if (!account) return std::nullopt;
    return Caller{*account, owner->sessionId};
}

// The exception text goes to the log, while the client gets a fixed sentence that reveals no
// internals.
ApiResponse AccountsApi::Handle(const ApiRequest& request) {
    try {
        return Route(request);
    } catch (const DatabaseError& error) {
        engine::log::Error(std::string("storage failed: ") + error.what());
        return Error(500, "internal", "The accounts service could not reach its storage.");
    } catch (const std::exception& error) {
        engine::log::Error(std::string("request failed: ") + error.what());
        return Error(500, "internal", "The accounts service failed on this request.");
    }
}

// The order of the checks matters: public requests first, then the body, then the requests that
// create a session, and only after those is a bearer token looked up.
ApiResponse AccountsApi::Route(const ApiRequest& request) {
    const auto& method = request.method;
    const auto& path = request.path;
    if (method == "GET" && path == "/v1/health") return ApiResponse{200, json{{"ok", true}}};
    if (method == "GET" && path == "/v1/ticket-key")
        return ApiResponse{200, json{{"publicKey", tickets::ToHex(publicKey_.data(), publicKey_.size())}}};

    // Stays an empty object when no body was sent, so the handlers report the missing field by
    // name.
    json body = json::object();
    if ((method == "POST" || method == "PATCH" || method == "PUT") && !request.body.empty()) {
        if (request.body.size() > static_cast<size_t>(config_.maxBodyBytes))
            return Error(413, "payload-too-large", "The request is too large.");
        // Parsing without exceptions marks bad input as discarded, which makes it a 400 here
        // instead of a 500 in Handle.
        body = json::parse(request.body, nullptr, false);
        if (body.is_discarded() || !body.is_object())
            return Error(400, "bad-request", "The request body must be a JSON object.");
    }

    if (method == "POST" && path == "/v1/accounts") return Register(body, request.remoteAddress);
    if (method == "POST" && path == "/v1/sessions") return Login(body, request.remoteAddress);
    if (method == "POST" && path == "/v1/sessions/refresh") return Refresh(body);

    // Unknown paths are turned away before the token lookup costs a database query.
    bool known =
        path == "/v1/sessions" || path == "/v1/me" || path == "/v1/tickets" || path.starts_with("/v1/tree/");
    if (!known) return Error(404, "not-found", "There is no such request.");

    auto caller = Authenticate(request.authorization);
    if (path.starts_with("/v1/tree/")) {
        if (method != "POST") return Error(405, "bad-request", "Tree requests are POSTs.");
        // 9 is the length of "/v1/tree/", so "/v1/tree/read" passes on "read". Callers without a
        // session are let through, because Tree answers some reads for anyone.
        return Tree(path.substr(9), body, caller ? std::optional<Account>(caller->account) : std::nullopt);
    }
    if (!caller) return Error(401, "unauthorized", "Sign in first (the session may have expired).");

    if (path == "/v1/sessions" && method == "DELETE") {
        // The result is ignored: a session that has just been ended elsewhere leaves the caller
        // signed out all the same.
        store_.EndSession(caller->sessionId);
        return ApiResponse{};
    }
    if (path == "/v1/me" && method == "GET")
        return ApiResponse{200, json{{"user", UserJson(caller->account)}}};
    if (path == "/v1/me" && method == "PATCH") {
        auto name = body.find("displayName");
        if (name == body.end() || !name->is_string())
            return Error(400, "bad-request", "displayName must be a text.");
        auto text = name->get<std::string>();
        if (text.size() > kMaxDisplayNameBytes || HasControlCharacter(text))
            return Error(400, "bad-request", "The display name is too long or holds control characters.");
        store_.SetDisplayName(caller->account.id, text);
        // Updates the local copy so the answer shows the new name without another read.
        caller->account.displayName = text;
        return ApiResponse{200, json{{"user", UserJson(caller->account)}}};
    }
    if (path == "/v1/me" && method == "DELETE") {
        store_.DeleteAccount(caller->account.id);
        engine::log::Info("account " + caller->account.id + " deleted");
        return ApiResponse{};
    }
    if (path == "/v1/tickets" && method == "POST")
        return ApiResponse{200, json{{"ticket", Ticket(caller->account)}}};
    // Reached by a known path with a method it does not support, such as GET on "/v1/tickets".
    return Error(405, "bad-request", "That method is not used here.");
}

// Creates the account and signs it in at once, so the answer has the same form as that of Login.
ApiResponse AccountsApi::Register(const json& body, const std::string& address) {
    auto email = body.find("email");
    auto password = body.find("password");
    if ((email != body.end() && !email->is_string()) || (password != body.end() && !password->is_string()))
        return Error(400, "bad-request", "email and password must be texts.");
    // A missing field is treated as an empty text and gets the same "missing" answer below.
    // Lower-casing happens before lookup and storage, so differently cased spellings reach one
    // account.
    std::string emailText = email == body.end() ? "" : Lower(email->get<std::string>());
    std::string passwordText = password == body.end() ? "" : password->get<std::string>();
    if (emailText.empty()) return Error(400, "missing-email", "An e-mail address is needed.");
    if (passwordText.empty()) return Error(400, "missing-password", "A password is needed.");
    if (!IsValidEmail(emailText)) return Error(400, "invalid-email", "That is not an e-mail address.");
    if (passwordText.size() < kMinPasswordLength)
        return Error(400, "weak-password", "The password needs at least 8 characters.");
    if (passwordText.size() > kMaxPasswordBytes)
        return Error(400, "bad-request", "The password is too long.");
    // Spares the costly hash for an address already in use; it does not decide the matter.
    if (store_.FindByEmail(emailText))
        return Error(409, "email-in-use", "That e-mail address has an account.");
    Account account{RandomId(), emailText, HashPassword(passwordText), ""};
    // Another request may have taken the address while the password was being hashed, so the
    // insert has the final say.
    if (!store_.CreateAccount(account, Now()))
        return Error(409, "email-in-use", "That e-mail address has an account.");
    engine::log::Info("account " + account.id + " created from " + address);
    return ApiResponse{200, StartSession(account, RandomId())};
}

// Failures are counted both per e-mail address and per remote address: the first limits guessing
// at one account, the second guessing across many accounts from one place.
ApiResponse AccountsApi::Login(const json& body, const std::string& address) {
    auto email = body.find("email");
    auto password = body.find("password");
    if ((email != body.end() && !email->is_string()) || (password != body.end() && !password->is_string()))
        return Error(400, "bad-request", "email and password must be texts.");
    std::string emailText = email == body.end() ? "" : Lower(email->get<std::string>());
    std::string passwordText = password == body.end() ? "" : password->get<std::string>();
    if (emailText.empty()) return Error(400, "missing-email", "An e-mail address is needed.");
    if (passwordText.empty()) return Error(400, "missing-password", "A password is needed.");
    if (!IsValidEmail(emailText)) return Error(400, "invalid-email", "That is not an e-mail address.");
    // Register refuses such passwords, so no hash has to be computed to know this one is wrong.
    if (passwordText.size() > kMaxPasswordBytes)
        return Error(401, "wrong-password", "The password is wrong.");

    int64_t now = Now();
    int64_t since = now - config_.failureWindowSeconds;
    std::string accountKey = "email:" + emailText;
    std::string addressKey = "address:" + address;
    // A refused attempt is not recorded, so the block lifts as old failures leave the window. With
    // a window of 900 seconds, a failure at 1000 still counts at 1900 and no longer at 1901.
    if (store_.CountFailures(accountKey, since) >= config_.maxFailuresPerAccount ||
        store_.CountFailures(addressKey, since) >= config_.maxFailuresPerAddress)
        return Error(429, "too-many-attempts", "Too many failed logins; try again later.");

    // In the expression below, the hash check has to stay on the left of `&&`; testing the account
    // first would skip the hash for unknown addresses.
    auto account = store_.FindByEmail(emailText);
    // An unknown address costs one hash too and answers like a wrong password, so neither the time taken
    // nor the answer says whether an account exists.
    bool ok = VerifyPassword(account ? account->passwordHash : dummyHash_, passwordText) && account;
    if (!ok) {
        // Recorded for unknown addresses too, so the limit on attempts does not tell them apart
        // either. Passing `since` drops exactly the rows that CountFailures above no longer
        // counts.
        store_.RecordFailure(accountKey, now, since);
        store_.RecordFailure(addressKey, now, since);
        engine::log::Info("failed login from " + address);
        return Error(401, "wrong-password", "The password is wrong.");
    }
    // Success leaves earlier failures in place; they simply age out of the window.
    return ApiResponse{200, StartSession(*account, RandomId())};
}

// Exchanges a refresh token for a new pair of tokens and a new ticket. The old access token stops
// working as well, since EndSession deletes by session.
ApiResponse AccountsApi::Refresh(const json& body) {
    auto token = body.find("refreshToken");
    if (token == body.end() || !token->is_string() || token->get_ref<const std::string&>().size() > 128)
        return Error(400, "bad-request", "refreshToken must be a text.");
    auto owner = store_.FindToken(HashToken(token->get<std::string>()), "refresh", Now());
    // Ending the old session first makes a refresh token good for one use, even when two arrive at once.
    if (!owner || !store_.EndSession(owner->sessionId))
        return Error(401, "unauthorized", "The session has ended; sign in again.");
    // Looked up anew because the account may have been deleted after its token was found.
    auto account = store_.FindById(owner->accountId);
    if (!account) return Error(401, "unauthorized", "The account no longer exists.");
    // The session id is carried over, unlike at login, where a new one is drawn.
    return ApiResponse{200, StartSession(*account, owner->sessionId)};
}

// Checks the operation, the path and the value in that order, then applies one of two access
// rules: user-name claims directly below "Usernames", or the caller's own record below "Users".
// Other paths are refused.
ApiResponse AccountsApi::Tree(const std::string& operation, const json& body,
                              const std::optional<Account>& user) {
    if (operation != "read" && operation != "set" && operation != "merge" && operation != "remove")
        return Error(404, "not-found", "There is no such tree request.");
    auto pathField = body.find("path");
    if (pathField == body.end() || !pathField->is_array() || pathField->empty() ||
        pathField->size() > kMaxPathDepth)
        return Error(400, "bad-request", "path must be a list of 1 to 32 node names.");
    NodePath path;
    for (auto& name : *pathField) {
        // The type test must come first, as get throws on a value that is not a text.
        if (!name.is_string() || !IsValidNodeName(name.get<std::string>()))
            return Error(400, "invalid-path",
                         "Node names are 1 to 128 bytes without \"/\", \".\", \"#\", \"$\", \"[\", \"]\" or "
                         "control characters.");
        path.push_back(name.get<std::string>());
    }
    // Points into `body`, which outlives its use here; stays null for read and remove.
    const json* value = nullptr;
    if (operation == "set" || operation == "merge") {
        auto field = body.find("value");
        if (field == body.end()) return Error(400, "bad-request", "A value is needed.");
        if (operation == "merge" && !field->is_object())
            return Error(400, "bad-request", "merge takes an object.");
        size_t leaves = 0;
        // Starting at the path's length makes the depth limit hold for the complete stored path.
        auto problem = CheckValue(*field, path.size(), leaves);
        if (!problem.empty()) return Error(400, "bad-request", problem);
        value = &*field;
    }

    // Exactly two names, as in "Usernames/bob". "Usernames" alone or anything deeper falls through
    // to the refusal further down.
    bool isClaim = path.size() == 2 && path[0] == "Usernames";
    // At least two names are required, so "Users" as a whole, with everybody's records, is never a
    // caller's own.
    bool isOwnRecord = user && path.size() >= 2 && path[0] == "Users" && path[1] == user->id;

    if (isClaim) {
        if (operation == "read") {
            auto stored = store_.Read(path);
            json answer{{"exists", stored.has_value()}};
            // Anyone may ask whether a name is taken; only its owner sees which account holds it.
            if (stored && user && *stored == json(user->id)) answer["value"] = *stored;
            return ApiResponse{200, answer};
        }
        if (!user) return Error(401, "unauthorized", "Sign in to claim or release a user name.");
        if (operation == "set") {
            // A claim holds its owner's id, and both the release below and DeleteAccount find it
            // by that value.
            if (*value != json(user->id))
                return Error(403, "forbidden", "A user name can only be claimed for your own account.");
            // Claiming a name one already holds is answered with 409 too, because the row exists.
            if (!store_.Claim(path, *value)) return Error(409, "already-exists", "That user name is taken.");
            return ApiResponse{};
        }
        if (operation == "remove") {
            // Releasing a name nobody holds succeeds, so a client may repeat the request.
            if (!store_.Read(path)) return ApiResponse{};
            // Compares and deletes in one step, so ownership is judged at the moment of deletion,
            // not by the read above.
            if (!store_.RemoveIfEquals(path, json(user->id)))
                return Error(403, "forbidden", "That user name belongs to another account.");
            return ApiResponse{};
        }
        return Error(403, "forbidden", "User names are claimed and released, not merged.");
    }
    if (!isOwnRecord) {
        // Without a user, 401 tells the client that signing in may help; 403 says that it will
        // not.
        if (!user) return Error(401, "unauthorized", "Sign in first.");
        return Error(403, "forbidden", "Only your own record under \"Users\" is yours to read and write.");
    }
    if (operation == "read") {
        auto stored = store_.Read(path);
        // Nothing stored is a normal answer with "exists" false, not a 404.
        json answer{{"exists", stored.has_value()}};
        if (stored) answer["value"] = *stored;
        return ApiResponse{200, answer};
    }
    // The operation was checked at the top and read has returned, so the last branch can only be
    // remove. `value` is set for the other two.
    if (operation == "set")
        store_.Set(path, *value);
    else if (operation == "merge")
        store_.Merge(path, *value);
    else
        store_.Remove(path);
    return ApiResponse{};
}

}  // namespace accounts
