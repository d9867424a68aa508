# Puts the free-play screen into the Menu scene: the main menu's FREE PLAY button opens the "Free Play"
# menu, which shows "Freeplay 1" on two pages the arrows switch between (the map, then the targets, both
# read from gen_freeplay.py so they say what the scene holds), a PLAY button that starts free play and a
# BACK button. Running it again replaces what it added.
# Usage: add_freeplay_menu.py ../../content/scenes/menu.json
import json, os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compact_json import dumps
import gen_freeplay as fp

path = sys.argv[1]
scene = json.load(open(path))
CANVAS = "/Menu Canvas"
PANEL = CANVAS + "/Free Play"
TEXT, DIM, ACCENT, BUTTON, PLAY = "#e8ecef", "#9aa4ad", "#e0a030", "#1f2a33", "#2d5a3a"

def widget(pos, size, anchor=(0.5, 1), pivot=None):
    return {"type": "Widget", "anchorMin": list(anchor), "anchorMax": list(anchor),
            "pivot": list(pivot or anchor), "position": list(pos), "size": list(size)}

def fill(inset=(-16, -8)):
    return {"type": "Widget", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
            "position": [0.0, 0.0], "size": list(inset)}

def label(name, text, pos, size, font=28, color=TEXT, align="Center", anchor=(0.5, 1)):
    return {"name": name, "components": [widget(pos, size, anchor),
            {"type": "TextLabel", "text": text, "fontSize": font, "alignment": align, "color": color}]}

def call(method, argument=None):
    c = {"target": {"ref": "/Menu Manager"}, "method": method}
    if argument is not None:
        c["argument"] = argument
    return c

def button(name, text, pos, size, calls, color=BUTTON, anchor=(0.5, 1)):
    return {"name": name, "components": [widget(pos, size, anchor), {"type": "Image", "color": color},
                                         {"type": "Button", "onClick": calls}],
            "children": [{"name": "Label", "components": [fill(), {"type": "TextLabel", "text": text,
                          "fontSize": 30, "alignment": "Center", "color": TEXT}]}]}

def image(name, pos, size, color, anchor=(0.5, 0.5)):
    return {"name": name, "components": [widget(pos, size, anchor), {"type": "Image", "color": color}]}

# The map page: the scene drawn from above (1 unit = 3.2 m), north up, with its roads, village, woods,
# fortified position and launch pad, and a legend beside it.
SCALE = 1 / 3.2
def at(x, z):
    return [round(x * SCALE, 1), round(z * SCALE, 1)]

def road_images(name, points):
    # Widgets do not turn, and both roads run close to north-south or east-west: each stretch is drawn as
    # a straight strip along its longer side.
    out = []
    for i, ((x0, z0), (x1, z1)) in enumerate(zip(points, points[1:])):
        dx, dz = abs(x1 - x0) * SCALE, abs(z1 - z0) * SCALE
        size = [round(dx + 5, 1), 5] if dx > dz else [5, round(dz + 5, 1)]
        out.append(image("%s %d" % (name, i + 1), at((x0 + x1) / 2, (z0 + z1) / 2), size, "#9a8262"))
    return out

map_parts = [image("Ground", [0, 0], [2 * fp.HALF * SCALE, 2 * fp.HALF * SCALE], "#5f6e3e")]
for i, (cx, cz, rx, rz, _, _) in enumerate(fp.HILLS):
    map_parts.append(image("Hill %d" % (i + 1), at(cx, cz), [rx * SCALE * 1.4, rz * SCALE * 1.4], "#76854a"))
for i, (cx, cz, spread, _) in enumerate([(-260, 240, 90, 0), (300, 250, 80, 0), (-360, -180, 80, 0), (260, -300, 90, 0)]):
    map_parts.append(image("Wood %d" % (i + 1), at(cx, cz), [spread * SCALE * 1.6, spread * SCALE * 1.2], "#3f5a2e"))
map_parts += road_images("Road EW", fp.ROAD_EW) + road_images("Road NS", fp.ROAD_NS)
map_parts.append(image("Village", at(*fp.VILLAGE), [80 * SCALE * 1.6, 80 * SCALE * 1.6], "#a08060"))
map_parts.append(image("Fort", at(*fp.FORT), [90 * SCALE, 90 * SCALE], "#c0503a"))
map_parts.append(image("Pad", at(*fp.LAUNCH), [12, 12], ACCENT))
map_page = {"name": "Map Page", "components": [fill((0, 0))], "children": [
    {"name": "Map", "components": [widget((-210, -310), (2 * fp.HALF * SCALE, 2 * fp.HALF * SCALE), (0.5, 1), (0.5, 0.5))],
     "children": map_parts},
    label("Caption", "THE MAP", (200, -130), (360, 44), 30, ACCENT),
    label("Size", "1.2 KM OF FARMLAND", (200, -185), (360, 40), 22, TEXT),
    label("Village", "A VILLAGE WHERE TWO ROADS CROSS", (200, -225), (360, 40), 19, "#c8a884"),
    label("Woods", "WOODS EAST AND WEST", (200, -260), (360, 40), 19, "#7fb04a"),
    label("Fort", "A STRONGPOINT ON THE NORTH HILL", (200, -295), (360, 40), 19, "#e07a60"),
    label("Pad", "LAUNCH PAD IN THE SOUTH", (200, -330), (360, 40), 19, ACCENT)]}

