// The account screens against a real accounts server on loopback: the whole life of an account, the
// feedback line, the display-name repair and the cloud balance.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Scripts/SignIn/SignIn.h"
#include "Scripts/SignIn/SignInComponents.h"
#include "Scripts/SignIn/SignInMenu.h"
#include "Scripts/menu/MenuComponents.h"
#include "Scripts/menu/MenuManager.h"
#include "Scripts/modes/ModesComponents.h"
#include "Scripts/shared/Vocabulary.h"
#include "engine/core/Log.h"
#include "engine/prefs/PreferenceSystem.h"
#include "engine/render/Module.h"
#include "engine/scene/BasicComponents.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/services/AccountsSystem.h"
#include "engine/ui/Module.h"
#include "tests/accounts/AccountsTestFixture.h"
#include "tests/prefs/TempDir.h"

namespace {

using namespace engine;
using nlohmann::json;
using testing_support::AccountsClient;

// A reference is written as an absolute object path, so renaming an object in the scene means
// changing every Ref to it.
Json Ref(const std::string& path) {
    return Json{{"ref", path}};
}

// The building block for the helpers below. The active flag matters to the tests, because Shown
// reads it back.
Json Object(const std::string& name, Json components, bool active = true) {
    return Json{{"name", name}, {"active", active}, {"components", std::move(components)}};
}
Json Label(const std::string& name) {
    return Object(name, Json::array({Json{{"type", "Widget"}}, Json{{"type", "TextLabel"}}}));
}
// The password flag sets whether the field starts masked; the text itself is stored unmasked
// either way.
Json Input(const std::string& name, bool password = false) {
    return Object(
        name, Json::array({Json{{"type", "Widget"}}, Json{{"type", "TextInput"}, {"password", password}}}));
}
// Starts switched off, so a test that finds it on knows the code under test did it.
Json Toggle(const std::string& name) {
    return Object(name, Json::array({Json{{"type", "Widget"}}, Json{{"type", "Toggle"}, {"isOn", false}}}));
}
// A bare widget stands in for a whole screen, since the tests only ask whether it is switched on.
Json Panel(const std::string& name, bool active) {
    return Object(name, Json::array({Json{{"type", "Widget"}}}), active);
}

// The account panels of the menu, reduced to what SignIn and SignInMenu are wired to.
Json AccountScene() {
    // Prefix for all references into the canvas. The names appended here must match those given to
    // the canvas children further down.
    const std::string c = "/Canvas/";
    Json signIn = {{"type", "SignIn"},
                   {"menuManager", Ref("/Menu Manager")},
                   {"emailInputLogin", Ref(c + "Login Email")},
                   {"passwordInputLogin", Ref(c + "Login Password")},
                   {"usernameInput", Ref(c + "Register Username")},
                   {"emailInputRegister", Ref(c + "Register Email")},
                   {"passwordInputRegister", Ref(c + "Register Password")},
                   {"confirmPasswordInput", Ref(c + "Register Confirm")},
                   {"feedbackText", Ref(c + "Feedback")},
                   {"nameRefs", Json::array({Ref(c + "Name"), Ref(c + "Name Main")})},
                   {"emailRefs", Json::array({Ref(c + "Email")})},
                   {"rememberMeLogin", Ref(c + "Remember Login")},
                   {"rememberMeRegister", Ref(c + "Remember Register")},
                   {"signInMenu", Ref("/Account")},
                   {"signUpScreen", Ref(c + "Sign Up Screen")},
                   {"logoutScreen", Ref(c + "Logout Screen")},
                   {"logoutAndRemoveScreen", Ref(c + "Delete Screen")},
                   {"loading", Ref(c + "Loading")}};
    // The arrays input, visible and invisible run in parallel: index 0 is the login password field
    // with its show and hide icons. That index is what PasswordVisible and PasswordInvisible
    // receive.
    Json menu = {{"type", "SignInMenu"},
                 {"mainButtons", Json::array({Ref(c + "Main Buttons")})},
                 {"logoutButtons", Json::array({Ref(c + "Logout Buttons")})},
                 {"loginScreen", Ref(c + "Login Screen")},
                 {"registerScreen", Ref(c + "Register Screen")},
                 {"input", Json::array({Ref(c + "Login Password")})},
                 {"visible", Json::array({Ref(c + "Show Icon")})},
                 {"invisible", Json::array({Ref(c + "Hide Icon")})}};
    // The children are attached after Object has built the canvas, because Object itself sets only
    // a name, an active flag and components.
    Json canvas = Object("Canvas", Json::array({Json{{"type", "Canvas"}}, Json{{"type", "Widget"}}}));
    // Starting states are chosen so that a change can be seen: every screen starts hidden, and
    // only the main buttons and the show icon start visible. StartSequenceDone depends on the
    // sign-up screen and the logout buttons both starting hidden.
    canvas["children"] = Json::array({Label("Feedback"),
                                      Label("Name"),
                                      Label("Name Main"),
                                      Label("Email"),
                                      Input("Login Email"),
                                      Input("Login Password", true),
                                      Input("Register Username"),
                                      Input("Register Email"),
                                      Input("Register Password", true),
                                      Input("Register Confirm", true),
                                      Toggle("Remember Login"),
                                      Toggle("Remember Register"),
                                      Panel("Sign Up Screen", false),
                                      Panel("Logout Screen", false),
                                      Panel("Delete Screen", false),
                                      Panel("Loading", false),
                                      Panel("Login Screen", false),
                                      Panel("Register Screen", false),
                                      Panel("Main Buttons", true),
                                      Panel("Logout Buttons", false),
                                      Panel("Show Icon", true),
                                      Panel("Hide Icon", false)});
    // The order of the root objects matters: the AutoLoginView test replaces the entry at index 1,
    // which is the Account object. The manager starts with 300 so that its balance differs from
    // the 0 expected in a new cloud record.
    return Json{
        {"scene", "Account"},
        {"objects", Json::array({canvas, Object("Account", Json::array({signIn, menu})),
                                 Object("Menu Manager",
                                        Json::array({Json{{"type", "MenuManager"}, {"Money", 300}}}))})}};
}

// Fixture that runs one accounts server for the whole test and a game runtime that can be
// replaced. Start rebuilds only the runtime, so accounts on the server and files in the game
// folder outlive it, and that is how a restart is played out. Tests drive the scene's components,
// pump frames with RunUntil, then compare the screen, the preferences and the server's own
// answers.
class SignInTest : public ::testing::Test {
protected:
    SignInTest() {
        log::SetEchoLevel(LogLevel::Error);
        game::DefineGameVocabulary();
        // The server must exist before Start is called, because Start asks it for its port.
        server_ = std::make_unique<testing_support::AccountsServerProcess>(
            std::vector<std::string>{"--data-dir", data.Path() + "/server"}, data.Path() + "/server.log");
        Start();
    }
    // The runtime goes first, while the server it talks to and the folder it uses still exist.
    ~SignInTest() override { rt.reset(); }

