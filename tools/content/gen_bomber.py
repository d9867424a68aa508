# The bomber (dropper) drone, its four munitions ("VOG-25" index 0, "RGD-5" 1, "RKG-3" 2, "60mm" 3), their
# blasts and the dust their fragments raise, the two parked targets of the dropper missions, and the two
# dropper mission scenes "Dropper Field" and "Dropper Village" with three missions each. The bomber's
# sticks are the kamikaze drone's HUD sticks (run gen_kamikaze_drone.py first).
import copy, json, math, os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compact_json import dumps
CONTENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")
HUD, OUT = "#c8f7cf", "#0b140d"

kamikaze = json.load(open(os.path.join(CONTENT, "templates", "drones", "kamikaze-drone.json")))["object"]
def child(o, name):
    return next(c for c in o["children"] if c["name"] == name)

def widget(name, anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), comps=(), children=(), active=True, pivot=None, anchorMax=None):
    w = {"type": "Widget", "anchorMin": list(anchor), "anchorMax": list(anchorMax or anchor), "position": list(pos), "size": list(size)}
    if pivot: w["pivot"] = list(pivot)
    o = {"name": name, "components": [w] + list(comps)}
    if not active: o["active"] = False
    if children: o["children"] = list(children)
    return o
def label(text, size=30, align="Center", color=HUD):
    return {"type": "TextLabel", "text": text, "font": "DejaVuSansMono", "fontSize": size, "alignment": align,
            "color": color, "outlineWidth": 2, "outlineColor": OUT}
def image(color=HUD, sprite=None, hit=False):
    d = {"type": "Image", "color": color, "hitTestable": hit}
    if sprite: d["sprite"] = sprite
    return d
def fill():
    return {"anchor": (0, 0), "anchorMax": (1, 1), "size": (0, 0)}
def call(target, method, argument=None):
    c = {"target": {"ref": target}, "method": method}
    if argument is not None: c["argument"] = argument
    return c
def button(name, anchor, pos, size, text, calls, active=True, color="#0b140d90", children=(), font=30):
    # Large touch targets: well over the 48 px a thumb needs at 1080p.
    return widget(name, anchor=anchor, pos=pos, size=size, active=active, comps=[
        image(color, None, True), {"type": "Button", "onClick": list(calls)}],
        children=[widget("Caption", **fill(), comps=[label(text, font)])] + list(children))
def mesh(*parts, **extra):
    m = {"type": "MeshView", "parts": list(parts)}
    m.update(extra)
    return m
def part(shape, size, pos=(0, 0, 0), color="#808080", rot=None):
    p = {"shape": shape, "size": list(size), "position": list(pos), "color": color}
    if rot: p["rotation"] = list(rot)
    return p
def write_template(folder, file, name, comment, obj, base=None):
    t = {"template": name}
    if base: t["base"] = base
    t["comment"] = comment
    t["object"] = obj
    open(os.path.join(CONTENT, "templates", folder, file), "w").write(dumps(t) + "\n")

# ---- dust and blasts ----
write_template("effects", "dust-puff.json", "Dust Puff",
    "A puff of dust raised where a fragment strikes; the fragments' blast removes it after 5 s.",
    {"name": "Dust Puff", "components": [{"type": "ParticleEmitter", "looping": False, "playOnStart": True, "duration": 0.3,
        "startLifetime": 2.2, "startSpeed": 1.2, "startSize": 1.1, "emissionRate": 0, "bursts": [{"time": 0, "count": 6}],
        "coneAngle": 35, "startColor": "#8b7a5c", "gravity": -0.05,
        "colorOverLife": [{"time": 0, "color": "#9a8866c0"}, {"time": 1, "color": "#9a886600"}],
        "sizeOverLife": [{"time": 0, "value": 0.5}, {"time": 1, "value": 1.8}]}]})

# Index order is the loadout's. Damage is what an impact grenade deals a parked vehicle of 40-100 hit points;
# the lethal radius is 0.8 of the blast radius, startled out to it.
MUNITIONS = [
    {"item": "VOG-25", "template": "Grenade VOG-25", "flag": "isVog25", "mass": 0.25, "damage": 12, "radius": 5,
     "magnitude": 2, "blast": 2.5, "fireball": 2.2, "rays": 6},
    {"item": "RGD-5", "template": "Grenade RGD-5", "flag": "isRGD5", "mass": 0.31, "damage": 0, "radius": 7,
     "magnitude": 3, "blast": 3, "fireball": 2.6, "rays": 8},
    {"item": "RKG-3", "template": "Grenade RKG-3", "flag": "isRKG3", "mass": 1.07, "damage": 45, "radius": 4,
     "magnitude": 4, "blast": 3, "fireball": 3.0, "rays": 6},
    {"item": "60mm", "template": "Grenade 60mm", "flag": "is60mm", "mass": 1.36, "damage": 30, "radius": 9,
     "magnitude": 5, "blast": 4, "fireball": 3.6, "rays": 10},
]
for m in MUNITIONS:
    m["explosion"] = "Explosion " + m["item"]
    write_template("effects", "explosion-%s.json" % m["item"].lower(), m["explosion"],
        "Blast of the %s the bomber drops: the shared flash, fireball and smoke, sized to the charge, and fragments that raise dust where they land." % m["item"],
        {"name": m["explosion"], "components": [{"type": "BlastWave", "radius": m["blast"]},
            {"type": "ShrapnelFXScript", "dustEffect": "Dust Puff", "numberOfRaycasts": m["rays"], "raycastDistance": 10}],
         "children": [{"name": "Fireball", "components": [{"type": "ParticleEmitter", "startSize": m["fireball"], "coneAngle": 60, "startSpeed": 5}]}]},
        base="Explosion Base")

