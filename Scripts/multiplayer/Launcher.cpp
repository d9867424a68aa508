#include "Scripts/multiplayer/Launcher.h"

#include "Scripts/multiplayer/RoomListItem.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/net/RoomsSystem.h"
#include "engine/scene/Runtime.h"
#include "engine/services/AccountsSystem.h"

namespace game {
namespace {

Launcher* gInstance = nullptr;

void Show(const Launcher::ObjectHandle& object, bool on) {
    if (auto* o = object.Get()) o->SetActive(on);
}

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
    if (gInstance == this) gInstance = nullptr;
}

engine::net::RoomClient* Launcher::Client() {
    return engine::net::Rooms(GetRuntime());
}

void Launcher::OnEnabled() {
    engine::net::RoomClient* client = Client();
    if (!client) return;
    engine::net::RoomEvents events;
    events.connected = [this] {
        if (engine::net::RoomClient* c = Client()) {
            c->EnterLobby();
            c->SetSceneFollowing(true);
        }
    };
    events.roomList = [this](const std::vector<engine::net::RoomInfo>& rooms) { RebuildRoomList(rooms); };
    events.createRefused = [this](engine::net::Refusal) { multiStartBlocker = false; };
    events.joinRefused = [this](engine::net::Refusal reason) { OnJoinRefused(reason); };
    listener_ = client->AddListener(std::move(events));
}

void Launcher::OnDisabled() {
    if (engine::net::RoomClient* client = Client(); client && listener_) client->RemoveListener(listener_);
    listener_ = 0;
}

void Launcher::OnFirstFrame() {
    if (auto* l = maxPlayers.Get()) l->SetText(engine::FormatInt(maxPlayersInt));
    if (auto* l = matchLength.Get()) l->SetText(engine::FormatInt(matchLengthInt));
    if (auto* l = maxPing.Get()) l->SetText(engine::FormatInt(maxPingInt));
    multiStartBlocker = false;
    engine::net::RoomClient* client = Client();
    if (!client) return;
    // Back from a match, which returns to the menu without leaving its room.
    if (client->InRoom()) client->LeaveRoom();
    if (wantedRegion_.empty()) wantedRegion_ = client->ConfiguredRegion();
    if (!following_) StartRoutine(FollowRegion());
}

void Launcher::SwitchToRegion(std::string region) {
    wantedRegion_ = std::move(region);
    if (!following_ && Object().ActiveInHierarchy()) StartRoutine(FollowRegion());
}

engine::Routine Launcher::FollowRegion() {
    following_ = true;
    while (true) {
        engine::net::RoomClient* client = Client();
        if (!client) break;
        const std::string region = wantedRegion_;
        if (client->IsConnected() && client->Region() == region) break;
        // A region switch: leave the old region's server first, then connect anew.
        if (client->IsConnected() || client->IsConnecting()) {
            client->Disconnect();
            co_await engine::Until([this] {
                engine::net::RoomClient* c = Client();
                return !c || (!c->IsConnected() && !c->IsConnecting());
            });
            continue;
        }
        engine::services::AccountsClient* accounts = engine::services::Accounts(GetRuntime());
        if (!accounts) {
            engine::log::Warning("Launcher: no accounts service, so no signed ticket for the room service");
            break;
        }
        auto ticket = accounts->RequestTicket();
        co_await engine::Until([ticket] { return ticket.IsDone(); });
        if (ticket.Failed()) {
            // Signed out, or the accounts service is away: the screen stays offline until asked again.
            engine::log::Info("Launcher: no room service ticket: " + ticket.Error().message);
            break;
        }
        if (wantedRegion_ != region) continue;  // the player picked another region meanwhile
        client->Connect(region, ticket.Value());
        co_await engine::Until([this] {
            engine::net::RoomClient* c = Client();
            return !c || !c->IsConnecting();
        });
        if (!client->IsConnected()) {
            engine::log::Warning("Launcher: could not connect to region \"" + region +
                                 "\": " + client->LastError());
            break;
        }
    }
    following_ = false;
}

void Launcher::RebuildRoomList(const std::vector<engine::net::RoomInfo>& rooms) {
    engine::SceneObject* content = roomListContent.Get();
    if (!content) return;
    for (engine::SceneObject* child : content->Children())
        GetScene().Destroy(child);
    const engine::SceneObject* line = roomListLine.Get();
    bool any = false;
    for (const engine::net::RoomInfo& room : rooms) {
        if (room.removed || !line) continue;
        engine::SceneObject* copy = GetScene().Clone(*line, line->Position(), line->Rotation(), content);
        if (!copy) continue;
        copy->SetActive(true);
        if (auto* item = copy->Get<RoomListItem>()) item->SetUp(room);
        any = true;
    }
    Show(emptyListMessage, !any);
}

void Launcher::CreateRoom() {
    const std::string name = TextOf(roomNameInputField);
    if (name.empty() || multiStartBlocker) return;
    engine::net::RoomClient* client = Client();
    if (!client || !client->InLobby()) {
        engine::log::Info("Launcher: not connected to the room service yet; the room was not created");
        return;
    }
    multiStartBlocker = true;
    engine::net::RoomOptions options;
    options.visible = true;
    options.open = true;
    options.maxPlayers = static_cast<uint8_t>(maxPlayersInt);
    const engine::ui::TextLabel* map = mapNameText.Get();
    options.properties = {{"MapName", map ? map->text : std::string()}};
    options.lobbyKeys = {"MapName"};
    // The password is not a lobby-visible property: the server keeps it and compares joins against it.
    options.password = TextOf(inputPasswordField);
    client->CreateRoom(name, options);
    StartGame(matchScene);
}

void Launcher::StartGame(std::string scene) {
    engine::net::RoomClient* client = Client();
    if (!client) return;
    client->LoadScene(scene);
}

void Launcher::JoinRoom(const engine::net::RoomInfo& room) {
    if (engine::net::RoomClient* client = Client()) client->JoinRoom(room.name, TextOf(passwordField));
}

void Launcher::TryJoining() {
    // The server compares the typed password; a wrong one comes back as a refusal (OnJoinRefused).
    JoinRoom(roomInfoTemp);
}

void Launcher::OnJoinRefused(engine::net::Refusal reason) {
    if (reason == engine::net::Refusal::WrongPassword) {
        if (auto* field = passwordField.Get()) field->SetText("");
    } else if (reason == engine::net::Refusal::RoomFull) {
        Show(ServerFullScreen, true);
    }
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
