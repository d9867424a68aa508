# Puts the multiplayer screen into the Menu scene: a MULTIPLAYER button on the main menu that turns the
# hangar camera from the drone pad to the armoury corner and opens the "Multiplayer" panel there (three
# tabs: the player, creating a room, joining one; the region drop-down; BACK turns the camera round), the
# room line that the launcher copies once per listed room, the password, room-full and disconnect notices,
# the notice that online play needs an account, and the "Multiplayer" object with MPMenu and Launcher.
# Run after add_account_panels.py; running it again replaces what it added.
# Usage: add_multiplayer_menu.py ../../content/scenes/menu.json
import json, os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compact_json import dumps

path = sys.argv[1]
scene = json.load(open(path))
CANVAS = "/Menu Canvas"
PANEL = CANVAS + "/Multiplayer"
MP = "/Multiplayer"  # the object with MPMenu and Launcher
TEXT, DIM, ACCENT, FIELD, BUTTON, GO = "#e8ecef", "#9aa4ad", "#e0a030", "#1a232b", "#1f2a33", "#2d5a3a"
ADDED_TO_CANVAS = ["Multiplayer", "MP Password", "MP Full", "MP Kicked Ping", "MP Kicked Name", "Not Logged In"]

def widget(pos, size, anchor=(0.5, 1), pivot=None):
    return {"type": "Widget", "anchorMin": list(anchor), "anchorMax": list(anchor),
            "pivot": list(pivot or anchor), "position": list(pos), "size": list(size)}

def fill(inset=(-16, -8)):
    return {"type": "Widget", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
            "position": [0.0, 0.0], "size": list(inset)}

def label(name, text, pos, size, font=28, color=TEXT, align="Center", anchor=(0.5, 1), wrap=False):
    tl = {"type": "TextLabel", "text": text, "fontSize": font, "alignment": align, "color": color}
    if wrap:
        tl["wrap"] = True
    return {"name": name, "components": [widget(pos, size, anchor), tl]}

def call(target, method, argument=None):
    c = {"target": {"ref": target}, "method": method}
    if argument is not None:
        c["argument"] = argument
    return c

def button(name, text, pos, size, calls, color=BUTTON, anchor=(0.5, 1), font=28):
    return {"name": name, "components": [widget(pos, size, anchor), {"type": "Image", "color": color},
                                         {"type": "Button", "onClick": calls}],
            "children": [{"name": "Label", "components": [fill(), {"type": "TextLabel", "text": text,
                          "fontSize": font, "alignment": "Center", "color": TEXT}]}]}

def text_input(name, me, placeholder, pos, size, changed=None, password=False, limit=24):
    ti = {"type": "TextInput", "text": "", "password": password, "characterLimit": limit,
          "textLabel": {"ref": me + "/Text"}, "placeholder": {"ref": me + "/Placeholder"}}
    if changed:
        ti["onValueChanged"] = changed
    return {"name": name, "components": [widget(pos, size), {"type": "Image", "color": FIELD}, ti],
            "children": [
                {"name": "Text", "components": [fill((-28, -8)), {"type": "TextLabel", "text": "", "fontSize": 30,
                                                                  "alignment": "Left", "color": TEXT}]},
                {"name": "Placeholder", "components": [fill((-28, -8)), {"type": "TextLabel", "text": placeholder,
                                                                         "fontSize": 28, "alignment": "Left", "color": DIM}]}]}

def stepper(name, caption, y, method, value):
    # CAPTION   [-]  value  [+]
    return {"name": name, "components": [widget((0, y), (860, 64))], "children": [
        label("Caption", caption, (0, 0), (380, 56), 28, DIM, "Left", (0, 0.5)),
        button("Less", "-", (430, 0), (72, 60), [call(MP, method, -1)], anchor=(0, 0.5), font=36),
        label("Value", str(value), (520, 0), (150, 56), 32, TEXT, "Center", (0, 0.5)),
        button("More", "+", (688, 0), (72, 60), [call(MP, method, 1)], anchor=(0, 0.5), font=36)]}

def page(name, children, active=False):
    return {"name": name, "active": active,
            "components": [widget((0, -240), (860, 540)) | {"pivot": [0.5, 1]}], "children": children}

def notice(name, title, text, ok_method, extra=None, height=360):
    me = CANVAS + "/" + name
    children = [label("Title", title, (0, -34), (700, 56), 38, ACCENT),
                label("Text", text, (0, -104), (700, 100), 26, TEXT, wrap=True)]
    children += extra or []
    children.append(button("OK", "OK", (0, 30), (260, 72), [call(MP, ok_method)] if ok_method else
                           [call("/Menu Manager", "CloseScreen", {"ref": me})], anchor=(0.5, 0)))
    return {"name": name, "active": False,
            "components": [widget((0, 0), (780, height), (0.5, 0.5)), {"type": "ModalPanel"}],
            "children": children}

