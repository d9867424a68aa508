"""The "Freeplay 1" scene: 1.2 km x 1.2 km of farmland with two roads, a village at their crossing, woods,
a fortified position at the foot of the northern hill, a pool of 26 free-play targets, all switched off
until free play draws them (vehicles driving looped routes, parked vehicles, four soldiers), and a
garrison of soldiers out from the start.

The drone kit (roster, drone display, observation drone, launch points, overview HUD with the launch
button and the loadout, pause menu with settings) is taken from "Mission Field" (mission-1.json, which
add_drone_kit.py's look and add_mission_ui.py's loadout and pause menu were run on) and rewired to the
free-play controller, so rerun this after add_mission_ui.py or add_drone_kit.py change mission-1.json.
After it, rerun add_freeplay_menu.py: the menu's free-play screen describes this scene.

    python3 gen_freeplay.py
"""
import copy
import json
import math
import os
import random

from common import CONTENT, obj, part, mesh, box_shape, ref
from compact_json import dumps
from gen_range import road, facing_label
from add_vehicle_routes import WHEELED, TRACKED, loop, WAYPOINT_Y

HALF = 600.0
SAMPLES = 121  # 10 m cells
FREEPLAY = "/Freeplay"
ROSTER = "/Drone Roster"

HILLS = [  # centre x, centre z, radius x, radius z, half height, centre height
    (-380, 360, 140, 110, 26, -14), (330, 420, 160, 120, 30, -16), (420, -330, 150, 160, 24, -13),
    (-400, -380, 160, 120, 22, -12), (40, 460, 120, 60, 22, -10), (-520, 40, 80, 170, 26, -14),
    (520, 80, 70, 160, 24, -13), (150, -470, 120, 70, 18, -10),
]
ROAD_EW = [(-590, 40), (-380, 20), (-150, 0), (150, 0), (380, -25), (590, -50)]
ROAD_NS = [(0, -590), (-10, -300), (0, 0), (30, 180), (60, 300), (80, 590)]
VILLAGE = (0, 0)
FORT = (40, 330)  # at the foot of the northern hill
LAUNCH = (0, -420)

# Target pool: (name, template, x, z, yaw). Drivers get a looped route beside where they stand.
PARKED = [
    ("Village T-72", "T-72", 25, 22, 90), ("Village BMP-2", "BMP-2", -30, -18, 0),
    ("Village GAZ Tigr", "GAZ Tigr", 12, -30, 180), ("Village Command Post", "Command Post", -40, 30, 45),
    ("Fort M1A1", "M1A1", 15, 318, 180), ("Fort TUTEL", "TUTEL", 65, 338, 200),
    ("Fort Murom-P", "Murom-P", 40, 352, 180), ("Fort MT-LB 6MB", "MT-LB 6MB", 85, 310, 160),
    ("Wood Edge BTR-82", "BTR-82", -260, 180, 120), ("Farm VAB", "VAB", 250, -160, 300),
    ("Crossroads HMMWV", "HMMWV", 160, 12, 90), ("Wood Edge M113", "M113", 300, 210, 250),
    ("Farm BTR-80", "BTR-80", 280, -190, 330), ("Road MT-LB", "MT-LB", -420, 28, 90),
    ("Wood Edge BMP-2", "BMP-2", -300, -230, 45), ("Road Block T-72", "T-72", 8, -250, 0),
]
DRIVING = [
    ("Patrol BTR-80", "BTR-80", -220, 60, 90), ("Patrol BMP-2", "BMP-2", 220, -60, 270),
    ("Patrol HMMWV", "HMMWV", -120, -220, 0), ("Patrol MT-LB", "MT-LB", 150, 200, 30),
    ("Patrol VAB", "VAB", -330, -120, 60), ("Patrol T-72", "T-72", 330, 60, 200),
]
# The garrison: soldiers out from the start, counted and paid like every target, but not in the pool. A
# soldier drawn from the pool uses a draw and gives none back (only a dying vehicle draws again), so with
# more than four of them the field could run out of living vehicles while the pool still holds targets.
POOL_SOLDIERS = {"Road Guard 1", "Road Guard 2", "Farm Rifleman", "Hill Sniper"}
INFANTRY = [  # name, template, x, z, yaw
    ("Fort Rifleman 1", "Stationary Rifleman", 30, 300, 180), ("Fort Rifleman 2", "Stationary Rifleman", 52, 302, 170),
    ("Fort Rifleman 3", "Stationary Rifleman", 70, 322, 200), ("Fort Sniper", "Sniper", 44, 362, 180),
    ("Village Rifleman 1", "Stationary Rifleman", 8, 12, 30), ("Village Rifleman 2", "Stationary Rifleman", -22, -6, 250),
    ("Village Sniper", "Sniper", -46, 46, 160), ("Wood Rifleman", "Stationary Rifleman", -250, 200, 140),
    ("Road Guard 1", "Walking Rifleman", 5, -150, 180), ("Road Guard 2", "Walking Rifleman", -5, -152, 170),
    ("Farm Rifleman", "Stationary Rifleman", 262, -150, 300), ("Hill Sniper", "Sniper", 200, 300, 200),
]