    // A new game process on the same data directory, showing the account panels.
    void Start() {
        // Assigning straight over the old runtime would build the new one while the old still
        // lived, with both using the same folder. Resetting first keeps the two apart.
        rt.reset();
        rt = std::make_unique<Runtime>(RuntimeOptions{.headless = true, .dataDir = data.Path() + "/game"});
        // Preferences and accounts share the game folder, separate from the server's. Reusing its
        // path is what lets a second Start find the remembered login.
        rt->AddSystem(std::make_unique<PreferenceSystem>(data.Path() + "/game"));
        rt->AddSystem(std::make_unique<services::AccountsSystem>(
            data.Path() + "/game", "127.0.0.1:" + std::to_string(server_->Port())));
        ui::InstallUi(*rt);
        // The scene JSON names its component types as strings, so all the types are registered
        // before the scene is loaded.
        RegisterSceneComponents(rt->Types());
        ui::RegisterUiComponents(rt->Types());
        RegisterRenderComponents(rt->Types());
        game::RegisterModesComponents(rt->Types());
        game::RegisterMenuComponents(rt->Types());
        game::RegisterSignInComponents(rt->Types());
        rt->Content().AddScene("Account", AccountScene());
        ASSERT_TRUE(rt->LoadSceneNow("Account"));
    }

    // Runs frames until `done` holds, with a deadline in real time (the server answers in real time).
    bool RunUntil(const std::function<bool()>& done) {
        // A steady clock is used so that a change of the system time cannot shorten or stretch the
        // wait.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            // Game time moves by frames while the server answers in real time, so each turn runs
            // one frame and then sleeps a millisecond. At 60 frames a second of game time, the 5.5
            // s of start-up waits take about 330 turns, well within the deadline.
            rt->RunFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asks once more, so that a condition met by the last frame before the deadline still
        // counts.
        return done();
    }
    // Counts 60 frames to a second and adds one to get past the boundary: 6 seconds become 361
    // frames.
    void RunSeconds(double seconds) { rt->RunFrames(static_cast<int>(seconds * 60) + 1); }

