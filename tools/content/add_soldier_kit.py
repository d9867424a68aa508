#!/usr/bin/env python3
"""Adds the soldiers to the match (run after add_match_kit.py, and again after it):

- the networked soldier "MP-Soldier" (templates/soldiers/mp-soldier.json): a capsule mover with the
  player's record; first-person arms with the four firearms (index 0 the AK-74 rifle, 1 the M870 pump
  shotgun, 2 the Saiga-12 shotgun, 3 the SA-7 launcher with its seeker), shown to the owner only; a
  third-person body with the same four firearms and a name tag, shown to the others; the soldier HUD
  (movement stick, fire, reload, crouch, jump and medkit buttons, ammunition, compass, hit marker) and
  the death and respawn screens;
- the launcher's networked missile "SA-7 Rocket" (templates/soldiers/sa-7-rocket.json);
- in "Multiplayer 1": the soldier loadout panel (firearm choice and SPAWN), the scoreboard on the
  "Game Manager" with its two columns and line template, the wounded and killed screen effects;
- in "Menu": the contents of the "Match Debrief" panel.

Everything it added before is replaced, so it can run again.
"""
import json
import math
import os

from common import CONTENT, ref, part, mesh
from compact_json import dumps

SCENE = os.path.join(CONTENT, "scenes", "multiplayer-1.json")
MENU = os.path.join(CONTENT, "scenes", "menu.json")
TEMPLATES = os.path.join(CONTENT, "templates", "soldiers")

TEXT = "#e8efe9"
PANEL = [0.04, 0.08, 0.05, 0.72]
BUTTON = [0.12, 0.2, 0.14, 0.9]
OLIVE, DARK, STEEL, WOOD, SKIN = "#4b5320", "#2c301d", "#3a3d40", "#6b4a2b", "#c69c7b"

# What the others' soldier search and the firearms' rays see.
GROUND = ["Default", "Ground", "Bricks", "Vehicle"]
SHOOTING = ["Default", "Ground", "Bricks", "Vehicle", "Drone", "Soldier"]

FIREARMS = ["AK-74", "M870", "Saiga-12", "SA-7"]


def widget(anchor, pos, size, pivot=None):
    w = {"type": "Widget", "anchorMin": list(anchor), "anchorMax": list(anchor), "position": list(pos),
         "size": list(size)}
    if pivot:
        w["pivot"] = list(pivot)
    return w


def fill():
    return {"type": "Widget", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}


def label(name, text, pos, size, font_size, anchor=(0.5, 0.5), color=TEXT, align="Center", active=None):
    o = {"name": name, "components": [widget(anchor, pos, size),
         {"type": "TextLabel", "text": text, "fontSize": font_size, "alignment": align, "color": color}]}
    if active is not None:
        o["active"] = active
    return o


def button(name, text, pos, size, calls, anchor=(0.5, 0.5), extra=None, active=None):
    comps = [widget(anchor, pos, size), {"type": "Image", "color": BUTTON}]
    comps.append(extra if extra else {"type": "Button", "onClick": calls})
    o = {"name": name, "components": comps,
         "children": [{"name": "Text", "components": [fill(), {"type": "TextLabel", "text": text,
                                                               "fontSize": 30, "color": TEXT}]}]}
    if active is not None:
        o["active"] = active
    return o


def call(target, method, argument=None, component=None):
    b = {"target": ref(target), "method": method}
    if argument is not None:
        b["argument"] = argument
    if component:
        b["component"] = component
    return b


def animator(states, params=("X", "Y"), back_to="Idle"):
    """An animation player whose one-off states fall back to `back_to` when they end."""
    rows = [{"name": back_to}]
    transitions = []
    for name, length in states:
        rows.append({"name": name, "length": length, "loop": False})
        transitions.append({"from": name, "to": back_to, "exitTime": 1})
    return {"type": "AnimationState", "parameters": [{"name": p, "type": "float"} for p in params],
            "states": rows, "defaultState": back_to, "transitions": transitions}


# ---- the firearms ----

def rifle_model():
    return [part("box", [0.06, 0.08, 0.42], [0, 0, 0.1], STEEL), part("box", [0.05, 0.06, 0.22], [0, -0.01, -0.2], WOOD),
            part("box", [0.04, 0.14, 0.06], [0, -0.1, 0.08], DARK, rot=[12, 0, 0]),
            part("cylinder", [0.022, 0.3, 0.022], [0, 0.02, 0.45], DARK, rot=[90, 0, 0])]


def shotgun_model(pump):
    p = [part("cylinder", [0.04, 0.56, 0.04], [0, 0.02, 0.22], STEEL, rot=[90, 0, 0]),
         part("box", [0.06, 0.08, 0.26], [0, -0.01, -0.02], DARK), part("box", [0.05, 0.07, 0.26], [0, -0.03, -0.26], WOOD)]
    if pump:
        p.append(part("cylinder", [0.06, 0.16, 0.06], [0, -0.03, 0.22], WOOD, rot=[90, 0, 0]))
    else:
        p.append(part("box", [0.05, 0.16, 0.08], [0, -0.12, 0.06], DARK))
    return p


def launcher_model():
    return [part("cylinder", [0.08, 1.3, 0.08], [0, 0, 0.15], OLIVE, rot=[90, 0, 0]),
            part("box", [0.04, 0.14, 0.05], [0, -0.1, 0.05], DARK), part("box", [0.1, 0.1, 0.12], [-0.07, 0.03, 0.2], DARK)]


MODELS = [rifle_model(), shotgun_model(True), shotgun_model(False), launcher_model()]

