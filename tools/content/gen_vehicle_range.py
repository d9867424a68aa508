"""The player-driven vehicles and their range: the "Attack Helicopter" and its "Helicopter Rocket"
templates, and the "Vehicle Range" scene with the helicopter, a T-72 driven as the player's tank (commander
and gunner views with zoom steps), an HMMWV driven from the driver's seat, targets, the tank's lap posts and
the car's marker, the seat buttons and the pause menu. Low-poly, flat-shaded, from primitive meshes."""
import json, math, os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import *
from compact_json import dumps

HUD = "#c8f7cf"
OUT = "#0b140d"
OLIVE, DARK, GLASS, METAL, BLACK = "#5a6440", "#3d4430", "#2a3a44", "#6d7072", "#1b1d1e"


def widget(name, anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), comps=(), children=(), active=True, pivot=None):
    w = {"type": "Widget", "anchorMin": list(anchor), "anchorMax": list(anchor), "position": list(pos), "size": list(size)}
    if pivot:
        w["pivot"] = list(pivot)
    o = {"name": name, "components": [w] + list(comps)}
    if not active:
        o["active"] = False
    if children:
        o["children"] = list(children)
    return o


def label(text, size=30, align="Center", color=HUD):
    return {"type": "TextLabel", "text": text, "font": "DejaVuSansMono", "fontSize": size, "alignment": align,
            "color": color, "outlineWidth": 2, "outlineColor": OUT}


def image(color=HUD, sprite=None, hit=False):
    d = {"type": "Image", "color": color, "hitTestable": hit}
    if sprite:
        d["sprite"] = sprite
    return d


def button(name, anchor, pos, size, text, target, method, arg=None):
    call = {"target": ref(target), "method": method}
    if arg is not None:
        call["argument"] = arg
    return widget(name, anchor=anchor, pos=pos, size=size, comps=[image("#0b140d90", None, True), {"type": "Button", "onClick": [call]}],
                  children=[widget("Caption", size=size, comps=[label(text, 26)])])


def stick(path, name, anchor, pos, up, down, left, right, controller):
    return widget(name, anchor=anchor, pos=pos, size=(340, 340), comps=[
        image("#c8f7cf38", "Ring", True),
        {"type": "Joystick", "handle": ref(path + "/" + name + "/Handle"), "handleRange": 0.8,
         "upKeys": up, "downKeys": down, "leftKeys": left, "rightKeys": right, "controllerStick": controller},
    ], children=[widget("Handle", size=(120, 120), comps=[image("#c8f7cf90", "Circle")])])


# ---------------------------------------------------------------- the helicopter

def blade(i):
    # The blade's span is its local +z and its local y the rotor axis, so the droop (about x) bends the
    # tip down and the angle of attack (about z) feathers it.
    # At rest the blades stand at 45 degrees to the nose, so none droops across the pilot's view.
    return obj("Blade %d" % (i + 1), rot=(0, 45 + 90 * i, 0), comps=[mesh([
        part("box", (0.34, 0.05, 5.6), (0, 0, 3.1), DARK),
        part("box", (0.36, 0.06, 0.3), (0, 0, 5.8), "#c9a54a")])])


def pod(name, x):
    parts = [part("cylinder", (0.46, 1.7, 0.46), (x, 0.62, 0.55), DARK, rot=(90, 0, 0), seg=8),
             part("cylinder", (0.36, 0.04, 0.36), (x, 0.62, 1.41), BLACK, rot=(90, 0, 0), seg=8)]
    return parts


