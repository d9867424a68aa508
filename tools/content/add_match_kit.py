#!/usr/bin/env python3
"""Adds the match to "Multiplayer 1" (run after gen_multiplayer_map.py, and again after it):

- the networked drone "MP-Drone" (templates/drones/mp-drone.json): one root with the pilot's record and
  five models built on the single-player drone templates (kamikaze, bomber, rocket launcher, Switchblade,
  Lancet), each with its networked hit handler and streamed pose;
- the networked munitions the bomber and the launcher release in a match (templates/drones/*-mp.json),
  copies of the single-player munitions with the networked component in place of the single-player one;
- in the scene: the "Game Manager", the side choice, the drone loadout panel, the soldier panel, the two
  ticket bars, the kill feed and its line, and the observation drone with the respawn countdown.

Everything it added before is replaced, so it can run again.
"""
import copy
import json
import os

from common import CONTENT, ref
from compact_json import dumps

SCENE = os.path.join(CONTENT, "scenes", "multiplayer-1.json")
TEMPLATES = os.path.join(CONTENT, "templates", "drones")

TEXT = "#e8efe9"
PANEL = [0.04, 0.08, 0.05, 0.72]
BUTTON = [0.12, 0.2, 0.14, 0.9]
RED = [0.86, 0.16, 0.12, 1]
BLUE = [0.2, 0.55, 1, 1]

LINE = "/Match UI/Kill Feed/Kill Line"
ADDED = ["Game Manager", "Match UI", "Observation Drone", "Pause Menu"]


def load(name):
    with open(os.path.join(TEMPLATES, name)) as f:
        return json.load(f)


def save(name, data):
    with open(os.path.join(TEMPLATES, name), "w") as f:
        f.write(dumps(data) + "\n")


def widget(anchor, pos, size, pivot=None):
    w = {"type": "Widget", "anchorMin": anchor, "anchorMax": anchor, "position": pos, "size": size}
    if pivot:
        w["pivot"] = pivot
    return w


def fill():
    return {"type": "Widget", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}


def label(name, text, pos, size, font_size, anchor=(0.5, 0.5), color=TEXT, align="Center"):
    return {"name": name, "components": [widget(list(anchor), list(pos), list(size)),
            {"type": "TextLabel", "text": text, "fontSize": font_size, "alignment": align, "color": color}]}


def button(name, text, pos, size, method, argument=None, anchor=(0.5, 0.5), target="/Game Manager", font=34):
    binding = {"target": ref(target), "method": method}
    if argument is not None:
        binding["argument"] = argument
    return {"name": name, "components": [widget(list(anchor), list(pos), list(size)),
                                         {"type": "Image", "color": BUTTON},
                                         {"type": "Button", "onClick": [binding]}],
            "children": [{"name": "Text", "components": [fill(), {"type": "TextLabel", "text": text,
                                                                  "fontSize": font, "color": TEXT}]}]}


# ---- the networked munitions ----

def networked_munitions():
    grenades = []
    for kind, index, flag in (("vog-25", 0, "isVog25"), ("rgd-5", 1, "isRGD5"), ("rkg-3", 2, "isRKG3"),
                              ("60mm", 3, "is60mm")):
        t = copy.deepcopy(load("grenade-%s.json" % kind))
        single = next(c for c in t["object"]["components"] if c["type"] == "GrenadeScript")
        networked = {"type": "Grenade_MP", "index": index, flag: True}
        for key in ("torqueStrength", "targetDirection", "torqueAmount", "rgd5_pins"):
            if key in single:
                networked[key] = single[key]
        t["object"]["components"] = [networked if c is single else c for c in t["object"]["components"]]
        t["template"] = t["template"] + " MP"
        t["object"]["name"] = t["template"]
        t["comment"] = "The match copy of the munition: its blast goes through the dropping drone."
        save("grenade-%s-mp.json" % kind, t)
        grenades.append(t["template"])
    rockets = []
    for kind, index in (("rpg26", 0), ("at4", 1)):
        t = copy.deepcopy(load("rocket-%s.json" % kind))
        t["object"]["components"] = [{"type": "RocketMP", "index": index} if c["type"] == "RocketScript" else c
                                     for c in t["object"]["components"]]
        t["template"] = t["template"] + " MP"
        t["object"]["name"] = t["template"]
        t["comment"] = "The match copy of the rocket: its blast goes through the launching drone."
        save("rocket-%s-mp.json" % kind, t)
        rockets.append(t["template"])
    return grenades, rockets


# ---- the networked drone ----

BLASTS = ["Explosion PG-7V", "Explosion TBG7V", "Explosion PG7VR", "Explosion OFG7"]
MUNITION_BLASTS = ["Explosion VOG-25", "Explosion RGD-5", "Explosion RKG-3", "Explosion 60mm"]