# name, kind, magazine, rate, recoil, damage, spread, pellets, range, reload half/end, extra fields
FIREARM_DATA = [
    ("AK-74", "rifle", 30, 600, 2, 12, 1.2, 1, 150, 1.1, 2.3, {"isAuto": True}),
    ("M870", "shotgun", 6, 75, 6, 10, 3, 8, 60, 0.5, 0.6, {"isShotgun": True, "isPumpAction": True, "isSemi": True}),
    ("Saiga-12", "shotgun", 8, 240, 5, 9, 3.5, 6, 60, 1.2, 2.6, {"isShotgun": True, "isSemi": True}),
    ("SA-7", "launcher", 1, 30, 4, 0, 0, 1, 0, 1.5, 3, {"isRocket": True}),
]


# The report of each kind of firearm, and its handling sounds (WeaponSounds: the magazine's out and in, or
# the pump's back and forward, the bolt, one shell going in).
GUNSHOT = {"rifle": "Gunshot", "shotgun": "ShotgunBlast", "pump": "ShotgunBlast", "launcher": "LauncherLaunch"}
HANDLING = {"clack": ["MagazineOut", "MagazineIn"], "tshk": ["PumpBack", "PumpForward"],
            "aimClick": ["UiClick", "UiClick"], "bolt": "BoltRack", "singleBullet": "ShellIn"}


def arms(i):
    """The first-person firearm `i` with its arms, under the player camera."""
    name, kind, mag, rate, recoil, damage, spread, pellets, rng, half, end, extra = FIREARM_DATA[i]
    path = "Camera Holder/Player Camera/" + name
    hud = "HUD"
    w = {"type": "Weapon", "Name": name, "weaponExternal": ref("Body/Firearms/" + name),
         "hitEffect": "Dust Puff", "particlesLocal": [ref(path + "/Muzzle")], "maxAmmo": mag, "currentAmmo": mag,
         "fireRate": rate, "recoilStrength": recoil, "weaponIcon": ref(hud + "/Icons/" + name),
         "weaponName": ref(hud + "/Firearm"), "cameraShotAnimationName": "Shot", "shootingMask": SHOOTING,
         "playerCamera": ref("Camera Holder/Player Camera"), "shootRange": rng, "reloadHalfTime": half,
         "reloadEndTime": end, "spreadAngle": spread, "pelletCount": pellets, "damage": damage,
         "handsAnimator": ref(path), "cameraAnimator": ref("Camera Holder/Player Camera"),
         "bodyAnimator": ref("Body"), "soldierMP": ref("."), "PV": ref("."), "shotSource": ref(path),
         "gunshot": GUNSHOT[kind], "ammo": ref(hud + "/Ammo")}
    w.update(extra)
    states = [("Shot", 0.8 if extra.get("isPumpAction") else (2.5 if kind == "launcher" else 0.12)),
              ("Reload", 0.6 if extra.get("isPumpAction") else end), ("Jump", 0.5)]
    if extra.get("isPumpAction"):
        states.append(("Reload Cycle", 0.6))
    comps = [animator(states), w, {"type": "SoundSource", "spatialBlend": 0},
             dict({"type": "WeaponSounds", "reload": ref(path)}, **HANDLING)]

    def sound(method):
        return call(path, method, component="WeaponSounds")

    # The jump's push-off, heard by the soldier himself (his body, which plays it for the others, is hidden).
    cues = [{"state": "Jump", "time": 0, "calls": [call(".", "PlayJumpingSound")]}]
    if extra.get("isPumpAction"):
        cues.append({"state": "Shot", "time": 0.3, "calls": [sound("PullOut")]})
        cues.append({"state": "Shot", "time": 0.45, "calls": [call(path, "Shotgun_EjectCasing")]})
        cues.append({"state": "Shot", "time": 0.6, "calls": [sound("PullDown")]})
        cues.append({"state": "Shot", "time": 0.95, "calls": [call(path, "CanShoot")]})
        for state in ("Reload", "Reload Cycle"):
            cues.append({"state": state, "time": 0.5, "calls": [sound("PlaySingleBulletLoad")]})
            cues.append({"state": state, "time": 0.95, "calls": [call(path, "Shotgun_CheckAmmo"), call(path, "CanShoot")]})
    else:
        if kind == "launcher":
            cues.append({"state": "Shot", "time": 0.95, "calls": [call(path, "CanShoot")]})
        # A magazine (or, for the launcher, a fresh tube) out and in, then the bolt; the clack list starts
        # again with every reload.
        cues.append({"state": "Reload", "time": 0, "calls": [sound("ResetIndex")]})
        cues.append({"state": "Reload", "time": 0.2, "calls": [sound("PlaySound")]})
        cues.append({"state": "Reload", "time": 0.7, "calls": [sound("PlaySound")]})
        if kind != "launcher":
            cues.append({"state": "Reload", "time": 0.88, "calls": [sound("PlayBolt")]})
    comps.append({"type": "AnimationCues", "cues": cues})
    children = [{"name": "Model", "components": [mesh(MODELS[i])]},
                {"name": "Left Hand", "position": [-0.02, -0.06, 0.3 if kind != "launcher" else 0.35],
                 "components": [mesh([part("box", [0.08, 0.07, 0.12], [0, 0, 0], SKIN),
                                      part("box", [0.09, 0.09, 0.4], [-0.06, -0.05, -0.22], OLIVE, rot=[0, -20, 0])])]},
                {"name": "Right Hand", "position": [0.02, -0.1, -0.05],
                 "components": [mesh([part("box", [0.08, 0.07, 0.12], [0, 0, 0], SKIN),
                                      part("box", [0.09, 0.09, 0.4], [0.07, -0.05, -0.2], OLIVE, rot=[0, 20, 0])])]},
                {"name": "Muzzle", "position": [0, 0.02, 0.62 if kind != "launcher" else 0.8],
                 "components": [{"type": "ParticleEmitter", "looping": False, "playOnStart": False, "duration": 0.05,
                                 "startLifetime": 0.06, "startSpeed": 1, "startSize": 0.12, "emissionRate": 0,
                                 "bursts": [{"time": 0, "count": 4}], "startColor": [1, 0.8, 0.4, 1]}]}]
    if kind == "rifle":
        children.append({"name": "Magazine", "position": [0, -0.12, 0.16],
                         "components": [mesh([part("box", [0.04, 0.16, 0.07], [0, 0, 0], DARK, rot=[-15, 0, 0])])]})
        w["bulletsModel"] = ref(path + "/Magazine")
    if extra.get("isShotgun"):
        children.append({"name": "Eject", "position": [0.04, 0.03, 0.02],
                         "components": [{"type": "ParticleEmitter", "looping": False, "playOnStart": False,
                                         "duration": 0.05, "startLifetime": 0.5, "startSpeed": 2, "startSize": 0.03,
                                         "emissionRate": 0, "bursts": [{"time": 0, "count": 1}], "startColor": [0.7, 0.1, 0.1, 1]}]})
        w["shotgunEject"] = ref(path + "/Eject")
    if kind == "launcher":
        children.append({"name": "Rocket Spawn", "position": [0, 0, 0.9]})
        w["rocketSpawn"] = ref(path + "/Rocket Spawn")
        w["manpads"] = ref(path)
        comps.append({"type": "MANPADSLockOn", "lockStartPosition": ref(path + "/Rocket Spawn"), "lockOnAngle": 30,
                      "lockOnRange": 200, "lockOnTime": 3, "droneLayer": ["Drone"], "obstructionLayer": GROUND,
                      "lockingSound": ref(path + "/Locking"), "lockedSound": ref(path + "/Locked"), "weapon": ref(path)})
        children.append({"name": "Locking", "components": [{"type": "SoundSource", "clip": "SeekerGrowl", "loop": True,
                                                             "spatialBlend": 0, "volume": 0.5}]})
        children.append({"name": "Locked", "components": [{"type": "SoundSource", "clip": "SeekerLock", "loop": True,
                                                            "spatialBlend": 0, "volume": 0.5}]})
    return {"name": name, "active": False, "position": [0.22, -0.2, 0.35], "components": comps, "children": children}