def helicopter_template():
    body = [
        part("box", (1.3, 1.4, 4.2), (0, 1.25, 0.2), OLIVE),               # fuselage
        part("box", (1.1, 1.0, 1.4), (0, 1.05, 2.9), OLIVE, rot=(12, 0, 0)),  # nose
        part("box", (0.5, 0.4, 0.7), (0, 0.7, 3.5), DARK),                 # chin sensor
        part("cylinder", (0.34, 0.5, 0.34), (0, 0.45, 3.55), BLACK, rot=(90, 0, 0), seg=6),
        part("box", (1.0, 0.75, 2.3), (0, 2.15, 1.6), GLASS, rot=(-6, 0, 0)),  # tandem canopy
        part("box", (1.2, 0.6, 1.6), (0, 2.2, -0.7), DARK),                # engine housing
        part("cylinder", (0.3, 0.7, 0.3), (0, 2.7, 0.2), METAL, seg=8),    # mast
        part("cylinder", (0.7, 0.25, 0.7), (0, 3.0, 0.2), METAL, seg=8),   # hub
        part("box", (0.5, 0.55, 5.2), (0, 1.55, -4.3), OLIVE),             # tail boom
        part("box", (0.14, 1.7, 1.0), (0, 2.3, -6.7), OLIVE, rot=(-20, 0, 0)),  # fin
        part("box", (2.2, 0.08, 0.7), (0, 1.6, -5.9), OLIVE),              # stabiliser
        part("box", (3.4, 0.12, 0.8), (0, 0.95, 0.5), OLIVE),              # stub wings
        part("box", (0.12, 0.1, 3.6), (-0.9, 0.05, 0.3), BLACK),           # skids
        part("box", (0.12, 0.1, 3.6), (0.9, 0.05, 0.3), BLACK),
        part("box", (0.1, 0.6, 0.1), (-0.8, 0.35, 1.2), BLACK, rot=(0, 0, -15)),
        part("box", (0.1, 0.6, 0.1), (0.8, 0.35, 1.2), BLACK, rot=(0, 0, 15)),
        part("box", (0.1, 0.6, 0.1), (-0.8, 0.35, -0.7), BLACK, rot=(0, 0, -15)),
        part("box", (0.1, 0.6, 0.1), (0.8, 0.35, -0.7), BLACK, rot=(0, 0, 15)),
    ] + pod("Left Pod", -1.45) + pod("Right Pod", 1.45)
    H = "HUD"
    hud = {"name": "HUD", "components": [{"type": "Canvas", "sortOrder": 10}], "children": [
        stick("Cockpit/HUD", "Left Stick", (0, 0), (260, 260), ["W"], ["S"], ["A"], ["D"], 0),
        stick("Cockpit/HUD", "Right Stick", (1, 0), (-260, 260), ["Up"], ["Down"], ["Left"], ["Right"], 1),
        button("Fire Button", (1, 0), (-260, 520), (200, 80), "FIRE", ".", "LaunchRocket"),
        button("Engine Button", (0, 0), (260, 520), (200, 80), "ENGINE", ".", "StartEngine"),
        widget("Hint", anchor=(0.5, 1), pos=(0, -150), size=(900, 40),
               comps=[label("E ENGINE   W/S COLLECTIVE   A/D YAW   ARROWS CYCLIC   R FIRE", 22)]),
        widget("Droop", active=False, comps=[{"type": "Slider", "minValue": -30, "maxValue": 30}]),
        widget("AOA", active=False, comps=[{"type": "Slider", "minValue": -30, "maxValue": 30}]),
    ]}
    muzzle_fx = lambda: {"type": "ParticleEmitter", "playOnStart": False, "looping": False, "duration": 0.15,
                         "startLifetime": 0.4, "startSpeed": 5, "startSize": 0.7, "startColor": [0.85, 0.8, 0.75, 0.8],
                         "emissionRate": 0, "bursts": [{"time": 0, "count": 10}], "maxParticles": 20, "coneAngle": 15,
                         "drag": 2.0, "additive": False}
    rotor = obj("Rotor", pos=(0, 3.1, 0.2), rot=(-90, 0, 0), children=[
        obj("Blade Frame", rot=(90, 0, 0), children=[blade(i) for i in range(4)])])
    tail_rotor = obj("Tail Rotor", pos=(-0.2, 2.4, -6.8), comps=[mesh([
        part("box", (0.08, 2.0, 0.18), (0, 0, 0), DARK), part("box", (0.08, 0.18, 2.0), (0, 0, 0), DARK),
        part("cylinder", (0.2, 0.1, 0.2), (0, 0, 0), METAL, rot=(0, 0, 90), seg=6)])])
    cockpit = obj("Cockpit", children=[
        obj("Pilot Camera", pos=(0, 2.15, 1.0), comps=[{"type": "Camera", "fieldOfView": 70},
                                                       {"type": "SoundListener"}]),
        hud,
    ])
    stick_mesh = lambda: [mesh([part("box", (0.05, 0.45, 0.05), (0, 0.22, 0), BLACK),
                                part("box", (0.09, 0.12, 0.09), (0, 0.46, 0), DARK)])]
    dust = obj("Downwash Dust", pos=(0, 0, 0), comps=[{
        "type": "ParticleEmitter", "playOnStart": False, "looping": True, "startLifetime": 2.2, "startSpeed": 7,
        "startSize": 3.0, "startColor": [0.66, 0.6, 0.46, 0.45], "emissionRate": 40, "maxParticles": 160,
        "coneAngle": 80, "drag": 1.2, "additive": False}])
    heli = obj("Attack Helicopter", tag="Player", comps=[
        {"type": "RigidBody", "mass": 40, "drag": 0.25, "angularDrag": 3, "centerOfMass": [0, 1.0, 0]},
        box_shape((1.4, 1.5, 5.4), (0, 1.3, 0.6)),
        box_shape((2.0, 0.2, 3.6), (0, 0.1, 0.3)),
        box_shape((0.5, 0.6, 5.2), (0, 1.55, -4.3)),
        mesh(body),
        {"type": "SoundSource", "clip": "RotorHum", "loop": True, "playOnEnable": True, "volume": 0.5, "pitch": 0.35},
        {"type": "Helicopter", "thrust_yaw_joystick": ref("Cockpit/HUD/Left Stick"),
         "pitch_roll_joystick": ref("Cockpit/HUD/Right Stick"), "rotor": ref("Rotor"), "tailRotor": ref("Tail Rotor"),
         "rotorBlade": [ref("Rotor/Blade Frame/Blade %d" % (i + 1)) for i in range(4)],
         "rotorDroop": ref("Cockpit/HUD/Droop"), "rotorAOA": ref("Cockpit/HUD/AOA"), "rb": ref("."),
         "maxLiftForce": 500, "maxYawTorque": 150, "stabilizationStrengthPitch": 20, "stabilizationStrengthRoll": 12,
         "flightSticks": [ref("Stick Rear"), ref("Stick Front")], "collective": ref("Collective"),
         "sensitivity": 1, "roll_force": 14, "pitch_force": 60, "rocket": "Helicopter Rocket",
         "rocketOrigin_1": ref("Muzzle Left"), "rocketOrigin_2": ref("Muzzle Right"),
         "rocketLaunchFX_1": [ref("Muzzle Left")], "rocketLaunchFX_2": [ref("Muzzle Right")],
         "rocketForce": 400, "blowBackForce": 4, "rocketsLeft": 38, "audioSource1": ref("Gun Sound"),
         "shotSound": "Gunshot", "playerCamera": ref("Cockpit/Pilot Camera"), "canLook": True},
        {"type": "RotorDownwashDust", "helicopter": ref("."), "dustParticles": ref("Downwash Dust"),
         "groundLayers": 1 << 10, "helicopterScript": ref(".")},
    ], children=[
        rotor, tail_rotor, cockpit, dust,
        obj("Stick Rear", pos=(0, 1.3, 1.2), comps=stick_mesh()),
        obj("Stick Front", pos=(0, 1.3, 2.3), comps=stick_mesh()),
        obj("Collective", pos=(-0.45, 1.35, 1.0), rot=(-30, 0, 0), comps=[mesh([part("box", (0.05, 0.05, 0.5), (0, 0, 0.25), BLACK)])]),
        obj("Muzzle Left", pos=(-1.45, 0.62, 1.5), comps=[muzzle_fx()]),
        obj("Muzzle Right", pos=(1.45, 0.62, 1.5), comps=[muzzle_fx()]),
        obj("Gun Sound", comps=[{"type": "SoundSource", "volume": 0.8}]),
    ])
    return {"template": "Attack Helicopter",
            "comment": "The player's attack helicopter: main and tail rotor, four drooping blades, tandem cockpit with sticks and collective, two rocket pods, the two-stick HUD and the downwash dust.",
            "object": heli}