def munition_model(item):
    # Nose along +z: the finned munitions are steered nose-down while they fall.
    if item == "VOG-25":
        return [part("cylinder", (0.04, 0.07, 0.04), (0, 0, 0.02), "#9a8a4a", (90, 0, 0)),
                part("sphere", (0.04, 0.04, 0.04), (0, 0, 0.06), "#b2a060"),
                part("cylinder", (0.045, 0.08, 0.045), (0, 0, -0.05), "#d0d0c8", (90, 0, 0)),
                part("box", (0.09, 0.005, 0.04), (0, 0, -0.09), "#e0e0d8"), part("box", (0.005, 0.09, 0.04), (0, 0, -0.09), "#e0e0d8")]
    if item == "RGD-5":
        return [part("sphere", (0.058, 0.058, 0.075), (0, 0, 0), "#4e5a36"),
                part("cylinder", (0.022, 0.03, 0.022), (0, 0, 0.045), "#6f6f66", (90, 0, 0))]
    if item == "RKG-3":
        return [part("cylinder", (0.075, 0.14, 0.075), (0, 0, 0.07), "#3f4a30", (90, 0, 0)),
                part("cone", (0.075, 0.04, 0.075), (0, 0, 0.16), "#3f4a30", (90, 0, 0)),
                part("cylinder", (0.04, 0.2, 0.04), (0, 0, -0.09), "#55523f", (90, 0, 0)),
                part("cone", (0.09, 0.09, 0.09), (0, 0, -0.22), "#c8c2a8", (-90, 0, 0))]
    return [part("sphere", (0.06, 0.06, 0.2), (0, 0, 0.06), "#4b5535"),
            part("cylinder", (0.024, 0.14, 0.024), (0, 0, -0.1), "#5c5f4e", (90, 0, 0)),
            part("box", (0.09, 0.005, 0.05), (0, 0, -0.16), "#5c5f4e"), part("box", (0.005, 0.09, 0.05), (0, 0, -0.16), "#5c5f4e")]
SHAPES = {"VOG-25": 0.035, "RGD-5": 0.035, "RKG-3": 0.05, "60mm": 0.045}
for m in MUNITIONS:
    g = {"type": "GrenadeScript", m["flag"]: True, "explosion": m["explosion"], "explosionRadius": m["radius"],
         "explosionMagnitude": m["magnitude"], "vehicleDamage": m["damage"], "torqueAmount": 0.002 if m["item"] != "RGD-5" else 0.004,
         "torqueStrength": 0.02 * m["mass"]}
    children = [{"name": "Model", "components": [mesh(*munition_model(m["item"]))]}]
    if m["item"] == "RGD-5":
        # The safety pin and the lever spring off at the drop and fall on their own.
        pin = {"name": "Pin", "tag": "Grenade", "position": [0.028, 0, 0.055], "components": [
            mesh(part("cylinder", (0.022, 0.003, 0.022), (0, 0, 0), "#c0c0b8", (0, 0, 90))),
            {"type": "RigidBody", "mass": 0.005, "isKinematic": True, "drag": 0.5}, {"type": "SphereShape", "radius": 0.008}]}
        lever = {"name": "Lever", "tag": "Grenade", "position": [0.032, 0, 0.0], "components": [
            mesh(part("box", (0.006, 0.014, 0.09), (0, 0, 0), "#7a7a70")),
            {"type": "RigidBody", "mass": 0.02, "isKinematic": True, "drag": 0.5}, {"type": "BoxShape", "size": [0.006, 0.014, 0.09]}]}
        children += [pin, lever]
        g["rgd5_pins"] = [{"ref": "Pin"}, {"ref": "Lever"}]
    obj = {"name": m["template"], "tag": "Grenade", "components": [
        {"type": "RigidBody", "mass": m["mass"], "isKinematic": True, "drag": 0.05, "interpolate": True,
         # The fins damp the swing about the nose-down line; the RGD-5 has none and tumbles freely.
         "angularDrag": 0.5 if m["item"] == "RGD-5" else 6},
        {"type": "SphereShape", "radius": SHAPES[m["item"]]}, g, {"type": "Lifetime", "seconds": 60}], "children": children}
    fuse = ("goes off 4.2 s after release, or hands its fuse to a vehicle whose compartment it lands in" if m["item"] == "RGD-5"
            else "steers nose-down and goes off on its first contact, or kills a vehicle outright in its open compartment")
    write_template("drones", "grenade-%s.json" % m["item"].lower(), m["template"],
        "The %s the bomber drops (munition index %d): hangs kinematic on its hook until released; %s." % (m["item"], MUNITIONS.index(m), fuse),
        obj)