# ---- the third-person body ----

# The paces' rounds (two steps each) and how far the legs swing and the body bobs and leans in them.
PACES = {"Walk": (1.0, 22, 0.03, 0), "Run": (0.66, 34, 0.05, 8), "Crouch Walk": (1.3, 12, 0.015, 0)}
HIP = 0.86  # the hip's height, about which the legs swing
# Down on the right knee: the left thigh forward and its shin upright, the right thigh straight down and its
# shin along the ground behind; the body lowered until the knee touches and leaning a little forward. The
# kneeling figure stands 1.4 m, the crouching capsule's height, with its eyes where the owner's view is.
THIGH = 0.43
KNEEL = {"Left": (-80, 80), "Right": (10, 80)}  # (thigh, shin) in degrees, forward is negative
KNEEL_LEAN = 10
KNEEL_DROP = round(HIP - THIGH * math.cos(math.radians(KNEEL["Right"][0])) - 0.07, 3)


def leg(side, x):
    """A leg from the hip down: the thigh swings about the hip in the paces' rounds (forward is -x
    rotation) and the shin bends at the knee as the leg comes forward, and both fold to kneel."""
    sign = -1 if side == "Left" else 1
    kneel_thigh, kneel_shin = KNEEL[side]

    def turn(*keys):
        return [{"time": t, "rotation": [a, 0, 0]} for t, a in keys]

    def clip(name, keys, loop=False):
        return {"name": name, "loop": loop, "animatePosition": False, "keys": turn(*keys)}

    thigh = [clip("Idle", [(0, 0)]), clip("Crouched", [(0, kneel_thigh)]),
             clip("CrouchDown", [(0, 0), (0.3, kneel_thigh)]), clip("CrouchUp", [(0, kneel_thigh), (0.3, 0)])]
    shin = [clip("Idle", [(0, 0)]), clip("Crouched", [(0, kneel_shin)]),
            clip("CrouchDown", [(0, 0), (0.3, kneel_shin)]), clip("CrouchUp", [(0, kneel_shin), (0.3, 0)])]
    for name, (length, swing, _, _) in PACES.items():
        crouching = name == "Crouch Walk"
        base = kneel_thigh if crouching else 0
        knee = kneel_shin if crouching else 0
        a = sign * swing
        thigh.append(clip(name, [(0, base + a), (length / 2, base - a), (length, base + a)], loop=True))
        # The left leg comes forward in the round's second half, the right one in its first.
        bend = swing * 1.5
        swinging = 0.75 if side == "Left" else 0.25
        keys = [(0, knee), (length * (swinging - 0.25), knee), (length * swinging, knee + bend),
                (length * (swinging + 0.25), knee), (length, knee)]
        shin.append(clip(name, sorted(set(keys)), loop=True))
    shin_part = {"name": side + " Shin", "position": [0, -THIGH, 0],
                 "components": [mesh([part("box", [0.13, 0.42, 0.15], [0, -0.21, 0], OLIVE),
                                      part("box", [0.16, 0.1, 0.26], [0, -HIP + THIGH + 0.05, 0.04], DARK)]),
                                {"type": "KeyframeAnimation", "clips": shin, "defaultClip": "Idle"}]}
    return {"name": side + " Leg", "position": [x, HIP, 0],
            "components": [mesh([part("box", [0.14, THIGH, 0.16], [0, -THIGH / 2, 0], OLIVE)]),
                           {"type": "KeyframeAnimation", "clips": thigh, "defaultClip": "Idle"}],
            "children": [shin_part]}


