/*
 * Passes the menu's actions to the room client and answers the events that come back. FollowRegion
 * connects, the Connected event enters the lobby, and lobby events rebuild the room list.
 * CreateRoom raises multiStartBlocker and returns at once; the outcome arrives later as
 * RoomEntered, which loads the match, or CreateRefused, which lowers the flag. Events are heard
 * only between OnEnabled and OnDisabled.
 */
#include "Scripts/multiplayer/Launcher.h"

#include "Scripts/multiplayer/RoomListItem.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/net/RoomsSystem.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace game {
namespace {

// Set in OnCreated and cleared in OnDestroyed, so it is null whenever no launcher is alive.
Launcher* gInstance = nullptr;

void Show(const Launcher::ObjectHandle& object, bool on) {
    if (auto* o = object.Get()) o->SetActive(on);
}

// A missing field reads as empty text, which CreateRoom treats like a name that was not typed.
std::string TextOf(const Launcher::Input& input) {
    const engine::ui::TextInput* i = input.Get();
    return i ? i->text : std::string();
}

}  // namespace

Launcher* Launcher::Instance() {
    return gInstance;
}

void Launcher::OnCreated() {
    gInstance = this;
}

void Launcher::OnDestroyed() {
    // If a newer launcher has already taken the pointer, the old one must not clear it.
    if (gInstance == this) gInstance = nullptr;
}

engine::net::RoomClient* Launcher::Client() {
    // May be null, so callers check the result before using it.
    return engine::net::Rooms(GetRuntime());
}

void Launcher::OnEnabled() {
    if (engine::net::RoomClient* client = Client())
        listener_ = client->AddListener([this](const engine::net::RoomEvent& event) { OnRoomEvent(event); });
}

void Launcher::OnDisabled() {
    // Zero stands for no registration, so a second disable removes nothing.
    if (engine::net::RoomClient* client = Client(); client && listener_) client->RemoveListener(listener_);
    listener_ = 0;
}

void Launcher::OnRoomEvent(const engine::net::RoomEvent& event) {
    using Kind = engine::net::RoomEvent::Kind;
    using engine::net::RoomRefusal;
    engine::net::RoomClient* client = Client();
    if (!client) return;
    switch (event.kind) {
        case Kind::Connected:
            // CreateRoom refuses to work outside the lobby, so this step has to follow each
            // connection.
            client->EnterLobby();
            if (engine::net::NetworkScene* network = engine::net::Network(GetRuntime()))
                network->SetFollowMasterScene(true);
            break;
        case Kind::RoomListChanged:
        case Kind::LobbyEntered:
            RebuildRoomList();
            break;
        case Kind::RoomEntered:
            // The creator loads the match once the room is its own; joiners follow the master's scene.
            if (event.created) StartGame(matchScene);
            break;
        case Kind::CreateRefused:
            // The player may try again, for instance with another name.
            multiStartBlocker = false;
            break;
        case Kind::JoinRefused:
            // Only these two refusals change the screen; others leave it as it is.
            if (event.refusal == RoomRefusal::WrongPassword) {
                if (auto* field = passwordField.Get()) field->SetText("");
            } else if (event.refusal == RoomRefusal::RoomFull) {
                Show(ServerFullScreen, true);
            }
            break;
        default:
            break;
    }
}

void Launcher::OnFirstFrame() {
    if (auto* l = maxPlayers.Get()) l->SetText(engine::FormatInt(maxPlayersInt));
    if (auto* l = matchLength.Get()) l->SetText(engine::FormatInt(matchLengthInt));
    if (auto* l = maxPing.Get()) l->SetText(engine::FormatInt(maxPingInt));
    // A successful creation leaves the flag raised, so it is lowered here for the next visit to
    // the menu.
    multiStartBlocker = false;
    engine::net::RoomClient* client = Client();
    if (!client) return;
    // Back from a match, which returns to the menu without leaving its room.
    if (client->InRoom()) client->LeaveRoom();
    // A region already asked for through SwitchToRegion takes precedence over the default.
    if (wantedRegion_.empty()) wantedRegion_ = defaultRegion;
    if (!following_) StartRoutine(FollowRegion());
}

