#include "Scripts/multiplayer/MultiplayerComponents.h"

#include "Scripts/multiplayer/Launcher.h"
#include "Scripts/multiplayer/MPMenu.h"
#include "Scripts/multiplayer/PlayerListItem.h"
#include "Scripts/multiplayer/RoomListItem.h"

namespace game {

void RegisterMultiplayerComponents(engine::TypeRegistry& types) {
    types.Register<Launcher>("Launcher");
    types.Register<MPMenu>("MPMenu");
    types.Register<RoomListItem>("RoomListItem");
    types.Register<PlayerListItem>("PlayerListItem");
}

}  // namespace game
