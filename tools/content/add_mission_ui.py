# Adds the loadout picker and the pause menu to the kamikaze mission scenes. The picker sits in the
# overview HUD beside the Launch button, so it goes away with the overview camera while a drone flies; the
# pause menu sits at the scene root and follows whichever drone is flying. Running it again replaces what
# it added before. Usage: add_mission_ui.py [scene.json ...] (default: the four kamikaze mission scenes)
import json, os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compact_json import dumps
CONTENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")
paths = sys.argv[1:] or [os.path.join(CONTENT, "scenes", "mission-%d.json" % i) for i in range(1, 5)]

# The menus' look: dark translucent panels, light text, one warm accent for the chosen item's name.
PANEL, ROW, BUTTON, TEXT, DIM, ACCENT, TRACK = "#0f1418c8", "#1b252dc0", "#2c3a46", "#e8ecef", "#9aa4ad", "#e0a030", "#26313a"
HUD = "/Main Camera/Overview HUD"
LOADOUT = HUD + "/Loadout"
MISSION = "/Mission"  # the mission controller's object in every mission scene

# Statistics come from the drone's own warhead rows, shown against a fixed full scale so that a stronger
# warhead added later fills its bar further instead of shrinking the others'.
drone = json.load(open(os.path.join(CONTENT, "templates", "drones", "kamikaze-drone.json")))
rows = next(c for c in drone["object"]["components"] if c["type"] == "DroneScript")
STATS = [  # slider caption, field of the entry and of DroneSelection, template column, full scale
    ("DAMAGE", "damage", "drone_damage", "droneDamages", 100.0),
    ("YIELD", "yield", "drone_yield", "explosiveYields", 20.0),
    ("FRAGMENTATION", "fragmentation", "drone_fragmentation", "lethalFrags", 10.0),
    ("PENETRATION", "penetration", "drone_penetration", "penetrationDistances", 2.0),
]
FILLS = {"damage": "#c0503a", "yield": "#e0a030", "fragmentation": "#7fb04a", "penetration": "#4a90c0"}
# Index 0 is the warhead every drone carries from the start; the names are the store's item names.
WARHEADS = [("PG-7V", "#7c8a5a"), ("TBG7V", "#5a7890"), ("PG7VR", "#8a6a4a"), ("OFG7", "#6a6a72")]
for column in [s[3] for s in STATS]:
    if len(rows[column]) < len(WARHEADS):
        sys.exit("kamikaze-drone.json: %s has %d rows, the loadout shows %d warheads" % (column, len(rows[column]), len(WARHEADS)))
# The launcher's rockets (store order: "RPG26" index 0, "AT4" index 1) and the two loitering munitions, with
# their figures read from their templates (written by gen_launch_drones.py) against the same scales.
def template_component(file, kind):
    t = json.load(open(os.path.join(CONTENT, "templates", "drones", file)))
    return next(c for c in t["object"]["components"] if c["type"] == kind)
def figures(c, lethal):
    values = {"damage": c["vehicleDamage"], "yield": c.get("explosiveYield", 7), "fragmentation": lethal,
              "penetration": c.get("penetrationDistance", 2)}
    return {field: round(100.0 * values[field] / full, 1) for _, field, _, _, full in STATS}
ROCKETS = [("RPG-26", "rocket-rpg26.json", "#4c5a35"), ("AT-4", "rocket-at4.json", "#5b5a40")]
ROCKET_STATS = [figures(template_component(f, "RocketScript"), 4) for _, f, _ in ROCKETS]
MUNITION_STATS = {3: figures(template_component("switchblade.json", "Lancet"), template_component("switchblade.json", "Lancet")["lethalFrag"]),
                  4: figures(template_component("lancet.json", "Lancet"), template_component("lancet.json", "Lancet")["lethalFrag"])}
# The templates the mission launches per drone type, and the loitering munitions' spawn point.
MISSION_TEMPLATES = {"kamikazeDrone": "Kamikaze Drone", "launcherDrone": "Launcher Drone", "switchblade": "Switchblade", "lancet": "Lancet"}
# Picture objects by drone type index; the picker keeps a type whose template is missing locked.
DRONE_TYPES = [("Kamikaze Drone", "KAMIKAZE FPV"), ("Bomber Drone", "BOMBER"), ("Launcher Drone", "ROCKET LAUNCHER"),
               ("Switchblade", "SWITCHBLADE"), ("Lancet", "LANCET")]


def ref(path):
    return {"ref": path}