# ---- the bomber drone ----
NAMES = [m["item"] for m in MUNITIONS]
COLORS = ["#9a8a4a", "#4e5a36", "#3f4a30", "#4b5535"]
HOOKS = [(-0.16, 0.1), (0.16, 0.1), (-0.16, -0.1), (0.16, -0.1)]
kham = child(kamikaze, "HUD")
left_stick = copy.deepcopy(child(kham, "Left Stick"))
right_stick = copy.deepcopy(child(kham, "Right Stick"))
# D drops a munition, so the sticks keep off it: arrows move, Q/E yaw, W/S tilt the camera.
js = next(c for c in left_stick["components"] if c["type"] == "Joystick")
js.update({"upKeys": ["Up"], "downKeys": ["Down"], "leftKeys": ["Left"], "rightKeys": ["Right"]})
js = next(c for c in right_stick["components"] if c["type"] == "Joystick")
js.update({"upKeys": ["W"], "downKeys": ["S"], "leftKeys": ["Q"], "rightKeys": ["E"]})
crosshair = widget("Crosshair", size=(160, 160), children=[
    widget("Ring", size=(60, 60), comps=[image(HUD, "Ring")]),
    widget("V", pos=(0, 0), size=(3, 160), comps=[image("#c8f7cfa0")]),
    widget("H", pos=(0, 0), size=(160, 3), comps=[image("#c8f7cfa0")])])
def slot(k):
    x = -330 + 220 * k
    pictures = []
    for i, name in enumerate(NAMES):
        pictures.append(widget(name, size=(180, 120), active=False, comps=[image(COLORS[i] + "c0")], children=[
            widget("Name", pos=(0, -36), size=(180, 40), comps=[label(name, 26)]),
            widget("Shape", pos=(0, 18), size=(40, 60), comps=[image("#d8d8c8", "Circle" if name == "RGD-5" else None)])]))
    return button("Slot %d" % (k + 1), (0.5, 0), (x, 110), (200, 140), "", [call(".", "SelectSlot", k)], color="#0b140d70",
                  children=[widget("Highlight", size=(212, 152), active=False, comps=[image("#ffd16680", None)])] + pictures + [
                      widget("Number", anchor=(0, 1), pos=(18, -16), size=(30, 30), comps=[label(str(k + 1), 24)])])
hud = {"name": "HUD", "components": [{"type": "Canvas", "sortOrder": 10}], "children": [
    crosshair,
    widget("Mode", anchor=(0.5, 1), pos=(0, -60), size=(300, 40), comps=[label("BOMBER", 28)]),
    widget("Callsign", anchor=(0.5, 1), pos=(0, -104), size=(400, 40), comps=[label("", 26)]),
    left_stick, right_stick,
    *[slot(k) for k in range(4)],
    button("Drop Button", (1, 0), (-290, 600), (240, 110), "DROP", [call(".", "DropGrenade")], color="#5a1a1290"),
    widget("Zoom Slider", anchor=(1, 0.5), pos=(-90, 80), size=(64, 360), comps=[
        image("#c8f7cf30", None, True),
        {"type": "Slider", "minValue": 15, "maxValue": 75, "value": 20, "direction": "BottomToTop",
         "fillRect": {"ref": "HUD/Zoom Slider/Fill"}, "handleRect": {"ref": "HUD/Zoom Slider/Handle"}}],
        children=[widget("Fill", **fill(), comps=[image("#c8f7cf50")]),
                  widget("Handle", size=(84, 40), comps=[image("#c8f7cfc0")]),
                  widget("Caption", pos=(0, -210), size=(200, 40), comps=[label("ZOOM", 22)])]),
    widget("Crosshair Toggle", anchor=(1, 1), pos=(-250, -150), size=(72, 72), comps=[
        image("#0b140d70", None, True), {"type": "Toggle", "isOn": True, "checkmark": {"ref": "HUD/Crosshair Toggle/Check"}}],
        children=[widget("Check", size=(40, 40), comps=[image(HUD, "Ring")])]),
    button("Pause Button", (1, 1), (-110, -150), (180, 72), "PAUSE", [call(".", "PauseToggle")], font=26),
    widget("Kill Feed", anchor=(0, 1), pos=(60, -170), size=(700, 300), pivot=(0, 1), comps=[
        {"type": "KillFeed", "feed": {"ref": "HUD/Kill Feed"}, "feedElement": {"ref": "HUD/Kill Feed/Line Template"}, "activationSpeed": 0.5}],
        children=[{"name": "Line Template", "active": False, "components": [
            {"type": "Widget", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "position": [0, 0], "size": [700, 44]},
            {"type": "TextLabel", "text": "", "font": "DejaVuSansMono", "fontSize": 32, "alignment": "Left", "color": "#ffffff",
             "useGradient": True, "gradientTopLeft": "#ffffff", "gradientTopRight": "#ffffff", "gradientBottomLeft": "#ffffff",
             "gradientBottomRight": "#ffffff", "outlineWidth": 2, "outlineColor": "#101010"},
            {"type": "KillFeedElement", "text": {"ref": "HUD/Kill Feed/Line Template"}}]}]),
    widget("Pause", **fill(), active=False, comps=[image("#0b140dc0", None, True)], children=[
        widget("Title", pos=(0, 120), size=(600, 80), comps=[label("PAUSED", 56)]),
        button("Resume Button", (0.5, 0.5), (0, -20), (320, 100), "RESUME", [call(".", "PauseToggle")])]),
]}
arms, rotors = [], []
for i in range(6):
    a = math.radians(30 + 60 * i)
    x, z = 0.42 * math.sin(a), 0.42 * math.cos(a)
    arms.append(part("box", (0.035, 0.025, 0.42), (x / 2, 0.02, z / 2), "#202326", (0, math.degrees(a), 0)))
    arms.append(part("cylinder", (0.05, 0.05, 0.05), (x, 0.05, z), "#3a3d40"))
    r = copy.deepcopy(child(kamikaze, "Rotor FL"))
    r["name"], r["position"] = "Rotor %d" % (i + 1), [round(x, 3), 0.085, round(z, 3)]
    for p in r["components"][0]["parts"][1:]:
        p["color"], p["size"] = ("#b5392a" if z < 0 else "#8a8f94"), [0.36, 0.035, 0.006]
    rotors.append(r)