# ---- the panel ----
TABS = [("Customize", "PLAYER", "Customization"), ("Create", "CREATE ROOM", "CreateRoom"),
        ("Join", "JOIN ROOM", "JoinRoom")]
tabs = []
for i, (key, text, method) in enumerate(TABS):
    b = button(key + " Tab", text, (-285 + 285 * i, -100), (270, 64), [call(MP, method)])
    b["children"].append({"name": "Selected", "active": i == 0, "components": [
        {"type": "Widget", "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "position": [0, 0],
         "size": [0, 6]}, {"type": "Image", "color": ACCENT}]})
    tabs.append(b)

region = {"name": "Region", "components": [widget((0, -180), (860, 64))], "children": [
    label("Caption", "REGION", (0, 0), (300, 56), 28, DIM, "Left", (0, 0.5)),
    {"name": "Choice", "components": [
        widget((0, 0), (420, 64), (1, 0.5)), {"type": "Image", "color": FIELD},
        {"type": "Dropdown", "options": ["EUROPE", "N AMERICA", "S AMERICA", "ASIA", "AFRICA"], "value": 0,
         "captionText": {"ref": PANEL + "/Region/Choice/Caption"}, "itemHeight": 64, "itemFontSize": 28,
         "selectedColor": "#3c9a5f", "onValueChanged": [call(MP, "SelectRegion")]}],
     "children": [{"name": "Caption", "components": [fill((-24, 0)), {"type": "TextLabel", "text": "EUROPE",
                   "fontSize": 30, "alignment": "Left", "color": TEXT}]}]}]}

PLAYER = PANEL + "/Player Page"
player_page = page("Player Page", [
    label("Name Caption", "SIGNED IN AS", (0, 0), (820, 44), 26, DIM),
    label("Name", "-", (0, -50), (820, 56), 38, TEXT),
    label("Side Caption", "SOLDIER OR DRONE", (0, -150), (820, 44), 26, DIM),
    label("Side", "YOU CHOOSE YOUR SIDE AND LOADOUT WHEN YOU ENTER THE MATCH", (0, -200), (820, 80), 26, wrap=True),
    label("Armory", "FIREARMS AND DRONES BOUGHT IN THE ARMORY GO WITH YOU", (0, -270), (820, 80), 24, DIM, wrap=True),
    label("Rules", "THE MATCH ENDS WHEN ONE SIDE RUNS OUT OF TICKETS", (0, -340), (820, 80), 24, DIM, wrap=True)], True)

CREATE = PANEL + "/Create Page"
create_page = page("Create Page", [
    label("Name Caption", "ROOM NAME", (0, 0), (380, 56), 28, DIM, "Left", (0, 1)),
    text_input("Room Name", CREATE + "/Room Name", "ROOM NAME", (210, 0), (440, 60),
               [call(MP, "UpdateRoomName")]),
    label("Password Caption", "PASSWORD", (0, -66), (380, 56), 28, DIM, "Left", (0, 1)),
    text_input("Password", CREATE + "/Password", "NONE", (210, -66), (440, 60), [call(MP, "UpdatePassword")],
               password=True),
    label("Map Caption", "MAP", (0, -132), (380, 56), 28, DIM, "Left", (0, 1)),
    label("Map", "MULTIPLAYER 1", (210, -132), (440, 56), 30, TEXT, "Left"),
    stepper("Max Players", "MAX PLAYERS", -198, "ChangeMaxPlayers", 10),
    stepper("Match Length", "MATCH LENGTH (MIN)", -264, "ChangeMatchLength", 5),
    stepper("Max Ping", "MAX PING (MS)", -330, "ChangeMaxPing", 350),
    {"name": "Auto Balance", "components": [
        widget((0, -396), (860, 64)),
        {"type": "Toggle", "isOn": True, "checkmark": {"ref": CREATE + "/Auto Balance/Box/Check"},
         "onValueChanged": [call(MP, "ToggleAutoBalance")]}],
     "children": [
         label("Caption", "AUTO BALANCE TEAMS", (0, 0), (380, 56), 28, DIM, "Left", (0, 0.5)),
         {"name": "Box", "components": [widget((500, 0), (52, 52), (0, 0.5)), {"type": "Image", "color": FIELD}],
          "children": [{"name": "Check", "components": [fill((-16, -16)), {"type": "Image", "color": ACCENT}]}]}]},
    button("Create", "CREATE", (0, -466), (360, 72), [call(MP, "CreateRoom")], color=GO)])