def hill_height(x, z):
    h = 0.0
    for cx, cz, rx, rz, ry, cy in HILLS:
        q = 1 - ((x - cx) / rx) ** 2 - ((z - cz) / rz) ** 2
        if q > 0:
            h = max(h, cy + ry * math.sqrt(q))
    return h


def terrain():
    heights = []
    for iz in range(SAMPLES):
        z = -HALF + iz * (2 * HALF) / (SAMPLES - 1)
        for ix in range(SAMPLES):
            x = -HALF + ix * (2 * HALF) / (SAMPLES - 1)
            heights.append(round(hill_height(x, z), 2))
    parts = [part("box", (2 * HALF + 60, 0.4, 2 * HALF + 60), (0, -0.2, 0), "#6b7a45")]
    colors = ["#76854a", "#858a52", "#66773f", "#8f8c57", "#7a8a4c", "#6f7f46", "#938e5a", "#70803f"]
    for i, (cx, cz, rx, rz, ry, cy) in enumerate(HILLS):
        parts.append(part("sphere", (2 * rx, 2 * ry, 2 * rz), (cx, cy, cz), colors[i % len(colors)], seg=28))
    rnd = random.Random(7)
    fields = ["#9c9460", "#a89f68", "#7c7a48", "#857553", "#5f7040"]
    for i in range(40):  # fields on the level ground, off the roads
        for _ in range(60):
            x, z = rnd.uniform(-540, 540), rnd.uniform(-540, 540)
            w, d = rnd.uniform(50, 120), rnd.uniform(40, 90)
            if near_road(x, z, max(w, d) / 2 + 10) or math.hypot(x - VILLAGE[0], z - VILLAGE[1]) < 110:
                continue
            if any(hill_height(x + sx * w / 2, z + sz * d / 2) > 0 for sx in (-1, 0, 1) for sz in (-1, 0, 1)):
                continue
            parts.append(part("box", (w, 0.04, d), (x, 0.0, z), fields[i % len(fields)], rot=(0, rnd.uniform(-25, 25), 0)))
            break
    return obj("Ground", tag="Ground", layer="Ground", comps=[
        mesh(parts, castShadows=False),
        {"type": "TerrainShape", "samplesX": SAMPLES, "samplesZ": SAMPLES, "size": [2 * HALF, 1, 2 * HALF],
         "center": [-HALF, 0, -HALF], "heights": heights}])


def near_road(x, z, margin):
    for pts in (ROAD_EW, ROAD_NS):
        for (x0, z0), (x1, z1) in zip(pts, pts[1:]):
            dx, dz = x1 - x0, z1 - z0
            t = max(0, min(1, ((x - x0) * dx + (z - z0) * dz) / (dx * dx + dz * dz)))
            if math.hypot(x - (x0 + t * dx), z - (z0 + t * dz)) < margin:
                return True
    return False


