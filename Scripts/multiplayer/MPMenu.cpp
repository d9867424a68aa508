/*
 * Drives the menu from two sides: OnFrame moves the camera and swaps the menus at the ends of the
 * move, while the control handlers edit the room settings. ToggleCameraPosition only sets the
 * direction and hides the menu being left; showing the other one is left to OnFrame. The numeric
 * settings go through UpdateUI, which refreshes the labels and the launcher's copies together. The
 * region goes to the launcher directly from SelectRegion, and the name and password are read from
 * their inputs into fields here.
 */
#include "Scripts/multiplayer/MPMenu.h"

#include <algorithm>

#include "Scripts/SignIn/SignIn.h"
#include "Scripts/menu/MenuManager.h"
#include "Scripts/multiplayer/Launcher.h"
#include "engine/core/Format.h"
#include "engine/core/Math.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace game {
namespace {

// An unset or expired handle is skipped, so a scene may leave out any of the menu's objects.
void Show(const MPMenu::ObjectHandle& object, bool on) {
    if (auto* o = object.Get()) o->SetActive(on);
}

void ShowAll(const MPMenu::ObjectList& objects, bool on) {
    for (const auto& o : objects)
        Show(o, on);
}

void SetText(const MPMenu::Label& label, int value) {
    if (auto* l = label.Get()) l->SetText(engine::FormatInt(value));
}

}  // namespace

const std::vector<MPMenu::RegionEntry>& MPMenu::Regions() {
    static const std::vector<RegionEntry> regions{
        {"EUROPE", "eu"}, {"N AMERICA", "us"}, {"S AMERICA", "sa"}, {"ASIA", "asia"}, {"AFRICA", "za"}};
    return regions;
}

// The match is exact, case included: "ASIA" gives "asia", while "Asia" gives the empty result.
std::string MPMenu::RegionCode(const std::string& shownText) {
    for (const RegionEntry& r : Regions())
        if (shownText == r.text) return r.code;
    return {};
}

// The options are filled before SelectRegion runs, because that reads the region from the option
// text. The calls at the end push the starting settings to the launcher, so it does not wait for
// the player's first edit.
void MPMenu::OnFirstFrame() {
    Customization();
    if (auto* dropdown = regionDropdown.Get()) {
        // The scene may start the drop-down on another region; the index survives the refill.
        const int shown = dropdown->value;
        dropdown->options.clear();
        for (const RegionEntry& r : Regions())
            dropdown->options.emplace_back(r.text);
        // The old index may lie beyond the new list: with five regions, 7 becomes 4. The quiet
        // setter is used because SelectRegion is called explicitly below.
        dropdown->SetValueWithoutNotify(std::clamp(shown, 0, static_cast<int>(Regions().size()) - 1));
    }
    UpdateUI();
    SelectRegion();
    UpdateRoomName();
}

void MPMenu::OnFrame() {
    // One value runs both ways, so a toggle in mid-move turns the camera back from where it is. At
    // speed 2, a frame of 0.1 s moves it by 0.2.
    lerpTime = engine::Clamp01(lerpTime + (movingToB ? Time().deltaTime : -Time().deltaTime) * lerpSpeed);
    const float s = engine::SmoothStep(0, 1, lerpTime);
    engine::SceneObject* cam = camera.Get();
    engine::SceneObject* a = positionA.Get();
    engine::SceneObject* b = positionB.Get();
    if (cam && a && b)
        cam->SetPositionAndRotation(engine::Lerp(a->Position(), b->Position(), s),
                                    engine::Nlerp(a->Rotation(), b->Rotation(), s));

    // Exact comparisons are intended: the clamp above lands on the ends exactly.
    if (lerpTime == 1 && movingToB && !hasReachedB) {
        // The flags make the menu change a single step instead of one repeated on each frame the
        // camera rests at B.
        hasReachedA = false;
        hasReachedB = true;
        EnableMPMenu();
    } else if (lerpTime == 0 && !movingToB && !hasReachedA) {
        // With the default field values this branch is already taken on the first frame, which
        // sets up the main menu at the start.
        hasReachedA = true;
        hasReachedB = false;
        EnableMainMenu();
    }
}

bool MPMenu::SignedIn() const {
    const SignIn* account = signIn.Get();
    return account && account->user.has_value();
}