    // Looks in the current scene on every call. Pointers and references from an earlier scene must
    // not be kept across Start or a scene load.
    SceneObject* Find(const std::string& path) { return rt->GetScene().Find(path); }
    // Fetched anew for each use, which is why tests can call it before and after a restart. The
    // object must exist, since the result is dereferenced unchecked.
    game::SignIn& Account() { return *Find("/Account")->Get<game::SignIn>(); }
    std::string Text(const std::string& name) { return Find("/Canvas/" + name)->Get<ui::TextLabel>()->text; }
    void Type(const std::string& name, const std::string& text) {
        Find("/Canvas/" + name)->Get<ui::TextInput>()->SetText(text);
    }
    // Reads the object's own switch, not whether its parents are active too.
    bool Shown(const std::string& name) { return Find("/Canvas/" + name)->ActiveSelf(); }
    PreferenceStore& Prefs() { return *Preferences(*rt); }
    // Returns at once if the line already shows the text, so a test expecting the same message
    // twice has to clear it in between.
    bool FeedbackIs(const std::string& text) {
        return RunUntil([&] { return Text("Feedback") == text; });
    }
    // Waits through the start sequence: loading shown, 5 s dependency wait, 0.5 s, then the auto-login.
    bool StartSequenceDone() {
        // Accepts either outcome, signed out or signed in, so that a wrong one fails quickly in
        // the caller's next check instead of running into the deadline.
        return RunUntil([&] { return Shown("Sign Up Screen") || Shown("Logout Buttons"); });
    }
    // Only fills the fields; nothing is sent until the test calls Register.
    void FillRegistration(const std::string& name, const std::string& email, const std::string& password,
                          const std::string& confirm) {
        Type("Register Username", name);
        Type("Register Email", email);
        Type("Register Password", password);
        Type("Register Confirm", confirm);
    }
    AccountsClient Server() { return AccountsClient(server_->Port()); }
    // Signs in past the game, giving the tests an independent view of the account. The default
    // password is the one that accounts made with the client's Register are signed in with below.
    json SignInDirect(const std::string& email, const std::string& password = "correct horse") {
        return Server().Call("POST", "/v1/sessions", {{"email", email}, {"password", password}}).body;
    }

