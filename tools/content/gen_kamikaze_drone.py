import json, os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
CONTENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")
from compact_json import dumps
HUD = "#c8f7cf"
OUT = "#0b140d"
def widget(name, anchor=(0.5,0.5), pos=(0,0), size=(100,100), comps=(), children=(), active=True, pivot=None, rot=None, anchorMax=None):
    w = {"type": "Widget", "anchorMin": list(anchor), "anchorMax": list(anchorMax or anchor), "position": list(pos), "size": list(size)}
    if pivot: w["pivot"] = list(pivot)
    o = {"name": name, "components": [w] + list(comps)}
    if rot is not None: o["rotation"] = [0, 0, rot]
    if not active: o["active"] = False
    if children: o["children"] = list(children)
    return o
def label(text, size=34, align="Center", color=HUD, outline=2):
    return {"type": "TextLabel", "text": text, "font": "DejaVuSansMono", "fontSize": size, "alignment": align,
            "color": color, "outlineWidth": outline, "outlineColor": OUT}
def image(color=HUD, sprite=None, hit=False):
    d = {"type": "Image", "color": color, "hitTestable": hit}
    if sprite: d["sprite"] = sprite
    return d
def bar(name, pos, size, color=HUD, rot=None):
    return widget(name, pos=pos, size=size, comps=[image(color)], rot=rot)

# Crosshair variants: image i and stripe i go together.
cross_images = [
    widget("Crosshair 1", size=(64,64), comps=[image(HUD, "Ring")]),
    widget("Crosshair 2", size=(60,60), active=False, children=[bar("V", (0,0), (3,60)), bar("H", (0,0), (60,3))]),
    widget("Crosshair 3", size=(14,14), active=False, comps=[image(HUD, "Circle")]),
]
cross_stripes = [
    widget("Stripe 1", size=(300,20), children=[bar("L", (-100,0), (80,3)), bar("R", (100,0), (80,3))]),
    widget("Stripe 2", size=(300,20), active=False, children=[bar("L", (-90,0), (40,3)), bar("R", (90,0), (40,3))]),
    widget("Stripe 3", size=(300,20), active=False, children=[bar("L", (-60,-40), (3,30)), bar("R", (60,-40), (3,30))]),
]
horizon = widget("Horizon", size=(700, 40), children=[
    bar("Left Bar", (-230,0), (240,3)), bar("Right Bar", (230,0), (240,3)),
    widget("Left Marker", pos=(-350,0), size=(4,26), comps=[image(HUD)]),
    widget("Right Marker", pos=(350,0), size=(4,26), comps=[image(HUD)]),
])
def gauge(name, pos, caption):
    return widget(name + " Gauge", anchor=(0,1), pos=pos, size=(130,130), comps=[image("#c8f7cf60", "Ring")], children=[
        widget(name + " Image", size=(120,120), children=[bar("Needle", (0,0), (110,3)), bar("Nose", (0,12), (3,24))]),
        widget("Caption", pos=(0,-85), size=(160,40), comps=[label(caption, 22)]),
    ])
def stick(name, anchor, pos, up, down, left, right, controller):
    return widget(name, anchor=anchor, pos=pos, size=(380,380), comps=[
        image("#c8f7cf38", "Ring", True),
        {"type": "Joystick", "handle": {"ref": "HUD/" + name + "/Handle"}, "handleRange": 0.8,
         "upKeys": up, "downKeys": down, "leftKeys": left, "rightKeys": right, "controllerStick": controller},
    ], children=[widget("Handle", size=(140,140), comps=[image("#c8f7cf90", "Circle")])])
def button(name, anchor, pos, size, text, method, arg=None):
    call = {"target": {"ref": "."}, "method": method}
    if arg is not None: call["argument"] = arg
    return widget(name, anchor=anchor, pos=pos, size=size, comps=[
        image("#0b140d70", None, True), {"type": "Button", "onClick": [call]}],
        children=[widget("Caption", anchor=(0,0), anchorMax=(1,1), size=(0,0), comps=[label(text, 26)])])

