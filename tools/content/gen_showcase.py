# Two showcase scenes for screenshots and for looking at the targets: "Vehicle Lineup" (the fourteen
# vehicle types side by side) and "Strike Demo" (one T-72 and a drone over its ammunition, dropped by
# tests/acceptance/data/dive-on-t72.json).
import json, os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import *
from compact_json import dumps
import gen_range

def ground():
    return [obj("Sky", rot=(38, 35, 0), comps=[{"type": "Atmosphere", "fogStart": 150, "fogEnd": 900},
                                               {"type": "SunLight", "shadowDistance": 120}]),
            obj("Ground", tag="Ground", layer="Ground", comps=[mesh([part("box", (400, 0.2, 400), (0, -0.1, 0), "#6b7a45")]),
                                                                box_shape((400, 0.2, 400), (0, -0.1, 0))])]

lineup = ground()
for i, n in enumerate(gen_range.VEHICLES):
    row, col = divmod(i, 7)
    lineup.append(obj(n, template=n, pos=(-33 + col * 11, 0.02, row * -14), rot=(0, 90, 0)))
lineup.append(obj("Main Camera", pos=(0, 17, -44), rot=(17, 0, 0), comps=[{"type": "Camera", "fieldOfView": 62}]))
open(os.path.join(CONTENT, "scenes", "vehicle-lineup.json"), "w").write(
    dumps({"scene": "Vehicle Lineup", "comment": "The fourteen target vehicles side by side, for a look at them.", "objects": lineup}) + "\n")

demo = ground()
demo += [
    obj("T-72", template="T-72", pos=(0, 0.02, 0), rot=(0, 0, 0)),
    obj("Main Camera", pos=(9, 6, -9), rot=(22, -40, 0), comps=[{"type": "Camera", "fieldOfView": 55}]),
    obj("FPV PP", comps=[{"type": "GlitchEffect"}]),
    obj("Game Manager", comps=[{"type": "DroneController", "drones": [{"ref": "/Drone 1"}], "killFeed": {"ref": "/Drone Display/Kill Feed"}}]),
    {"name": "Drone Display", "components": [{"type": "Canvas", "sortOrder": 20}], "children": [
        {"name": "Kill Feed", "components": [
            {"type": "Widget", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "position": [60, -40], "size": [700, 300]},
            {"type": "KillFeed", "feedElement": {"ref": "/Drone Display/Kill Feed/Line Template"}}],
         "children": [{"name": "Line Template", "active": False, "components": [
            {"type": "Widget", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "size": [700, 44]},
            {"type": "TextLabel", "font": "DejaVuSansMono", "fontSize": 32, "alignment": "Left", "useGradient": True,
             "outlineWidth": 2, "outlineColor": "#101010"},
            {"type": "KillFeedElement", "text": {"ref": "/Drone Display/Kill Feed/Line Template"}}]}]}]},
    # Over the right sponson, clear of the turret, nose down: falling, it lands on the fighting compartment.
    obj("Drone 1", template="Kamikaze Drone", pos=(1.62, 8, 0.15), rot=(90, 0, 0)),
]
demo[2]["components"] = [{"type": "Vehicle", "droneController": {"ref": "/Game Manager"}}]
open(os.path.join(CONTENT, "scenes", "strike-demo.json"), "w").write(
    dumps({"scene": "Strike Demo", "comment": "A T-72 and a kamikaze drone nose-down over its ammunition; the overview camera watches.", "objects": demo}) + "\n")
