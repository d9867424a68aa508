// The player's account: registration, login, staying logged in across restarts, logout and deletion with
// all cloud data, and the cloud copy of the balance. Every request goes to the accounts service through
// the runtime's AccountsClient; the routines here start one request, then test it once per frame.
//
// The cloud tree this component reads and writes:
//   "Usernames"/user name      text: the owner's user id (reserves the name)
//   "Users"/user id            {"Username", "Email", "Money"}
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"
#include "engine/services/AccountsClient.h"
#include "engine/ui/TextInput.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/Toggle.h"

namespace game {

class MenuManager;
class SignInMenu;

class SignIn : public engine::Component {
public:
    using ObjectHandle = engine::Handle<engine::SceneObject>;
    using Input = engine::Handle<engine::ui::TextInput>;
    using Label = engine::Handle<engine::ui::TextLabel>;

    // The record written at registration, in this member order.
    struct User {
        std::string Username;
        std::string Email;
    };

    engine::services::AccountsClient* auth = nullptr;  // taken from the runtime by InitializeServices
    int dependencyStatus = -1;                         // 0 once the accounts client is available
    std::optional<engine::services::AccountUser> user;
    engine::Handle<MenuManager> menuManager;

    Input emailInputLogin, passwordInputLogin;
    Input usernameInput, emailInputRegister, passwordInputRegister, confirmPasswordInput;
    Label feedbackText;
    std::vector<Label> nameRefs, emailRefs;
    bool rememberMe = false;
    engine::Handle<engine::ui::Toggle> rememberMeLogin, rememberMeRegister;
    engine::Handle<SignInMenu> signInMenu;
    ObjectHandle signUpScreen, logoutScreen, logoutAndRemoveScreen, loading;

    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDestroyed() override;

    void Register();
    void Login();
    void Logout();
    void LogoutAndRemoveData();
    void SetRememberMe(int index);
    void HideFeedbackText();

    // Cloud balance (see LoadMoneyAsync for how a cloud value meets the balance on the device).
    engine::Routine SetDefaultValuesAsync(std::string userId);
    engine::Routine SaveMoneyAsync(std::string userId, int money);
    engine::Routine LoadMoneyAsync(std::string userId);

    static void Describe(engine::Describer<SignIn>& d);

private:
    engine::Routine CheckAndFixDependenciesAsync();
    void InitializeServices();
    void AuthStateChanged();
    engine::Routine CheckForAutoLogin();
    engine::Routine RegisterRoutine();
    engine::Routine LoginAsync(std::string email, std::string password);
    engine::Routine LoadUsername();
    engine::Routine UpdateUsernameAuth(std::string username);
    engine::Routine LogoutAndRemoveDataAsync();

    void Feedback(const std::string& text, bool cleared);
    void SetLabels(const std::vector<Label>& labels, const std::string& text);
    void Show(const ObjectHandle& object, bool on);
    std::string TextOf(const Input& input) const;

    int listener_ = 0;
};

// The login failure text for a service error: "• Login failed because ..." or "• Login Failed".
std::string LoginFailureText(const engine::services::ServiceError& error);

}  // namespace game