def widget(anchor, pos, size, pivot=None):
    w = {"type": "Widget", "anchorMin": anchor, "anchorMax": anchor, "position": pos, "size": size}
    if pivot:
        w["pivot"] = pivot
    return w


def fill():
    return {"type": "Widget", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}


def label(name, text, size, font_size, pos=(0, 0), anchor=(0.5, 0.5), pivot=None, color=TEXT, align="Center"):
    return {"name": name, "components": [widget(list(anchor), list(pos), list(size), pivot),
            {"type": "TextLabel", "text": text, "fontSize": font_size, "alignment": align, "color": color}]}


def arrow(name, side, method, direction):
    # 88 units square: well over the 48 px a thumb needs at 1080p.
    anchor, pivot, x = ([0, 0.5], [0, 0.5], 6) if side < 0 else ([1, 0.5], [1, 0.5], -6)
    return {"name": name, "components": [widget(anchor, [x, 0], [88, 88], pivot), {"type": "Image", "color": BUTTON},
            {"type": "Button", "onClick": [{"target": ref(LOADOUT), "method": method, "argument": direction}]}],
            "children": [{"name": "Label", "components": [fill(), {"type": "TextLabel", "text": "<" if side < 0 else ">",
                                                                   "fontSize": 44, "alignment": "Center", "color": TEXT}]}]}


def image(name, pos, size, color):
    return {"name": name, "components": [widget([0.5, 0.5], list(pos), list(size)), {"type": "Image", "color": color, "hitTestable": False}]}


def warhead_picture(index, name, color):
    # A side view of the grenade: fins, tail boom, body in its band colour, nose.
    stats = {field: round(100.0 * rows[column][index] / full, 1) for _, field, _, column, full in STATS}
    return {"name": name, **({} if index == 0 else {"active": False}), "components": [
        widget([0, 0.5], [104, 0], [170, 80], [0, 0.5]),
        {"type": "WarheadMenu", "Name": name, "isKamikazeMenu": True, **stats}],
        "children": [image("Fins", [-62, 0], [14, 46], DIM), image("Boom", [-38, 0], [44, 10], DIM),
                     image("Body", [12, 0], [64, 34], color), image("Nose", [56, 0], [28, 20], color)]}


def drone_picture(index, name, text):
    submenu = {0: [ref(LOADOUT + "/Warhead")], 2: [ref(LOADOUT + "/Rocket")]}.get(index, [])
    entry = {"type": "WarheadMenu", "Name": name, "isSwitchbladeMenu": index == 3, "isLancetMenu": index == 4,
             "submenu": submenu, **MUNITION_STATS.get(index, {})}
    return {"name": name, **({} if index == 0 else {"active": False}),
            "components": [widget([0.5, 0.5], [0, 0], [400, 70]), entry,
                           {"type": "TextLabel", "text": text, "fontSize": 38, "alignment": "Center", "color": TEXT}]}


def rocket_picture(index, name, color):
    # A side view of the disposable tube with its name beside it.
    return {"name": name, **({} if index == 0 else {"active": False}), "components": [
        widget([0, 0.5], [104, 0], [388, 80], [0, 0.5]),
        {"type": "WarheadMenu", "Name": name, **ROCKET_STATS[index]}],
        "children": [image("Tube", [-110, 0], [150, 26], color), image("Sight", [-120, 20], [14, 14], DIM),
                     label("Name", name, [210, 64], 40, pos=[90, 0], color=ACCENT)]}


def stat_row(i, caption, field):
    y = -300 - 42 * i
    slider = caption.capitalize() + " Slider"
    return [label(caption.capitalize() + " Caption", caption, [250, 40], 24, pos=[28, y], anchor=[0, 1], pivot=[0, 0.5],
                  color=DIM, align="Left"),
            {"name": slider, "components": [widget([0, 1], [290, y], [300, 20], [0, 0.5]), {"type": "Image", "color": TRACK},
                                            {"type": "Slider", "interactable": False, "minValue": 0, "maxValue": 100,
                                             "fillRect": ref(LOADOUT + "/" + slider + "/Fill")}],
             "children": [{"name": "Fill", "components": [fill(), {"type": "Image", "color": FILLS[field]}]}]}]