kinds = sorted({t for _, t, *_ in fp.PARKED + fp.DRIVING})
riflemen = sum(1 for _, t, *_ in fp.INFANTRY if t != "Sniper")
snipers = sum(1 for _, t, *_ in fp.INFANTRY if t == "Sniper")
total = len(fp.PARKED) + len(fp.DRIVING) + len(fp.INFANTRY)
targets_page = {"name": "Targets Page", "active": False, "components": [fill((0, 0))], "children": [
    label("Caption", "THE TARGETS", (0, -110), (800, 44), 30, ACCENT),
    label("Total", "%d TARGETS ON THE MAP" % total, (0, -170), (800, 40), 28),
    label("Driving", "%d VEHICLES ON PATROL" % len(fp.DRIVING), (0, -220), (800, 40), 24),
    label("Parked", "%d PARKED VEHICLES" % len(fp.PARKED), (0, -260), (800, 40), 24),
    label("Infantry", "%d RIFLEMEN AND %d SNIPERS" % (riflemen, snipers), (0, -300), (800, 40), 24),
    label("Kinds", ", ".join(kinds[:7]), (0, -350), (860, 36), 20, DIM),
    label("Kinds 2", ", ".join(kinds[7:]), (0, -384), (860, 36), 20, DIM),
    label("Rule", "FIVE ARE OUT AT THE START; EVERY VEHICLE KILLED BRINGS ANOTHER", (0, -440), (900, 40), 22),
    label("Pay", "ANY NUMBER OF DRONES. KILLS PAY ONE FIFTH OF A MISSION'S REWARD", (0, -480), (900, 40), 22, ACCENT)]}

panel = {"name": "Free Play", "active": False,
         "components": [widget((0, -20), (1000, 760), (0.5, 0.5)), {"type": "Panel", "color": "#0f1418d8"},
                        {"type": "Menu", "menuName": "Free Play"}],
         "children": [
             label("Title", "FREEPLAY 1", (0, -30), (600, 56), 40),
             map_page, targets_page,
             button("Previous", "<", (30, 0), (80, 80), [call("PreviousFreeplay")], anchor=(0, 0.5)),
             button("Next", ">", (-30, 0), (80, 80), [call("NextFreeplay")], anchor=(1, 0.5)),
             button("Play", "PLAY", (-20, 20), (300, 76), [call("PlayFreeplay")], color=PLAY, anchor=(1, 0)),
             button("Back", "BACK", (20, 20), (200, 76), [call("OpenMenu", {"ref": CANVAS + "/Main Menu"})], anchor=(0, 0))]}
# The arrows sit on the panel's sides; their pivots are their own centres.
for b in panel["children"][3:5]:
    b["components"][0]["pivot"] = [0.5, 0.5]
    b["components"][0]["position"][0] += 40 if b["name"] == "Previous" else -40

def find(o, name):
    if o.get("name") == name:
        return o
    for c in o.get("children", []):
        r = find(c, name)
        if r:
            return r
    return None

objects = scene["objects"]
canvas = next(o for o in objects if o.get("name") == "Menu Canvas")
kids = [c for c in canvas["children"] if c.get("name") != "Free Play"]
at_popups = next((i for i, c in enumerate(kids) if c.get("name") == "Insufficient Funds"), len(kids))
canvas["children"] = kids[:at_popups] + [panel] + kids[at_popups:]
free_play_button = find(canvas, "Free Play Button")
if free_play_button is None:
    sys.exit("%s: the main menu has no Free Play Button" % path)
for c in free_play_button["components"]:
    if c.get("type") == "Button":
        c["onClick"] = [call("OpenMenu", {"ref": PANEL})]
manager = next(o for o in objects if o.get("name") == "Menu Manager")
for c in manager["components"]:
    if c.get("type") == "MenuManager":
        c["menus"] = [m for m in c.get("menus", []) if m.get("ref") != PANEL] + [{"ref": PANEL}]
        c["freeplayMap1"] = [{"ref": PANEL + "/Map Page"}]
        c["freeplayMap2"] = [{"ref": PANEL + "/Targets Page"}]
        c["freeplayMapIndex"] = 0
with open(path, "w") as f:
    f.write(dumps(scene) + "\n")
print("wrote", path)