def name_tag():
    # The pilot's name over the drone, turned to whoever looks; hidden until the name arrives, and never
    # shown to the pilot himself.
    return {"name": "Name Tag", "active": False, "position": [0, 1.2, 0],
            "components": [{"type": "Canvas", "worldSpace": True, "size": [500, 90], "metresPerUnit": 0.008},
                           {"type": "UIFaceCameraWorldSpace"}],
            "children": [{"name": "Text", "components": [
                {"type": "Widget", "anchorMin": [0, 0], "anchorMax": [1, 1]},
                {"type": "TextLabel", "text": "", "fontSize": 60, "alignment": "Center", "color": "#f2efe6"}]}]}


def drone_mp(model, health, explosive, blasts, soldier_damage, distance, force, warheads=None, camera="FPV Camera"):
    # References in the template start at the networked root, so a model's own parts go by its name.
    c = {"type": "Drone_MP", "Health": health, "isExplosive": explosive, "explosions": blasts,
         "infantryDamagesMP": soldier_damage, "explosionDistance": distance, "explosionForce": force,
         "infantryMaskMP": ["Soldier", "Drone"], "rotorsSource": ref(model), "soundsSource": ref(model),
         "mainDrone": ref("."), "hud": ref(model + "/HUD"), "camera": ref(model + "/" + camera),
         "rb": ref(model), "nameTag": ref(model + "/Name Tag"), "nameTagText": ref(model + "/Name Tag/Text")}
    if warheads:
        c["warhead"] = [ref(model + "/" + w) for w in warheads]
    return c


def hud_button(name, target, component, method, extra=None):
    c = {"name": name, "components": [{"type": "Button", "onClick": [
        {"target": ref(target), "component": component, "method": method}]}]}
    if extra:
        c.update(extra)
    return c


def next_button(model):
    # The bomber's HUD has no Next button of its own: it offers the next sortie once the hooks are empty.
    return {"name": "Next Button", "active": False,
            "components": [widget([1, 0], [-60, 260], [240, 110], [1, 0]), {"type": "Image", "color": BUTTON},
                           {"type": "Button", "onClick": [{"target": ref("."), "component": "DroneUniversalMP",
                                                           "method": "ChooseNext"}]}],
            "children": [{"name": "Text", "components": [fill(), {"type": "TextLabel", "text": "NEXT",
                                                                  "fontSize": 34, "color": TEXT}]}]}


def mp_drone(grenades, rockets):
    stream = {"type": "TransformStream"}
    models = [
        {"template": "Kamikaze Drone", "name": "Kamikaze", "active": False, "layer": "Drone",
         "components": [drone_mp("Kamikaze", 100, True, BLASTS, [110, 90, 120, 140], [10, 8, 12, 14], [8, 6, 9, 10],
                                 ["Warhead PG-7V", "Warhead TBG7V", "Warhead PG7VR", "Warhead OFG7"]),
                        stream]},
        {"template": "Bomber Drone", "name": "Bomber", "active": False, "layer": "Drone",
         "components": [{"type": "DropperDrone", "isMultiplayer": True, "grenade": grenades},
                        drone_mp("Bomber", 150, False, MUNITION_BLASTS, [40, 60, 50, 80], [5, 6, 5, 8], [3, 4, 4, 6],
                                 camera="Camera"),
                        stream]},
        {"template": "Launcher Drone", "name": "Launcher", "active": False, "layer": "Drone",
         "components": [{"type": "LauncherDrone", "rockets": rockets, "rocketsLeft": 2},
                        drone_mp("Launcher", 120, False, ["Explosion PG-7V", "Explosion PG7VR"], [70, 90], [8, 10], [6, 8]),
                        stream]},
        {"template": "Switchblade", "name": "Switchblade", "active": False, "layer": "Drone",
         "components": [drone_mp("Switchblade", 60, True, ["Explosion OFG7"], [100], [10], [8], camera="Camera"), stream]},
        {"template": "Lancet", "name": "Lancet", "active": False, "layer": "Drone",
         "components": [drone_mp("Lancet", 80, True, ["Explosion TBG7V"], [120], [12], [9], camera="Camera"), stream]},
    ]
    # The HUD buttons go through the match: drops and launches reach every client, the menu button
    # stores the match results, and Next waits for the respawn instead of removing the drone.
    menu = hud_button("Menu Button", ".", "DroneUniversalMP", "MainMenu")
    models[0]["children"] = [{"name": "HUD", "children": [menu]}]
    models[1]["children"] = [{"name": "HUD", "children": [
        hud_button("Drop Button", "Bomber", "Drone_MP", "DropNade"), next_button("Bomber")]}]
    models[1]["components"][0]["nextButton"] = ref("Bomber/HUD/Next Button")
    models[2]["children"] = [{"name": "HUD", "children": [
        menu, hud_button("Launch Button", "Launcher", "Drone_MP", "LaunchRocket"),
        hud_button("Next Button", ".", "DroneUniversalMP", "ChooseNext")]}]
    for m in models:
        m.setdefault("children", []).append(name_tag())
    return {"template": "MP-Drone",
            "comment": "A drone pilot in a match: the networked root with the pilot's record and one model "
                       "per drone type (0 kamikaze, 1 bomber, 2 rocket launcher, 3 Switchblade, 4 Lancet), "
                       "all hidden until the owner's set-up shows one.",
            "object": {"name": "MP-Drone", "components": [
                {"type": "NetworkView", "ownerOnlyCalls": [
                    "SetupUMPDrone", "SyncName", "SyncHealth", "GetDamagedGlobal", "ExplodeGlobal", "ResetDrone",
                    "ExplodeOnPositionGlobal", "SyncDropSlot", "DropNadeAll", "LaunchRocketAll",
                    "AddKillToPlayer", "SyncKills", "KillFeedElement"]},
                {"type": "StatsScript"},
                {"type": "DroneUniversalMP", "PV": ref("."), "stats": ref("."),
                 "droneModels": [ref(m["name"]) for m in models]}],
                "children": models}}