def loadout():
    picker = {"type": "DroneSelection", "isKamikaze": True, "isKamikazeOnly": True, "missionScript": ref(MISSION),
              "main_drone_pictures": [ref(LOADOUT + "/Drone Type/" + n) for n, _ in DRONE_TYPES],
              "kamikaze_drone_pictures": [ref(LOADOUT + "/Warhead/" + n) for n, _ in WARHEADS],
              "launcher_drone_pictures": [ref(LOADOUT + "/Rocket/" + n) for n, _, _ in ROCKETS],
              "droneName": ref(LOADOUT + "/Warhead/Name")}
    for caption, _, slider_field, _, _ in STATS:
        picker[slider_field] = ref(LOADOUT + "/" + caption.capitalize() + " Slider")
    children = [
        label("Title", "LOADOUT", [560, 44], 28, pos=[0, -30], anchor=[0.5, 1], color=DIM),
        {"name": "Drone Type", "components": [widget([0.5, 1], [0, -108], [596, 100]), {"type": "Image", "color": ROW}],
         "children": [arrow("Previous", -1, "ShowDroneMenu", -1), arrow("Next", 1, "ShowDroneMenu", 1)] +
                     [drone_picture(i, n, t) for i, (n, t) in enumerate(DRONE_TYPES)]},
        {"name": "Warhead", "components": [widget([0.5, 1], [0, -218], [596, 100]), {"type": "Image", "color": ROW}],
         "children": [arrow("Previous", -1, "ShowDroneSubMenu", -1), arrow("Next", 1, "ShowDroneSubMenu", 1)] +
                     [warhead_picture(i, n, c) for i, (n, c) in enumerate(WARHEADS)] +
                     [label("Name", WARHEADS[0][0], [210, 64], 40, pos=[-104, 0], anchor=[1, 0.5], pivot=[1, 0.5],
                            color=ACCENT, align="Center")]},
        # The launcher's rockets share the warhead row's place; only the shown type's row is on.
        {"name": "Rocket", "active": False, "components": [widget([0.5, 1], [0, -218], [596, 100]), {"type": "Image", "color": ROW}],
         "children": [arrow("Previous", -1, "ShowDroneSubMenu", -1), arrow("Next", 1, "ShowDroneSubMenu", 1)] +
                     [rocket_picture(i, n, c) for i, (n, _, c) in enumerate(ROCKETS)]},
    ]
    for i, (caption, field, _, _, _) in enumerate(STATS):
        children += stat_row(i, caption, field)
    # Above the Launch button and flush with its right edge; its lower edge clears the button by 25 units.
    return {"name": "Loadout", "components": [widget([1, 0], [-30, 160], [620, 470], [1, 0]),
                                              {"type": "Panel", "color": PANEL}, picker], "children": children}


# As the pause menu's author wires it; the template links the panel to the pause panel and the flying drone.
PAUSE_MENU = {"template": "Pause Menu", "name": "Pause Menu",
              "children": [{"name": "Settings Panel", "components": [{"type": "SavedSettings"}]}]}

for path in paths:
    scene = json.load(open(path))
    names = [o.get("name") for o in scene["objects"]]
    if "Mission" not in names or "Main Camera" not in names:
        sys.exit("%s: no /Mission or /Main Camera; is it a kamikaze mission scene?" % path)
    mission = scene["objects"][names.index("Mission")]
    if not any(c.get("type") == "MissionScript" for c in mission.get("components", [])):
        sys.exit("%s: /Mission holds no MissionScript" % path)
    script = next(c for c in mission["components"] if c.get("type") == "MissionScript")
    script.update(MISSION_TEMPLATES)
    if "Lancet Launch Point" not in names:
        sys.exit("%s: no /Lancet Launch Point for the loitering munitions" % path)
    script["lancetSpawn"] = ref("/Lancet Launch Point")
    camera = scene["objects"][names.index("Main Camera")]
    hud = next((c for c in camera.get("children", []) if c.get("name") == "Overview HUD"), None)
    if hud is None:
        sys.exit("%s: no %s" % (path, HUD))
    hud["children"] = [c for c in hud.get("children", []) if c.get("name") != "Loadout"]
    at = next((i + 1 for i, c in enumerate(hud["children"]) if c.get("name") == "Launch Button"), len(hud["children"]))
    hud["children"].insert(at, loadout())
    scene["objects"] = [o for o in scene["objects"] if o.get("name") != "Pause Menu"]
    names = [o.get("name") for o in scene["objects"]]
    at = names.index("Mission UI") + 1 if "Mission UI" in names else len(names)
    scene["objects"].insert(at, json.loads(json.dumps(PAUSE_MENU)))
    with open(path, "w") as f:
        f.write(dumps(scene) + "\n")
