# Adds the flying kit to a drone scene: roster, FPV post effect, kill feed display, observation drone,
# pre-placed drones and a jammer. Usage: gen_range_kit.py scene.json
import json, os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
CONTENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")
from compact_json import dumps
path = sys.argv[1]
scene = json.load(open(path))
kit_names = {"Lancet Launch Point", "Game Manager", "FPV PP", "Explosion Position", "Observation Drone", "Drone Display", "Drones", "Jammer Zone", "Soldiers",
             "Pause Menu"}
scene["objects"] = [o for o in scene["objects"] if o.get("name") not in kit_names]
HUD = "#c8f7cf"
# The pre-placed drones NEXT DRONE goes through: five kamikaze drones, one for each soldier on patrol, then
# one of each other kind. The loitering munitions hang at the loitering spawn point until launched.
LANCET_POINT = [0, 30, -10]
KINDS = ["Kamikaze Drone", "Kamikaze Drone", "Kamikaze Drone", "Kamikaze Drone", "Kamikaze Drone", "Launcher Drone", "Lancet", "Switchblade"]
drones = []
for i, kind in enumerate(KINDS):
    at = LANCET_POINT if kind in ("Lancet", "Switchblade") else [-3 + 1.5 * i, 0.55, 0]
    drones.append({"template": kind, "name": "Drone %d" % (i + 1), "position": at, "rotation": [0, 0, 0],
                   **({} if i == 0 else {"active": False})})
kit = [
    {"name": "Game Manager", "components": [{"type": "DroneController",
        "drones": [{"ref": "/Drones/Drone %d" % (i + 1)} for i in range(len(KINDS))],
        "bayraktar": {"ref": "/Observation Drone"}, "killFeed": {"ref": "/Drone Display/Kill Feed"}}]},
    {"name": "FPV PP", "components": [{"type": "GlitchEffect"}]},
    {"name": "Explosion Position", "position": [0, 0, 45]},
    {"name": "Lancet Launch Point", "position": LANCET_POINT},
    {"template": "Observation Drone", "name": "Observation Drone", "position": [0, 60, 45],
     "components": [{"type": "ReconScript", "explosionPosition": {"ref": "/Explosion Position"},
                     "mainCamera": {"ref": "/Main Camera"}, "droneController": {"ref": "/Game Manager"}}],
     # The range has no overview to choose from: NEXT DRONE puts the next one on the pad instead.
     "children": [{"name": "HUD", "children": [
        {"name": "Choose Drone Button", "active": False},
        {"name": "Next Drone Button", "components": [
            {"type": "Widget", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "position": [0, 90], "size": [300, 80]},
            {"type": "Image", "color": "#0b140d90", "hitTestable": True},
            {"type": "Button", "onClick": [{"target": {"ref": "/Game Manager"}, "method": "LaunchNewDrone"}]}],
         "children": [{"name": "Caption", "components": [
            {"type": "Widget", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
            {"type": "TextLabel", "text": "NEXT DRONE", "font": "DejaVuSansMono", "fontSize": 30, "alignment": "Center",
             "color": HUD, "outlineWidth": 2, "outlineColor": "#0b140d"}]}]}]}]},
    {"name": "Drone Display", "components": [{"type": "Canvas", "sortOrder": 20}], "children": [
        {"name": "Kill Feed", "components": [
            {"type": "Widget", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "position": [420, -40], "size": [700, 300]},
            {"type": "KillFeed", "feed": {"ref": "/Drone Display/Kill Feed"}, "feedElement": {"ref": "/Drone Display/Kill Feed/Line Template"}, "activationSpeed": 0.5}],
         "children": [{"name": "Line Template", "active": False, "components": [
            {"type": "Widget", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "position": [0, 0], "size": [700, 44]},
            {"type": "TextLabel", "text": "", "font": "DejaVuSansMono", "fontSize": 32, "alignment": "Left", "color": "#ffffff",
             "useGradient": True, "gradientTopLeft": "#ffffff", "gradientTopRight": "#ffffff", "gradientBottomLeft": "#ffffff", "gradientBottomRight": "#ffffff",
             "outlineWidth": 2, "outlineColor": "#101010"},
            {"type": "KillFeedElement", "text": {"ref": "/Drone Display/Kill Feed/Line Template"}}]}]}]},
    {"name": "Drones", "children": drones},
    {"template": "Jammer Station", "name": "Jammer Zone", "position": [-60, 0, 140]},
    # Settings and the way back to the menu while flying; the panel follows whichever drone flies.
    {"template": "Pause Menu", "name": "Pause Menu", "children": [{"name": "Settings Panel", "components": [{"type": "SavedSettings"}]}]},
]
# Soldiers on the range: two walkers on a loop by the road, two riflemen standing guard, a sniper.
route = [[-20, 0, 70], [20, 0, 70], [20, 0, 90], [-20, 0, 90]]
soldiers = {"name": "Soldiers", "children": [
    {"name": "Route", "children": [{"name": "Checkpoint %d" % i, "position": p} for i, p in enumerate(route)]}]}
for i, start in enumerate([[-20, 0, 70], [20, 0, 90]]):
    soldiers["children"].append({"template": "Walking Rifleman", "name": "Rifleman %d" % (i + 1), "position": start,
        # The range has no mission controller to hand them its feed, so they post to the drone display's.
        "components": [{"type": "Soldier", "isDropper": False, "isKamikaze": True, "currentCheckpointIndex": 2 * i,
                        "checkpoints": [{"ref": "/Soldiers/Route/Checkpoint %d" % k} for k in range(4)],
                        "killFeed": {"ref": "/Drone Display/Kill Feed"}}]})
for i, (at, yaw) in enumerate([([-40, 0, 60], 160), ([45, 0, 62], 200)]):
    soldiers["children"].append({"template": "Stationary Rifleman", "name": "Guard %d" % (i + 1), "position": at, "rotation": [0, yaw, 0],
        "components": [{"type": "StationarySoldier", "isKamikaze": True, "droneController": {"ref": "/Game Manager"}}]})
soldiers["children"].append({"template": "Sniper", "name": "Sniper", "position": [70, 0, 110], "rotation": [0, 200, 0],
    "components": [{"type": "StationarySoldier", "isKamikaze": True, "droneController": {"ref": "/Game Manager"}}]})
kit.append(soldiers)


def replay_beside_next_drone(kit):
    # The observation view's REPLAY button sits beside NEXT DRONE instead of beside the overview button.
    recon = next(o for o in kit if o.get("name") == "Observation Drone")
    hud = next(c for c in recon["children"] if c.get("name") == "HUD")
    hud["children"].append({"name": "Replay Button", "components": [
        {"type": "Widget", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "position": [300, 90], "size": [260, 80]}]})


replay_beside_next_drone(kit)

# Every parked vehicle reports to the roster (its kill feed and rewards).
types = {"BMP-2", "BTR-80", "BTR-82", "Command Post", "GAZ Tigr", "HMMWV", "M113", "M1A1", "MT-LB", "MT-LB 6MB", "Murom-P", "T-72", "TUTEL", "VAB"}
for o in scene["objects"]:
    if o.get("template") in types:
        comps = [c for c in o.get("components", []) if c.get("type") != "Vehicle"]
        comps.append({"type": "Vehicle", "droneController": {"ref": "/Game Manager"}})
        o["components"] = comps
scene["objects"].extend(kit)
open(path, "w").write(dumps(scene) + "\n")
