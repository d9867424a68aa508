/*
 * Registers the account component types, each under a string equal to its class name.
 */
#include "Scripts/SignIn/SignInComponents.h"

#include "Scripts/SignIn/AutoLoginView.h"
#include "Scripts/SignIn/SignIn.h"
#include "Scripts/SignIn/SignInMenu.h"

namespace game {

void RegisterSignInComponents(engine::TypeRegistry& types) {
    types.Register<SignIn>("SignIn");
    types.Register<SignInMenu>("SignInMenu");
    types.Register<AutoLoginView>("AutoLoginView");
}

}  // namespace game
