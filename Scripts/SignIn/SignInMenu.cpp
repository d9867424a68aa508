/*
 * Shows one group of account panels at a time: each opening method hides everything through
 * CloseAll and then activates its own group. Password masking is independent of the panels.
 * PasswordVisible and PasswordInvisible both go through SetPasswordMode, where one index selects
 * the input and its two icons.
 */
#include "Scripts/SignIn/SignInMenu.h"

#include "engine/scene/SceneObject.h"

namespace game {
namespace {

void Show(const engine::Handle<engine::SceneObject>& object, bool on) {
    if (auto* o = object.Get()) o->SetActive(on);
}

// The icon lists are filled separately from the inputs and may be shorter, so an index without an
// icon is ignored.
template <class List>
void ShowAt(const List& list, int i, bool on) {
    if (i >= 0 && i < static_cast<int>(list.size())) Show(list[static_cast<size_t>(i)], on);
}

}  // namespace

void SignInMenu::CloseAll() {
    for (auto* list : {&toClose, &logoutButtons, &mainButtons})
        for (auto& o : *list)
            Show(o, false);
    Show(loginScreen, false);
    Show(registerScreen, false);
}

void SignInMenu::OpenLoginScreen() {
    CloseAll();
    Show(loginScreen, true);
}

void SignInMenu::OpenRegisterScreen() {
    CloseAll();
    Show(registerScreen, true);
}

void SignInMenu::BackToMain() {
    CloseAll();
    // The main buttons are among the objects CloseAll hides, so they have to be activated after
    // it.
    for (auto& o : mainButtons)
        Show(o, true);
}

void SignInMenu::LoggedIn() {
    CloseAll();
    for (auto& o : logoutButtons)
        Show(o, true);
}

void SignInMenu::SetPasswordMode(int i, bool masked) {
    if (i < 0 || i >= static_cast<int>(input.size())) return;
    auto* field = input[static_cast<size_t>(i)].Get();
    if (!field) return;
    field->password = masked;
    // The icons swap with the mode: PasswordVisible(0) passes masked as false, which hides
    // visible[0] and shows invisible[0].
    ShowAt(visible, i, masked);
    ShowAt(invisible, i, !masked);
    // One character more and back again, so the field redraws in its new mode.
    std::string text = field->text;
    // The text was copied beforehand because this first call replaces the field's content; the
    // second call restores it exactly.
    field->SetText(text + " ");
    field->SetText(text);
}

void SignInMenu::PasswordVisible(int i) {
    SetPasswordMode(i, false);
}
void SignInMenu::PasswordInvisible(int i) {
    SetPasswordMode(i, true);
}

void SignInMenu::Describe(engine::Describer<SignInMenu>& d) {
    d.Field("toClose", &SignInMenu::toClose)
        .Field("logoutButtons", &SignInMenu::logoutButtons)
        .Field("mainButtons", &SignInMenu::mainButtons)
        .Field("loginScreen", &SignInMenu::loginScreen)
        .Field("registerScreen", &SignInMenu::registerScreen)
        .Field("input", &SignInMenu::input)
        .Field("invisible", &SignInMenu::invisible)
        .Field("visible", &SignInMenu::visible)
        .Method("CloseAll", &SignInMenu::CloseAll)
        .Method("OpenLoginScreen", &SignInMenu::OpenLoginScreen)
        .Method("OpenRegisterScreen", &SignInMenu::OpenRegisterScreen)
        .Method("BackToMain", &SignInMenu::BackToMain)
        .Method("LoggedIn", &SignInMenu::LoggedIn)
        .Method("PasswordVisible", &SignInMenu::PasswordVisible)
        .Method("PasswordInvisible", &SignInMenu::PasswordInvisible);
}

}  // namespace game