def figure_clips():
    """The body's own bob and lean in each pace, and its rest pose. As a foot lands the legs stand widest
    and the body sits lowest, by what the swing takes off a leg's height, so the feet keep to the ground."""
    down = {"position": [0, -KNEEL_DROP, 0], "rotation": [KNEEL_LEAN, 0, 0]}
    clips = [{"name": "Idle", "keys": [{"time": 0}]}, {"name": "Crouched", "keys": [dict(time=0, **down)]},
             {"name": "CrouchDown", "keys": [{"time": 0}, dict(time=0.3, **down)]},
             {"name": "CrouchUp", "keys": [dict(time=0, **down), {"time": 0.3}]}]
    for name, (length, swing, bob, lean) in PACES.items():
        drop = round(HIP * (1 - math.cos(math.radians(swing))), 3)
        base, tilt = (KNEEL_DROP, KNEEL_LEAN) if name == "Crouch Walk" else (0, lean)
        keys = [{"time": t * length / 4, "position": [0, (bob if t % 2 else -drop) - base, 0],
                 "rotation": [tilt, 0, 0]} for t in range(5)]
        clips.append({"name": name, "loop": True, "keys": keys})
    return {"type": "KeyframeAnimation", "clips": clips, "defaultClip": "Idle"}


def body():
    parts = [part("box", [0.34, 0.22, 0.22], [0, 0.95, 0], OLIVE), part("box", [0.4, 0.55, 0.26], [0, 1.3, 0], OLIVE),
             part("box", [0.42, 0.3, 0.3], [0, 1.35, 0], DARK), part("sphere", [0.22, 0.24, 0.22], [0, 1.72, 0], SKIN),
             part("sphere", [0.26, 0.16, 0.27], [0, 1.8, 0], OLIVE),
             part("box", [0.12, 0.5, 0.12], [-0.27, 1.3, 0.12], OLIVE, rot=[-60, 0, 0]),
             part("box", [0.12, 0.5, 0.12], [0.27, 1.3, 0.12], OLIVE, rot=[-60, 0, 0])]
    # The others' copy of a soldier keeps the pace his stream shows, so they see and hear him walk and run.
    anim = add_paces(animator([("Shot", 0.12), ("Reload", 2), ("Jump", 0.5), ("CrouchDown", 0.3), ("CrouchUp", 0.3)],
                              params=("X", "Y", "Spine")), crouched="Crouched")
    external = []
    for i, name in enumerate(FIREARMS):
        external.append({"name": name, "active": False, "position": [0.2, 1.35, 0.35],
                         "components": [mesh(MODELS[i])]})
    # The legs start each round of a pace with the body's state (and stand straight again in "Idle").
    legs = [{"state": state, "time": 0,
             "calls": [call(path, "Play", state, component="KeyframeAnimation")
                       for side in ("Left", "Right")
                       for path in ("Body/%s Leg" % side, "Body/%s Leg/%s Shin" % (side, side))]}
            for state in ("Idle", "Crouched", "CrouchDown", "CrouchUp", *PACES)]
    # The others hear a soldier's jump and steps through his body (the owner through his arms and view).
    cues = {"type": "AnimationCues",
            "cues": [{"state": "Jump", "time": 0, "calls": [call(".", "PlayJumpingSound")]}] + footstep_cues() + legs}
    return {"name": "Body", "components": [anim, figure_clips(), mesh(parts), cues],
            "children": [leg("Left", -0.1), leg("Right", 0.1), {"name": "Firearms", "children": external}]}


def name_tag():
    return {"name": "Name Tag", "active": False, "position": [0, 2.25, 0],
            "components": [{"type": "Canvas", "worldSpace": True, "size": [400, 70], "metresPerUnit": 0.0035},
                           {"type": "UIFaceCameraWorldSpace"}],
            "children": [label("Text", "", [0, 0], [400, 70], 40, color="#f0e6c8")]}


# ---- the soldier's HUD ----

# Each firearm's outline for the HUD, in rectangles (x, y, width, height) about the icon's centre, muzzle to
# the right: stock, receiver, barrel, and a magazine, a pump or a grip.
ICON_SHAPES = {
    "AK-74": [(-78, 0, 44, 14), (-22, 2, 70, 16), (42, 5, 64, 5), (-2, -13, 14, 22), (-40, -11, 9, 16)],
    "M870": [(-80, 0, 40, 14), (-32, 3, 58, 14), (40, 6, 84, 6), (34, -2, 34, 10), (-48, -10, 9, 14)],
    "Saiga-12": [(-80, 0, 38, 14), (-28, 3, 64, 16), (40, 6, 72, 7), (-4, -13, 20, 20), (-44, -11, 9, 16)],
    "SA-7": [(0, 2, 180, 14), (92, 2, 12, 20), (-22, -12, 10, 16), (-36, 14, 18, 8), (10, -11, 22, 8)],
}


def firearm_icon(name):
    """The carried firearm's outline, shown beside its name (one at a time)."""
    parts = [{"name": "Part %d" % i, "components": [widget((0.5, 0.5), (x, y), (w, h)),
                                                     {"type": "Image", "color": [0.9, 0.92, 0.94, 0.85]}]}
             for i, (x, y, w, h) in enumerate(ICON_SHAPES[name])]
    return {"name": name, "active": False, "components": [widget((0.5, 0.5), (0, 0), (200, 40))],
            "children": parts}