hud_children = [
    horizon,
    widget("Crosshairs", size=(300,300), children=cross_images + cross_stripes),
    gauge("Pitch", (110,-330), "PITCH"),
    gauge("Roll", (110,-520), "ROLL"),
    widget("Rotor Speed", anchor=(0,1), pos=(150,-60), size=(220,50), comps=[label("S 10", 36, "Left")]),
    widget("Battery", anchor=(0,1), pos=(150,-110), size=(220,50), comps=[label("3.81v", 36, "Left")]),
    widget("Low Battery", anchor=(0,1), pos=(150,-160), size=(220,44), comps=[label("LOW BAT", 30, "Left", "#ffd166")]),
    widget("Signal Caption", anchor=(1,1), pos=(-250,-60), size=(110,50), comps=[label("RSSI", 24, "Right")]),
    widget("Signal", anchor=(1,1), pos=(-120,-60), size=(130,50), comps=[label("30", 36, "Right")]),
    widget("Timer", anchor=(0.5,1), pos=(0,-60), size=(240,56), comps=[label("00:00", 42)]),
    widget("Callsign", anchor=(0.5,1), pos=(0,-112), size=(400,40), comps=[label("", 26)]),
    widget("Mode", anchor=(0.5,0), pos=(0,60), size=(300,40), comps=[label("FPV", 24)]),
    stick("Left Stick", (0,0), (290,290), ["W"], ["S"], ["A"], ["D"], 0),
    stick("Right Stick", (1,0), (-290,290), ["Up"], ["Down"], ["Left"], ["Right"], 1),
    button("Menu Button", (1,1), (-110,-150), (180,72), "MENU", "MainMenu"),
    button("Crosshair Button 1", (1,1), (-250,-240), (72,64), "1", "ChangeCrosshair", 1),
    button("Crosshair Button 2", (1,1), (-170,-240), (72,64), "2", "ChangeCrosshair", 2),
    button("Crosshair Button 3", (1,1), (-90,-240), (72,64), "3", "ChangeCrosshair", 3),
]
hud = {"name": "HUD", "components": [{"type": "Canvas", "sortOrder": 10}], "children": hud_children}

def rotor(name, x, z, color):
    # The rotor's local z is its spin axis: it is turned to point up, and spins about its local -z.
    return {"name": name, "position": [x, 0.07, z], "rotation": [-90, 0, 0], "components": [
        {"type": "MeshView", "parts": [
            {"shape": "cylinder", "size": [0.035, 0.035, 0.04], "rotation": [90, 0, 0], "color": "#2b2b2b"},
            {"shape": "box", "size": [0.25, 0.03, 0.006], "rotation": [0, 0, 0], "color": color},
            {"shape": "box", "size": [0.25, 0.03, 0.006], "rotation": [0, 0, 90], "color": color}]}]}

arms = []
for sx in (-1, 1):
    for sz in (-1, 1):
        arms.append({"shape": "box", "size": [0.025, 0.015, 0.2], "position": [sx*0.07, 0.02, sz*0.07], "rotation": [0, 45*sx*sz, 0], "color": "#202326"})
        arms.append({"shape": "cylinder", "size": [0.03, 0.03, 0.03], "position": [sx*0.14, 0.04, sz*0.14], "color": "#3a3d40"})
frame = {"name": "Frame", "components": [{"type": "MeshView", "parts": [
    {"shape": "box", "size": [0.09, 0.03, 0.16], "position": [0, 0.02, 0], "color": "#26292c"},
    {"shape": "box", "size": [0.06, 0.035, 0.1], "position": [0, 0.055, -0.01], "color": "#c9562c"},
    {"shape": "box", "size": [0.035, 0.035, 0.03], "position": [0, 0.03, 0.085], "color": "#111111"},
    {"shape": "cylinder", "size": [0.008, 0.1, 0.008], "position": [0, 0.1, -0.07], "rotation": [-30, 0, 0], "color": "#111111"},
] + arms}]}

def warhead(name, parts):
    return {"name": name, "active": False, "position": [0, -0.02, 0.06], "components": [{"type": "MeshView", "parts": parts}]}