frame = {"name": "Frame", "components": [mesh(
    part("cylinder", (0.26, 0.07, 0.26), (0, 0.02, 0), "#2c3026"),
    part("box", (0.16, 0.06, 0.2), (0, 0.08, -0.02), "#4b5a3a"),
    part("box", (0.28, 0.02, 0.3), (0, -0.06, 0), "#202326"),
    part("box", (0.02, 0.16, 0.02), (-0.14, -0.13, 0.14), "#202326"), part("box", (0.02, 0.16, 0.02), (0.14, -0.13, 0.14), "#202326"),
    part("box", (0.02, 0.16, 0.02), (-0.14, -0.13, -0.14), "#202326"), part("box", (0.02, 0.16, 0.02), (0.14, -0.13, -0.14), "#202326"),
    part("box", (0.34, 0.015, 0.02), (0, -0.21, 0.14), "#202326"), part("box", (0.34, 0.015, 0.02), (0, -0.21, -0.14), "#202326"),
    *arms)]}
hooks = []
for k, (x, z) in enumerate(HOOKS):
    loads = [{"template": m["template"], "name": m["item"], "active": False, "position": [0, -0.02, 0], "rotation": [0, 0, 0]} for m in MUNITIONS]
    # Below the airframe's collision sphere, so a hanging (kinematic) munition never pushes the drone.
    hooks.append({"name": "Hook %d" % (k + 1), "position": [x, -0.36, z], "components": [
        mesh(part("box", (0.03, 0.03, 0.03), (0, 0.02, 0), "#111111"), part("box", (0.006, 0.15, 0.006), (0, 0.1, 0), "#111111"))],
        "children": loads})
bomber = {"type": "DropperDrone", "cameraZoomSlider": {"ref": "HUD/Zoom Slider"}, "Camera": {"ref": "Camera"},
          "throttle_joystick": {"ref": "HUD/Left Stick"}, "rotation_joystick": {"ref": "HUD/Right Stick"},
          "rotationForce": 1.4, "throttleForce": 15, "rotor": [{"ref": "Rotor %d" % (i + 1)} for i in range(6)],
          "rotorSpeed": 3000, "crosshair": {"ref": "HUD/Crosshair"}, "pause": {"ref": "HUD/Pause"},
          "crosshairToggle": {"ref": "HUD/Crosshair Toggle"},
          "selectionPic": [{"ref": "HUD/Slot %d/Highlight" % (k + 1)} for k in range(4)],
          "nadeIndex": [0, 0, 0, 0], "launchButton": {"ref": "HUD/Drop Button"}}
for k in range(4):
    bomber["dropSlot%d" % (k + 1)] = [{"ref": "Hook %d/%s" % (k + 1, n)} for n in NAMES]
    bomber["nadePicture%d" % (k + 1)] = [{"ref": "HUD/Slot %d/%s" % (k + 1, n)} for n in NAMES]
