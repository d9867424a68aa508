# Puts the account panels into the Menu scene: an ACCOUNT button at the bottom right that opens the
# "Account" menu (sign up, log in with remember-me and show-password, the signed-in view with name and
# e-mail, log out and delete account, each with a confirmation), and the "Account" object that holds
# SignIn and SignInMenu. Run after add_menu_kit.py; running it again replaces what it added.
# Usage: add_account_panels.py ../../content/scenes/menu.json
import json, os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compact_json import dumps

path = sys.argv[1]
scene = json.load(open(path))
CANVAS = "/Menu Canvas"
PANEL = CANVAS + "/Account"
TEXT, DIM, ACCENT, FIELD, BUTTON = "#e8ecef", "#9aa4ad", "#e0a030", "#1a232b", "#1f2a33"

def widget(pos, size, anchor=(0.5, 1), pivot=None):
    return {"type": "Widget", "anchorMin": list(anchor), "anchorMax": list(anchor),
            "pivot": list(pivot or anchor), "position": list(pos), "size": list(size)}

def fill(inset=(-16, -8)):
    return {"type": "Widget", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
            "position": [0.0, 0.0], "size": list(inset)}

def label(name, text, pos, size, font=30, color=TEXT, align="Center", anchor=(0.5, 1)):
    return {"name": name, "components": [widget(pos, size, anchor),
            {"type": "TextLabel", "text": text, "fontSize": font, "alignment": align, "color": color}]}

def call(target, method, argument=None):
    c = {"target": {"ref": target}, "method": method}
    if argument is not None:
        c["argument"] = argument
    return c

def button(name, text, pos, size, calls, color=BUTTON, anchor=(0.5, 1), active=True):
    return {"name": name, "active": active,
            "components": [widget(pos, size, anchor), {"type": "Image", "color": color},
                           {"type": "Button", "onClick": calls}],
            "children": [{"name": "Label", "components": [fill(), {"type": "TextLabel", "text": text,
                          "fontSize": 28, "alignment": "Center", "color": TEXT}]}]}

def text_input(name, parent, placeholder, pos, password=False):
    me = parent + "/" + name
    return {"name": name, "components": [
        widget(pos, (560, 64)), {"type": "Image", "color": FIELD},
        {"type": "TextInput", "text": "", "password": password, "characterLimit": 64,
         "textLabel": {"ref": me + "/Text"}, "placeholder": {"ref": me + "/Placeholder"}}],
        "children": [
            {"name": "Text", "components": [fill((-28, -8)), {"type": "TextLabel", "text": "", "fontSize": 30,
                                                              "alignment": "Left", "color": TEXT}]},
            {"name": "Placeholder", "components": [fill((-28, -8)), {"type": "TextLabel", "text": placeholder,
                                                                     "fontSize": 28, "alignment": "Left", "color": DIM}]}]}

def toggle(name, parent, text, pos, index):
    me = parent + "/" + name
    return {"name": name, "components": [
        widget(pos, (560, 56)),
        {"type": "Toggle", "isOn": False, "checkmark": {"ref": me + "/Box/Check"},
         "onValueChanged": [call("/Account", "SetRememberMe", index)]}],
        "children": [
            {"name": "Box", "components": [widget((0, 0), (44, 44), (0, 0.5)), {"type": "Image", "color": FIELD}],
             "children": [{"name": "Check", "active": False,
                           "components": [fill((-14, -14)), {"type": "Image", "color": ACCENT}]}]},
            label("Label", text, (60, 0), (480, 48), 26, DIM, "Left", (0, 0.5))]}

# Per password input (in SignInMenu's order): SHOW switches it to plain text, HIDE back to masked.
EYES = []
def eyes(parent, y, index):
    show = button("Show " + str(index), "SHOW", (320, y), (110, 64), [call("/Account", "PasswordVisible", index)])
    hide = button("Hide " + str(index), "HIDE", (320, y), (110, 64), [call("/Account", "PasswordInvisible", index)],
                  active=False)
    EYES.append((parent + "/" + show["name"], parent + "/" + hide["name"]))
    for b in (show, hide):
        b["components"][0]["anchorMin"] = b["components"][0]["anchorMax"] = [0.5, 1]
    return [show, hide]