# Captions sit at the left edge of the page, the inputs right of them.
for child in create_page["children"]:
    w = child["components"][0]
    if child["name"].endswith("Caption"):
        w["anchorMin"] = w["anchorMax"] = [0, 1]
        w["pivot"] = [0, 1]
    elif child["name"] in ("Room Name", "Password", "Map"):
        w["anchorMin"] = w["anchorMax"] = [0, 1]
        w["pivot"] = [0, 1]
        w["position"][0] = 400

JOIN = PANEL + "/Join Page"
LINE = JOIN + "/Room Line"
room_line = {"name": "Room Line", "active": False, "components": [
    widget((0, 0), (820, 60)), {"type": "Image", "color": BUTTON},
    {"type": "Button", "onClick": [call(LINE, "OnClick")]},
    {"type": "RoomListItem", "text": {"ref": LINE + "/Name"}, "map": {"ref": LINE + "/Map"},
     "players": {"ref": LINE + "/Players"}, "lockKey": {"ref": LINE + "/Lock"}}],
    "children": [
        label("Name", "", (20, 0), (380, 52), 28, TEXT, "Left", (0, 0.5)),
        label("Map", "", (410, 0), (220, 52), 24, DIM, "Left", (0, 0.5)),
        label("Players", "", (-20, 0), (120, 52), 28, TEXT, "Right", (1, 0.5)),
        {"name": "Lock", "active": False, "components": [widget((-160, 0), (110, 40), (1, 0.5)),
                                                        {"type": "Image", "color": "#5a4320"}],
         "children": [{"name": "Label", "components": [fill((0, 0)), {"type": "TextLabel", "text": "LOCKED",
                       "fontSize": 20, "alignment": "Center", "color": ACCENT}]}]}]}
join_page = page("Join Page", [
    label("Room Caption", "ROOM", (20, 0), (380, 44), 24, DIM, "Left", (0, 1)),
    label("Map Caption", "MAP", (430, 0), (220, 44), 24, DIM, "Left", (0, 1)),
    label("Players Caption", "PLAYERS", (-20, 0), (160, 44), 24, DIM, "Right", (1, 1)),
    label("Empty", "NO OPEN ROOMS IN THIS REGION YET. CREATE ONE!", (0, -200), (820, 60), 24, DIM, wrap=True),
    {"name": "Rooms", "components": [widget((0, -52), (820, 500)), {"type": "RowStack", "spacing": 8}]},
    room_line])

panel = {"name": "Multiplayer", "active": False,
         "components": [widget((-40, 20), (900, 800), (1, 0.5)), {"type": "Panel", "color": "#0f1418e0"}],
         "children": [label("Title", "MULTIPLAYER", (0, -24), (600, 56), 40, ACCENT)] + tabs + [region,
                      player_page, create_page, join_page,
                      button("Back", "BACK", (20, 20), (200, 72), [call(MP, "ToggleCameraPosition")], anchor=(0, 0))]}

password_screen = notice("MP Password", "LOCKED ROOM", "TYPE THE ROOM'S PASSWORD TO JOIN", None, [
    text_input("Password", CANVAS + "/MP Password/Password", "PASSWORD", (0, -200), (520, 64), password=True,
               limit=64),
    button("Join", "JOIN", (150, 30), (260, 72), [call(MP, "TryJoining")], color=GO, anchor=(0.5, 0))],
    height=400)
password_screen["children"][-1] = button("Close", "CLOSE", (-150, 30), (260, 72), [call(MP, "PasswordScreenOff")],
                                         anchor=(0.5, 0))
notices = [password_screen,
           notice("MP Full", "ROOM FULL", "THIS ROOM HAS NO FREE PLACE LEFT. PICK ANOTHER OR CREATE ONE.",
                  "FullScreenOff"),
           notice("MP Kicked Ping", "DISCONNECTED", "YOUR PING WAS ABOVE THE ROOM'S LIMIT.", "ExitPing"),
           notice("MP Kicked Name", "DISCONNECTED", "A PLAYER WITH YOUR NAME IS ALREADY IN THE ROOM.", "ExitDouble"),
           notice("Not Logged In", "SIGN IN FIRST",
                  "ONLINE MATCHES NEED AN ACCOUNT: OPEN ACCOUNT AT THE BOTTOM RIGHT TO LOG IN OR SIGN UP.", None)]