warheads = [
    warhead("Warhead PG-7V", [
        {"shape": "cylinder", "size": [0.085, 0.16, 0.085], "rotation": [90, 0, 0], "position": [0, 0, 0.05], "color": "#4c5a35"},
        {"shape": "cone", "size": [0.085, 0.12, 0.085], "rotation": [90, 0, 0], "position": [0, 0, 0.19], "color": "#4c5a35"}]),
    warhead("Warhead TBG7V", [
        {"shape": "cylinder", "size": [0.105, 0.22, 0.105], "rotation": [90, 0, 0], "position": [0, 0, 0.06], "color": "#6b4a2b"},
        {"shape": "cone", "size": [0.105, 0.1, 0.105], "rotation": [90, 0, 0], "position": [0, 0, 0.22], "color": "#6b4a2b"}]),
    warhead("Warhead PG7VR", [
        {"shape": "cylinder", "size": [0.105, 0.2, 0.105], "rotation": [90, 0, 0], "position": [0, 0, 0.05], "color": "#3f4a2e"},
        {"shape": "cylinder", "size": [0.05, 0.12, 0.05], "rotation": [90, 0, 0], "position": [0, 0, 0.21], "color": "#3f4a2e"},
        {"shape": "cone", "size": [0.05, 0.05, 0.05], "rotation": [90, 0, 0], "position": [0, 0, 0.29], "color": "#3f4a2e"}]),
    warhead("Warhead OFG7", [
        {"shape": "cylinder", "size": [0.04, 0.26, 0.04], "rotation": [90, 0, 0], "position": [0, 0, 0.07], "color": "#59574a"},
        {"shape": "sphere", "size": [0.06, 0.06, 0.06], "position": [0, 0, 0.2], "color": "#59574a"}]),
]
# Detonators, strapped under the frame behind the warhead: 1 the standard wired initiator the drone comes
# with, 2 to 4 the extra ones the menu sells. Only the chosen one is shown (DetonatorEnabling).
def detonator(name, parts, active=False):
    return {"name": name, **({} if active else {"active": False}), "components": [{"type": "MeshView", "parts": parts}]}
WIRE = "#b3261e"
detonators = [
    detonator("Detonator 1", [  # the wired initiator: a grey box, its lead running forward to the warhead
        {"shape": "box", "size": [0.03, 0.022, 0.045], "position": [0.05, -0.01, 0.0], "color": "#5a5e62"},
        {"shape": "box", "size": [0.006, 0.006, 0.07], "position": [0.035, -0.015, 0.05], "rotation": [0, -20, 0], "color": WIRE}],
        active=True),
    detonator("Detonator 2", [  # the contact whisker: a long brass rod reaching past the warhead's nose
        {"shape": "box", "size": [0.03, 0.02, 0.04], "position": [0, -0.065, 0.03], "color": "#3a3d40"},
        {"shape": "cylinder", "size": [0.007, 0.42, 0.007], "rotation": [90, 0, 0], "position": [0, -0.065, 0.26], "color": "#b08d3c"},
        {"shape": "sphere", "size": [0.02, 0.02, 0.02], "position": [0, -0.065, 0.47], "color": "#d4b04a"}]),
    detonator("Detonator 3", [  # the twin prongs: two splayed contact rods with a yellow-banded hub
        {"shape": "cylinder", "size": [0.035, 0.03, 0.035], "rotation": [90, 0, 0], "position": [0, -0.07, 0.03], "color": "#c9a227"},
        {"shape": "cylinder", "size": [0.006, 0.36, 0.006], "rotation": [90, 14, 0], "position": [0.045, -0.07, 0.2], "color": "#9aa0a6"},
        {"shape": "cylinder", "size": [0.006, 0.36, 0.006], "rotation": [90, -14, 0], "position": [-0.045, -0.07, 0.2], "color": "#9aa0a6"},
        {"shape": "sphere", "size": [0.016, 0.016, 0.016], "position": [0.088, -0.07, 0.375], "color": "#c9a227"},
        {"shape": "sphere", "size": [0.016, 0.016, 0.016], "position": [-0.088, -0.07, 0.375], "color": "#c9a227"}]),
    detonator("Detonator 4", [  # the proximity sensor: an olive pod with a red lens looking ahead and down
        {"shape": "box", "size": [0.05, 0.035, 0.06], "position": [0, -0.075, 0.0], "color": "#55602e"},
        {"shape": "cylinder", "size": [0.03, 0.012, 0.03], "rotation": [70, 0, 0], "position": [0, -0.085, 0.032], "color": "#e0392b"},
        {"shape": "box", "size": [0.004, 0.07, 0.004], "position": [0.02, -0.02, -0.02], "color": "#111111"}]),
]
def detonator_choice(prefix=""):
    return {"type": "DetonatorEnabling", "defaultDetonator": {"ref": prefix + "Detonator 1"},
            "detonator": [{"ref": prefix + "Detonator %d" % n} for n in (2, 3, 4)]}