    // Declared first, so it is destroyed last, after the server and the runtime that use paths
    // inside it.
    prefs_test::TempDir data;
    std::unique_ptr<testing_support::AccountsServerProcess> server_;
    std::unique_ptr<Runtime> rt;
};

TEST_F(SignInTest, RegisterLogInRestartLogOutAndDeleteInThatOrder) {
    ASSERT_TRUE(StartSequenceDone());
    EXPECT_TRUE(Shown("Sign Up Screen")) << "a fresh device did not offer the sign-up screen";

    // Spaces typed anywhere in the registration are dropped.
    Find("/Canvas/Remember Register")->Get<ui::Toggle>()->isOn = true;
    // The call carries the registration toggle's state over to the login toggle, which the next
    // line checks.
    Account().SetRememberMe(1);
    EXPECT_TRUE(Find("/Canvas/Remember Login")->Get<ui::Toggle>()->isOn);
    FillRegistration("Sky Hawk", "sky hawk@example.com", "hunter 2 hunter", "hunter2 hunter");
    Account().Register();
    ASSERT_TRUE(FeedbackIs("• Registration successful!"));
    EXPECT_EQ(Find("/Canvas/Register Username")->Get<ui::TextInput>()->text, "SkyHawk");
    // The login that follows a registration reports on the same line, so the two messages must be
    // awaited in this order.
    ASSERT_TRUE(FeedbackIs("Login successful!"));
    EXPECT_EQ(Text("Name"), "SkyHawk");
    EXPECT_EQ(Text("Name Main"), "SkyHawk");
    EXPECT_EQ(Text("Email"), "skyhawk@example.com");
    EXPECT_TRUE(Shown("Logout Buttons"));
    EXPECT_EQ(Prefs().GetString("Email"), "skyhawk@example.com");
    EXPECT_EQ(Prefs().GetString("Username"), "SkyHawk");

    // The cloud tree after a registration.
    auto direct = SignInDirect("skyhawk@example.com", "hunter2hunter");
    // Stops here if the sign-in was refused, because the next line converts fields that would then
    // be absent.
    ASSERT_TRUE(direct.contains("user")) << direct.dump();
    std::string id = direct["user"]["id"], token = direct["accessToken"];
    EXPECT_EQ(direct["user"]["displayName"], "SkyHawk");
    // The balance may reach the server after the login message shows, so it is polled. The reads
    // that follow are made once.
    ASSERT_TRUE(RunUntil([&] {
        return Server().Tree("read", {"Users", id, "Money"}, token).body["exists"] == true;
    }));
    // Usernames maps a name to the id of its owner; this entry is what makes a name count as
    // taken.
    EXPECT_EQ(Server().Tree("read", {"Usernames", "SkyHawk"}, token).body,
              (json{{"exists", true}, {"value", id}}));
    // Compares the whole record, so an extra field fails as well. Money is 0 although the scene's
    // manager started with 300.
    EXPECT_EQ(Server().Tree("read", {"Users", id}, token).body["value"],
              (json{{"Username", "SkyHawk"}, {"Email", "skyhawk@example.com"}, {"Money", 0}}));

    // A restart signs the player in without typing.
    Start();
    // Nothing was typed after the restart, so a signed-in result can only come from what the game
    // folder kept.
    ASSERT_TRUE(StartSequenceDone());
    EXPECT_TRUE(Shown("Logout Buttons")) << "the restart forgot the remembered login";
    ASSERT_TRUE(FeedbackIs("Login successful!"));
    EXPECT_EQ(Text("Name"), "SkyHawk");
    EXPECT_EQ(Text("Email"), "skyhawk@example.com");

    Account().Logout();
    // Checked without running a frame: logging out has to update the labels before it returns.
    EXPECT_EQ(Text("Feedback"), "• Logged out.");
    EXPECT_EQ(Text("Name"), "-");
    EXPECT_EQ(Text("Email"), "-");
    EXPECT_TRUE(Shown("Main Buttons"));
    // The cleared line holds a single space, not an empty string, so the comparison below is exact
    // about it.
    RunSeconds(6);
    EXPECT_EQ(Text("Feedback"), " ") << "the feedback line was not cleared after 6 s";

    // "Email" stays stored, but nobody is signed in: the sign-up screen comes back.
    Start();
    ASSERT_TRUE(StartSequenceDone());
    EXPECT_TRUE(Shown("Sign Up Screen"));
    EXPECT_TRUE(Prefs().HasKey("Email"));

    Type("Login Email", "skyhawk@example.com");
    Type("Login Password", "hunter2hunter");
    Account().Login();
    ASSERT_TRUE(FeedbackIs("Login successful!"));
    // Needs a signed-in player, hence the login just before it.
    Account().LogoutAndRemoveData();
    ASSERT_TRUE(FeedbackIs("• Account and data deleted successfully."));
    EXPECT_FALSE(Prefs().HasKey("Email"));
    EXPECT_EQ(Text("Name"), "-");
    // Deleting the account must also free the name, or nobody could register it again.
    EXPECT_EQ(Server().Tree("read", {"Usernames", "SkyHawk"}, "").body, (json{{"exists", false}}));
    EXPECT_EQ(
        Server()
            .Call("POST", "/v1/sessions", {{"email", "skyhawk@example.com"}, {"password", "hunter2hunter"}})
            .status,
        401)
        << "the account still exists";
}

TEST_F(SignInTest, RegistrationRefusalsSayWhyAndCreateNothing) {
    ASSERT_TRUE(StartSequenceDone());
    auto other = Server().Register("owner@example.com");
    // Claims the name "Taken" for another account directly on the server, which sets up the
    // duplicate-name case below.
    Server().Tree("set", {"Usernames", "Taken"}, other["accessToken"], other["user"]["id"]);

    struct Case {
        const char* name;
        const char* email;
        const char* confirm;
        const char* feedback;
    } cases[] = {
        {"Fresh", "fresh@example.com", "other horse", "• Passwords do not match!"},
        {"Taken", "fresh@example.com", "correct horse", "• Username already exists."},
        {"a.b", "fresh@example.com", "correct horse", "• Registration failed."},
        {"a/b", "fresh@example.com", "correct horse", "• Registration failed."},
        {"", "fresh@example.com", "correct horse", "• Registration failed."},
        {"Fresh", "owner@example.com", "correct horse", "• Registration failed."},  // e-mail in use
    };
    for (auto& c : cases) {
        // Four rows in a row expect the same message. Without clearing the line, the second would
        // pass on the text left by the first.
        Account().HideFeedbackText();
        FillRegistration(c.name, c.email, "correct horse", c.confirm);
        Account().Register();
        // An EXPECT, not an ASSERT, so one failing row does not hide the results of the rest.
        EXPECT_TRUE(FeedbackIs(c.feedback))
            << c.name << ": the feedback line shows \"" << Text("Feedback") << "\"";
        EXPECT_FALSE(Shown("Loading")) << c.name << ": the busy line stayed up after the refusal";
    }
    // The registration inputs lose their spaces, so the password the refused attempts sent was this one.
    EXPECT_EQ(
        Server()
            .Call("POST", "/v1/sessions", {{"email", "fresh@example.com"}, {"password", "correcthorse"}})
            .status,
        401)
        << "a refused registration created an account";
}

TEST_F(SignInTest, AWrongPasswordIsLoggedWithItsReasonAndChangesNoScreen) {
    ASSERT_TRUE(StartSequenceDone());
    Server().Register("pilot@example.com");
    // Created after the start sequence, so its searches cover the login attempt and not the
    // start-up.
    LogCapture capture;
    Type("Login Email", "pilot@example.com");
    Type("Login Password", "wrong horse");
    Account().Login();
    // Waits on the log, since that is where the reason for this refusal is given.
    ASSERT_TRUE(RunUntil([&] { return capture.Contains("• Login failed because the password is wrong"); }));
    // The sign-up screen was opened by the start sequence and has to stay as it was.
    EXPECT_TRUE(Shown("Sign Up Screen"));
    EXPECT_FALSE(Shown("Logout Buttons"));
    EXPECT_FALSE(capture.Contains("wrong horse")) << "the password reached the log";
}

TEST_F(SignInTest, AnEmptyDisplayNameIsRepairedFromTheRecord) {
    ASSERT_TRUE(StartSequenceDone());
    auto made = Server().Register("repair@example.com");
    std::string id = made["user"]["id"];
    // The record holds a username while the account was registered without one, so the name shown
    // later can only come from here.
    Server().Tree("set", {"Users", id}, made["accessToken"],
                  {{"Username", "Fixer"}, {"Email", "repair@example.com"}});
    Type("Login Email", "repair@example.com");
    // This password keeps its space and the login still succeeds: spaces are dropped from
    // registration fields, not from this one.
    Type("Login Password", "correct horse");
    Account().Login();
    ASSERT_TRUE(FeedbackIs("Login successful!"));
    EXPECT_EQ(Text("Name"), "Fixer");
    // The label changes first and the server's copy may follow later, so each turn signs in afresh
    // and reads the stored name.
    ASSERT_TRUE(RunUntil([&] {
        return SignInDirect("repair@example.com")["user"]["displayName"] == "Fixer";
    })) << "the display name was not repaired";
    EXPECT_EQ(Prefs().GetString("Username"), "Fixer");
}

TEST_F(SignInTest, TheCloudBalanceNeverOverwritesTheDevicesBalance) {
    ASSERT_TRUE(StartSequenceDone());
    auto made = Server().Register("money@example.com");
    std::string id = made["user"]["id"], token = made["accessToken"];
    Type("Login Email", "money@example.com");
    Type("Login Password", "correct horse");
    Account().Login();
    // Waits until the login has finished, because the routines below act for the signed-in user.
    ASSERT_TRUE(RunUntil([&] { return Shown("Logout Buttons"); }));
    auto& manager = *Find("/Menu Manager")->Get<game::MenuManager>();

    LogCapture capture;
    // The account was made directly on the server and has no Money entry yet, so this load takes
    // the missing-value path.
    Account().StartRoutine(Account().LoadMoneyAsync(id));
    ASSERT_TRUE(RunUntil([&] { return capture.Contains("Money value does not exist for this user."); }));

    Server().Tree("set", {"Users", id, "Money"}, token, 5000);
    // The balance is set both in the preferences and in the manager, as on a device that has been
    // played on. 120 and 5000 differ, so an overwrite would show.
    Prefs().SetInt("Money", 120);
    manager.Money = 120;
    Account().StartRoutine(Account().LoadMoneyAsync(id));
    // Requests are answered in the order they were made: once a later save is done, the load has its answer.
    capture.Clear();
    // Saves the 5000 already stored, so this request marks a point in the queue without changing
    // the cloud value.
    Account().StartRoutine(Account().SaveMoneyAsync(id, 5000));
    ASSERT_TRUE(RunUntil([&] { return capture.Contains("Money value saved successfully!"); }));
    // Gives the load routine a chance to resume with its answer before the balance is compared.
    rt->RunFrames(2);
    EXPECT_EQ(manager.Money, 120) << "the cloud balance replaced the one on the device";

    // Whether the Money key exists decides if the cloud value is taken. The manager still holds
    // 120, so its change to 5000 proves that the load applied it.
    Prefs().DeleteKey("Money");
    capture.Clear();
    Account().StartRoutine(Account().LoadMoneyAsync(id));
    ASSERT_TRUE(RunUntil([&] { return manager.Money == 5000; }))
        << "a fresh device did not take the cloud balance";
}

}  // namespace

