/*
 * Ties each multiplayer component class to the name the scene loader knows it by, in one function.
 * It must run before a scene that uses these names is loaded.
 */
#include "Scripts/multiplayer/MultiplayerComponents.h"

#include "Scripts/multiplayer/AARocket.h"
#include "Scripts/multiplayer/AnimationCues.h"
#include "Scripts/multiplayer/Debrief_MP.h"
#include "Scripts/multiplayer/DroneUniversalMP.h"
#include "Scripts/multiplayer/Drone_MP.h"
#include "Scripts/multiplayer/GameManager.h"
#include "Scripts/multiplayer/Grenade_MP.h"
#include "Scripts/multiplayer/KamikazeMP.h"
#include "Scripts/multiplayer/KillFeedElementMP.h"
#include "Scripts/multiplayer/Launcher.h"
#include "Scripts/multiplayer/LeaderboardManager.h"
#include "Scripts/multiplayer/MANPADSLockOn.h"
#include "Scripts/multiplayer/MPMenu.h"
#include "Scripts/multiplayer/PlayerListItem.h"
#include "Scripts/multiplayer/PlayerMP.h"
#include "Scripts/multiplayer/RocketMP.h"
#include "Scripts/multiplayer/RoomListItem.h"
#include "Scripts/multiplayer/ScoreboardItem.h"
#include "Scripts/multiplayer/SoldierMP.h"
#include "Scripts/multiplayer/StatsScript.h"
#include "Scripts/multiplayer/TriggerButton.h"
#include "Scripts/multiplayer/Weapon.h"

namespace game {

// The string and the class are written separately and nothing here checks that they agree, so a
// renamed class should keep its old string as long as scenes use it. A new component needs its
// include above and a line here. MatchPlayer has no line because its constructor is protected: it
// exists only as the base of the player classes.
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
    types.Register<SoldierMP>("SoldierMP");
    // Its methods are empty, but the entry still lets the name resolve to a type.
    types.Register<PlayerMP>("PlayerMP");
    types.Register<Weapon>("Weapon");
    // WeaponSounds has no include named after it; its declaration comes in through one of the
    // headers above.
    types.Register<WeaponSounds>("WeaponSounds");
    types.Register<MANPADSLockOn>("MANPADSLockOn");
    types.Register<AARocket>("AARocket");
    types.Register<LeaderboardManager>("LeaderboardManager");
    types.Register<ScoreboardItem>("ScoreboardItem");
    types.Register<Debrief_MP>("Debrief_MP");
    types.Register<TriggerButton>("TriggerButton");
    types.Register<AnimationCues>("AnimationCues");
    types.Register<KamikazeMP>("KamikazeMP");
}

}  // namespace game