void Launcher::SwitchToRegion(std::string region) {
    wantedRegion_ = std::move(region);
    // A running routine notices the new region by itself. While the object is inactive the wish is
    // only stored.
    if (!following_ && Object().ActiveInHierarchy()) StartRoutine(FollowRegion());
}

engine::Routine Launcher::FollowRegion() {
    // One routine at a time keeps the client on `wantedRegion_`: whichever of the first frame's connect
    // and the drop-down's switch comes first, the last region asked for is where the client ends.
    following_ = true;
    // Each pass takes one step and looks again. Going from "eu" to "us", one pass disconnects and
    // waits, the next calls Connect("us"), and a later one finds the region matching and waits for
    // connecting to finish.
    while (engine::net::RoomClient* client = Client()) {
        // A copy, because wantedRegion_ can change while the routine is suspended; the comparison
        // after the wait detects that.
        const std::string region = wantedRegion_;
        if (client->IsConnected() && client->Region() == region) {
            if (client->State() == engine::net::ClientState::Connecting)
                co_await engine::Until([this] {
                    engine::net::RoomClient* c = Client();
                    return !c || c->State() != engine::net::ClientState::Connecting;
                });
            // Ends when the region is settled, and also when the connection failed, so there is no
            // endless retry. If the wish changed while still connected, another pass follows.
            if (!Client() || !Client()->IsConnected() || wantedRegion_ == region) break;
            continue;
        }
        if (client->IsConnected()) {
            client->Disconnect();
            // The old connection must be down before the next pass connects. A vanished client
            // ends the wait too, and then the loop.
            co_await engine::Until([this] {
                engine::net::RoomClient* c = Client();
                return !c || !c->IsConnected();
            });
            continue;
        }
        client->Connect(region);
    }
    // Without this, no later switch could start the routine again.
    following_ = false;
}

void Launcher::RebuildRoomList() {
    engine::SceneObject* content = roomListContent.Get();
    engine::net::RoomClient* client = Client();
    if (!content || !client) return;
    for (const auto& child : content->Children())
        GetScene().Destroy(child.get());
    const engine::SceneObject* line = roomListLine.Get();
    bool any = false;
    // The client merges the lobby's updates, so the list shows every open room, not just the last change.
    for (const auto& [name, room] : client->LobbyRooms()) {
        // Rooms marked as removed can still be in the client's list. Without a template line
        // nothing is listed and the empty message shows.
        if (room.removed || !line) continue;
        engine::SceneObject* copy = GetScene().Clone(*line, line->Position(), line->Rotation(), content);
        if (!copy) continue;
        // The copy is switched on explicitly, as the template may be kept inactive.
        copy->SetActive(true);
        if (auto* item = copy->Get<RoomListItem>()) item->SetUp(room);
        any = true;
    }
    Show(emptyListMessage, !any);
}

void Launcher::CreateRoom() {
    const std::string name = TextOf(roomNameInputField);
    // The flag stops a second press while the first request is still unanswered.
    if (name.empty() || multiStartBlocker) return;
    engine::net::RoomClient* client = Client();
    if (!client || !client->InLobby()) {
        engine::log::Info("Launcher: not in the room service's lobby yet; no room was created");
        return;
    }
    // Checked before asking the server, so that no room is opened whose creator could not load the
    // match.
    if (!GetRuntime().Content().HasScene(matchScene)) {
        engine::log::Warning("Launcher: the match scene \"" + matchScene + "\" is not part of this build");
        return;
    }
    // Raised only after the early returns: raised sooner, a failed check would block the button
    // with no event to release it.
    multiStartBlocker = true;
    engine::net::RoomSettings settings;
    settings.isVisible = true;
    settings.isOpen = true;
    // The setting is one byte wide, so maxPlayersInt has to stay within 0 to 255; the default 10
    // fits.
    settings.maxPlayers = static_cast<uint8_t>(maxPlayersInt);
    const engine::ui::TextLabel* map = mapNameText.Get();
    settings.properties = {{"MapName", map ? map->text : std::string()}};
    settings.lobbyProperties = {"MapName"};
    // Not a lobby property: the server keeps the password and checks every join against it.
    settings.password = TextOf(inputPasswordField);
    client->CreateRoom(name, settings);
}