# ---- the scene ----

def team_selection():
    return {"name": "Team Selection", "active": False,
            "components": [widget([0.5, 0.5], [0, 0], [900, 420]), {"type": "Panel", "color": PANEL}],
            "children": [label("Title", "CHOOSE YOUR SIDE", [0, 130], [800, 80], 48),
                         button("Soldiers", "SOLDIERS", [-210, -40], [360, 120], "SelectHuman"),
                         button("Drones", "DRONES", [210, -40], [360, 120], "SelectDrone")]}


def drone_customisation():
    types = ["KAMIKAZE", "BOMBER", "LAUNCHER", "SWITCHBLADE", "LANCET"]
    children = [label("Title", "DRONE", [0, 250], [900, 70], 44)]
    for i, t in enumerate(types):
        children.append(button(t.title(), t, [-376 + i * 188, 140], [180, 90], "SetDroneType", t, font=24))
    children.append(label("Armament Caption", "ARMAMENT", [0, 30], [900, 60], 34))
    for i in range(4):
        children.append(button("Armament %d" % (i + 1), str(i + 1), [-270 + i * 180, -50], [170, 90],
                               "SelectArmament", i))
    children.append(button("Spawn", "SPAWN", [0, -190], [420, 110], "SpawnDrone"))
    return {"name": "Drone Customisation", "active": False,
            "components": [widget([0.5, 0.5], [0, 0], [1000, 620]), {"type": "Panel", "color": PANEL}],
            "children": children}


def soldier_customisation():
    return {"name": "Soldier Customisation", "active": False,
            "components": [widget([0.5, 0.5], [0, 0], [900, 420]), {"type": "Panel", "color": PANEL}],
            "children": [label("Title", "SOLDIER", [0, 130], [800, 70], 44),
                         label("Note", "Soldiers join the match soon.", [0, 40], [800, 60], 30),
                         button("Spawn", "SPAWN", [-220, -120], [400, 110], "SpawnHuman"),
                         button("Fly A Drone", "FLY A DRONE", [220, -120], [400, 110], "SelectDrone")]}


def ticket_bar(name, caption, x):
    # Below the flying drone's clock, which sits at the top centre of its HUD.
    return {"name": name, "components": [widget([0.5, 1], [x, -110], [360, 30]),
                                         {"type": "Image", "color": [0, 0, 0, 0.45]}],
            "children": [{"name": "Fill", "components": [fill(), {"type": "Image", "color": BLUE,
                                                                  "fillMethod": "Horizontal"}]},
                         label("Caption", caption, [0, -34], [360, 36], 24)]}


def kill_feed():
    line = {"name": "Kill Line", "active": False,
            "components": [widget([1, 1], [0, 0], [620, 44], [1, 1]),
                           {"type": "KillFeedElementMP", "player1Text": ref(LINE + "/Killer"), "player2Text": ref(LINE + "/Victim"),
                            "red": RED, "blue": BLUE},
                           {"type": "Image", "color": [0, 0, 0, 0.4]}],
            "children": [label("Killer", "", [-470, 0], [280, 44], 28, anchor=(1, 0.5), align="Right"),
                         label("Icon", "X", [-310, 0], [40, 44], 28, anchor=(1, 0.5)),
                         label("Victim", "", [-150, 0], [280, 44], 28, anchor=(1, 0.5), align="Left")]}
    return {"name": "Kill Feed", "components": [widget([1, 1], [-40, -170], [620, 200], [1, 1]),
                                                {"type": "RowStack", "spacing": 6}],
            "children": [line]}


