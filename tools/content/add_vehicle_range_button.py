# Adds the VEHICLE RANGE button to the main menu, beside the menu's button column (to the right of the
# Main Menu panel, so the column itself is left as the other generators lay it out). The button loads
# the "Vehicle Range" scene through the menu manager. Running it again replaces the button it added.
# Usage: add_vehicle_range_button.py [menu.json] (default: content/scenes/menu.json)
import json, os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compact_json import dumps
CONTENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")
path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(CONTENT, "scenes", "menu.json")
NAME = "Vehicle Range Button"

scene = json.load(open(path))


def find(objects, name):
    for o in objects:
        if o.get("name") == name:
            return o
        hit = find(o.get("children", []), name)
        if hit:
            return hit
    return None


canvas = find(scene["objects"], "Menu Canvas")
main = find(canvas.get("children", []), "Main Menu") if canvas else None
if main is None:
    sys.exit("%s: no /Menu Canvas/Main Menu; is it the menu scene?" % path)
if find(scene["objects"], "Menu Manager") is None:
    sys.exit("%s: no /Menu Manager to load the range with" % path)

button = {"name": NAME, "components": [
    {"type": "Widget", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [0, 1], "position": [20, -24], "size": [300, 76]},
    {"type": "Image", "color": "#1f2a33"},
    {"type": "Button", "onClick": [{"target": {"ref": "/Menu Manager"}, "method": "PlayMission", "argument": "Vehicle Range"}]}],
    "children": [{"name": "Label", "components": [
        {"type": "Widget", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5], "position": [0.0, 0.0], "size": [-16, -8]},
        {"type": "TextLabel", "text": "VEHICLE RANGE", "fontSize": 30, "alignment": "Center", "color": "#e8ecef"}]}]}
main["children"] = [c for c in main.get("children", []) if c.get("name") != NAME] + [button]
with open(path, "w") as f:
    f.write(dumps(scene) + "\n")