def hud():
    icons = [firearm_icon(name) for name in FIREARMS]
    stick = {"name": "Move Stick", "components": [widget((0, 0), (260, 260), (320, 320)),
                                                  {"type": "Image", "color": [1, 1, 1, 0.12]},
                                                  {"type": "Joystick", "handle": ref("HUD/Move Stick/Handle")}],
             "children": [{"name": "Handle", "components": [widget((0.5, 0.5), (0, 0), (130, 130)),
                                                            {"type": "Image", "color": [1, 1, 1, 0.3]}]}]}
    fire = button("Fire", "FIRE", [-220, 300], [220, 220], None, anchor=(1, 0),
                  extra={"type": "TriggerButton", "soldier": ref(".")})

    def soldier_button(name, text, pos, method, size=(170, 100)):
        return button(name, text, pos, size, [call(".", method, component="SoldierMP")], anchor=(1, 0))

    # The strip is two units a degree, slid left by twice the heading: a heading's mark sits at twice
    # its degrees, with a quarter turn more either side so the ends never show a gap.
    points = ["N", "NE", "E", "SE", "S", "SW", "W", "NW"]
    marks = [label("%s %d" % (points[j % 8], j * 45), points[j % 8], [90 * j, 0], [80, 36], 24)
             for j in range(-2, 11)]
    compass = {"name": "Compass", "components": [widget((0.5, 1), (0, -215), (360, 40)),
                                                 {"type": "Image", "color": [0, 0, 0, 0.35]}],
               "children": [{"name": "Strip", "components": [widget((0.5, 0.5), (0, 0), (720, 36))],
                             "children": marks},
                            label("Heading", "0", [0, -44], [200, 40], 28)]}
    hit = {"name": "Hit Marker", "components": [widget((0.5, 0.5), (0, 0), (60, 60)),
                                                {"type": "TextLabel", "text": "", "fontSize": 60, "color": "#ff4030"},
                                                animator([("HitmarkHit", 0.25)], params=())]}
    crosshair = label("Crosshair", "+", [0, 0], [40, 40], 40)
    death = {"name": "Death Screen", "active": False,
             "components": [fill(), {"type": "Image", "color": [0.25, 0, 0, 0.55]}],
             "children": [label("Title", "YOU WERE KILLED", [0, 80], [1000, 90], 64, color="#ffd0c0"),
                          label("Timer", "", [0, -30], [800, 60], 36)]}
    respawn = {"name": "Respawn Screen", "active": False,
               "components": [fill(), {"type": "Image", "color": [0, 0, 0, 0.6]}],
               "children": [label("Title", "WAITING TO RESPAWN", [0, 150], [1000, 80], 54),
                            button("Respawn", "", [0, 0], [460, 120], [call(".", "InitiateRespawn", component="SoldierMP")])]}
    return {"name": "HUD", "components": [{"type": "Canvas", "sortOrder": 30}],
            "children": [crosshair, compass, hit, stick, fire,
                         soldier_button("Reload", "RELOAD", [-470, 240], "Reload"),
                         soldier_button("Crouch", "CROUCH", [-470, 120], "Crouching"),
                         soldier_button("Jump", "JUMP", [-220, 80], "Jumping"),
                         soldier_button("Medkit", "MEDKIT", [-470, 360], "Healed"),
                         label("Medkits", "2", [-470, 450], [170, 50], 30, anchor=(1, 0)),
                         label("Ammo", "", [-190, 50], [240, 60], 44, anchor=(1, 0), align="Right"),
                         label("Firearm", "", [-220, 100], [300, 40], 26, anchor=(1, 0), align="Right"),
                         {"name": "Icons", "components": [widget((1, 0), (-420, 50), (200, 40))], "children": icons},
                         button("Score", "SCORE", [110, -60], [180, 80],
                                [call(".", "ToggleScoreboard", component="SoldierMP")], anchor=(0, 1)),
                         death, respawn]}


def add_paces(anim, crouched=None):
    """The pace of the soldier's feet (walking, running, crouching) under an animation player's one-off
    states, driven by its "Stride", "Crouch" and "Grounded" parameters; `footsteps()` sounds each step.
    With `crouched`, a state of that name holds the soldier down while he is crouching and still: the
    "CrouchDown" state ends in it and a crouching walk stops in it."""
    anim["parameters"] += [{"name": "Stride", "type": "float"}, {"name": "Crouch", "type": "bool"},
                           {"name": "Grounded", "type": "bool"}]
    # One round of a pace is two steps.
    anim["states"] += [{"name": "Walk", "length": 1.0}, {"name": "Run", "length": 0.66},
                       {"name": "Crouch Walk", "length": 1.3}]

    def when(*conditions):
        return [{"parameter": p, "op": op, "value": v} for p, op, v in conditions]

    moving, still = ("Stride", ">", 0.2), ("Stride", "<=", 0.2)
    up, down, grounded, airborne = ("Crouch", "false", 0), ("Crouch", "true", 0), ("Grounded", "true", 0), ("Grounded", "false", 0)
    walking, running = ("Stride", "<", 0.75), ("Stride", ">=", 0.75)
    paces = {"Walk": [moving, walking, up, grounded], "Run": [running, up, grounded],
             "Crouch Walk": [moving, down, grounded]}
    for name, conditions in paces.items():
        starts = ["Idle", *[p for p in paces if p != name]]
        if crouched and name == "Crouch Walk":
            starts.append(crouched)
        for other in starts:
            anim["transitions"].append({"from": other, "to": name, "conditions": when(*conditions)})
        rest = crouched if crouched and name == "Crouch Walk" else "Idle"
        for stop in (still, airborne):
            anim["transitions"].append({"from": name, "to": rest, "conditions": when(stop)})
    if crouched:
        anim["states"].append({"name": crouched, "length": 1.0})
        # A one-off state (a shot, a reload) played while crouching ends back down, not standing.
        ordered = []
        for t in anim["transitions"]:
            if t["from"] == "CrouchDown" and t["to"] == "Idle":
                t["to"] = crouched
            elif t["to"] == "Idle" and "exitTime" in t and t["from"] != "CrouchUp":
                ordered.append(dict(t, to=crouched, conditions=when(down)))
            ordered.append(t)
        anim["transitions"] = ordered
        anim["transitions"] += [{"from": "Idle", "to": crouched, "conditions": when(down, still)},
                                {"from": crouched, "to": "Idle", "conditions": when(up)},
                                {"from": "Crouch Walk", "to": "Idle", "conditions": when(up)}]
    return anim