namespace {

TEST_F(SignInTest, PasswordFieldsSwitchBetweenMaskedAndPlainWithTheirEyeIcons) {
    // Works on the components directly, so there is no need to wait for the start sequence.
    auto& menu = *Find("/Account")->Get<game::SignInMenu>();
    auto* field = Find("/Canvas/Login Password")->Get<ui::TextInput>();
    field->SetText("secret");
    menu.PasswordVisible(0);
    EXPECT_FALSE(field->password);
    // Switching the mask must leave the stored text alone; only DisplayText differs between the
    // two modes.
    EXPECT_EQ(field->text, "secret");
    EXPECT_EQ(field->DisplayText(), "secret");
    EXPECT_TRUE(Shown("Hide Icon")) << "the hide icon did not appear";
    EXPECT_FALSE(Shown("Show Icon")) << "the show icon stayed";
    menu.PasswordInvisible(0);
    EXPECT_TRUE(field->password);
    // One asterisk for each character: "secret" has six letters.
    EXPECT_EQ(field->DisplayText(), "******");
    EXPECT_TRUE(Shown("Show Icon"));
    EXPECT_FALSE(Shown("Hide Icon"));
    menu.PasswordVisible(5);  // no such input: nothing happens
    // The field was masked by the step before, so an out-of-range index that reached it would show
    // up here.
    EXPECT_TRUE(field->password);
}

TEST_F(SignInTest, AutoLoginViewShowsTheSignedInPlayerOrOpensTheLoginScreen) {
    // Reuses the account scene but replaces its second root object, so SignIn and its start
    // sequence are absent. The canvas has only one e-mail label, so the feedback label serves as
    // the second e-mail target.
    auto scene = [] {
        Json view = {{"type", "AutoLoginView"},
                     {"usernameInputField", Ref("/Canvas/Name")},
                     {"usernameInputField_Main", Ref("/Canvas/Name Main")},
                     {"emailInputField", Ref("/Canvas/Email")},
                     {"emailInputField_Main", Ref("/Canvas/Feedback")},
                     {"loginScreen", Ref("/Canvas/Login Screen")}};
        Json s = AccountScene();
        s["scene"] = "View";
        s["objects"][1] = Object("View", Json::array({view}));
        return s;
    };
    rt->Content().AddScene("View", scene());
    ASSERT_TRUE(rt->LoadSceneNow("View"));
    // Gives the view a chance to start and decide what to show.
    rt->RunFrames(2);
    EXPECT_TRUE(Shown("Login Screen")) << "nobody is signed in, yet the login screen stayed shut";

    auto* client = services::Accounts(*rt);
    // Creating the user also signs it in, as the reloaded view shows. The name is set in a second
    // request, which needs that signed-in user, so the first must be done before it.
    auto made = client->CreateUser("viewer@example.com", "correct horse");
    ASSERT_TRUE(RunUntil([&] { return made.IsDone(); }));
    auto named = client->UpdateDisplayName("Viewer");
    ASSERT_TRUE(RunUntil([&] { return named.IsDone(); }));
    client->DispatchEvents();
    // The view is loaded again to make it decide afresh. The signed-in user belongs to the
    // runtime's accounts system, so it survives the change of scene.
    ASSERT_TRUE(rt->LoadSceneNow("View"));
    rt->RunFrames(2);
    EXPECT_FALSE(Shown("Login Screen"));
    EXPECT_EQ(Text("Name"), "Viewer");
    EXPECT_EQ(Text("Name Main"), "Viewer");
    EXPECT_EQ(Text("Email"), "viewer@example.com");
    EXPECT_EQ(Text("Feedback"), "viewer@example.com");
}

}  // namespace