void Launcher::StartGame(std::string scene) {
    // Loads here and, through the room, on every client in it and every later joiner.
    if (engine::net::NetworkScene* network = engine::net::Network(GetRuntime()))
        network->LoadSceneForRoom(scene);
}

void Launcher::JoinRoom(const engine::net::RoomListing& room) {
    engine::net::RoomClient* client = Client();
    if (!client) return;
    // The typed password goes sealed to the server, which compares it; a wrong one comes back as a
    // refusal that empties the field.
    client->JoinRoom(room.name, room.isLocked ? TextOf(passwordField) : std::string());
}

void Launcher::TryJoining() {
    // Uses the room stored by the last pick, so a pick has to come first.
    JoinRoom(roomInfoTemp);
}

void Launcher::LeaveRoom() {
    if (engine::net::RoomClient* client = Client()) client->LeaveRoom();
}

void Launcher::PasswordScreenOff() {
    Show(PasswordScreen, false);
}
void Launcher::FullScreenOff() {
    Show(ServerFullScreen, false);
}
void Launcher::ExitPing() {
    Show(kickedForPingScreen, false);
}
void Launcher::ExitDouble() {
    Show(kickedForDoubleUsernameScreen, false);
}

// The strings are separate from the member names, so renaming a member alone does not change the
// name it is registered under.
void Launcher::Describe(engine::Describer<Launcher>& d) {
    d.Field("roomNameInputField", &Launcher::roomNameInputField)
        .Field("mapNameText", &Launcher::mapNameText)
        .Field("roomListContent", &Launcher::roomListContent)
        .Field("roomListLine", &Launcher::roomListLine)
        .Field("emptyListMessage", &Launcher::emptyListMessage)
        .Field("PasswordScreen", &Launcher::PasswordScreen)
        .Field("ServerFullScreen", &Launcher::ServerFullScreen)
        .Field("passwordField", &Launcher::passwordField)
        .Field("inputPasswordField", &Launcher::inputPasswordField)
        .Field("maxPlayers", &Launcher::maxPlayers)
        .Field("matchLength", &Launcher::matchLength)
        .Field("maxPing", &Launcher::maxPing)
        .Field("maxPlayersInt", &Launcher::maxPlayersInt)
        .Field("matchLengthInt", &Launcher::matchLengthInt)
        .Field("maxPingInt", &Launcher::maxPingInt)
        .Field("kickedForPingScreen", &Launcher::kickedForPingScreen)
        .Field("kickedForDoubleUsernameScreen", &Launcher::kickedForDoubleUsernameScreen)
        .Field("multiStartBlocker", &Launcher::multiStartBlocker)
        .Field("matchScene", &Launcher::matchScene)
        .Field("defaultRegion", &Launcher::defaultRegion)
        .Method("CreateRoom", &Launcher::CreateRoom)
        .Method("StartGame", &Launcher::StartGame)
        .Method("TryJoining", &Launcher::TryJoining)
        .Method("LeaveRoom", &Launcher::LeaveRoom)
        .Method("PasswordScreenOff", &Launcher::PasswordScreenOff)
        .Method("FullScreenOff", &Launcher::FullScreenOff)
        .Method("ExitPing", &Launcher::ExitPing)
        .Method("ExitDouble", &Launcher::ExitDouble);
}

}  // namespace game