def rocket_template():
    return {"template": "Helicopter Rocket",
            "comment": "An unguided rocket from the helicopter's pods: goes off on any contact, deals no damage.",
            "object": obj("Helicopter Rocket", comps=[
                mesh([part("cylinder", (0.1, 1.0, 0.1), (0, 0, 0), "#8a8d78", rot=(90, 0, 0), seg=6),
                      part("box", (0.3, 0.02, 0.12), (0, 0, -0.45), DARK), part("box", (0.02, 0.3, 0.12), (0, 0, -0.45), DARK)],
                     emissive=[0.9, 0.5, 0.2]),
                {"type": "SphereShape", "radius": 0.08},
                {"type": "RigidBody", "mass": 5, "drag": 0.02, "useGravity": True},
                {"type": "Rocket", "explosion": "Explosion PG-7V"},
                {"type": "Lifetime", "seconds": 8}])}


# ---------------------------------------------------------------- the scene

HELI_PAD = (0.0, 0.0)
TANK_AT = (-40.0, 20.0)
CAR_AT = (40.0, 20.0)
CAR_MARKER = (40.0, 110.0)
# The tank's lap: posts at the corners of a 40 m square north of its start, driven round anticlockwise.
LAP = [(-40.0, 40.0), (-80.0, 40.0), (-80.0, 80.0), (-40.0, 80.0)]
TARGETS = [("Target T-72", "T-72", (-40.0, 150.0), 180), ("Target BMP-2", "BMP-2", (0.0, 160.0), 160),
           ("Target M113", "M113", (50.0, 170.0), 200)]


