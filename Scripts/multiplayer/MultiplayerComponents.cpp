#include "Scripts/multiplayer/MultiplayerComponents.h"

#include "Scripts/multiplayer/DroneUniversalMP.h"
#include "Scripts/multiplayer/Drone_MP.h"
#include "Scripts/multiplayer/GameManager.h"
#include "Scripts/multiplayer/Grenade_MP.h"
#include "Scripts/multiplayer/KamikazeMP.h"
#include "Scripts/multiplayer/KillFeedElementMP.h"
#include "Scripts/multiplayer/Launcher.h"
#include "Scripts/multiplayer/MPMenu.h"
#include "Scripts/multiplayer/PlayerListItem.h"
#include "Scripts/multiplayer/RocketMP.h"
#include "Scripts/multiplayer/RoomListItem.h"
#include "Scripts/multiplayer/StatsScript.h"

namespace game {

void RegisterMultiplayerComponents(engine::TypeRegistry& types) {
    types.Register<Launcher>("Launcher");
    types.Register<MPMenu>("MPMenu");
    types.Register<RoomListItem>("RoomListItem");
    types.Register<PlayerListItem>("PlayerListItem");
    types.Register<GameManager>("GameManager");
    types.Register<StatsScript>("StatsScript");
    types.Register<DroneUniversalMP>("DroneUniversalMP");
    types.Register<Drone_MP>("Drone_MP");
    types.Register<Grenade_MP>("Grenade_MP");
    types.Register<RocketMP>("RocketMP");
    types.Register<KillFeedElementMP>("KillFeedElementMP");
    types.Register<KamikazeMP>("KamikazeMP");
}

}  // namespace game