def bounds():
    h = 500
    return obj("Bounds", children=[obj(n, pos=p, tag="Bounds", comps=[box_shape(s)]) for n, p, s in [
        ("Bound North", (0, h / 2, HALF + 1), (2 * HALF + 4, h, 2)),
        ("Bound South", (0, h / 2, -HALF - 1), (2 * HALF + 4, h, 2)),
        ("Bound East", (HALF + 1, h / 2, 0), (2, h, 2 * HALF + 4)),
        ("Bound West", (-HALF - 1, h / 2, 0), (2, h, 2 * HALF + 4))]])


def scenery(target_spots):
    rnd = random.Random(31)
    kids = [obj("Launch Pad", template="Launch Pad", pos=(LAUNCH[0], 0, LAUNCH[1]))]
    # The village: houses and walls round the crossing, crates and ammo in the yards.
    village = []
    for i, (x, z, yaw) in enumerate([(-35, 48, 20), (38, 45, -15), (-55, -40, 100), (48, -42, 80), (-80, 10, 90),
                                     (85, -8, -90), (-18, 85, 5), (25, -88, 180), (110, 40, -60), (-110, -30, 70)]):
        village.append(obj(f"House {i + 1}", template="Ruined House", pos=(x, 0, z), rot=(0, yaw, 0)))
    for i, (x, z, yaw) in enumerate([(-20, 60, 90), (60, 20, 0), (-65, -15, 0), (30, -60, 90), (-95, 40, 45), (95, -40, 30)]):
        village.append(obj(f"Yard Wall {i + 1}", template="Brick Wall", pos=(x, 0, z), rot=(0, yaw, 0)))
    for i, (x, z) in enumerate([(-42, 38), (44, 36), (-48, -30), (40, -32), (-70, 18)]):
        village.append(obj(f"Yard Crate {i + 1}", template="Wooden Crate", pos=(x, 0, z), rot=(0, rnd.uniform(0, 90), 0)))
    kids.append(obj("Village", children=village))
    # The fortified position: a ring of sandbags, walls and ammo on the hill's shoulder.
    fort = []
    fx, fz = FORT
    h = hill_height(fx, fz)
    for i in range(12):
        a = 2 * math.pi * i / 12
        x, z = fx + 42 * math.sin(a), fz + 42 * math.cos(a)
        fort.append(obj(f"Sandbags {i + 1}", template="Sandbag Wall", pos=(x, hill_height(x, z), z), rot=(0, math.degrees(a) + 90, 0)))
    for i, (dx, dz, yaw) in enumerate([(-30, -10, 0), (30, -12, 0), (0, 38, 90)]):
        fort.append(obj(f"Fort Wall {i + 1}", template="Brick Wall", pos=(fx + dx, hill_height(fx + dx, fz + dz), fz + dz), rot=(0, yaw, 0)))
    for i, (dx, dz) in enumerate([(-10, 5), (12, 10), (0, 24), (-20, 20)]):
        fort.append(obj(f"Ammo Boxes {i + 1}", template="Ammo Boxes", pos=(fx + dx, hill_height(fx + dx, fz + dz), fz + dz), rot=(0, 15 * i, 0)))
    sign = facing_label("STRONGPOINT", h + 12)
    sign["position"] = [fx, h + 12, fz]
    fort.append(sign)
    kids.append(obj("Fortified Position", pos=None, children=fort))
    # Woods: dense stands to the west and east, a wood edge on the northern slope; kept off the roads,
    # the village, the pad and the targets.
    trees = []
    n = 0
    stands = [(-260, 240, 90, 70), (300, 250, 80, 55), (-360, -180, 80, 60), (260, -300, 90, 50),
              (-200, 420, 70, 40), (480, 350, 60, 30), (-480, -460, 60, 30), (120, 520, 70, 30)]
    for cx, cz, spread, count in stands:
        placed = 0
        for _ in range(count * 20):
            if placed >= count:
                break
            x, z = cx + rnd.uniform(-spread, spread), cz + rnd.uniform(-spread, spread)
            if abs(x) > HALF - 12 or abs(z) > HALF - 12 or near_road(x, z, 10):
                continue
            if any(math.hypot(x - tx, z - tz) < 24 for tx, tz in target_spots):  # clear sky over every target
                continue
            n += 1
            placed += 1
            s = rnd.uniform(0.8, 1.3)
            trees.append(obj(f"Tree {n}", template="Pine Tree" if rnd.random() < 0.6 else "Broadleaf Tree",
                             pos=(x, hill_height(x, z) - 0.25, z), rot=(0, rnd.uniform(0, 360), 0), scale=(s, s, s)))
    for i in range(40):
        for _ in range(40):
            x, z = rnd.uniform(-560, 560), rnd.uniform(-560, 560)
            if near_road(x, z, 6) or any(math.hypot(x - tx, z - tz) < 8 for tx, tz in target_spots):
                continue
            trees.append(obj(f"Bush {i + 1}", template="Bush", pos=(x, hill_height(x, z) - 0.1, z), rot=(0, rnd.uniform(0, 360), 0)))
            break
    kids.append(obj("Woods", children=trees))
    return obj("Scenery", children=kids)


