# The rocket-launcher drone, its two rockets ("RPG26" index 0, "AT4" index 1) and the two loitering
# munitions ("SWITCHBLADE", "LANCET"). The launcher takes the kamikaze drone's HUD, sticks and rotors from
# kamikaze-drone.json (run gen_kamikaze_drone.py first), so the two airframes fly and read alike.
import copy, json, os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compact_json import dumps
CONTENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")
HUD, OUT = "#c8f7cf", "#0b140d"

kamikaze = json.load(open(os.path.join(CONTENT, "templates", "drones", "kamikaze-drone.json")))["object"]
def child(o, name):
    return next(c for c in o["children"] if c["name"] == name)
def component(o, kind):
    return next(c for c in o["components"] if c["type"] == kind)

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
def button(name, anchor, pos, size, text, method, active=True, color="#0b140d90"):
    # Large touch targets: well over the 48 px a thumb needs at 1080p.
    return widget(name, anchor=anchor, pos=pos, size=size, active=active, comps=[
        image(color, None, True), {"type": "Button", "onClick": [{"target": {"ref": "."}, "method": method}]}],
        children=[widget("Caption", **fill(), comps=[label(text, 30)])])
def slider(name, anchor, pos, caption, lo, hi, value):
    # A vertical slider: the value in degrees, the handle riding on the track.
    path = "HUD/" + name
    return widget(name, anchor=anchor, pos=pos, size=(64, 360), comps=[
        image("#c8f7cf30", None, True),
        {"type": "Slider", "minValue": lo, "maxValue": hi, "value": value, "direction": "BottomToTop",
         "fillRect": {"ref": path + "/Fill"}, "handleRect": {"ref": path + "/Handle"}}],
        children=[widget("Fill", **fill(), comps=[image("#c8f7cf50")]),
                  widget("Handle", size=(84, 40), comps=[image("#c8f7cfc0")]),
                  widget("Caption", pos=(0, -210), size=(200, 40), comps=[label(caption, 22)])])
def kill_feed(path):
    return widget("Kill Feed", anchor=(0, 1), pos=(420, -170), size=(700, 300), pivot=(0, 1), comps=[
        {"type": "KillFeed", "feed": {"ref": path}, "feedElement": {"ref": path + "/Line Template"}, "activationSpeed": 0.5}],
        children=[{"name": "Line Template", "active": False, "components": [
            {"type": "Widget", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "position": [0, 0], "size": [700, 44]},
            {"type": "TextLabel", "text": "", "font": "DejaVuSansMono", "fontSize": 32, "alignment": "Left", "color": "#ffffff",
             "useGradient": True, "gradientTopLeft": "#ffffff", "gradientTopRight": "#ffffff", "gradientBottomLeft": "#ffffff",
             "gradientBottomRight": "#ffffff", "outlineWidth": 2, "outlineColor": "#101010"},
            {"type": "KillFeedElement", "text": {"ref": path + "/Line Template"}}]}])
def mesh(*parts):
    return {"type": "MeshView", "parts": list(parts)}
def part(shape, size, pos=(0, 0, 0), color="#808080", rot=None):
    p = {"shape": shape, "size": list(size), "position": list(pos), "color": color}
    if rot: p["rotation"] = list(rot)
    return p

def write(name, comment, obj, file):
    open(os.path.join(CONTENT, "templates", "drones", file), "w").write(dumps({"template": name, "comment": comment, "object": obj}) + "\n")