def screen(name, children, active=False):
    return {"name": name, "active": active,
            "components": [fill((0, -200)) | {"position": [0, -40]}], "children": children}

LOGIN = PANEL + "/Login Screen"
REGISTER = PANEL + "/Register Screen"
login_screen = screen("Login Screen", [
    label("Header", "LOG IN", (0, 0), (600, 60), 40, ACCENT),
    text_input("Email", LOGIN, "E-MAIL", (-60, -80)),
    text_input("Password", LOGIN, "PASSWORD", (-60, -160), password=True),
    *eyes(LOGIN, -160, 0),
    toggle("Remember Me", LOGIN, "REMEMBER ME", (-60, -240), 0),
    button("Log In", "LOG IN", (-150, -320), (300, 70), [call("/Account", "Login")], color="#2d5a3a"),
    button("Back", "BACK", (170, -320), (300, 70), [call("/Account", "BackToMain")])])
register_screen = screen("Register Screen", [
    label("Header", "SIGN UP", (0, 0), (600, 60), 40, ACCENT),
    text_input("Username", REGISTER, "USER NAME", (-60, -70)),
    text_input("Email", REGISTER, "E-MAIL", (-60, -144)),
    text_input("Password", REGISTER, "PASSWORD (8 OR MORE)", (-60, -218), password=True),
    *eyes(REGISTER, -218, 1),
    text_input("Confirm Password", REGISTER, "CONFIRM PASSWORD", (-60, -292), password=True),
    *eyes(REGISTER, -292, 2),
    toggle("Remember Me", REGISTER, "REMEMBER ME", (-60, -362), 1),
    button("Create", "CREATE ACCOUNT", (-150, -432), (300, 70), [call("/Account", "Register")], color="#2d5a3a"),
    button("Back", "BACK", (170, -432), (300, 70), [call("/Account", "BackToMain")])])
signed_out = screen("Signed Out", [
    label("Note", "SIGN IN TO FLY ONLINE UNDER YOUR USER NAME", (0, -40), (900, 50), 28, DIM),
    button("Open Login", "LOG IN", (0, -130), (420, 76), [call("/Account", "OpenLoginScreen")]),
    button("Open Register", "SIGN UP", (0, -220), (420, 76), [call("/Account", "OpenRegisterScreen")])])
signed_in = screen("Signed In", [
    label("Name Caption", "USER NAME", (-160, -40), (260, 50), 26, DIM, "Right"),
    label("Name", "-", (230, -40), (420, 50), 32, TEXT, "Left"),
    label("Email Caption", "E-MAIL", (-160, -100), (260, 50), 26, DIM, "Right"),
    label("Email", "-", (230, -100), (420, 50), 32, TEXT, "Left"),
    button("Log Out", "LOG OUT", (0, -190), (420, 76),
           [call("/Menu Manager", "OpenScreen", {"ref": PANEL + "/Logout Screen"})]),
    button("Delete", "DELETE ACCOUNT", (0, -280), (420, 76),
           [call("/Menu Manager", "OpenScreen", {"ref": PANEL + "/Delete Screen"})], color="#5a2d2d")])

def confirm(name, question, yes_text, yes_method, color):
    me = PANEL + "/" + name
    return {"name": name, "active": False,
            "components": [widget((0, 0), (760, 300), (0.5, 0.5)), {"type": "Panel", "color": "#0b1014f0"}],
            "children": [label("Question", question, (0, -40), (700, 110), 30),
                         button("Yes", yes_text, (-170, -190), (300, 70), [call("/Account", yes_method)], color=color),
                         button("No", "CANCEL", (170, -190), (300, 70),
                                [call("/Menu Manager", "CloseScreen", {"ref": me})])]}