def targets():
    """Every pool target stands on level ground (a vehicle on a slope would roll off its post) and is a root object (a strike looks for the vehicle on the root of what it touched),
    switched off until free play draws it."""
    out, routes = [], []
    for name, _, x, z, _ in PARKED + DRIVING + INFANTRY:
        if hill_height(x, z) > 0:
            raise SystemExit("%s stands on a hill at (%g, %g); targets need level ground" % (name, x, z))
    for name, template, x, z, yaw in PARKED:
        out.append(obj(name, template=template, pos=(x, hill_height(x, z) + 0.02, z), rot=(0, yaw, 0), active=False,
                       comps=[{"type": "Vehicle", "droneController": ref(ROSTER)}]))
    for name, template, x, z, yaw in DRIVING:
        _, pts = loop((x, 0, z), yaw, 40, 1, count=10)
        if any(hill_height(px, pz) > 0 for px, pz in pts):
            raise SystemExit("the route of %s climbs a hill; routes need level ground" % name)
        routes.append({"name": f"Route {name}", "children": [
            {"name": f"WP {i + 1}", "position": [round(px, 2), round(hill_height(px, pz) + WAYPOINT_Y, 2), round(pz, 2)]}
            for i, (px, pz) in enumerate(pts)]})
        drive = "VehicleAI" if template in WHEELED else "TankVehicle"
        assert template in WHEELED | TRACKED, template
        out.append(obj(name, template=template, pos=(x, hill_height(x, z) + 0.02, z), rot=(0, yaw, 0), active=False,
                       comps=[{"type": "Vehicle", "droneController": ref(ROSTER)},
                              {"type": drive, "waypoints": [ref(f"/Routes/Route {name}/WP {i + 1}") for i in range(len(pts))]}]))
    for name, template, x, z, yaw in INFANTRY:
        y = hill_height(x, z)
        if template == "Walking Rifleman":
            # Standing guard by the road: he keeps his post in free play.
            comp = {"type": "Soldier", "isStationary": True, "isKamikaze": False, "isDropper": False,
                    "isFreeplay": True, "freeplayScript": ref(FREEPLAY), "killFeed": ref("/Drone Display/Kill Feed")}
        else:
            comp = {"type": "StationarySoldier", "isKamikaze": False, "droneController": ref(ROSTER)}
        out.append(obj(name, template=template, pos=(x, y, z), rot=(0, yaw, 0),
                       active=False if name in POOL_SOLDIERS else None, comps=[comp]))
    assert len(POOL_SOLDIERS) <= 4 and POOL_SOLDIERS <= {n for n, *_ in INFANTRY}
    return out, obj("Routes", children=routes)


def retarget(o):
    text = json.dumps(o).replace('"/Mission"', '"%s"' % FREEPLAY)
    return json.loads(text)