obj = {"name": "Bomber Drone", "tag": "Player", "layer": "Drone", "components": [
    # Holds the height it is placed at: no gravity and no vertical motion; it turns only about its up axis.
    {"type": "RigidBody", "mass": 3.2, "drag": 1.2, "angularDrag": 3, "useGravity": False, "freezePositionY": True,
     "freezeRotationX": True, "freezeRotationZ": True},
    {"type": "SphereShape", "radius": 0.32, "center": [0, 0.02, 0]},
    {"type": "SoundSource", "clip": "RotorHum", "loop": True, "playOnEnable": True, "volume": 0.35, "pitch": 0.8},
    bomber],
    "children": [frame, *rotors, *hooks,
                 {"name": "Camera", "position": [0, -0.08, 0.2], "rotation": [60, 0, 0], "components": [
                     {"type": "Camera", "fieldOfView": 55, "nearClip": 0.05, "priority": 20, "videoFeed": True}, {"type": "SoundListener"}]},
                 hud]}
write_template("drones", "bomber-drone.json", "Bomber Drone",
    "The bomber (dropper) hexacopter: holds its height, moves on the left stick (arrows), yaws and tilts its downward camera on the right (Q/E, W/S), "
    "zooms with ZOOM, and drops the selected hook's munition with DROP (or D). Four hooks, each showing the munition the loadout chose.",
    obj)

def write_scene(file, name, comment, objects):
    open(os.path.join(CONTENT, "scenes", file), "w").write(dumps({"scene": name, "comment": comment, "objects": objects}) + "\n")

SKY = {"name": "Sky", "rotation": [38.0, 35.0, 0.0], "components": [{"type": "Atmosphere", "fogStart": 150, "fogEnd": 900}, {"type": "SunLight", "shadowDistance": 120}]}
def ground(color="#6b7a45", size=400):
    return {"name": "Ground", "tag": "Ground", "layer": "Ground", "components": [
        # Two metres thick, so a munition falling at 25 m/s cannot pass through it between two physics steps.
        # Flat ground shades nothing but itself: it stays out of the shadow map.
        mesh(part("box", (size, 0.2, size), (0, -0.1, 0), color), castShadows=False), {"type": "BoxShape", "size": [size, 2, size], "center": [0.0, -1, 0.0]}]}

# ---- the parked targets ----
vehicle_base = json.load(open(os.path.join(CONTENT, "templates", "vehicles", "vehicle-base.json")))["object"]
def looks(o):
    # Only the meshes of a vehicle's own parts: the dropper mission's vehicles have no part damage model.
    out = {"name": o["name"]}
    for k in ("position", "rotation", "scale", "active"):
        if k in o: out[k] = o[k]
    comps = [c for c in o.get("components", []) if c["type"] == "MeshView"]
    if comps: out["components"] = comps
    kids = [looks(c) for c in o.get("children", []) if "template" not in c]
    kids = [k for k in kids if "components" in k or "children" in k]
    if kids: out["children"] = kids
    return out
TARGETS = [
    # type, template file, hull box (size, centre), open compartment (size, centre), hit points, reward
    {"type": "BMP-2", "file": "bmp-2.json", "flag": "bmp2", "hull": ((3.15, 1.5, 6.6), (0, 0.85, -0.4)),
     "collector": ((1.8, 0.3, 1.8), (0, 1.62, -1.9)), "health": 60, "reward": 700},
    {"type": "T-72", "file": "t-72.json", "flag": "t72", "hull": ((3.6, 1.4, 6.9), (0, 0.8, -0.3)),
     "collector": ((0.8, 0.3, 0.8), (0.35, 2.35, 0.2)), "health": 100, "reward": 1000},
]
for t in TARGETS:
    src = json.load(open(os.path.join(CONTENT, "templates", "vehicles", t["file"])))["object"]
    parts = [looks(c) for c in src["children"] if "template" not in c]
    parts = [p for p in parts if "components" in p or "children" in p]
    arrow = copy.deepcopy(child(vehicle_base, "Arrow"))
    arrow["position"] = child(src, "Arrow")["position"]
    fire = {"template": "Vehicle Fire", "name": "Explosion", "active": False, "position": child(src, "Fire 1")["position"]}
    (hs, hc), (cs, cc) = t["hull"], t["collector"]
    obj = {"name": "Parked " + t["type"], "tag": "Vehicle", "layer": "Vehicle", "components": [
        {"type": "RigidBody", "mass": 20000, "isKinematic": True},
        {"type": "BombedVehicle", "Health": t["health"], "Arrow": {"ref": "Arrow"}, "Explosion": {"ref": "Explosion"},
         "deathReward": t["reward"], t["flag"]: True}],
        "children": parts + [
            {"name": "Hull Shape", "tag": "Vehicle", "layer": "Vehicle", "position": list(hc), "components": [{"type": "BoxShape", "size": list(hs)}]},
            # The open hatch: a grenade landing here falls inside. The volume reaches 0.8 m above the roof, so
            # a munition falling at 25 m/s (half a metre per physics step) meets it before it can reach the
            # roof beside it in the same step; the dark opening is drawn at the roof.
            {"name": "Grenade Collector", "tag": "GrenadeCollector", "layer": "Vehicle", "position": list(cc), "components": [
                {"type": "BoxShape", "size": [cs[0], cs[1] + 0.8, cs[2]], "center": [0, 0.4, 0]},
                mesh(part("box", (cs[0] * 0.9, 0.02, cs[2] * 0.9), (0, cs[1] / 2 + 0.01, 0), "#141414"))]},
            arrow, fire]}
    write_template("vehicles", "parked-%s.json" % t["file"][:-5], "Parked " + t["type"],
        "A parked %s of the dropper missions: %d hit points for impact grenades, an open hatch (\"GrenadeCollector\") that kills it outright, %d for the kill." % (t["type"], t["health"], t["reward"]),
        obj)