def player_tank():
    x, z = TANK_AT
    p = "/Player Tank"
    return obj("Player Tank", template="T-72", pos=(x, 0.02, z), rot=(0, 0, 0), comps=[
        {"type": "TankVehicle", "ISDRIVABLE": False, "isShooter": False, "maxSpeed": 12},
        {"type": "Vehicle", "isTest": True},
        {"type": "Tank", "maxMotorTorque": 2400, "isShooter": True,
         "leftTrackWheels": [ref(p + "/Drive Right %d" % i) for i in range(1, 7)],
         "rightTrackWheels": [ref(p + "/Drive Left %d" % i) for i in range(1, 7)],
         "turretBody": ref(p), "forcePoint": ref(p + "/Turret/Gun/Muzzle"), "blowbackForce": 20000,
         "particleSystems": [ref(p + "/Turret/Gun/Muzzle")], "turret": ref(p + "/Turret"), "barrel": ref(p + "/Turret/Gun"),
         "bulletTemplate": "Tank Shell", "barrelExit": ref(p + "/Turret/Gun/Muzzle"), "bulletSpeed": 2500,
         "camera": ref(p + "/Turret/Crew/Gunner Camera"), "missileTemplate": "Guided Missile",
         "launchPoint": ref(p + "/Turret/Missile Rail"), "ATGMTarget": ref("/Target T-72"),
         "exhaustSmoke": ref(p + "/Exhaust"),
         "commanderCamera": ref(p + "/Turret/Crew/Commander Camera"), "turretCamera": ref(p + "/Turret/Crew/Gunner Camera"),
         "commanderCameraZooms": [65, 45, 30], "turretCameraZooms": [40, 20, 10],
         "range": 200, "hitMask": (1 << 8) | (1 << 10), "firePoint": ref(p + "/Turret/Gun/Muzzle"),
         "muzzleFlash": ref(p + "/Turret/Gun/Muzzle"), "hitEffectMG": "Explosion Base"}], children=[
        obj("Arrow", active=False),
        obj("Turret", children=[
            obj("Gun", children=[obj("Muzzle", pos=(0, 0, 5.2), comps=[{
                "type": "ParticleEmitter", "playOnStart": False, "looping": False, "duration": 0.2,
                "startLifetime": 0.5, "startSpeed": 6, "startSize": 1.2, "startColor": [0.8, 0.78, 0.74, 0.8],
                "emissionRate": 0, "bursts": [{"time": 0, "count": 14}], "maxParticles": 30, "coneAngle": 20,
                "drag": 2.0, "additive": False}])]),
            obj("Missile Rail", pos=(0.0, 1.8, 3.0)),
            obj("Crew", children=[
                obj("Commander Camera", pos=(0.0, 3.2, -6.5), rot=(12, 0, 0), comps=[{"type": "Camera", "fieldOfView": 65}]),
                obj("Gunner Camera", pos=(0.5, 1.0, 0.9), active=False, comps=[{"type": "Camera", "fieldOfView": 40}]),
                {"name": "Tank HUD", "components": [{"type": "Canvas", "sortOrder": 10}], "children": [
                    widget("Hint", anchor=(0.5, 1), pos=(0, -150), size=(1100, 40),
                           comps=[label("W A S D DRIVE   ARROWS TURRET   SPACE GUN   M MISSILE   1 GUNNER  2 COMMANDER  X ZOOM", 22)]),
                    widget("Reticle", size=(40, 40), comps=[image(HUD, "Ring")])]}])])])


def player_car():
    x, z = CAR_AT
    p = "/Car"
    return obj("Car", template="HMMWV", pos=(x, 0.02, z), comps=[
        {"type": "VehicleAI", "maxSpeed": 22},
        {"type": "Vehicle", "isTest": True},
        {"type": "ManualVehicleControl", "frontDriverW": ref(p + "/Drive Wheel 1 Left"), "frontPassengerW": ref(p + "/Drive Wheel 1 Right"),
         "rearDriverW": [ref(p + "/Drive Wheel 2 Left")], "rearPassengerW": [ref(p + "/Drive Wheel 2 Right")],
         "frontDriverT": ref(p + "/Wheel 1 Left"), "frontPassengerT": ref(p + "/Wheel 1 Right"),
         "rearDriverT": [ref(p + "/Wheel 2 Left")], "rearPassengerT": [ref(p + "/Wheel 2 Right")],
         "maxSteerAngle": 30, "motorForce": 1200, "brakeForce": 6000,
         "driverCamera": ref(p + "/Driver Seat/Camera Pivot/Driver Camera"), "cameraPivot": ref(p + "/Driver Seat/Camera Pivot")}],
        children=[obj("Arrow", active=False), obj("Driver Seat", children=[
            obj("Camera Pivot", pos=(-0.45, 2.55, 0.3), children=[
                obj("Driver Camera", comps=[{"type": "Camera", "fieldOfView": 70}])]),
            {"name": "Car HUD", "components": [{"type": "Canvas", "sortOrder": 10}], "children": [
                widget("Hint", anchor=(0.5, 1), pos=(0, -150), size=(900, 40),
                       comps=[label("W/S THROTTLE   A/D STEER   B BRAKE   MOUSE LOOK", 22)])]}])])