def kit_from_mission():
    mission = json.load(open(os.path.join(CONTENT, "scenes", "mission-1.json")))
    by_name = {o.get("name"): o for o in mission["objects"]}
    kit = {}
    for name in ("Sky", "Data Carrier", "FPV PP", "Drone Display", "Mission UI", "Pause Menu"):
        kit[name] = copy.deepcopy(by_name[name])
    kit["Sky"]["components"][0]["fogEnd"] = 1100
    recon = copy.deepcopy(by_name["Observation Drone"])
    recon["position"] = [0, 90, 0]
    kit["Observation Drone"] = recon
    camera = retarget(by_name["Main Camera"])
    camera.pop("components", None)
    camera["position"], camera["rotation"] = [0, 70, -520], [14, 0, 0]
    camera["components"] = [{"type": "Camera", "fieldOfView": 55, "priority": 0, "farClip": 2000}]
    hud = camera["children"][0]
    keep = []
    for c in hud["children"]:
        if c["name"] in ("Drones Left", "Target Pictures"):
            continue
        if c["name"] == "Mission Number":
            c["components"][1]["text"] = "FREE PLAY"
        if c["name"] == "Loadout":
            for comp in c["components"]:
                if comp["type"] == "DroneSelection":
                    comp.pop("isKamikaze", None), comp.pop("isKamikazeOnly", None), comp.pop("missionScript", None)
                    comp["isFreeplay"] = True
                    comp["freeplayScript"] = ref(FREEPLAY)
        keep.append(c)
    hud["children"] = keep
    kit["Main Camera"] = camera
    return kit


def scene():
    pool, routes = targets()
    spots = [(o["position"][0], o["position"][2]) for o in pool]
    kit = kit_from_mission()
    names = [o["name"] for o in pool]
    garrison = {n for n, *_ in INFANTRY} - POOL_SOLDIERS
    roster = obj("Drone Roster", comps=[{"type": "DroneController", "isFreeplay": True, "isMission": False,
                                         "bayraktar": ref("/Observation Drone"), "killFeed": ref("/Drone Display/Kill Feed"),
                                         "freeplayScript": ref(FREEPLAY)}])
    freeplay = obj("Freeplay", comps=[{
        "type": "Freeplay", "allVehicles": [ref("/" + n) for n in names if n not in garrison],
        "vehicles": [ref("/" + n) for n in names],
        "droneController": ref(ROSTER), "mainCamera": ref("/Main Camera"), "bayraktar": ref("/Observation Drone"),
        "drone": "Kamikaze Drone", "kamikazeDrone": "Kamikaze Drone", "launcherDrone": "Launcher Drone",
        "switchblade": "Switchblade", "lancet": "Lancet", "currentlyKamikaze": True,
        "droneSpawn": ref("/Launch Point"), "lancetSpawn": ref("/Lancet Launch Point")}])
    terrain_root = obj("Terrain", children=[terrain(), road("Road East-West", ROAD_EW), road("Road North-South", ROAD_NS)])
    objects = [kit["Sky"], terrain_root, bounds(), scenery(spots), kit["Main Camera"], kit["Data Carrier"], roster,
               kit["FPV PP"], obj("Explosion Position", pos=(0, 0, 0)), kit["Observation Drone"], kit["Drone Display"],
               obj("Launch Point", pos=(LAUNCH[0], 1, LAUNCH[1])), obj("Lancet Launch Point", pos=(LAUNCH[0], 40, LAUNCH[1] - 20)),
               kit["Mission UI"], kit["Pause Menu"], freeplay, routes] + pool
    grass = obj("Grass", children=[obj("Grass Patch 1", comps=[
        {"type": "BoxShape", "size": [60, 2, 40], "center": [LAUNCH[0], 0, LAUNCH[1] + 20], "isTrigger": True, "enabled": False},
        {"type": "TerrainPainter", "grassTemplate": "Grass Tuft", "density": 2.5, "boxCollider": ref("/Grass/Grass Patch 1")}])])
    objects.append(grass)
    return {"scene": "Freeplay 1",
            "comment": "Free play on 1.2 km x 1.2 km of farmland: two roads crossing in a village, woods, a fortified "
                       "position at the foot of the northern hill, a pool of %d targets (parked and driving vehicles, soldiers) "
                       "switched off until free play draws them, and a garrison of %d soldiers. Launch pad in the south."
                       % (len(pool) - len(garrison), len(garrison)),
            "objects": objects}


if __name__ == "__main__":
    path = os.path.join(CONTENT, "scenes", "freeplay-1.json")
    with open(path, "w") as f:
        f.write(dumps(scene()) + "\n")
    print("wrote", path)