# ---- the test scene ----
write_scene("bomber-test.json", "Bomber Test", "The bomber drone over flat ground with two parked vehicles and no mission: munitions only show their blasts.", [
    SKY, ground(), {"name": "FPV PP", "components": [{"type": "GlitchEffect"}]},
    {"template": "Parked BMP-2", "name": "BMP-2", "position": [0, 0, 12], "rotation": [0, 30, 0]},
    {"template": "Parked T-72", "name": "T-72", "position": [8, 0, 18], "rotation": [0, -20, 0]},
    {"template": "Bomber Drone", "name": "Bomber", "position": [0, 22, 0], "components": [
        {"type": "DropperDrone", "nadeIndex": [0, 1, 2, 3]}]},
])

# ---- the dropper mission scenes ----
MISSION = "/Dropper Mission"
DRONE = "/Bomber Drone"
def target(kind, name, pos, yaw):
    return {"template": "Parked " + kind, "name": name, "position": [pos[0], 0.02, pos[1]], "rotation": [0, yaw, 0],
            "components": [{"type": "BombedVehicle", "missionScript": {"ref": MISSION}}]}
def rifleman(name, pos, yaw):
    return {"template": "Stationary Rifleman", "name": name, "position": [pos[0], 0, pos[1]], "rotation": [0, yaw, 0],
            "components": [{"type": "StationarySoldier", "isDropper": True, "isKamikaze": False, "dropperMission": {"ref": MISSION}}]}
