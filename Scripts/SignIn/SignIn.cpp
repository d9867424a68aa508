/*
 * Runs the account flow as a chain of routines. OnFirstFrame starts the dependency check, which
 * fetches the accounts client, registers a state listener and then tries to bring back a
 * remembered player; afterwards the public methods start the registration, login and deletion
 * routines. A request is awaited through Completion and tested with Failed() before its Value() is
 * read. The routines share auth, which is null until InitializeServices has run, and user, the
 * component's own copy of the signed-in account. OnFrame has to keep running while a routine
 * waits, because it dispatches the client's events.
 */
#include "Scripts/SignIn/SignIn.h"

#include <algorithm>

#include "Scripts/SignIn/SignInMenu.h"
#include "Scripts/menu/MenuManager.h"
#include "engine/core/Log.h"
#include "engine/prefs/PreferenceSystem.h"
#include "engine/scene/SceneObject.h"
#include "engine/services/AccountsSystem.h"

namespace game {
namespace {

using engine::services::AccountErrorKind;
using nlohmann::json;

// Shared by Feedback's timer and the end of RegisterRoutine, so both kinds of message stay up
// equally long.
constexpr double kFeedbackSeconds = 6;
constexpr const char* kUnreachable =
    "• The accounts service cannot be reached. Check the connection and try again.";

// The lambda captures the pending request by value, so the wait condition does not depend on a
// reference into the calling routine. It only reports that the request is done; success or failure
// is for the caller to test.
template <class T>
engine::WaitAwaitable Completion(const engine::services::Pending<T>& pending) {
    return engine::Until([pending] { return pending.IsDone(); });
}

// A single node name of the cloud tree: no "/", ".", "#", "$", "[", "]" or control characters, and short.
bool IsValidNodeName(const std::string& name) {
    // The limit counts bytes, not letters: 128 plain ASCII characters pass, while 65 two-byte
    // UTF-8 letters make 130 bytes and are refused.
    if (name.empty() || name.size() > 128) return false;
    if (name.find_first_of("/.#$[]") != std::string::npos) return false;
    // Taking each byte as unsigned matters for UTF-8: where char is signed, bytes from 0x80 up
    // would be negative, fall below 0x20 and be refused as control characters.
    return std::none_of(name.begin(), name.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

// Drops each ' ' wherever it stands, so "a b " becomes "ab"; tabs and other white space are kept.
std::string WithoutSpaces(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

}  // namespace

// Kinds without a case of their own, Unreachable among them, get the general text. LoginAsync
// writes the result to the log and handles Unreachable separately on screen.
std::string LoginFailureText(const engine::services::ServiceError& error) {
    switch (error.kind) {
        case AccountErrorKind::InvalidEmail:
            return "• Login failed because the email is invalid";
        case AccountErrorKind::WrongPassword:
            return "• Login failed because the password is wrong";
        case AccountErrorKind::MissingEmail:
            return "• Login failed because the email is missing";
        case AccountErrorKind::MissingPassword:
            return "• Login failed because the password is missing";
        default:
            return "• Login Failed";
    }
}

void SignIn::OnFirstFrame() {
    Show(loading, true);
    StartRoutine(CheckAndFixDependenciesAsync());
}

void SignIn::OnFrame() {
    // Service results reach the main thread here, once per frame.
    if (auth) auth->DispatchEvents();
}

// The listener's lambda holds this component's raw pointer, so it has to be removed before the
// component goes away. A listener_ of 0 means that InitializeServices never registered one.
void SignIn::OnDestroyed() {
    if (auth && listener_) auth->RemoveStateListener(listener_);
}

engine::Routine SignIn::CheckAndFixDependenciesAsync() {
    co_await engine::Seconds(5);
    // The dependency check: the game was started with an accounts client.
    dependencyStatus = engine::services::Accounts(GetRuntime()) ? 0 : 1;
    // Stopping here leaves auth null, which is why Login, Register, Logout and the money routines
    // can be reached without a client and test for it first.
    if (dependencyStatus != 0) {
        engine::log::Error("Could not resolve all accounts service dependencies: status " +
                           std::to_string(dependencyStatus));
        co_return;
    }
    InitializeServices();
    co_await engine::Seconds(0.5);
    StartRoutine(CheckForAutoLogin());
}

void SignIn::InitializeServices() {
    auth = engine::services::Accounts(GetRuntime());
    listener_ = auth->AddStateListener([this] { AuthStateChanged(); });
    // Called once by hand so that user and the loading panel match the client's present state
    // without waiting for a first change.
    AuthStateChanged();
}

void SignIn::AuthStateChanged() {
    // Compares the two optionals, so a sign-out empties user as well, and an unchanged account is
    // not assigned again.
    if (auth->CurrentUser() != user) user = auth->CurrentUser();
    Show(loading, false);
}

// Two things are needed to skip the sign-up screen: a current user held by the client, and the
// "Email" preference, which LoginAsync stores when rememberMe is on. Either one alone is not
// enough.
engine::Routine SignIn::CheckForAutoLogin() {
    auto* prefs = engine::Preferences(GetRuntime());
    if (!auth->CurrentUser() || !prefs || !prefs->HasKey("Email")) {
        Show(signUpScreen, true);
        co_return;
    }
    // The account is reloaded before the menu switches to its logged-in state. Any failure falls
    // back to the sign-up screen, but only an unreachable service also puts up a message.
    auto reload = auth->Reload();
    co_await Completion(reload);
    if (reload.Failed()) {
        if (reload.Error().kind == AccountErrorKind::Unreachable) Feedback(kUnreachable, true);
        Show(signUpScreen, true);
        co_return;
    }
    user = reload.Value();
    StartRoutine(LoadUsername());
    SetLabels(emailRefs, prefs->GetString("Email"));
    if (auto* menu = signInMenu.Get()) menu->LoggedIn();
    Show(loading, false);
}

void SignIn::Register() {
    StartRoutine(RegisterRoutine());
}

engine::Routine SignIn::RegisterRoutine() {
    // Spaces are removed in the input fields themselves, before they are read below, so the player
    // sees the values that will be registered: "my name" turns into "myname". The passwords are
    // treated the same way, which keeps the comparison with the confirmation consistent.
    for (auto* input : {&usernameInput, &emailInputRegister, &passwordInputRegister, &confirmPasswordInput})
        if (auto* field = input->Get()) field->SetText(WithoutSpaces(field->text));
    std::string username = TextOf(usernameInput);
    std::string email = TextOf(emailInputRegister);
    std::string password = TextOf(passwordInputRegister);

    if (password != TextOf(confirmPasswordInput)) {
        Feedback("• Passwords do not match!", true);
        co_return;
    }
    // The name becomes one step of the path "Usernames"/name, so a "/" or another reserved
    // character has to be refused before the first request is made.
    if (!IsValidNodeName(username)) {
        Feedback("• Registration failed.", true);
        co_return;
    }
    if (!auth) {
        Feedback(kUnreachable, true);
        co_return;
    }
    // The busy line ("contacting the accounts service") stays up while the requests run.
    Show(loading, true);
    // Looking the name up first lets a taken one stop the routine before any account has been
    // created. The claim further down still decides, since the name can be taken between the two
    // requests.
    auto check = auth->Read({"Usernames", username});
    co_await Completion(check);
    if (check.Failed()) {
        Show(loading, false);
        Feedback("• Error checking username.", true);
        co_return;
    }
    if (check.Value().exists) {
        Show(loading, false);
        Feedback("• Username already exists.", true);
        co_return;
    }
    auto created = auth->CreateUser(email, password);
    co_await Completion(created);
    if (created.Failed()) {
        engine::log::Warning("Registration failed: " + created.Error().message);
        Show(loading, false);
        Feedback("• Registration failed.", true);
        co_return;
    }
    auto newUser = created.Value();
    user = newUser;
    StartRoutine(UpdateUsernameAuth(username));
    // The claim is one atomic write on the server: if another player took the name since the check,
    // this write is refused and the name stays theirs.
    auto claim = auth->Set({"Usernames", username}, newUser.userId);
    co_await Completion(claim);
    if (claim.Failed()) {
        Show(loading, false);
        Feedback("• Failed to store username.", true);
        co_return;
    }
    User record{username, email};
    auto stored =
        auth->Set({"Users", newUser.userId}, json{{"Username", record.Username}, {"Email", record.Email}});
    co_await Completion(stored);
    if (stored.Failed()) {
        Show(loading, false);
        Feedback("• Failed to store user data.", true);
        co_return;
    }
    Show(loading, false);
    Feedback("• Registration successful!", false);
    // Login() takes its credentials from the login fields, so both have to be filled before it is
    // called.
    if (auto* field = emailInputLogin.Get()) field->SetText(email);
    if (auto* field = passwordInputLogin.Get()) field->SetText(password);
    StartRoutine(SetDefaultValuesAsync(newUser.userId));
    Login();
    // The success message was shown with cleared set to false, so this routine does the clearing
    // itself after the same delay.
    co_await engine::Seconds(kFeedbackSeconds);
    HideFeedbackText();
}

// Both texts are read now and passed by value, so the routine owns its copies and later typing in
// the fields does not change the request.
void SignIn::Login() {
    StartRoutine(LoginAsync(TextOf(emailInputLogin), TextOf(passwordInputLogin)));
}

engine::Routine SignIn::LoginAsync(std::string email, std::string password) {
    if (!auth) {
        Feedback(kUnreachable, true);
        co_return;
    }
    Show(loading, true);
    auto signIn = auth->SignIn(email, password);
    co_await Completion(signIn);
    if (signIn.Failed()) {
        auto error = signIn.Error();
        engine::log::Warning(LoginFailureText(error));
        // A missing service is no fault of the player's: the menu says so in plain words.
        if (error.kind == AccountErrorKind::Unreachable) Feedback(kUnreachable, true);
        Show(loading, false);
        co_return;
    }
    // Has to be set before LoadUsername starts, because that routine returns at once when user is
    // empty.
    user = signIn.Value();
    StartRoutine(LoadUsername());
    SetLabels(emailRefs, email);
    if (auto* menu = signInMenu.Get()) menu->LoggedIn();
    auto* prefs = engine::Preferences(GetRuntime());
    // Only the e-mail is stored, as the mark that CheckForAutoLogin looks for; the password is not
    // written to the preferences. Nothing is stored when either login field is empty.
    if (rememberMe && !TextOf(emailInputLogin).empty() && !TextOf(passwordInputLogin).empty() && prefs)
        prefs->SetString("Email", TextOf(emailInputLogin));
    Show(loading, false);
}

// Prefers the account's display name and reads the cloud record only when that is empty. A name
// found in the cloud is then copied to the account, so once that update succeeds a later login can
// do without the read.
engine::Routine SignIn::LoadUsername() {
    if (!user) co_return;
    std::string name = user->displayName;
    if (name.empty()) {
        Show(loading, true);
        auto read = auth->Read({"Users", user->userId, "Username"});
        co_await Completion(read);
        if (read.Failed()) {
            Feedback("Failed to fetch username.", false);
            co_return;
        }
        // The type is tested as well as the existence, because get<std::string>() throws on a JSON
        // value that is not a string.
        if (!read.Value().exists || !read.Value().value.is_string()) {
            Feedback("No username found.", false);
            co_return;
        }
        name = read.Value().value.get<std::string>();
        StartRoutine(UpdateUsernameAuth(name));
    }
    Show(loading, false);
    if (auto* prefs = engine::Preferences(GetRuntime())) prefs->SetString("Username", name);
    SetLabels(nameRefs, name);
    Feedback("Login successful!", true);
}

// Expects auth to be set; both callers have already used it. The preference is written only after
// the service has accepted the name, so a failed update leaves the stored one as it was.
engine::Routine SignIn::UpdateUsernameAuth(std::string username) {
    auto update = auth->UpdateDisplayName(username);
    co_await Completion(update);
    if (update.Failed()) {
        engine::log::Warning("The display name was not updated: " + update.Error().message);
        co_return;
    }
    if (auto* prefs = engine::Preferences(GetRuntime())) prefs->SetString("Username", username);
}

// The "Email" preference stays in place. On the next start it does not sign anyone in by itself,
// since CheckForAutoLogin also wants a current user from the client.
void SignIn::Logout() {
    if (auth) auth->SignOut();
    user.reset();
    SetLabels(nameRefs, "-");
    SetLabels(emailRefs, "-");
    Show(logoutScreen, false);
    if (auto* menu = signInMenu.Get()) menu->BackToMain();
    Feedback("• Logged out.", true);
}

void SignIn::LogoutAndRemoveData() {
    StartRoutine(LogoutAndRemoveDataAsync());
}

// Deletes in a fixed order: the name reservation, the user record, then the account. The record is
// read first because it holds the name under which the reservation is filed; with "Username" set
// to "ann" the node to remove is "Usernames"/"ann". Each failure ends the routine, so a later step
// runs only when the ones before it have succeeded.
engine::Routine SignIn::LogoutAndRemoveDataAsync() {
    if (!auth || !auth->CurrentUser() || !user) {
        Feedback("• No user to log out.", true);
        co_return;
    }
    // Copied because user can be changed or emptied by AuthStateChanged or Logout while the
    // requests below are pending.
    std::string userId = user->userId;
    auto read = auth->Read({"Users", userId, "Username"});
    co_await Completion(read);
    if (read.Failed() || !read.Value().exists || !read.Value().value.is_string()) {
        Feedback("• Failed to fetch username.", true);
        co_return;
    }
    auto removeName = auth->Remove({"Usernames", read.Value().value.get<std::string>()});
    co_await Completion(removeName);
    if (removeName.Failed()) {
        Feedback("• Failed to remove username.", true);
        co_return;
    }
    auto removeRecord = auth->Remove({"Users", userId});
    co_await Completion(removeRecord);
    if (removeRecord.Failed()) {
        Feedback("• Failed to remove user data.", true);
        co_return;
    }
    auto deleted = auth->DeleteUser();
    co_await Completion(deleted);
    if (deleted.Failed()) {
        Feedback("• Failed to delete account.", true);
        co_return;
    }
    // Reached only once the account is gone, so a deletion that fails earlier leaves the
    // remembered login untouched.
    if (auto* prefs = engine::Preferences(GetRuntime())) {
        prefs->DeleteKey("Email");
        prefs->DeleteKey("Password");
    }
    auth->SignOut();
    user.reset();
    SetLabels(nameRefs, "-");
    SetLabels(emailRefs, "-");
    Show(logoutAndRemoveScreen, false);
    if (auto* menu = signInMenu.Get()) menu->BackToMain();
    Feedback("• Account and data deleted successfully.", true);
}

// Index 0 means the login toggle was changed and 1 the registration toggle; the changed one sets
// rememberMe and the other is made to match. The match is set without notification so that it does
// not trigger another call here. Any other index, or a missing source toggle, changes nothing.
void SignIn::SetRememberMe(int index) {
    auto* login = rememberMeLogin.Get();
    auto* registration = rememberMeRegister.Get();
    if (index == 1 && registration) {
        rememberMe = registration->isOn;
        if (login) login->SetIsOnWithoutNotify(rememberMe);
    } else if (index == 0 && login) {
        rememberMe = login->isOn;
        if (registration) registration->SetIsOnWithoutNotify(rememberMe);
    }
}

void SignIn::HideFeedbackText() {
    if (auto* label = feedbackText.Get()) label->SetText(" ");
}

engine::Routine SignIn::SetDefaultValuesAsync(std::string userId) {
    // A merge rather than a Set, so the "Username" and "Email" that RegisterRoutine has just
    // stored under the same node survive.
    auto merge = auth->Merge({"Users", userId}, json{{"Money", 0}});
    co_await Completion(merge);
    if (merge.Failed())
        engine::log::Error("Error setting default values: " + merge.Error().message);
    else
        engine::log::Info("Default values set successfully!");
}

engine::Routine SignIn::SaveMoneyAsync(std::string userId, int money) {
    if (!auth) co_return;
    // The path goes down to "Money" itself, so the other fields of the user record are not
    // replaced.
    auto set = auth->Set({"Users", userId, "Money"}, money);
    co_await Completion(set);
    if (set.Failed())
        engine::log::Error("Error saving Money value: " + set.Error().message);
    else
        engine::log::Info("Money value saved successfully!");
}

engine::Routine SignIn::LoadMoneyAsync(std::string userId) {
    if (!auth) co_return;
    auto read = auth->Read({"Users", userId, "Money"});
    co_await Completion(read);
    if (read.Failed()) {
        engine::log::Error("Error loading Money value: " + read.Error().message);
        co_return;
    }
    if (!read.Value().exists) {
        engine::log::Warning("Money value does not exist for this user.");
        co_return;
    }
    // The value's decimal text, read back as a 32-bit integer.
    std::string text =
        read.Value().value.is_string() ? read.Value().value.get<std::string>() : read.Value().value.dump();
    // Numbers and strings take the same route: 250 and "250" both give the text 250. Comparing
    // used with the length rejects trailing characters: 2.5 parses as 2 with one character used
    // out of three. 3000000000 fits a long long but lies above INT32_MAX, 2147483647, so it is
    // refused too. Text without a leading number makes stoll throw, and the same catch handles it.
    int32_t money = 0;
    try {
        size_t used = 0;
        long long parsed = std::stoll(text, &used);
        if (used != text.size() || parsed < INT32_MIN || parsed > INT32_MAX) throw std::out_of_range(text);
        money = static_cast<int32_t>(parsed);
    } catch (const std::exception&) {
        engine::log::Error("Error loading Money value: \"" + text + "\" is not a 32-bit whole number");
        co_return;
    }
    // The balance on the device is the one the game plays with; the cloud fills in only a fresh device.
    auto* prefs = engine::Preferences(GetRuntime());
    if (prefs && !prefs->HasKey("Money"))
        if (auto* menu = menuManager.Get()) menu->Money = money;
}

// With cleared set, a timer later blanks the label whatever text it holds by then. The timer's
// lambda takes the component as a parameter instead of capturing it: a coroutine keeps its
// parameters in its own frame, whereas captures would vanish with the temporary lambda.
void SignIn::Feedback(const std::string& text, bool cleared) {
    if (auto* label = feedbackText.Get()) label->SetText(text);
    if (cleared)
        StartRoutine([](SignIn* self) -> engine::Routine {
            co_await engine::Seconds(kFeedbackSeconds);
            self->HideFeedbackText();
        }(this));
}

void SignIn::SetLabels(const std::vector<Label>& labels, const std::string& text) {
    for (auto& label : labels)
        if (auto* l = label.Get()) l->SetText(text);
}

// An unset handle is simply skipped, so callers can switch panels without checking that a scene
// has them.
void SignIn::Show(const ObjectHandle& object, bool on) {
    if (auto* o = object.Get()) o->SetActive(on);
}

std::string SignIn::TextOf(const Input& input) const {
    auto* field = input.Get();
    return field ? field->text : "";
}

// Gives the engine's describer the names of the scene references, the settings and the callable
// methods. The members auth, user and listener_ are left out; they are filled at run time.
void SignIn::Describe(engine::Describer<SignIn>& d) {
    d.Field("menuManager", &SignIn::menuManager)
        .Field("dependencyStatus", &SignIn::dependencyStatus)
        .Field("emailInputLogin", &SignIn::emailInputLogin)
        .Field("passwordInputLogin", &SignIn::passwordInputLogin)
        .Field("usernameInput", &SignIn::usernameInput)
        .Field("emailInputRegister", &SignIn::emailInputRegister)
        .Field("passwordInputRegister", &SignIn::passwordInputRegister)
        .Field("confirmPasswordInput", &SignIn::confirmPasswordInput)
        .Field("feedbackText", &SignIn::feedbackText)
        .Field("nameRefs", &SignIn::nameRefs)
        .Field("emailRefs", &SignIn::emailRefs)
        .Field("rememberMe", &SignIn::rememberMe)
        .Field("rememberMeLogin", &SignIn::rememberMeLogin)
        .Field("rememberMeRegister", &SignIn::rememberMeRegister)
        .Field("signInMenu", &SignIn::signInMenu)
        .Field("signUpScreen", &SignIn::signUpScreen)
        .Field("logoutScreen", &SignIn::logoutScreen)
        .Field("logoutAndRemoveScreen", &SignIn::logoutAndRemoveScreen)
        .Field("loading", &SignIn::loading)
        .Method("Register", &SignIn::Register)
        .Method("Login", &SignIn::Login)
        .Method("Logout", &SignIn::Logout)
        .Method("LogoutAndRemoveData", &SignIn::LogoutAndRemoveData)
        .Method("SetRememberMe", &SignIn::SetRememberMe)
        .Method("HideFeedbackText", &SignIn::HideFeedbackText);
}

}  // namespace game