def camera_animator():
    """The view's animation player: the shot's kick and the wound's jolt, and the owner's own paces."""
    return add_paces(animator([("Shot", 0.1), ("Wounded", 0.5)], params=("Y",)))


def view_motion():
    """What the view's states do to it, by position only (the mouse and the touch own its rotation): the
    head's bob and sway in each pace (lowest as a foot lands), the shot's kick back and the wound's jolt.
    The arms and firearm ride along."""
    clips = [{"name": "Idle", "animateRotation": False, "keys": [{"time": 0}]},
             {"name": "Shot", "animateRotation": False,
              "keys": [{"time": 0, "position": [0, 0, -0.025]}, {"time": 0.1}]},
             {"name": "Wounded", "animateRotation": False,
              "keys": [{"time": 0, "position": [0, -0.06, 0]}, {"time": 0.5}]}]
    for name, (length, _, bob, _) in PACES.items():
        sway = bob / 2
        keys = [{"time": t * length / 4,
                 "position": [(sway if t == 1 else -sway if t == 3 else 0), (bob if t % 2 else -bob / 2), 0]}
                for t in range(5)]
        clips.append({"name": name, "loop": True, "animateRotation": False, "keys": keys})
    return {"type": "KeyframeAnimation", "clips": clips, "defaultClip": "Idle"}


def footstep_cues():
    sound = {"Walk": "PlayWalkingSound", "Run": "PlayRunningSound", "Crouch Walk": "PlayCrouchingSound"}
    return [{"state": state, "time": t, "calls": [call(".", method)]} for state, method in sound.items()
            for t in (0.0, 0.5)]


def footsteps():
    return {"type": "AnimationCues", "cues": footstep_cues()}


def mp_soldier():
    hp = "HUD"
    soldier = {"type": "SoldierMP", "weaponsAnimator": ref("Camera Holder/Player Camera/AK-74"),
               "cameraAnimator": ref("Camera Holder/Player Camera"), "bodyAnimator": ref("Body"),
               "hitmarkAnimation": ref(hp + "/Hit Marker"), "joystick": ref(hp + "/Move Stick"),
               "characterController": ref("."), "groundCheck": ref("Ground Check"), "groundMask": GROUND,
               "playerBody": ref("."), "cameraHolder": ref("Camera Holder"),
               "playerCamera": ref("Camera Holder/Player Camera"),
               "local": [ref("Camera Holder"), ref("HUD")], "global": [ref("Body")],
               "deathCamera": ref("Death Camera"), "compassImage": ref(hp + "/Compass/Strip"), "compassWidth": 720,
               "compassText": ref(hp + "/Compass/Heading"), "medkitsText": ref(hp + "/Medkits"),
               "weapons": [ref("Camera Holder/Player Camera/" + n) for n in FIREARMS],
               "weaponIcons": [ref(hp + "/Icons/" + n) for n in FIREARMS],
               "weaponsExternal": [ref("Body/Firearms/" + n) for n in FIREARMS], "source": ref("."),
               "walkingClip": ["StepA", "StepB"], "runningClip": ["StepA", "StepB"],
               "crouchingClip": ["SoftStepA", "SoftStepB"], "crouchClip": "KitRustle", "jumpClip": "Jump",
               "deathScreen": ref(hp + "/Death Screen"), "respawnScreen": ref(hp + "/Respawn Screen"),
               "transitionTimerText": ref(hp + "/Death Screen/Timer"),
               "respawnTimerText": ref(hp + "/Respawn Screen/Respawn/Text"),
               "respawnButton": ref(hp + "/Respawn Screen/Respawn"), "PV": ref("."), "metarig": ref("Body"),
               "colliders": [ref(".")], "nameTag": ref("Name Tag"), "nameTagText": ref("Name Tag/Text"),
               "stats": ref("."), "crouchHeight": 1.4, "crouchCenter": [0, 0.7, 0],
               "crouchCameraPosition": [0, 1.3, 0]}
    camera = {"name": "Camera Holder", "position": [0, 1.65, 0],
              "children": [{"name": "Player Camera",
                            "components": [{"type": "Camera", "fieldOfView": 70, "nearClip": 0.05, "priority": 30},
                                           camera_animator(), view_motion(), footsteps(),
                                           {"type": "SoundListener"}],
                            "children": [arms(i) for i in range(len(FIREARMS))]}]}
    return {"template": "MP-Soldier",
            "comment": "A soldier player in a match: a capsule mover with the player's record; first-person arms "
                       "and firearms (0 AK-74, 1 M870, 2 Saiga-12, 3 SA-7) for the owner, a body with the same "
                       "firearms and a name tag for the others, the soldier HUD and the death screens.",
            "object": {"name": "MP-Soldier", "layer": "Soldier", "components": [
                {"type": "NetworkView", "ownerOnlyCalls": [
                    "SetupMPSoldier", "SyncName", "SyncWeapon", "CrouchingGlobal", "JumpingGlobal", "SyncHealth",
                    "Respawn", "InitiateShootingGlobal", "InitiateReloadingGlobal", "AddKillToPlayer", "SyncKills",
                    "KillFeedElement"]},
                {"type": "StatsScript"}, {"type": "PlayerMP"},
                {"type": "CharacterMover", "height": 1.8, "radius": 0.35, "center": [0, 0.9, 0],
                 "collisionMask": 0x0F01},
                {"type": "TransformStream"},
                {"type": "SoundSource", "spatialBlend": 1},
                soldier,
                # The kit's rustle whenever the body goes down or comes up: the owner's hidden body still
                # changes state, so he hears it too.
                {"type": "AnimationCues", "animator": ref("Body"),
                 "cues": [{"state": st, "time": 0, "calls": [call(".", "PlayCrouchSound")]}
                          for st in ("CrouchDown", "CrouchUp")]}],
                "children": [{"name": "Ground Check", "position": [0, 0.05, 0]}, camera,
                             {"name": "Death Camera", "active": False, "position": [0, 4, -4], "rotation": [40, 0, 0],
                              "components": [{"type": "Camera", "fieldOfView": 60, "priority": 30}]},
                             body(), name_tag(), hud()]}}