drone = {
    "name": "Kamikaze Drone", "tag": "Player", "layer": "Drone",
    "components": [
        {"type": "RigidBody", "mass": 1, "angularDrag": 6},
        {"type": "SphereShape", "radius": 0.45},
        {"type": "SoundSource", "clip": "RotorHum", "loop": True, "playOnEnable": True, "volume": 0.6, "pitch": 0.5},
        {"type": "DroneScript",
         "throttle_yaw_joystick": {"ref": "HUD/Left Stick"}, "pitch_roll_joystick": {"ref": "HUD/Right Stick"},
         "pitch_force": 1, "front_throttle": 12, "baseline_throttle": 2,
         "pitch_Image": {"ref": "HUD/Pitch Gauge/Pitch Image"}, "roll_Image": {"ref": "HUD/Roll Gauge/Roll Image"},
         "lowBattery": {"ref": "HUD/Low Battery"}, "timer": {"ref": "HUD/Timer"},
         "rotorSpeedUI": {"ref": "HUD/Rotor Speed"}, "networkUI": {"ref": "HUD/Signal"}, "batteryUI": {"ref": "HUD/Battery"},
         "rotor": [{"ref": "Rotor FL"}, {"ref": "Rotor FR"}, {"ref": "Rotor BL"}, {"ref": "Rotor BR"}],
         "thisCamera": {"ref": "FPV Camera"}, "callsign": {"ref": "HUD/Callsign"},
         "audioSource1": {"ref": "."},
         "crosshairImage": [{"ref": "HUD/Crosshairs/Crosshair 1"}, {"ref": "HUD/Crosshairs/Crosshair 2"}, {"ref": "HUD/Crosshairs/Crosshair 3"}],
         "crosshairStripe": [{"ref": "HUD/Crosshairs/Stripe 1"}, {"ref": "HUD/Crosshairs/Stripe 2"}, {"ref": "HUD/Crosshairs/Stripe 3"}],
         "tiltLine": {"ref": "HUD/Horizon"},
         "warheadModel": [{"ref": "Warhead PG-7V"}, {"ref": "Warhead TBG7V"}, {"ref": "Warhead PG7VR"}, {"ref": "Warhead OFG7"}],
         "penetrationOrigin": {"ref": "Nose"},
         "explosion": "Explosion PG-7V",
         # The blast only considers soldiers within explosionRadius, so every warhead's lethal and startle
         # radii lie inside it: the tandem charge barely fragments, the standard one a little, the
         # thermobaric more and the fragmentation warhead most, out to the edge of the blast. (Stationary
         # soldiers go by explosionRadius alone: dead within 0.8 of it, startled beyond.)
         "explosionRadius": 9, "explosionMagnitude": 8,
         "penetrationDistances": [1.0, 0.6, 1.6, 0.3],
         "explosiveYields": [10, 16, 9, 14],
         "explosiveForces": [4, 7, 4, 6],
         "lethalFrags": [3, 5, 2, 7],
         "startleDistances": [6, 8, 4, 9],
         "droneDamages": [50, 60, 80, 35],
         "explosions": ["Explosion PG-7V", "Explosion TBG7V", "Explosion PG7VR", "Explosion OFG7"]},
        detonator_choice(),
        # The trail of the last seconds of flight, which the observation view replays after the strike.
        {"type": "DroneMovementReplay"},
    ],
    "children": [
        frame,
        rotor("Rotor FL", -0.14, 0.14, "#8a8f94"), rotor("Rotor FR", 0.14, 0.14, "#8a8f94"),
        rotor("Rotor BL", -0.14, -0.14, "#b5392a"), rotor("Rotor BR", 0.14, -0.14, "#b5392a"),
        {"name": "Nose", "position": [0, 0, 0.2]},
        {"name": "FPV Camera", "position": [0, 0.03, 0.28], "rotation": [-20, 0, 0],
         "components": [{"type": "Camera", "fieldOfView": 90, "nearClip": 0.05, "priority": 20, "videoFeed": True},
                        {"type": "SoundListener"}]},
    ] + warheads + detonators + [hud],
}
tpl = {"template": "Kamikaze Drone",
       "comment": "The player's FPV kamikaze drone with its HUD. Flown by the two sticks (keys W/S/A/D and the arrows, or a controller); the warhead table rows are indexed by the loadout's choice, 0 the default warhead.",
       "object": drone}