def post(name, x, z, color="#d8c040", h=3.0):
    return obj(name, pos=(x, 0, z), comps=[mesh([part("cylinder", (0.35, h, 0.35), (0, h / 2, 0), color, seg=6),
                                                  part("box", (1.2, 0.4, 0.06), (0, h - 0.3, 0), "#c0402a")])])


def scene():
    objects = [
        obj("Sky", rot=(40, 30, 0), comps=[{"type": "Atmosphere", "fogStart": 200, "fogEnd": 1100},
                                           {"type": "SunLight", "shadowDistance": 140}]),
        obj("Ground", tag="Ground", layer="Ground", comps=[
            mesh([part("box", (800, 0.2, 800), (0, -0.1, 0), "#6b7a45"),
                  part("box", (24, 0.02, 24), (0, 0.01, 0), "#7c7a6a"),
                  part("cylinder", (14, 0.03, 14), (0, 0.02, 0), "#e8e0c8", seg=24),
                  part("cylinder", (12, 0.04, 12), (0, 0.025, 0), "#7c7a6a", seg=24),
                  part("box", (8, 0.02, 160), (CAR_AT[0], 0.012, 80), "#7d6a4d")], castShadows=False),
            box_shape((800, 0.2, 800), (0, -0.1, 0))]),
        obj("Attack Helicopter", template="Attack Helicopter", pos=(HELI_PAD[0], 0.3, HELI_PAD[1])),
        player_tank(),
        player_car(),
        obj("Car Marker", pos=(CAR_MARKER[0], 0, CAR_MARKER[1]), comps=[mesh([
            part("cylinder", (6, 0.05, 6), (0, 0.03, 0), "#e0a030", seg=16),
            part("cylinder", (0.3, 5, 0.3), (0, 2.5, 0), "#e0a030", seg=6),
            part("box", (1.6, 1.0, 0.06), (0.8, 4.4, 0), "#c0402a")])]),
    ]
    objects += [post("Lap Post %d" % (i + 1), x, z) for i, (x, z) in enumerate(LAP)]
    objects += [obj(n, template=t, pos=(x, 0.02, z), rot=(0, yaw, 0)) for n, t, (x, z), yaw in TARGETS]
    seats = [ref("/Attack Helicopter/Cockpit"), ref("/Player Tank/Turret/Crew"), ref("/Car/Driver Seat")]
    objects.append(obj("Seats", comps=[{"type": "VehicleSeats", "views": seats, "helicopter": ref("/Attack Helicopter"),
                                         "tank": ref("/Player Tank"), "car": ref("/Car")}]))
    objects.append({"name": "Range HUD", "components": [{"type": "Canvas", "sortOrder": 15}], "children": [
        button("Helicopter Seat", (0.5, 1), (-230, -100), (210, 56), "HELICOPTER  7", "/Seats", "Select", 0),
        button("Tank Seat", (0.5, 1), (0, -100), (210, 56), "TANK  8", "/Seats", "Select", 1),
        button("Car Seat", (0.5, 1), (230, -100), (210, 56), "CAR  9", "/Seats", "Select", 2)]})
    objects.append({"template": "Pause Menu", "name": "Pause Menu",
                    "children": [{"name": "Settings Panel", "components": [{"type": "SavedSettings"}]}]})
    return {"scene": "Vehicle Range",
            "comment": "Fly the attack helicopter, drive the tank round its lap posts and the car to its marker, and shoot at the parked targets. Keys 7, 8, 9 or the seat buttons change vehicle; the pause menu leads back to the menu.",
            "objects": objects}


for rel, data in [("templates/vehicles/attack-helicopter.json", helicopter_template()),
                  ("templates/vehicles/helicopter-rocket.json", rocket_template()),
                  ("scenes/vehicle-range.json", scene())]:
    with open(os.path.join(CONTENT, rel), "w") as f:
        f.write(dumps(data) + "\n")