def rocket():
    return {"template": "SA-7 Rocket",
            "comment": "The SA-7 missile: coasts out of the tube, lights its motor after half a second, chases the "
                       "locked drone and hurts every networked drone within 5 m by the distance.",
            "object": {"name": "SA-7 Rocket", "components": [
                {"type": "NetworkView"}, {"type": "TransformStream"},
                {"type": "RigidBody", "mass": 1, "drag": 0, "angularDrag": 0, "useGravity": False, "interpolate": True},
                {"type": "SphereShape", "radius": 0.05},
                {"type": "AARocket", "explosionTemplate": "Explosion OFG7", "droneMask": ["Drone"],
                 "trailParticles": ref("Trail"), "engineParticles": ref("Motor"), "audio": ref("Motor Sound"),
                 "PV": ref("."), "rb": ref(".")}],
                "children": [{"name": "Model", "components": [mesh([
                    part("cylinder", [0.07, 1.2, 0.07], [0, 0, 0], OLIVE, rot=[90, 0, 0]),
                    part("cone", [0.07, 0.14, 0.07], [0, 0, 0.67], DARK, rot=[90, 0, 0])])]},
                    {"name": "Motor", "position": [0, 0, -0.62],
                     "components": [{"type": "ParticleEmitter", "startLifetime": 0.15, "startSpeed": 2,
                                     "startSize": 0.15, "emissionRate": 60, "startColor": [1, 0.75, 0.3, 1]}]},
                    {"name": "Trail", "position": [0, 0, -0.62],
                     "components": [{"type": "ParticleEmitter", "startLifetime": 2.5, "startSpeed": 0.2,
                                     "startSize": 0.4, "emissionRate": 40, "startColor": [0.85, 0.85, 0.85, 0.6]}]},
                    {"name": "Motor Sound", "components": [{"type": "SoundSource", "clip": "RocketMotor", "loop": True,
                                                            "spatialBlend": 1}]}]}}


# ---- the match scene ----

def soldier_customisation():
    pictures = []
    for i, name in enumerate(FIREARMS):
        d = FIREARM_DATA[i]
        pictures.append({"name": name, "active": i == 0, "components": [widget((0.5, 0.5), (0, 60), (500, 160)),
                         {"type": "WarheadMenu", "Name": name, "damage": min(1, d[5] * d[7] / 80 if d[5] else 1),
                          "speed": min(1, d[3] / 600), "capacity": min(1, d[2] / 30), "accuracy": 1 - d[6] / 5}],
                         "children": [label("Caption", name, [0, 0], [500, 80], 48)]})
    gm = "/Game Manager"
    panel = "/Match UI/Soldier Customisation"
    selection = {"type": "DroneSelection", "isMultiplayer": True, "isHumanOnly": True,
                 "weapon_pictures": [ref(panel + "/Firearms/" + n) for n in FIREARMS],
                 "weaponName": ref(panel + "/Firearm Name"), "gameManager": ref(gm)}
    return {"name": "Soldier Customisation", "active": False,
            "components": [widget((0.5, 0.5), (0, 0), (900, 520)), {"type": "Panel", "color": PANEL}, selection],
            "children": [label("Title", "SOLDIER", [0, 200], [800, 70], 44),
                         {"name": "Firearms", "components": [widget((0.5, 0.5), (0, 0), (900, 520))],
                          "children": pictures},
                         label("Firearm Name", FIREARMS[0], [0, -40], [600, 50], 30),
                         button("Previous", "<", [-330, 60], [110, 110], [call(panel, "ShowWeapon", -1)]),
                         button("Next", ">", [330, 60], [110, 110], [call(panel, "ShowWeapon", 1)]),
                         button("Spawn", "SPAWN", [-220, -170], [400, 110], [call(gm, "SpawnHuman")]),
                         button("Fly A Drone", "FLY A DRONE", [220, -170], [400, 110], [call(gm, "SelectDrone")])]}