// Needs a signed-in user in both directions; otherwise the camera stays put and only the message
// is shown.
void MPMenu::ToggleCameraPosition() {
    if (!SignedIn()) {
        // Hidden and shown again, so whatever the message shows starts over.
        if (MenuManager* manager = menuManager.Get()) {
            Show(manager->notLoggedInMessage, false);
            Show(manager->notLoggedInMessage, true);
        }
        return;
    }
    movingToB = !movingToB;
    if (movingToB) {
        Show(menu_Main, false);
        ShowAll(withMainMenu, false);
    } else
        Show(menu_MP, false);
}

// Everything is switched off before the chosen tab is switched on, so a panel listed under two
// tabs still ends up visible.
void MPMenu::ShowTab(const ObjectList& panels, const ObjectHandle& selection) {
    DisableAllSubmenus();
    ShowAll(panels, true);
    Show(selection, true);
}

void MPMenu::Customization() {
    ShowTab(submenus_Customization, selection_Customization);
}
void MPMenu::CreateRoom() {
    ShowTab(submenus_CreateRoom, selection_CreateRoom);
}
void MPMenu::JoinRoom() {
    ShowTab(submenus_JoinRoom, selection_JoinRoom);
}

void MPMenu::DisableAllSubmenus() {
    ShowAll(submenus_Customization, false);
    ShowAll(submenus_CreateRoom, false);
    ShowAll(submenus_JoinRoom, false);
    Show(selection_Customization, false);
    Show(selection_CreateRoom, false);
    Show(selection_JoinRoom, false);
}

// Works from the shown text, not the index, so the option texts must match the table in Regions:
// "N AMERICA" selects "us". An index outside the options, as with an empty list, changes nothing.
void MPMenu::SelectRegion() {
    const engine::ui::Dropdown* dropdown = regionDropdown.Get();
    if (!dropdown || dropdown->value < 0 || dropdown->value >= static_cast<int>(dropdown->options.size()))
        return;
    const std::string code = RegionCode(dropdown->options[static_cast<size_t>(dropdown->value)]);
    // An unknown text keeps the region chosen before and leaves the launcher alone.
    if (code.empty()) return;
    Region = code;
    if (Launcher* l = launcher.Get()) l->SwitchToRegion(Region);
}

// RoomName is never left empty by this call: a blank field becomes the default, which is also
// written back so that the player sees the name in use.
void MPMenu::UpdateRoomName() {
    engine::ui::TextInput* input = nameInput.Get();
    if (!input) return;
    RoomName = input->text;
    if (RoomName.empty()) {
        RoomName = "New Room";
        input->SetText(RoomName);
    }
}

void MPMenu::UpdatePassword() {
    if (const engine::ui::TextInput* input = passwordInput.Get()) Password = input->text;
}

void MPMenu::ChangeMaxPlayers(int change) {
    // Steps past a limit are absorbed: 16 plus 1 stays 16, and 2 minus 1 stays 2.
    MaxPlayers = std::clamp(MaxPlayers + change, 2, 16);
    UpdateUI();
}

void MPMenu::ChangeMatchLength(int change) {
    MatchLength = std::clamp(MatchLength + change, 3, 10);
    UpdateUI();
}

void MPMenu::ChangeMaxPing(int change) {
    // The argument counts steps, not milliseconds: from 350, a change of -1 gives 300. The limits
    // are multiples of 50 too, so clamping keeps the value on the grid.
    MaxPing = std::clamp(MaxPing + 50 * change, 100, 800);
    UpdateUI();
}

void MPMenu::ToggleAutoBalance() {
    // Copies the control's state instead of flipping the field, so the two cannot drift apart.
    if (const engine::ui::Toggle* toggle = autoBalanceToggle.Get()) AutoBalance = toggle->isOn;
}

// The launcher holds its own copies of these three settings. Code that changes one of them must
// call this afterwards, or the label and the copy keep the old value.
void MPMenu::UpdateUI() {
    SetText(maxPlayersText, MaxPlayers);
    SetText(matchLengthText, MatchLength);
    SetText(maxPingText, MaxPing);
    if (Launcher* l = launcher.Get()) {
        l->maxPlayersInt = MaxPlayers;
        l->matchLengthInt = MatchLength;
        l->maxPingInt = MaxPing;
    }
}

