/*
 * Reads the accounts client's current user once, on the first frame, and either writes its name
 * and e-mail into two pairs of labels or activates the login screen.
 */
#include "Scripts/SignIn/AutoLoginView.h"

#include "engine/scene/SceneObject.h"
#include "engine/services/AccountsSystem.h"

namespace game {

void AutoLoginView::OnFirstFrame() {
    auth = engine::services::Accounts(GetRuntime());
    // With no accounts client the result is the same empty optional as with nobody signed in, so
    // both cases lead to the login screen.
    auto user = auth ? auth->CurrentUser() : std::nullopt;
    if (user) {
        for (auto* label : {&usernameInputField, &usernameInputField_Main})
            if (auto* l = label->Get()) l->SetText(user->displayName);
        for (auto* label : {&emailInputField, &emailInputField_Main})
            if (auto* l = label->Get()) l->SetText(user->email);
    } else if (auto* screen = loginScreen.Get()) {
        screen->SetActive(true);
    }
}

void AutoLoginView::Describe(engine::Describer<AutoLoginView>& d) {
    d.Field("usernameInputField", &AutoLoginView::usernameInputField)
        .Field("usernameInputField_Main", &AutoLoginView::usernameInputField_Main)
        .Field("emailInputField", &AutoLoginView::emailInputField)
        .Field("emailInputField_Main", &AutoLoginView::emailInputField_Main)
        .Field("loginScreen", &AutoLoginView::loginScreen);
}

}  // namespace game