def scoreboard():
    def column(name, title, x):
        return {"name": name, "components": [widget((0.5, 1), (x, -120), (560, 600), (0.5, 1)),
                                             {"type": "RowStack", "spacing": 4}],
                "children": []}, label(name + " Title", title, [x, -80], [560, 50], 32, anchor=(0.5, 1))
    soldiers, soldiers_title = column("Soldier Column", "SOLDIERS   K   D", -300)
    drones, drones_title = column("Drone Column", "DRONES   K   D", 300)
    line = {"name": "Scoreboard Line", "active": False,
            "components": [widget((0.5, 1), (0, 0), (560, 46), (0.5, 1)), {"type": "Image", "color": [0, 0, 0, 0.35]},
                           {"type": "ScoreboardItem", "Name": ref("/Match UI/Scoreboard/Scoreboard Line/Name"),
                            "Kills": ref("/Match UI/Scoreboard/Scoreboard Line/Kills"),
                            "Deaths": ref("/Match UI/Scoreboard/Scoreboard Line/Deaths")}],
            "children": [label("Name", "", [-90, 0], [360, 46], 28, align="Left"),
                         label("Kills", "0", [150, 0], [80, 46], 28), label("Deaths", "0", [240, 0], [80, 46], 28)]}
    return {"name": "Scoreboard", "active": False,
            "components": [widget((0.5, 0.5), (0, 0), (1240, 800)), {"type": "Panel", "color": PANEL}],
            "children": [label("Title", "SCOREBOARD", [0, -30], [800, 60], 44, anchor=(0.5, 1)), soldiers_title,
                         drones_title, soldiers, drones, line]}


def screen_effect(name, states):
    return {"name": name, "components": [fill(), {"type": "Image", "color": [0, 0, 0, 0], "hitTestable": False},
                                         animator(states, params=())]}


def main():
    os.makedirs(TEMPLATES, exist_ok=True)
    for file_name, template in (("mp-soldier.json", mp_soldier()), ("sa-7-rocket.json", rocket())):
        with open(os.path.join(TEMPLATES, file_name), "w") as f:
            f.write(dumps(template) + "\n")

    with open(SCENE) as f:
        scene = json.load(f)
    objects = {o.get("name"): o for o in scene["objects"]}
    ui = objects["Match UI"]
    ui["children"] = [c for c in ui["children"]
                      if c.get("name") not in ("Soldier Customisation", "Scoreboard", "Soldier Wounded PP",
                                               "Soldier Killed PP", "Scoreboard Button")]
    ui["children"] += [soldier_customisation(), scoreboard(),
                       screen_effect("Soldier Wounded PP", [("GetIntoWounded", 0.5), ("GetOuttaWounded", 0.5)]),
                       screen_effect("Soldier Killed PP", [("Death", 1), ("FX Death Baseline", 0.1)])]
    manager = objects["Game Manager"]
    manager["components"] = [c for c in manager["components"] if c["type"] != "LeaderboardManager"]
    gm = next(c for c in manager["components"] if c["type"] == "GameManager")
    gm.update({"leaderboard": ref("/Match UI/Scoreboard"), "soldierColumn": ref("/Match UI/Scoreboard/Soldier Column"),
               "droneColumn": ref("/Match UI/Scoreboard/Drone Column"),
               "scoreboardItem": ref("/Match UI/Scoreboard/Scoreboard Line"), "soldierName": "MP-Soldier"})
    manager["components"].append({"type": "LeaderboardManager", "gameManager": ref("/Game Manager")})
    with open(SCENE, "w") as f:
        f.write(dumps(scene) + "\n")

    with open(MENU) as f:
        menu = json.load(f)
    canvas = next(o for o in menu["objects"] if o.get("name") == "Menu Canvas")
    debrief = next(c for c in canvas["children"] if c.get("name") == "Match Debrief")
    base = "/Menu Canvas/Match Debrief"
    debrief["components"] = [c for c in debrief["components"] if c["type"] != "Debrief_MP"]
    debrief["components"].append({"type": "Debrief_MP", "kills": ref(base + "/Kills/Value"),
                                  "deaths": ref(base + "/Deaths/Value"), "kd": ref(base + "/Ratio/Value"),
                                  "moneyEarned": ref(base + "/Money/Value"), "menuManager": ref("/Menu Manager")})
    rows = []
    for i, (name, caption) in enumerate((("Kills", "KILLS"), ("Deaths", "DEATHS"), ("Ratio", "K/D"),
                                         ("Money", "MONEY EARNED"))):
        rows.append({"name": name, "components": [widget((0.5, 1), (0, -140 - i * 80), (700, 70), (0.5, 1))],
                     "children": [label("Caption", caption, [-170, 0], [360, 70], 36, align="Left"),
                                  label("Value", "0", [220, 0], [240, 70], 40, color="#e0a030", align="Right")]})
    kept = [c for c in debrief["children"] if c.get("name") not in ("Kills", "Deaths", "Ratio", "Money")]
    for c in kept:
        if c.get("name") == "Close":
            # Closing the results collects the money.
            for comp in c["components"]:
                if comp["type"] == "Button":
                    comp["onClick"] = [call("/Menu Manager", "AssignAfterDebrief"),
                                       call("/Menu Manager", "CloseScreen", {"ref": base})]
            for ch in c.get("children", []):
                for comp in ch["components"]:
                    if comp["type"] == "TextLabel":
                        comp["text"] = "COLLECT"
    debrief["children"] = kept + rows
    with open(MENU, "w") as f:
        f.write(dumps(menu) + "\n")


if __name__ == "__main__":
    main()