panel = {"name": "Account", "active": False,
         "components": [widget((0, -20), (1000, 760), (0.5, 0.5)), {"type": "Panel", "color": "#0f1418d8"},
                        {"type": "Menu", "menuName": "Account"}],
         "children": [
             label("Header", "ACCOUNT", (0, -20), (600, 70), 48, ACCENT),
             signed_out, login_screen, register_screen, signed_in,
             label("Loading", "CONTACTING THE ACCOUNTS SERVICE...", (0, 110), (900, 50), 28, DIM, anchor=(0.5, 0)),
             label("Feedback", " ", (0, 60), (940, 50), 28, ACCENT, anchor=(0.5, 0)),
             button("Back", "BACK", (20, 20), (200, 70),
                    [call("/Menu Manager", "OpenMenu", {"ref": CANVAS + "/Main Menu"})], anchor=(0, 0)),
             confirm("Logout Screen", "Log out of this account?", "LOG OUT", "Logout", "#2d5a3a"),
             confirm("Delete Screen", "Delete this account and its cloud record? This cannot be undone.",
                     "DELETE", "LogoutAndRemoveData", "#5a2d2d")]}
panel["children"][5]["active"] = False  # Loading, shown by the start sequence
corner = {"name": "Account Button", "components": [
    widget((-40, 30), (300, 110), (1, 0)), {"type": "Image", "color": BUTTON},
    {"type": "Button", "onClick": [call("/Menu Manager", "OpenMenu", {"ref": PANEL})]}],
    "children": [label("Label", "ACCOUNT", (0, -10), (280, 44), 28),
                 label("Name", "-", (0, -56), (280, 40), 24, DIM)]}

account = {"name": "Account", "components": [
    {"type": "SignIn", "menuManager": {"ref": "/Menu Manager"},
     "emailInputLogin": {"ref": LOGIN + "/Email"}, "passwordInputLogin": {"ref": LOGIN + "/Password"},
     "usernameInput": {"ref": REGISTER + "/Username"}, "emailInputRegister": {"ref": REGISTER + "/Email"},
     "passwordInputRegister": {"ref": REGISTER + "/Password"},
     "confirmPasswordInput": {"ref": REGISTER + "/Confirm Password"},
     "feedbackText": {"ref": PANEL + "/Feedback"},
     "nameRefs": [{"ref": PANEL + "/Signed In/Name"}, {"ref": CANVAS + "/Account Button/Name"}],
     "emailRefs": [{"ref": PANEL + "/Signed In/Email"}],
     "rememberMeLogin": {"ref": LOGIN + "/Remember Me"}, "rememberMeRegister": {"ref": REGISTER + "/Remember Me"},
     "signInMenu": {"ref": "/Account"}, "signUpScreen": {"ref": PANEL + "/Signed Out"},
     "logoutScreen": {"ref": PANEL + "/Logout Screen"}, "logoutAndRemoveScreen": {"ref": PANEL + "/Delete Screen"},
     "loading": {"ref": PANEL + "/Loading"}},
    {"type": "SignInMenu",
     "toClose": [{"ref": PANEL + "/Logout Screen"}, {"ref": PANEL + "/Delete Screen"}],
     "mainButtons": [{"ref": PANEL + "/Signed Out"}], "logoutButtons": [{"ref": PANEL + "/Signed In"}],
     "loginScreen": {"ref": LOGIN}, "registerScreen": {"ref": REGISTER},
     "input": [{"ref": LOGIN + "/Password"}, {"ref": REGISTER + "/Password"}, {"ref": REGISTER + "/Confirm Password"}],
     "visible": [{"ref": s} for s, _ in EYES], "invisible": [{"ref": h} for _, h in EYES]}]}

objects = [o for o in scene["objects"] if o.get("name") != "Account"]
for o in objects:
    if o.get("name") == "Menu Canvas":
        kids = [c for c in o["children"] if c.get("name") not in ("Account", "Account Button")]
        # Before the pop-ups (funds, apology, unavailable), which must draw over it.
        at = next((i for i, c in enumerate(kids) if c.get("name") == "Insufficient Funds"), len(kids))
        o["children"] = kids[:at] + [corner, panel] + kids[at:]
    if o.get("name") == "Menu Manager":
        for c in o["components"]:
            if c.get("type") == "MenuManager":
                menus = [m for m in c.get("menus", []) if m.get("ref") != PANEL]
                c["menus"] = menus + [{"ref": PANEL}]
objects.append(account)
scene["objects"] = objects
with open(path, "w") as f:
    f.write(dumps(scene) + "\n")
