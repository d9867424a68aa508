// Switches the account panels of the menu and the visibility of the password fields.
#pragma once

#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/TextInput.h"

namespace game {

class SignInMenu : public engine::Component {
public:
    using ObjectHandle = engine::Handle<engine::SceneObject>;
    using ObjectList = std::vector<ObjectHandle>;

    ObjectList toClose, logoutButtons, mainButtons;
    ObjectHandle loginScreen, registerScreen;
    std::vector<engine::Handle<engine::ui::TextInput>> input;  // the password inputs
    ObjectList invisible, visible;                             // per input: the "hide" and "show" eye icons

    void CloseAll();
    void OpenLoginScreen();
    void OpenRegisterScreen();
    void BackToMain();
    void LoggedIn();
    void PasswordVisible(int i);
    void PasswordInvisible(int i);

    static void Describe(engine::Describer<SignInMenu>& d);

private:
    void SetPasswordMode(int i, bool masked);
};

}  // namespace game
