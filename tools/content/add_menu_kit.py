# Puts the settings panel and the hangar's display drone into the Menu scene (the scene itself is laid
# out by hand). Usage: add_menu_kit.py ../../content/scenes/menu.json
import json, os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compact_json import dumps
path = sys.argv[1]
scene = json.load(open(path))
objects = []
for o in scene["objects"]:
    if o.get("name") == "Settings Panel":
        o = {"template": "Settings Panel", "name": "Settings Panel"}
    elif o.get("name") == "Menu Drone Spot":
        o = {"name": "Menu Drone Spot", "position": [0, 0.9, 2],
             "children": [{"template": "Menu Drone", "name": "Menu Drone", "rotation": [0, 150, 0]}]}
    objects.append(o)
scene["objects"] = objects

# The main menu's SETTINGS opens the panel itself (the panel's window is its hidden child).
def fix_settings_button(o):
    if o.get("name") == "Settings Button":
        for c in o.get("components", []):
            if c.get("type") == "Button":
                c["onClick"] = [{"target": {"ref": "/Settings Panel"}, "method": "OpenSettings"}]
    for ch in o.get("children", []):
        fix_settings_button(ch)
for o in objects:
    fix_settings_button(o)