# ---- rockets ----
# Index order is the store's: 0 "RPG26" (72 mm), 1 "AT4" (84 mm). Damage as the stronger kamikaze warheads;
# masses are the rockets' own, so the same launch impulse sends the lighter one faster.
ROCKETS = [
    {"item": "RPG26", "template": "Rocket RPG26", "calibre": 0.072, "length": 0.62, "mass": 1.8, "drag": 0.05,
     "damage": 70, "explosion": "Explosion PG-7V", "color": "#4c5a35", "penetration": 2.0, "yield": 7, "force": 2},
    {"item": "AT4", "template": "Rocket AT4", "calibre": 0.084, "length": 0.7, "mass": 2.4, "drag": 0.04,
     "damage": 90, "explosion": "Explosion PG7VR", "color": "#5b5a40", "penetration": 2.6, "yield": 8, "force": 3},
]
def rocket_model(r, pos=(0, 0, 0)):
    c, l = r["calibre"], r["length"]
    return [part("cylinder", (c * 0.7, l * 0.55, c * 0.7), (pos[0], pos[1], pos[2] - l * 0.1), "#3a3d33", (90, 0, 0)),
            part("cylinder", (c, l * 0.3, c), (pos[0], pos[1], pos[2] + l * 0.25), r["color"], (90, 0, 0)),
            part("cone", (c, l * 0.18, c), (pos[0], pos[1], pos[2] + l * 0.49), r["color"], (90, 0, 0)),
            part("box", (c * 2.2, c * 0.15, c * 0.6), (pos[0], pos[1], pos[2] - l * 0.37), "#2b2b2b"),
            part("box", (c * 0.15, c * 2.2, c * 0.6), (pos[0], pos[1], pos[2] - l * 0.37), "#2b2b2b")]
for r in ROCKETS:
    obj = {"name": r["template"], "components": [
        {"type": "RigidBody", "mass": r["mass"], "drag": r["drag"], "angularDrag": 2, "interpolate": True},
        {"type": "SphereShape", "radius": r["calibre"] * 0.8, "center": [0, 0, r["length"] * 0.45]},
        {"type": "RocketScript", "explosion": r["explosion"], "vehicleDamage": r["damage"],
         "penetrationOrigin": {"ref": "Nose"}, "penetrationDistance": r["penetration"],
         "explosiveYield": r["yield"], "explosiveForce": r["force"]},
        {"type": "Lifetime", "seconds": 20}],
        "children": [
            {"name": "Model", "components": [mesh(*rocket_model(r))]},
            {"name": "Nose", "position": [0, 0, r["length"] * 0.5]},
            {"name": "Exhaust", "position": [0, 0, -r["length"] * 0.45], "rotation": [0, 180, 0], "components": [
                {"type": "ParticleEmitter", "looping": True, "playOnStart": True, "duration": 1, "startLifetime": 0.35,
                 "startSpeed": 2, "startSize": 0.12, "emissionRate": 40, "coneAngle": 8, "additive": True,
                 "startColor": "#ffb040"}]}]}
    write(r["template"], "The %s rocket the launcher drone fires (launcher armament index %d): goes off on its first contact." %
          (r["item"], ROCKETS.index(r)), obj, "rocket-%s.json" % r["item"].lower())

# ---- the launcher drone ----
hud = copy.deepcopy(child(kamikaze, "HUD"))
hud["children"] = [c for c in hud["children"] if c["name"] not in ("Pitch Gauge", "Roll Gauge", "Mode")]
hud["children"] += [
    widget("Mode", anchor=(0.5, 0), pos=(0, 60), size=(300, 40), comps=[label("LAUNCHER", 24)]),
    button("Launch Button", (1, 0), (-620, 150), (220, 110), "FIRE", "LaunchRocket", color="#5a1a1290"),
    button("Next Button", (1, 0), (-620, 150), (220, 110), "NEXT", "SwitchToRecon", active=False),
    slider("Tube Slider", (1, 0.5), (-90, 60), "TUBES", 0, 40, 10),
    kill_feed("HUD/Kill Feed"),
]
script = copy.deepcopy(component(kamikaze, "DroneScript"))
keep = ["throttle_yaw_joystick", "pitch_roll_joystick", "lowBattery", "timer", "rotorSpeedUI", "networkUI", "batteryUI",
        "rotor", "thisCamera", "callsign", "audioSource1", "crosshairImage", "crosshairStripe", "tiltLine"]
