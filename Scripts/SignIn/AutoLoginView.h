// A small panel that shows the signed-in player's name and e-mail address, or opens the login screen.
#pragma once

#include "engine/scene/Component.h"
#include "engine/services/AccountsClient.h"
#include "engine/ui/TextLabel.h"

namespace game {

class AutoLoginView : public engine::Component {
public:
    using Label = engine::Handle<engine::ui::TextLabel>;
    Label usernameInputField, usernameInputField_Main, emailInputField, emailInputField_Main;
    engine::services::AccountsClient* auth =
        nullptr;  // the runtime's accounts client, taken on the first frame
    engine::Handle<engine::SceneObject> loginScreen;

    void OnFirstFrame() override;
    static void Describe(engine::Describer<AutoLoginView>& d);
};

}  // namespace game
