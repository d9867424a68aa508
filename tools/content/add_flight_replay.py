# Adds the REPLAY FLIGHT buttons: one on the menu's debrief, one on the observation drone's view. Each
# plays the newest flight recording (the FlightReplay component) and shows under itself why nothing plays
# when a recording cannot. Runs again safely: it replaces what it added before.
# Usage: add_flight_replay.py (from anywhere)
import json, os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compact_json import dumps
CONTENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")
NAME = "Replay Flight"


def find(o, path):
    for part in path:
        o = next(c for c in o.get("children", []) if c.get("name") == part)
    return o


def button(anchor, pos, size, fill, caption, text_style, note_style, note_width, target):
    # The note sits just above the button, wrapped into a few lines.
    return {"name": NAME, "components": [
        {"type": "Widget", "anchorMin": anchor, "anchorMax": anchor, "pivot": anchor, "position": pos, "size": size},
        {"type": "Image", "color": fill, "hitTestable": True},
        {"type": "Button", "onClick": [{"target": {"ref": target}, "method": "Replay"}]},
        {"type": "FlightReplay", "note": {"ref": target + "/Note"}}],
        "children": [
            {"name": "Caption", "components": [
                {"type": "Widget", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [-16, -8]},
                {"type": "TextLabel", "text": caption, "alignment": "Center", **text_style}]},
            {"name": "Note", "active": False, "components": [
                {"type": "Widget", "anchorMin": [anchor[0], 1], "anchorMax": [anchor[0], 1], "pivot": [anchor[0], 0],
                 "position": [0, 10], "size": [note_width, 110]},
                {"type": "TextLabel", "text": "", "wrap": True, "alignment": "Right" if anchor[0] == 1 else "Center",
                 **note_style}]}]}


def replace(children, new):
    children[:] = [c for c in children if c.get("name") != NAME] + [new]


def write(path, data):
    with open(path, "w") as f:
        f.write(dumps(data) + "\n")


# The debrief: bottom right, beside COLLECT and DOUBLE, in the menu's look.
menu_path = os.path.join(CONTENT, "scenes", "menu.json")
menu = json.load(open(menu_path))
canvas = next(o for o in menu["objects"] if o["name"] == "Menu Canvas")
debrief = find(canvas, ["Debrief"])
replace(debrief["children"], button(
    [1, 0], [-30, 30], [300, 84], "#2b3a2e", "REPLAY FLIGHT",
    {"fontSize": 30, "color": "#e8ecef"}, {"fontSize": 22, "color": "#f0c27a"}, 460,
    "/Menu Canvas/Debrief/" + NAME))
write(menu_path, menu)

# The observation view: left of MENU, under the strike REPLAY of the missions, in the HUD's pale green.
recon_path = os.path.join(CONTENT, "templates", "drones", "observation-drone.json")
recon = json.load(open(recon_path))
hud = find(recon["object"], ["HUD"])
hud_text = {"font": "DejaVuSansMono", "fontSize": 28, "color": "#c8f7cf", "outlineWidth": 2, "outlineColor": "#0b140d"}
replace(hud["children"], button(
    [1, 0], [-300, 140], [260, 72], "#0b140d90", "REPLAY FLIGHT", hud_text,
    {**hud_text, "fontSize": 22, "color": "#f0c27a"}, 560, "HUD/" + NAME))
write(recon_path, recon)