launcher = {"type": "LauncherDrone", **{k: script[k] for k in keep},
            # A heavier airframe: more lift, gentler torques, and the Basic mode's levelling.
            "throttle_force": 26, "baseline_throttle": 2.6, "front_throttle": 9, "pitch_force": 1.2,
            "yaw_force": 1.4, "roll_force": 0.15, "roll_Stabilization_Force": 2.4, "pitch_Stabilization_Force": 1.5,
            "warheadModel": [{"ref": "Tubes/Load RPG26"}, {"ref": "Tubes/Load AT4"}],
            "rockets": [r["template"] for r in ROCKETS],
            "rocketOrigin_1": {"ref": "Tubes/Muzzle 1"}, "rocketOrigin_2": {"ref": "Tubes/Muzzle 2"},
            "rocketLaunchFX_1": [{"ref": "Tubes/Muzzle 1"}], "rocketLaunchFX_2": [{"ref": "Tubes/Muzzle 2"}],
            "rocketForce": 70, "blowBackForce": 0.12, "rocketsLeft": 2,
            "tubeTransform": {"ref": "Tubes"}, "pitchSlider": {"ref": "HUD/Tube Slider"},
            "launchButton": {"ref": "HUD/Launch Button"}, "nextButton": {"ref": "HUD/Next Button"},
            "killfeed": {"ref": "HUD/Kill Feed"}, "shotSound": "Gunshot"}

def rotor(name, x, z, color):
    r = copy.deepcopy(child(kamikaze, "Rotor FL"))
    r["name"], r["position"] = name, [x, 0.09, z]
    for p in r["components"][0]["parts"][1:]:
        p["color"], p["size"] = color, [0.34, 0.035, 0.006]
    return r
arms = []
for sx in (-1, 1):
    for sz in (-1, 1):
        arms.append(part("box", (0.03, 0.02, 0.3), (sx * 0.1, 0.03, sz * 0.1), "#202326", (0, 45 * sx * sz, 0)))
        arms.append(part("cylinder", (0.04, 0.04, 0.04), (sx * 0.2, 0.06, sz * 0.2), "#3a3d40"))
frame = {"name": "Frame", "components": [mesh(
    part("box", (0.14, 0.05, 0.24), (0, 0.03, 0), "#2c3026"),
    part("box", (0.1, 0.05, 0.14), (0, 0.08, -0.02), "#4b5a3a"),
    part("box", (0.04, 0.04, 0.04), (0, 0.04, 0.13), "#111111"),
    part("box", (0.24, 0.02, 0.03), (0, -0.04, 0.0), "#202326"),
    part("cylinder", (0.008, 0.12, 0.008), (0, 0.14, -0.1), "#111111", (-30, 0, 0)), *arms)]}
TUBE_X, TUBE_LEN, TUBE_R = 0.11, 0.8, 0.095
def tube(i, x):
    # The rocket sits in its tube; the muzzle lies clear of the airframe's collision sphere.
    return part("cylinder", (TUBE_R, TUBE_LEN, TUBE_R), (x, 0, 0.1), "#55603f", (90, 0, 0))
tubes = {"name": "Tubes", "position": [0, -0.16, 0], "rotation": [10, 0, 0], "children": [
    {"name": "Assembly", "components": [mesh(tube(1, -TUBE_X), tube(2, TUBE_X),
        part("box", (0.34, 0.03, 0.05), (0, 0.06, -0.15), "#202326"), part("box", (0.34, 0.03, 0.05), (0, 0.06, 0.3), "#202326"),
        part("box", (0.03, 0.08, 0.03), (0, 0.1, 0.05), "#202326"))]},
    *[{"name": "Load " + r["item"], "active": False, "components": [mesh(
        *rocket_model(r, (-TUBE_X, 0, 0.55)), *rocket_model(r, (TUBE_X, 0, 0.55)))]} for r in ROCKETS],
    *[{"name": "Muzzle %d" % (i + 1), "position": [x, 0, 0.78], "components": [
        {"type": "ParticleEmitter", "looping": False, "playOnStart": False, "duration": 0.15, "startLifetime": 0.2,
         "startSpeed": 3, "startSize": 0.12, "emissionRate": 0, "bursts": [{"time": 0, "count": 10}], "coneAngle": 20,
         "additive": True, "startColor": "#ffd070"}]} for i, x in enumerate((-TUBE_X, TUBE_X))]]}