open(CONTENT + "/templates/drones/kamikaze-drone.json", "w").write(dumps(tpl) + "\n")

# The hangar's display model: the same airframe and a warhead, hovering with spinning rotors, no flight.
menu_warhead = dict(warheads[0])
menu_warhead.pop("active", None)
menu = {"template": "Menu Drone",
        "comment": "The kamikaze drone on show in the menu hangar: its airframe and default warhead, rotors spinning, hovering gently.",
        "object": {"name": "Menu Drone", "scale": [6, 6, 6], "components": [
            {"type": "MenuDrone", "rotor": [{"ref": "Rotor FL"}, {"ref": "Rotor FR"}, {"ref": "Rotor BL"}, {"ref": "Rotor BR"}],
             "rotorsSpeed": 1400, "rotateZ": True, "amplitude": 0.08, "period": 2.4},
            {"type": "SoundSource", "clip": "RotorHum", "loop": True, "playOnEnable": True, "volume": 0.25, "pitch": 0.8,
             "spatialBlend": 1, "minDistance": 2, "maxDistance": 30}],
          "children": [frame, rotor("Rotor FL", -0.14, 0.14, "#8a8f94"), rotor("Rotor FR", 0.14, 0.14, "#8a8f94"),
                       rotor("Rotor BL", -0.14, -0.14, "#b5392a"), rotor("Rotor BR", 0.14, -0.14, "#b5392a"), menu_warhead]}}
open(CONTENT + "/templates/drones/menu-drone.json", "w").write(dumps(menu) + "\n")

# The stand-in the observation view flies back along the last strike's trail: the airframe with spinning
# rotors, every warhead (the replay shows the one the drone carried), the chosen detonator, and a chase
# camera behind and above it along the FPV camera's line of sight, outranking the observation camera.
def spinning(r):
    r = json.loads(json.dumps(r))
    r["components"].append({"type": "Spinner", "axis": [0, 0, -1], "degreesPerSecond": 1400})
    return r
replay = {"template": "Replay Drone",
          "comment": "The kamikaze drone's stand-in in the observation view's replay, flown by its DroneMovementReplay along the trail a StrikeReplay hands it; the observation drone holds it, inactive until a replay.",
          "object": {"name": "Replay Drone", "active": False, "components": [
              {"type": "DroneMovementReplay"}, detonator_choice()],
            "children": [frame] + [spinning(rotor(n, x, z, c)) for n, x, z, c in (
                ("Rotor FL", -0.14, 0.14, "#8a8f94"), ("Rotor FR", 0.14, 0.14, "#8a8f94"),
                ("Rotor BL", -0.14, -0.14, "#b5392a"), ("Rotor BR", 0.14, -0.14, "#b5392a"))]
              + json.loads(json.dumps(warheads)) + json.loads(json.dumps(detonators)) + [
              {"name": "Replay Camera", "position": [0, -0.14, -0.95], "rotation": [-12, 0, 0],
               "components": [{"type": "Camera", "fieldOfView": 75, "nearClip": 0.05, "priority": 15}]}]}}
open(CONTENT + "/templates/drones/replay-drone.json", "w").write(dumps(replay) + "\n")
