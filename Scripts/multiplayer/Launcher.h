// The multiplayer screen's link to the room service: connects in the chosen region, keeps the lobby's room
// list on screen, creates a room (and loads the match for its creator) or joins one, and leaves. One per
// menu scene; `Instance` is the live one, through which the room list lines reach it.
#pragma once

#include <string>

#include "engine/net/RoomClient.h"
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"
#include "engine/ui/TextInput.h"
#include "engine/ui/TextLabel.h"

namespace game {

class Launcher : public engine::Component {
public:
    using ObjectHandle = engine::Handle<engine::SceneObject>;
    using Input = engine::Handle<engine::ui::TextInput>;
    using Label = engine::Handle<engine::ui::TextLabel>;

    static Launcher* Instance();

    Input roomNameInputField;
    Label mapNameText;  // its text becomes the room's "MapName"
    ObjectHandle roomListContent;
    ObjectHandle roomListLine;      // copied once per listed room; carries a RoomListItem
    ObjectHandle emptyListMessage;  // shown while the region has no room to list
    ObjectHandle PasswordScreen, ServerFullScreen;
    Input passwordField;       // typed on PasswordScreen
    Input inputPasswordField;  // chosen on the create-room tab
    Label maxPlayers, matchLength, maxPing;
    int maxPlayersInt = 10, matchLengthInt = 5, maxPingInt = 350;
    ObjectHandle kickedForPingScreen, kickedForDoubleUsernameScreen;
    engine::net::RoomListing roomInfoTemp;  // the room picked last in the list
    bool multiStartBlocker = false;
    std::string matchScene = "Multiplayer 1";
    std::string defaultRegion = "eu";  // where the first frame connects, before the drop-down picks

    void OnCreated() override;
    void OnFirstFrame() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;

    void SwitchToRegion(std::string region);
    void CreateRoom();
    void StartGame(std::string scene);
    void JoinRoom(const engine::net::RoomListing& room);
    void TryJoining();
    void LeaveRoom();
    void PasswordScreenOff();
    void FullScreenOff();
    void ExitPing();
    void ExitDouble();

    // The region the client is on or heading for, and the one the screen last asked for.
    const std::string& WantedRegion() const { return wantedRegion_; }

    static void Describe(engine::Describer<Launcher>& d);

private:
    engine::net::RoomClient* Client();
    // Keeps the client on `wantedRegion_`: whichever of the first frame's connect and the drop-down's
    // switch runs first, the client ends in the region the drop-down shows.
    engine::Routine FollowRegion();
    void OnRoomEvent(const engine::net::RoomEvent& event);
    void RebuildRoomList();

    std::string wantedRegion_;
    bool following_ = false;
    int listener_ = 0;
};

}  // namespace game