cam = copy.deepcopy(child(kamikaze, "FPV Camera"))
# Ahead of the front rotors, so their blades stay out of the picture; the tubes show at the bottom.
cam["position"], cam["rotation"] = [0, 0.03, 0.42], [-10, 0, 0]
obj = {"name": "Launcher Drone", "tag": "Player", "layer": "Drone", "components": [
    {"type": "RigidBody", "mass": 1.6, "drag": 1, "angularDrag": 6},
    {"type": "SphereShape", "radius": 0.5},
    component(kamikaze, "SoundSource"), launcher],
    "children": [frame, rotor("Rotor FL", -0.2, 0.2, "#8a8f94"), rotor("Rotor FR", 0.2, 0.2, "#8a8f94"),
                 rotor("Rotor BL", -0.2, -0.2, "#b5392a"), rotor("Rotor BR", 0.2, -0.2, "#b5392a"),
                 tubes, cam, hud]}
write("Launcher Drone", "The rocket-launcher drone: flies like the kamikaze drone's Basic mode, fires its two rockets (FIRE, second tube first) along the tilting tubes (TUBES slider), then NEXT hands the view to the observation drone. Its own kill feed shows the rockets' hits.",
      obj, "launcher-drone.json")

# ---- the loitering munitions ----
def munition(name, length, span, body_color, wing_color, tandem, values):
    r = length * 0.06
    wings = []
    # Folding wings, unfolded: an X of four blades per wing set (the Lancet flies two sets in tandem).
    for z in ([length * 0.18, -length * 0.28] if tandem else [length * 0.05]):
        for angle in (45, 135):
            wings.append(part("box", (span, 0.012, length * 0.14), (0, 0, z), wing_color, (0, 0, angle)))
    if not tandem:  # the tail fins of a tube-launched munition
        for angle in (45, 135):
            wings.append(part("box", (span * 0.35, 0.01, length * 0.08), (0, 0, -length * 0.42), wing_color, (0, 0, angle)))
    model = [part("cylinder", (r * 2, length * 0.8, r * 2), (0, 0, 0), body_color, (90, 0, 0)),
             part("cone", (r * 2, length * 0.16, r * 2), (0, 0, length * 0.48), body_color, (90, 0, 0)),
             part("sphere", (r * 1.3, r * 1.3, r * 1.3), (0, -r * 0.6, length * 0.44), "#161616"),
             part("cylinder", (r * 1.2, length * 0.06, r * 1.2), (0, 0, -length * 0.43), "#2b2b2b", (90, 0, 0))] + wings
    box = "HUD/Target Box"
    corners = []
    for sx in (-1, 1):
        for sy in (-1, 1):
            corners.append(widget("Corner %s%s" % ("L" if sx < 0 else "R", "B" if sy < 0 else "T"), pos=(sx * 50, sy * 62), size=(28, 4), comps=[image(HUD)]))
            corners.append(widget("Corner %s%s Side" % ("L" if sx < 0 else "R", "B" if sy < 0 else "T"), pos=(sx * 62, sy * 50), size=(4, 28), comps=[image(HUD)]))
    hud = {"name": "HUD", "components": [{"type": "Canvas", "sortOrder": 10},
            {"type": "LancetUIBoxMovement", "uiObject": {"ref": box}, "minClampPosition": [-760, -380], "maxClampPosition": [760, 380]}],
           "children": [
        widget("Target Box", size=(128, 128), children=corners + [widget("Dot", size=(6, 6), comps=[image(HUD, "Circle")])]),
        widget("Name", anchor=(0.5, 1), pos=(0, -60), size=(400, 50), comps=[label(values["title"], 36)]),
        widget("Callsign", anchor=(0.5, 1), pos=(0, -108), size=(400, 40), comps=[label("", 26)]),
        widget("Hint", anchor=(0.5, 0), pos=(0, 60), size=(900, 40), comps=[label("TAP TO STEER", 24)]),
        button("Launch Button", (1, 0), (-200, 150), (260, 110), "LAUNCH", "Launch", color="#5a1a1290"),
        slider("Camera Slider", (1, 0.5), (-90, 60), "CAMERA", -10, 60, values["cameraPitch"]),
    ]}
    obj = {"name": name, "tag": "Player", "layer": "Drone", "components": [
        {"type": "RigidBody", "mass": values["mass"], "drag": values["drag"], "angularDrag": 4, "useGravity": False},
        {"type": "SphereShape", "radius": length * 0.3},
        {"type": "SoundSource", "clip": "Gunshot", "volume": 0.8},
        {"type": "Lancet", "launchForce": values["launchForce"], "acceleration": values["acceleration"],
         "maxTurnRate": 30, "turnSpeed": 5,
         "camera": {"ref": "Camera"}, "pitchSlider": {"ref": "HUD/Camera Slider"}, "launchButton": {"ref": "HUD/Launch Button"},
         "launchAudioSource": {"ref": "."}, "loopAudioSource": {"ref": "Motor"}, "fadeInDuration": 0.6,
         "explosion": values["explosion"], "vehicleDamage": values["damage"],
         "explosionRadius": values["radius"], "lethalFrag": values["lethal"], "startleDistance": values["startle"],
         "explosionMagnitude": 6, "penetrationOrigin": {"ref": "Nose"}, "penetrationDistance": values["penetration"],
         "explosiveYield": values["yield"], "explosiveForce": values["force"], "callsign": {"ref": "HUD/Callsign"}}],
        "children": [
            {"name": "Model", "components": [mesh(*model)]},
            {"name": "Nose", "position": [0, 0, length * 0.55]},
            {"name": "Motor", "position": [0, 0, -length * 0.45], "components": [
                {"type": "SoundSource", "clip": "RotorHum", "pitch": 1.7, "volume": 0}]},
            {"name": "Camera", "position": [0, -r, length * 0.5], "rotation": [values["cameraPitch"], 0, 0], "components": [
                {"type": "Camera", "fieldOfView": 80, "nearClip": 0.05, "priority": 20, "videoFeed": True}, {"type": "SoundListener"}]},
            hud]}
    return obj