def match_ui():
    return {"name": "Match UI", "components": [{"type": "Canvas", "sortOrder": 25}],
            "children": [team_selection(), drone_customisation(), soldier_customisation(),
                         ticket_bar("Soldier Tickets", "SOLDIERS", -200), ticket_bar("Drone Tickets", "DRONES", 200),
                         kill_feed()]}


def observation_drone():
    return {"template": "Observation Drone", "name": "Observation Drone", "active": False,
            "position": [0, 70, 0],
            "components": [{"type": "ReconScript", "isMultiplayer": True, "mainCamera": ref("/Main Camera"),
                            "respawnButton": ref("/Observation Drone/HUD/Respawn"),
                            "respawnButtonText": ref("/Observation Drone/HUD/Respawn/Text"),
                            "respawnTimeLeft": ref("/Observation Drone/HUD/Respawn Time"), "respawnTime": 15}],
            "children": [{"name": "HUD", "children": [
                button("Respawn", "RESPAWN", [0, 120], [420, 110], "Respawn", anchor=(0.5, 0)),
                label("Respawn Time", "", [0, 230], [600, 60], 34, anchor=(0.5, 0))]}]}


def pause_menu():
    # The missions' pause menu; in a match it leaves game time running and its way out ends the match
    # for this player with the results stored.
    leave = {"type": "Button", "onClick": [{"target": ref("/Game Manager"), "method": "MainMenu"}]}
    return {"template": "Pause Menu", "name": "Pause Menu",
            "children": [{"name": "Settings Panel", "components": [
                             {"type": "SavedSettings", "freezesTime": False, "followFlyingDrone": True}]},
                         {"name": "Pause Panel", "children": [{"name": "Window", "children": [
                             {"name": "Main Menu", "components": [leave]}]}]}]}


def leave_through_the_match(scene):
    # The map's LEAVE button goes through the match manager, which stores the results first. It belongs
    # to the overview: it goes under the overview camera, which the spawn switches off, so it never
    # covers a flying drone's HUD (whose own MENU button leaves the match the same way).
    camera = next(o for o in scene["objects"] if o.get("name") == "Main Camera")
    hud = next((o for o in scene["objects"] if o.get("name") == "Match HUD"), None)
    if hud is None:
        hud = next((c for c in camera.get("children", []) if c.get("name") == "Match HUD"), None)
    else:
        scene["objects"].remove(hud)
        camera.setdefault("children", []).append(hud)
    for child in (hud or {}).get("children", []):
        if child.get("name") == "Leave":
            for c in child.get("components", []):
                if c.get("type") == "Button":
                    c["onClick"] = [{"target": ref("/Game Manager"), "method": "MainMenu"}]


def game_manager():
    gm = {"type": "GameManager", "customization_Drone": ref("/Match UI/Drone Customisation"),
          "customization_Human": ref("/Match UI/Soldier Customisation"),
          "teamSelection_menu": ref("/Match UI/Team Selection"), "mainCamera": ref("/Main Camera"),
          "respawnTime": 15, "bayraktar": ref("/Observation Drone"), "droneName": "MP-Drone",
          "soldierName": "MP-Soldier", "droneSpawn": ref("/Spawns/Normal Spawn"),
          "normalSpawn": ref("/Spawns/Normal Spawn"), "bomberSpawn": ref("/Spawns/Bomber Spawn"),
          "lancetSpawn": ref("/Spawns/Lancet Spawn"), "humanSpawn": ref("/Spawns/Human Spawn"),
          "soldierCost": 10, "droneCost": 10, "soldierTickets": 900, "droneTickets": 900,
          "soldierImage": ref("/Match UI/Soldier Tickets/Fill"), "droneImage": ref("/Match UI/Drone Tickets/Fill"),
          "red": RED, "blue": BLUE, "killFeedElement": ref(LINE),
          "killFeed": ref("/Match UI/Kill Feed")}
    return {"name": "Game Manager", "components": [gm]}


def main():
    grenades, rockets = networked_munitions()
    save("mp-drone.json", mp_drone(grenades, rockets))
    with open(SCENE) as f:
        scene = json.load(f)
    scene["objects"] = [o for o in scene["objects"] if o.get("name") not in ADDED]
    scene["objects"] += [game_manager(), match_ui(), observation_drone(), pause_menu()]
    leave_through_the_match(scene)
    with open(SCENE, "w") as f:
        f.write(dumps(scene) + "\n")


if __name__ == "__main__":
    main()