def trench(name, pos, length, yaw):
    # A dug trench: the dark cut in the ground, spoil heaped on both lips and sandbags on the front one.
    return {"name": name, "position": [pos[0], 0, pos[1]], "rotation": [0, yaw, 0], "children": [
        {"name": "Cut", "components": [mesh(part("box", (length, 0.04, 1.4), (0, 0.02, 0), "#3b3324"),
                                            part("box", (length + 0.6, 0.35, 0.6), (0, 0.17, 1.0), "#6d5f45"),
                                            part("box", (length + 0.6, 0.3, 0.6), (0, 0.15, -1.0), "#6d5f45"))]},
        *[{"template": "Sandbag Wall", "name": "Sandbags %d" % (i + 1), "position": [-length / 2 + 1.5 + 3 * i, 0, 1.5]}
          for i in range(max(1, int(length // 3)))]]}
def picture_row(name, counts, active=False):
    kids = []
    for i, (what, n) in enumerate(counts):
        kids.append(widget(what, anchor=(0, 1), pos=(30 + 210 * i, -40), size=(200, 60), pivot=(0, 1),
                           comps=[image("#0b140d90")], children=[widget("Text", **fill(), comps=[label("%d x %s" % (n, what), 24)])]))
    return widget(name, anchor=(0.5, 1), pos=(0, 0), size=(900, 80), active=active, children=kids)
def picker(k):
    path = "/Main Camera/Briefing/Loadout/Hook %d" % (k + 1)
    images = [widget(n, pos=(0, 10), size=(150, 90), active=(i == 0), comps=[image(COLORS[i] + "d0")], children=[
        widget("Shape", size=(34, 50), comps=[image("#d8d8c8", "Circle" if n == "RGD-5" else None)])]) for i, n in enumerate(NAMES)]
    return widget("Hook %d" % (k + 1), anchor=(0.5, 0.5), pos=(-330 + 220 * k, -10), size=(200, 260), comps=[
        image("#0b140d90"),
        {"type": "BomberArmamentIndividual", "name": {"ref": path + "/Name"}, "dropperMissionScript": {"ref": MISSION},
         "image_VOG25": {"ref": path + "/VOG-25"}, "image_RGD5": {"ref": path + "/RGD-5"}, "image_RKG3": {"ref": path + "/RKG-3"},
         "image_SixtyMM": {"ref": path + "/60mm"}, "allImages": [{"ref": path + "/" + n} for n in NAMES], "spotIndex": k}],
        children=[widget("Caption", anchor=(0.5, 1), pos=(0, -24), size=(200, 36), comps=[label("HOOK %d" % (k + 1), 24)]),
                  *images,
                  widget("Name", pos=(0, -62), size=(200, 40), comps=[label("VOG-25", 28)]),
                  button("Up", (1, 0.5), (-28, 10), (56, 90), ">", [call(path, "ScrollUp")], font=36),
                  button("Down", (0, 0.5), (28, 10), (56, 90), "<", [call(path, "ScrollDown")], font=36)])
def dropper_scene(file, name, scene_index, title, ground_color, scenery, missions, drone_at):
    maps = []
    for m, mission in enumerate(missions):
        maps.append({"name": "Map %d" % (m + 1), "active": False, "children": mission["props"] + [
            {"name": "Targets %d" % (m + 1), "children": mission["targets"]}]})
    def counts(mission):
        c = {}
        for t in mission["targets"]:
            kind = "INFANTRY" if t["template"] == "Stationary Rifleman" else t["template"][len("Parked "):]
            c[kind] = c.get(kind, 0) + 1
        return sorted(c.items())
    briefing = {"name": "Briefing", "components": [{"type": "Canvas", "sortOrder": 10}], "children": [
        widget("Title", anchor=(0.5, 1), pos=(0, -60), size=(1000, 60), comps=[label(title, 44)]),
        widget("Callsign", anchor=(0.5, 1), pos=(0, -112), size=(600, 40), comps=[label("", 28)]),
        widget("Target Pictures", anchor=(0.5, 1), pos=(0, -150), size=(900, 80), children=[
            picture_row("Targets %d" % (m + 1), counts(mission)) for m, mission in enumerate(missions)]),
        widget("Loadout", anchor=(0.5, 0.5), pos=(0, -60), size=(920, 300), comps=[image("#0b140d60")], children=[
            widget("Caption", anchor=(0.5, 1), pos=(0, 24), size=(600, 40), comps=[label("LOADOUT", 30)]),
            *[picker(k) for k in range(4)]]),
        button("Start Button", (0.5, 0), (0, 110), (360, 110), "START", [call(MISSION, "StartMission")], color="#5a1a1290"),
    ]}
    counters = [widget(n, anchor=(0, 1), pos=(150, -60 - 46 * i), size=(260, 44), comps=[label(n + ": 0", 30, "Left")])
                for i, n in enumerate(("Killed", "Damaged", "Left"))]
    objects = [SKY, ground(ground_color, 600), *scenery,
        {"name": "Data Carrier", "components": [{"type": "DataCarrier"}]},
        {"name": "FPV PP", "components": [{"type": "GlitchEffect"}]},
        {"name": "Main Camera", "position": [0, 45, -70], "rotation": [32, 0, 0], "components": [
            {"type": "Camera", "fieldOfView": 55, "priority": 0, "farClip": 1500}], "children": [briefing]},
        {"template": "Bomber Drone", "name": "Bomber Drone", "active": False, "position": list(drone_at), "children": [
            {"name": "HUD", "children": counters + [
                {"name": "Pause", "children": [button("Menu Button", (0.5, 0.5), (0, -140), (320, 100), "MAIN MENU", [call(MISSION, "MainMenu")])]}]}],
         "components": [{"type": "DropperDrone", "dropperMissionScript": {"ref": MISSION}}]},
        {"name": "End Screen", "active": False, "components": [{"type": "Canvas", "sortOrder": 50}], "children": [
            widget("Shade", **fill(), comps=[image("#05080690", None, True)]),
            widget("Title", pos=(0, 60), size=(900, 90), comps=[label("MISSION OVER", 64)]),
            widget("Timer", pos=(0, -30), size=(900, 60), comps=[label("LOADING DEBRIEF IN: 3", 36)])]},
        {"name": "Maps", "children": maps},
        {"name": "Dropper Mission", "components": [{"type": "DropperMissionScript",
            "mainCamera": {"ref": "/Main Camera"}, "drone": {"ref": DRONE}, "dataCarrier": {"ref": "/Data Carrier"},
            "callsign": {"ref": "/Main Camera/Briefing/Callsign"}, "killfeed": {"ref": DRONE + "/HUD/Kill Feed"},
            "killedText": {"ref": DRONE + "/HUD/Killed"}, "damagedText": {"ref": DRONE + "/HUD/Damaged"}, "leftText": {"ref": DRONE + "/HUD/Left"},
            "endScreen": {"ref": "/End Screen"}, "endScreenTimer": {"ref": "/End Screen/Timer"},
            # One grenade per hook.
            "nadesLeft": 4,
            "mapObject": [{"ref": "/Maps/Map %d" % (m + 1)} for m in range(len(missions))],
            "targetPics": [{"ref": "/Main Camera/Briefing/Target Pictures/Targets %d" % (m + 1)} for m in range(len(missions))],
            "missionVehicles": [{"ref": "/Maps/Map %d/Targets %d" % (m + 1, m + 1)} for m in range(len(missions))],
            "sceneIndex": scene_index}]},
    ]
    write_scene(file, name, "Dropper mission scene %d: %s. The bomber hovers over each mission's parked vehicles and dug-in infantry with one munition per hook." % (scene_index + 1, title), objects)

def tree(kind, name, x, z, yaw=0):
    return {"template": kind, "name": name, "position": [x, 0, z], "rotation": [0, yaw, 0]}
FIELD_SCENERY = [{"name": "Scenery", "children": [
    *[tree("Broadleaf Tree", "Tree %d" % (i + 1), x, z) for i, (x, z) in enumerate(
        [(-40, 30), (-46, 38), (-38, 52), (44, 20), (50, 34), (46, 60), (-20, 80), (24, 86)])],
    *[tree("Bush", "Bush %d" % (i + 1), x, z) for i, (x, z) in enumerate([(-12, 18), (14, 26), (-30, 60), (30, 50)])],
    {"name": "Field Rows", "components": [mesh(*[part("box", (80, 0.05, 1.2), (0, 0.03, -20 - 4 * i), "#7d8a4c") for i in range(6)])]}]}]
FIELD_MISSIONS = [
    {"props": [trench("Trench", (0, 40), 15, 0), {"template": "Ammo Boxes", "name": "Ammo", "position": [9, 0, 38]}],
     "targets": [rifleman("Rifleman 1", (-5, 40), 180), rifleman("Rifleman 2", (0, 40.3), 170), rifleman("Rifleman 3", (5, 39.8), 190),
                 target("BMP-2", "BMP-2", (14, 44), 80)]},
    {"props": [{"template": "Wooden Crate", "name": "Crate 1", "position": [-4, 0, 30]}, {"template": "Wooden Crate", "name": "Crate 2", "position": [-3, 0, 31.5]}],
     "targets": [target("BMP-2", "BMP-2 1", (-8, 34), 10), target("BMP-2", "BMP-2 2", (6, 36), -15), target("T-72", "T-72", (0, 48), 90)]},
    {"props": [trench("Trench", (-12, 56), 12, 20)],
     "targets": [target("T-72", "T-72", (2, 40), 0), target("BMP-2", "BMP-2", (10, 46), 0),
                 rifleman("Rifleman 1", (-15, 56), 200), rifleman("Rifleman 2", (-10, 57.5), 200)]},
]
dropper_scene("dropper-field.json", "Dropper Field", 0, "BOMBER: FARMLAND", "#6b7a45", FIELD_SCENERY, FIELD_MISSIONS, (0, 28, 20))

VILLAGE_SCENERY = [{"name": "Scenery", "children": [
    {"template": "Ruined House", "name": "House 1", "position": [-26, 0, 46], "rotation": [0, 10, 0]},
    {"template": "Ruined House", "name": "House 2", "position": [28, 0, 62], "rotation": [0, -80, 0]},
    *[{"template": "Brick Wall", "name": "Yard Wall %d" % (i + 1), "position": [-14 + 4 * i, 0, 28], "rotation": [0, 0, 0]} for i in range(7)],
    *[tree("Pine Tree", "Pine %d" % (i + 1), x, z) for i, (x, z) in enumerate([(-50, 20), (-44, 70), (52, 28), (48, 84), (-8, 96), (20, 100)])],
    # The river and its bridge: the deck is solid, so a munition striking it goes off there.
    {"name": "River", "components": [mesh(part("box", (600, 0.04, 14), (0, 0.02, 80), "#3d5560"), castShadows=False)]},
    {"name": "Bridge", "tag": "Ground", "layer": "Ground", "position": [6, 0, 80], "components": [
        mesh(part("box", (7, 0.5, 18), (0, 0.25, 0), "#6a6458"), part("box", (0.3, 0.9, 18), (-3.4, 0.7, 0), "#57524a"),
             part("box", (0.3, 0.9, 18), (3.4, 0.7, 0), "#57524a")),
        {"type": "BoxShape", "size": [7, 0.5, 18], "center": [0, 0.25, 0]}]}]}]
VILLAGE_MISSIONS = [
    {"props": [{"template": "Ammo Boxes", "name": "Ammo", "position": [-2, 0, 38]}, {"template": "Wooden Crate", "name": "Crate", "position": [3, 0, 40]}],
     "targets": [target("BMP-2", "BMP-2 1", (-8, 36), 0), target("BMP-2", "BMP-2 2", (0, 44), 90), target("T-72", "T-72", (9, 36), 180)]},
    {"props": [{"template": "Sandbag Wall", "name": "Sandbags %d" % (i + 1), "position": [-30 + 3 * i, 0, 40]} for i in range(3)],
     "targets": [rifleman("Rifleman 1", (-29, 42), 170), rifleman("Rifleman 2", (-25, 43), 190), rifleman("Rifleman 3", (-22, 48), 160),
                 rifleman("Rifleman 4", (-30, 50), 200)]},
    {"props": [],
     "targets": [target("T-72", "T-72 1", (6, 66), 0), target("BMP-2", "BMP-2 1", (6, 56), 0), target("BMP-2", "BMP-2 2", (6, 46), 0),
                 rifleman("Rifleman 1", (1, 60), 90)]},
]
dropper_scene("dropper-village.json", "Dropper Village", 1, "BOMBER: OUTSKIRTS", "#6f7548", VILLAGE_SCENERY, VILLAGE_MISSIONS, (0, 30, 18))