# ---- the camera's two poses and the object with the screen's logic ----
objects = scene["objects"]
camera = next(o for o in objects if o.get("name") == "Menu Camera")
view_a = {"name": "MP View A", "position": camera["position"], "rotation": camera.get("rotation", [0, 0, 0])}
# Turned left to the armoury corner (ammunition crates and the workbench), so the panel on the right leaves
# them in view.
view_b = {"name": "MP View B", "position": [1.5, 1.7, -2.5], "rotation": [9, 322, 0]}
mp_object = {"name": "Multiplayer", "components": [
    {"type": "MPMenu", "menuManager": {"ref": "/Menu Manager"}, "signIn": {"ref": "/Account"},
     "launcher": {"ref": MP}, "camera": {"ref": "/Menu Camera"},
     "positionA": {"ref": MP + "/MP View A"}, "positionB": {"ref": MP + "/MP View B"},
     "menu_MP": {"ref": PANEL}, "menu_Main": {"ref": CANVAS + "/Main Menu"},
     "withMainMenu": [{"ref": CANVAS + "/Drone Type"}],
     "submenus_Customization": [{"ref": PLAYER}], "submenus_CreateRoom": [{"ref": CREATE}],
     "submenus_JoinRoom": [{"ref": JOIN}],
     "selection_Customization": {"ref": PANEL + "/Customize Tab/Selected"},
     "selection_CreateRoom": {"ref": PANEL + "/Create Tab/Selected"},
     "selection_JoinRoom": {"ref": PANEL + "/Join Tab/Selected"},
     "nameInput": {"ref": CREATE + "/Room Name"}, "passwordInput": {"ref": CREATE + "/Password"},
     "maxPlayersText": {"ref": CREATE + "/Max Players/Value"},
     "matchLengthText": {"ref": CREATE + "/Match Length/Value"},
     "maxPingText": {"ref": CREATE + "/Max Ping/Value"},
     "autoBalanceToggle": {"ref": CREATE + "/Auto Balance"}, "regionDropdown": {"ref": PANEL + "/Region/Choice"}},
    {"type": "Launcher", "roomNameInputField": {"ref": CREATE + "/Room Name"}, "mapNameText": {"ref": CREATE + "/Map"},
     "roomListContent": {"ref": JOIN + "/Rooms"}, "roomListLine": {"ref": LINE},
     "emptyListMessage": {"ref": JOIN + "/Empty"},
     "PasswordScreen": {"ref": CANVAS + "/MP Password"}, "ServerFullScreen": {"ref": CANVAS + "/MP Full"},
     "passwordField": {"ref": CANVAS + "/MP Password/Password"},
     "inputPasswordField": {"ref": CREATE + "/Password"},
     "maxPlayers": {"ref": CREATE + "/Max Players/Value"}, "matchLength": {"ref": CREATE + "/Match Length/Value"},
     "maxPing": {"ref": CREATE + "/Max Ping/Value"},
     "kickedForPingScreen": {"ref": CANVAS + "/MP Kicked Ping"},
     "kickedForDoubleUsernameScreen": {"ref": CANVAS + "/MP Kicked Name"}}],
    "children": [view_a, view_b]}

def find(o, name):
    if o.get("name") == name:
        return o
    for c in o.get("children", []):
        r = find(c, name)
        if r:
            return r
    return None

canvas = next(o for o in objects if o.get("name") == "Menu Canvas")
kids = [c for c in canvas["children"] if c.get("name") not in ADDED_TO_CANVAS]
at_popups = next((i for i, c in enumerate(kids) if c.get("name") == "Insufficient Funds"), len(kids))
canvas["children"] = kids[:at_popups] + [panel] + kids[at_popups:] + notices

main_menu = find(canvas, "Main Menu")
range_button = find(main_menu, "Vehicle Range Button")
if range_button is None:
    sys.exit("%s: the main menu has no Vehicle Range Button" % path)
mp_button = json.loads(json.dumps(range_button))
mp_button["name"] = "Multiplayer Button"
mp_button["components"][0]["position"][1] -= 58
for c in mp_button["components"]:
    if c.get("type") == "Button":
        c["onClick"] = [call(MP, "ToggleCameraPosition")]
mp_button["children"][0]["components"][1]["text"] = "MULTIPLAYER"
main_menu["children"] = [c for c in main_menu["children"] if c.get("name") != "Multiplayer Button"] + [mp_button]

objects[:] = [o for o in objects if o.get("name") != "Multiplayer"] + [mp_object]
manager = next(o for o in objects if o.get("name") == "Menu Manager")
for c in manager["components"]:
    if c.get("type") == "MenuManager":
        c["notLoggedInMessage"] = {"ref": CANVAS + "/Not Logged In"}
account = next(o for o in objects if o.get("name") == "Account")
for c in account["components"]:
    if c.get("type") == "SignIn":
        name_ref = {"ref": PLAYER + "/Name"}
        c["nameRefs"] = [r for r in c.get("nameRefs", []) if r != name_ref] + [name_ref]
with open(path, "w") as f:
    f.write(dumps(scene) + "\n")
print("wrote", path)
