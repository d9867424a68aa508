// The multiplayer screen of the main menu: the camera move from the hangar's main-menu view (A) to the
// multiplayer view (B) and back, the three tabs, the region drop-down and the room settings the player
// edits before creating a room (the launcher creates and joins; this class only edits and shows).
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/TextInput.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/Toggle.h"

namespace game {

class Launcher;
class MenuManager;
class SignIn;

class MPMenu : public engine::Component {
public:
    using ObjectHandle = engine::Handle<engine::SceneObject>;
    using ObjectList = std::vector<ObjectHandle>;
    using Label = engine::Handle<engine::ui::TextLabel>;
    using Input = engine::Handle<engine::ui::TextInput>;

    // The main menu: the hangar's type flags and the message shown when nobody is signed in.
    engine::Handle<MenuManager> menuManager;
    engine::Handle<SignIn> signIn;  // the account component, which knows the signed-in user
    engine::Handle<Launcher> launcher;
    ObjectHandle camera;
    ObjectHandle positionA, positionB;  // camera poses for the main menu (A) and the multiplayer menu (B)

    float lerpSpeed = 2;  // move fractions per second: a full move takes 0.5 s
    float lerpTime = 0;   // 0 = at A, 1 = at B
    bool movingToB = false, hasReachedA = false, hasReachedB = false;

    ObjectHandle menu_MP, menu_Main;
    ObjectList
        withMainMenu;  // the hangar's own controls (the drone type bar), shown and hidden with menu_Main
    ObjectList submenus_Customization, submenus_CreateRoom, submenus_JoinRoom;
    ObjectHandle selection_Customization, selection_CreateRoom, selection_JoinRoom;
    Input nameInput, passwordInput;
    Label maxPlayersText, matchLengthText, maxPingText;
    engine::Handle<engine::ui::Toggle> autoBalanceToggle;
    engine::Handle<engine::ui::Dropdown> regionDropdown;

    std::string RoomName = "New Room";
    std::string Password;
    int MaxPlayers = 10;  // kept in [2, 16]
    int MatchLength = 5;  // kept in [3, 10]
    int MaxPing = 350;    // kept in [100, 800], steps of 50
    bool AutoBalance = true;
    std::string Region;  // region code last chosen

    // Shown text and service code of each region, in drop-down order.
    struct RegionEntry {
        const char* text;
        const char* code;
    };
    static const std::vector<RegionEntry>& Regions();
    // The code of a shown region text, or empty for a text that is not a region.
    static std::string RegionCode(const std::string& shownText);

    void OnFirstFrame() override;
    void OnFrame() override;

    // ---- buttons and controls ----
    void ToggleCameraPosition();
    void Customization();
    void CreateRoom();
    void JoinRoom();
    void DisableAllSubmenus();
    void SelectRegion();
    void UpdateRoomName();
    void UpdatePassword();
    void ChangeMaxPlayers(int change);
    void ChangeMatchLength(int change);
    void ChangeMaxPing(int change);
    void ToggleAutoBalance();
    void UpdateUI();
    void EnableMPMenu();
    void EnableMainMenu();

    static void Describe(engine::Describer<MPMenu>& d);

private:
    void ShowTab(const ObjectList& panels, const ObjectHandle& selection);
    bool SignedIn() const;
};

}  // namespace game