// Called from OnFrame on arrival at B. It hides the main menu again itself, so it gives the right
// screen even without a toggle before it.
void MPMenu::EnableMPMenu() {
    Show(menu_Main, false);
    ShowAll(withMainMenu, false);
    Show(menu_MP, true);
    if (MenuManager* manager = menuManager.Get()) {
        manager->DisableDroneTypeObjects();
        manager->isSoldier = true;
    }
}

// The kamikaze flag, index and objects are set after DisableDroneTypeObjects, so nothing that call
// resets can undo them.
void MPMenu::EnableMainMenu() {
    Show(menu_Main, true);
    ShowAll(withMainMenu, true);
    Show(menu_MP, false);
    if (MenuManager* manager = menuManager.Get()) {
        manager->DisableDroneTypeObjects();
        manager->isKamikaze = true;
        // The type arrows go on from the kamikaze that is now shown, not from the type left behind.
        manager->droneTypeIndex = 0;
        for (const auto& o : manager->kamikazeObjects)
            Show(o, true);
    }
}

// The quoted names are the keys of this table, so renaming a member in C++ does not require
// changing its string. Helpers such as ShowTab and UpdateUI are not listed and are reached from
// C++ only.
void MPMenu::Describe(engine::Describer<MPMenu>& d) {
    d.Field("menuManager", &MPMenu::menuManager)
        .Field("signIn", &MPMenu::signIn)
        .Field("launcher", &MPMenu::launcher)
        .Field("camera", &MPMenu::camera)
        .Field("positionA", &MPMenu::positionA)
        .Field("positionB", &MPMenu::positionB)
        .Field("lerpSpeed", &MPMenu::lerpSpeed)
        .Field("lerpTime", &MPMenu::lerpTime)
        .Field("movingToB", &MPMenu::movingToB)
        .Field("hasReachedA", &MPMenu::hasReachedA)
        .Field("hasReachedB", &MPMenu::hasReachedB)
        .Field("menu_MP", &MPMenu::menu_MP)
        .Field("menu_Main", &MPMenu::menu_Main)
        .Field("withMainMenu", &MPMenu::withMainMenu)
        .Field("submenus_Customization", &MPMenu::submenus_Customization)
        .Field("submenus_CreateRoom", &MPMenu::submenus_CreateRoom)
        .Field("submenus_JoinRoom", &MPMenu::submenus_JoinRoom)
        .Field("selection_Customization", &MPMenu::selection_Customization)
        .Field("selection_CreateRoom", &MPMenu::selection_CreateRoom)
        .Field("selection_JoinRoom", &MPMenu::selection_JoinRoom)
        .Field("nameInput", &MPMenu::nameInput)
        .Field("passwordInput", &MPMenu::passwordInput)
        .Field("maxPlayersText", &MPMenu::maxPlayersText)
        .Field("matchLengthText", &MPMenu::matchLengthText)
        .Field("maxPingText", &MPMenu::maxPingText)
        .Field("autoBalanceToggle", &MPMenu::autoBalanceToggle)
        .Field("regionDropdown", &MPMenu::regionDropdown)
        .Field("RoomName", &MPMenu::RoomName)
        .Field("Password", &MPMenu::Password)
        .Field("MaxPlayers", &MPMenu::MaxPlayers)
        .Field("MatchLength", &MPMenu::MatchLength)
        .Field("MaxPing", &MPMenu::MaxPing)
        .Field("AutoBalance", &MPMenu::AutoBalance)
        .Field("Region", &MPMenu::Region)
        .Method("ToggleCameraPosition", &MPMenu::ToggleCameraPosition)
        .Method("Customization", &MPMenu::Customization)
        .Method("CreateRoom", &MPMenu::CreateRoom)
        .Method("JoinRoom", &MPMenu::JoinRoom)
        .Method("SelectRegion", &MPMenu::SelectRegion)
        .Method("UpdateRoomName", &MPMenu::UpdateRoomName)
        .Method("UpdatePassword", &MPMenu::UpdatePassword)
        .Method("ChangeMaxPlayers", &MPMenu::ChangeMaxPlayers)
        .Method("ChangeMatchLength", &MPMenu::ChangeMatchLength)
        .Method("ChangeMaxPing", &MPMenu::ChangeMaxPing)
        .Method("ToggleAutoBalance", &MPMenu::ToggleAutoBalance);
}

}  // namespace game