SWITCHBLADE = {"title": "SWITCHBLADE", "mass": 2.5, "drag": 0.02, "launchForce": 14, "acceleration": 1.5, "damage": 60,
               "explosion": "Explosion PG-7V", "radius": 7, "lethal": 5, "startle": 12, "penetration": 1.2, "yield": 8, "force": 3,
               "cameraPitch": 15}
LANCET = {"title": "LANCET", "mass": 12, "drag": 0.01, "launchForce": 12, "acceleration": 1.2, "damage": 100,
          "explosion": "Explosion TBG7V", "radius": 9, "lethal": 7, "startle": 16, "penetration": 2.5, "yield": 12, "force": 5,
          "cameraPitch": 15}
write("Switchblade", "The SWITCHBLADE loitering munition: hangs at the launch point until LAUNCH, then flies faster and faster along its nose, turns toward each tap (30 degrees at the screen edge) and goes off on its first contact.",
      munition("Switchblade", 0.9, 0.55, "#59604a", "#3f4536", False, SWITCHBLADE), "switchblade.json")
write("Lancet", "The LANCET loitering munition: two X-shaped wing sets in tandem; hangs at the launch point until LAUNCH, then flies faster and faster along its nose, turns toward each tap (30 degrees at the screen edge) and goes off on its first contact.",
      munition("Lancet", 1.6, 0.9, "#6b6d5c", "#4a4c40", True, LANCET), "lancet.json")
