"""The "Training Range" scene: 600 m x 600 m of gently rolling ground, props and a column of vehicles."""
import math
import os
import random
from common import *

HALF = 300.0
SAMPLES = 121  # 5 m cells

# Gentle mounds: (centre x, centre z, radius x, radius z, half height of the ellipsoid, centre height).
# The visible hill is the part of the ellipsoid above y = 0, so its top is cy + ry.
HILLS = [
    (-175, 170, 70, 55, 14, -8),
    (165, 205, 85, 60, 16, -9),
    (205, -150, 70, 80, 13, -8),
    (-160, -190, 80, 60, 12, -7),
    (10, 255, 95, 40, 12, -8),
    (-262, 20, 45, 90, 15, -9),
    (262, 50, 40, 80, 14, -9),
    (90, -250, 60, 38, 10, -6),
    (-60, 150, 40, 30, 8, -5.5),
    # Crowns on the larger mounds make them roll rather than bulge.
    (-185, 178, 38, 30, 12, -2),
    (170, 215, 45, 32, 13, -2),
    (212, -155, 36, 42, 11, -2),
    (-165, -195, 40, 30, 10, -2.5),
    (-268, 10, 24, 45, 12, -1),
    (268, 60, 22, 40, 11, -1),
]

COLUMN_Z = 45.0
ROAD_EW = [(-290, 52), (-200, 46), (-120, COLUMN_Z), (120, COLUMN_Z), (200, 40), (290, 30)]
ROAD_NS = [(0, COLUMN_Z), (0, 10), (-8, -60), (-30, -150), (-45, -290)]

# The loop road south-east of the pad, driven round by a wheeled and a tracked target.
LOOP_CENTRE, LOOP_RADIUS, LOOP_POINTS = (105.0, -95.0), 42.0, 12
LOOP = [(LOOP_CENTRE[0] + LOOP_RADIUS * math.sin(2 * math.pi * k / LOOP_POINTS),
         LOOP_CENTRE[1] + LOOP_RADIUS * math.cos(2 * math.pi * k / LOOP_POINTS)) for k in range(LOOP_POINTS)]
PRACTICE_TARGET = (-60.0, 95.0)
TEST_TANK = (-150.0, -20.0)

VEHICLES = ["T-72", "M1A1", "TUTEL", "BMP-2", "MT-LB", "MT-LB 6MB", "M113",
            "BTR-80", "BTR-82", "VAB", "HMMWV", "GAZ Tigr", "Command Post", "Murom-P"]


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
    parts = [part("box", (2 * HALF + 40, 0.4, 2 * HALF + 40), (0, -0.2, 0), "#6b7a45")]
    hill_colors = ["#76854a", "#858a52", "#66773f", "#8f8c57", "#7a8a4c", "#6f7f46", "#938e5a", "#70803f", "#7d8a4e"]
    for i, (cx, cz, rx, rz, ry, cy) in enumerate(HILLS):
        parts.append(part("sphere", (2 * rx, 2 * ry, 2 * rz), (cx, cy, cz), hill_colors[i % len(hill_colors)], seg=28))
    # Fields and worn patches lie flat on the level ground.
    rnd = random.Random(5)
    patch_colors = ["#9c9460", "#a89f68", "#7c7a48", "#857553", "#5f7040"]
    for i in range(26):
        for _ in range(50):
            x, z = rnd.uniform(-270, 270), rnd.uniform(-270, 270)
            w, d = rnd.uniform(25, 70), rnd.uniform(20, 55)
            if abs(z - COLUMN_Z) < d / 2 + 12 or (abs(x) < w / 2 + 12 and z < COLUMN_Z + 5):
                continue
            if any(hill_height(x + sx * w / 2, z + sz * d / 2) > 0 for sx in (-1, 0, 1) for sz in (-1, 0, 1)):
                continue
            parts.append(part("box", (w, 0.04, d), (x, 0.0, z), patch_colors[i % len(patch_colors)],
                              rot=(0, rnd.uniform(-30, 30), 0)))
            break
    ground = obj("Ground", tag="Ground", layer="Ground", comps=[
        mesh(parts, castShadows=False),
        {"type": "TerrainShape", "samplesX": SAMPLES, "samplesZ": SAMPLES, "size": [2 * HALF, 1, 2 * HALF],
         "center": [-HALF, 0, -HALF], "heights": heights},
    ])
    return ground


def road(name, points, width=7.0):
    parts = []
    for (x0, z0), (x1, z1) in zip(points, points[1:]):
        dx, dz = x1 - x0, z1 - z0
        length = math.hypot(dx, dz)
        yaw = math.degrees(math.atan2(dx, dz))
        parts.append(part("box", (width, 0.05, length), ((x0 + x1) / 2, 0.03, (z0 + z1) / 2), "#7d6a4d",
                          rot=(0, yaw, 0)))
        # Wheel ruts.
        for side in (-1.6, 1.6):
            ox, oz = side * math.cos(math.radians(yaw)), -side * math.sin(math.radians(yaw))
            parts.append(part("box", (0.7, 0.052, length), ((x0 + x1) / 2 + ox, 0.035, (z0 + z1) / 2 + oz),
                              "#6a583f", rot=(0, yaw, 0)))
    for x, z in points[1:-1]:
        parts.append(part("cylinder", (width, 0.05, width), (x, 0.03, z), "#7d6a4d", seg=12))
    return obj(name, comps=[mesh(parts, castShadows=False)])


def bounds():
    walls = []
    h = 400
    for name, pos, size in [
        ("Bound North", (0, h / 2, HALF + 1), (2 * HALF + 4, h, 2)),
        ("Bound South", (0, h / 2, -HALF - 1), (2 * HALF + 4, h, 2)),
        ("Bound East", (HALF + 1, h / 2, 0), (2, h, 2 * HALF + 4)),
        ("Bound West", (-HALF - 1, h / 2, 0), (2, h, 2 * HALF + 4)),
    ]:
        walls.append(obj(name, pos=pos, tag="Bounds", comps=[box_shape(size)]))
    return obj("Bounds", children=walls)


def near_road(x, z, margin):
    for pts in (ROAD_EW, ROAD_NS, LOOP + LOOP[:1]):
        for (x0, z0), (x1, z1) in zip(pts, pts[1:]):
            dx, dz = x1 - x0, z1 - z0
            t = max(0, min(1, ((x - x0) * dx + (z - z0) * dz) / (dx * dx + dz * dz)))
            if math.hypot(x - (x0 + t * dx), z - (z0 + t * dz)) < margin:
                return True
    return False


def props():
    rnd = random.Random(21)
    children = [obj("Launch Pad", template="Launch Pad", pos=(0, 0, 0))]
    trees = []
    # Tree lines and copses, kept off the roads, the pad and the vehicle column.
    clusters = [(-120, 120, 30, 9), (120, 120, 25, 7), (-200, -60, 35, 10), (160, -60, 30, 8),
                (-90, -120, 25, 7), (60, -140, 22, 6), (-175, 170, 40, 8), (165, 205, 40, 9),
                (230, -200, 30, 6), (-240, 230, 30, 6), (20, 200, 40, 8), (-250, -250, 30, 7)]
    n = 0
    for cx, cz, spread, count in clusters:
        placed = 0
        for _ in range(count * 20):
            if placed >= count:
                break
            x, z = cx + rnd.uniform(-spread, spread), cz + rnd.uniform(-spread, spread)
            if abs(x) > HALF - 10 or abs(z) > HALF - 10 or near_road(x, z, 9) or math.hypot(x, z) < 30:
                continue
            if abs(z - COLUMN_Z) < 14 and abs(x) < 110:
                continue
            n += 1
            placed += 1
            kind = "Pine Tree" if rnd.random() < 0.6 else "Broadleaf Tree"
            s = rnd.uniform(0.8, 1.25)
            trees.append(obj(f"Tree {n}", template=kind, pos=(x, hill_height(x, z) - 0.25, z),
                             rot=(0, rnd.uniform(0, 360), 0), scale=(s, s, s)))
    for i in range(30):
        for _ in range(40):
            x, z = rnd.uniform(-280, 280), rnd.uniform(-280, 280)
            if near_road(x, z, 6) or math.hypot(x, z) < 20 or (abs(z - COLUMN_Z) < 12 and abs(x) < 110):
                continue
            trees.append(obj(f"Bush {i + 1}", template="Bush", pos=(x, hill_height(x, z) - 0.1, z),
                             rot=(0, rnd.uniform(0, 360), 0)))
            break
    children.append(obj("Trees", children=trees))
    # A strongpoint west of the pad: sandbags, crates and a brick wall to blast.
    sp = []
    sp.append(obj("Sandbags 1", template="Sandbag Wall", pos=(-42, 0, 12), rot=(0, 0, 0)))
    sp.append(obj("Sandbags 2", template="Sandbag Wall", pos=(-45.5, 0, 9.5), rot=(0, 90, 0)))
    sp.append(obj("Sandbags 3", template="Sandbag Wall", pos=(-38.5, 0, 9.5), rot=(0, -90, 0)))
    sp.append(obj("Brick Wall 1", template="Brick Wall", pos=(-50, 0, -8), rot=(0, 15, 0)))
    sp.append(obj("Brick Wall 2", template="Brick Wall", pos=(52, 0, -20), rot=(0, -30, 0)))
    sp.append(obj("Brick Wall 3", template="Brick Wall", pos=(72, 0, 92), rot=(0, 90, 0)))
    for i, (x, z, yaw) in enumerate([(-36, 2, 10), (-37.4, 2.4, 40), (-36.6, 3.8, 70), (30, -12, 5),
                                     (31.3, -12.4, 33), (64, 96, 0), (65.2, 97.3, 20)]):
        sp.append(obj(f"Crate {i + 1}", template="Wooden Crate", pos=(x, 0, z), rot=(0, yaw, 0)))
    sp.append(obj("Crate Stack", template="Wooden Crate", pos=(-36.8, 1.1, 2.6), rot=(0, 25, 0)))
    sp.append(obj("Ammo Boxes 1", template="Ammo Boxes", pos=(-41, 0, 7.5), rot=(0, 20, 0)))
    sp.append(obj("Ammo Boxes 2", template="Ammo Boxes", pos=(28, 0, 38), rot=(0, -10, 0)))
    sp.append(obj("Ruined House", template="Ruined House", pos=(80, 0, 100), rot=(0, -20, 0)))
    sp.append(obj("Ruined House 2", template="Ruined House", pos=(-95, 0, -40), rot=(0, 110, 0)))
    children.append(obj("Strongpoints", children=sp))
    return obj("Props", children=children)


def vehicles(existing):
    out = []
    spacing = 14.0
    x0 = -spacing * (len(VEHICLES) - 1) / 2
    for i, name in enumerate(VEHICLES):
        if name not in existing:
            continue
        out.append(obj(name, template=name, pos=(x0 + i * spacing, 0.02, COLUMN_Z), rot=(0, 90, 0)))
    return out


def loop_traffic():
    """A BTR-80 and a BMP-2 driving the loop road clockwise, on opposite sides of it."""
    out = [obj("Loop Route", children=[obj(f"WP {k + 1}", pos=(x, 0.6, z)) for k, (x, z) in enumerate(LOOP)])]
    for name, template, start, drive in (("Loop BTR-80", "BTR-80", 0, "VehicleAI"),
                                         ("Loop BMP-2", "BMP-2", LOOP_POINTS // 2, "TankVehicle")):
        x, z = LOOP[start]
        nx, nz = LOOP[(start + 1) % LOOP_POINTS]
        yaw = math.degrees(math.atan2(nx - x, nz - z))
        order = [(start + 1 + k) % LOOP_POINTS for k in range(LOOP_POINTS)]
        out.append(obj(name, template=template, pos=(x, 0.02, z), rot=(0, yaw, 0), comps=[
            {"type": drive, "waypoints": [ref(f"/Loop Route/WP {k + 1}") for k in order]}]))
    return out


def practice_target():
    """A board on a post that wanders inside a 5 m circle: something small and moving to aim at."""
    board = [part("box", (0.12, 1.6, 0.12), (0, 0.8, 0), "#6b5a3a"),
             part("cylinder", (1.4, 0.08, 1.4), (0, 1.9, 0), "#f2efe6", rot=(90, 0, 0), seg=16),
             part("cylinder", (0.95, 0.1, 0.95), (0, 1.9, 0), "#d8201c", rot=(90, 0, 0), seg=16),
             part("cylinder", (0.45, 0.12, 0.45), (0, 1.9, 0), "#f2efe6", rot=(90, 0, 0), seg=12),
             part("box", (1.2, 0.1, 1.2), (0, 0.05, 0), "#55503f")]
    return obj("Practice Target", pos=(PRACTICE_TARGET[0], 0, PRACTICE_TARGET[1]), comps=[
        mesh(board), box_shape((1.4, 2.6, 0.3), (0, 1.3, 0)),
        {"type": "TargetPractice", "moveSpeed": 3, "radius": 5}], children=[facing_label("PRACTICE TARGET", 3.4)])


def test_tank():
    """A T-72 parked at the west edge of the pad area in the keyboard test mode: W/A/S/D drive it, the arrow
    keys lay the gun, Space fires and M launches a missile at the column's T-72."""
    x, z = TEST_TANK
    return obj("Test Tank", template="T-72", pos=(x, 0.02, z), rot=(0, 90, 0), comps=[
        {"type": "TankVehicle", "ISDRIVABLE": True, "isShooter": True, "turret": ref("/Test Tank/Turret"),
         "barrel": ref("/Test Tank/Turret/Gun"), "barrelExit": ref("/Test Tank/Turret/Gun/Muzzle"), "turretBody": ref("/Test Tank"),
         "forcePoint": ref("/Test Tank/Turret/Gun/Muzzle"), "blowbackForce": 20000, "bulletSpeed": 9000,
         "bulletTemplate": "Tank Shell", "missileTemplate": "Guided Missile",
         "launchPoint": ref("/Test Tank/Turret/Missile Rail"), "ATGMTarget": ref("/T-72"),
         "camera": ref("/Test Tank/Turret/Gunner Camera"), "particleSystems": [ref("/Test Tank/Turret/Gun/Muzzle")]},
        {"type": "Vehicle", "isTest": True}], children=[
        obj("Turret", children=[
            obj("Gun", children=[obj("Muzzle", pos=(0, 0, 5.2), comps=[{
                "type": "ParticleEmitter", "playOnStart": False, "looping": False, "duration": 0.2,
                "startLifetime": 0.5, "startSpeed": 6, "startSize": 1.2, "startColor": [0.8, 0.78, 0.74, 0.8],
                "emissionRate": 0, "bursts": [{"time": 0, "count": 14}], "maxParticles": 30, "coneAngle": 20,
                "drag": 2.0, "additive": False}])]),
            obj("Missile Rail", pos=(0.9, 0.9, 0.4)),
            obj("Gunner Camera", pos=(0, 1.6, -3.5), rot=(8, 0, 0), comps=[
                {"type": "Camera", "fieldOfView": 60, "active": False}])]),
        facing_label("TEST TANK  W A S D", 5.5)])


def facing_label(text, height):
    """A world-space label that always turns to the camera."""
    return obj("Label", pos=(0, height, 0), comps=[
        {"type": "Canvas", "worldSpace": True, "size": [500, 90], "metresPerUnit": 0.012},
        {"type": "UIFaceCameraWorldSpace"}], children=[
        obj("Text", comps=[{"type": "Widget", "anchorMin": [0, 0], "anchorMax": [1, 1]},
                           {"type": "TextLabel", "text": text, "fontSize": 60, "alignment": "Center",
                            "color": "#f2efe6"}])])


def dressing():
    """Grass round the pad and the loop road, and dust over the loop's open ground."""
    painters = []
    for i, (x, z, sx, sz, spacing) in enumerate([(0, 22, 46, 30, 2.0), (105, -95, 110, 110, 3.0)]):
        painters.append(obj(f"Grass Patch {i + 1}", comps=[
            {"type": "BoxShape", "size": [sx, 2, sz], "center": [x, 0, z], "isTrigger": True, "enabled": False},
            {"type": "TerrainPainter", "grassTemplate": "Grass Tuft", "density": spacing,
             "boxCollider": ref(f"/Grass/Grass Patch {i + 1}")}]))
    dust = [obj(f"Dust {i + 1}", pos=(x, 5, z), comps=[
        {"type": "GroundDust", "dustTemplate": "Ground Dust", "groundLayer": (1 << 8) | (1 << 11)}])
        for i, (x, z) in enumerate([(105, -95), (60, -60), (150, -130)])]
    return [obj("Grass", children=painters), obj("Dust", children=dust)]


def existing_templates():
    import json
    names = set()
    d = os.path.join(CONTENT, "templates/vehicles")
    if os.path.isdir(d):
        for f in os.listdir(d):
            if f.endswith(".json"):
                with open(os.path.join(d, f)) as fh:
                    names.add(json.load(fh)["template"])
    return names


def scene():
    sky = obj("Sky", rot=(38, 35, 0), comps=[
        {"type": "Atmosphere", "ambientColor": [0.44, 0.45, 0.43], "skyTopColor": [0.34, 0.5, 0.72],
         "skyHorizonColor": [0.8, 0.79, 0.72], "groundColor": [0.42, 0.42, 0.34], "fogColor": [0.76, 0.76, 0.7],
         "fogStart": 90, "fogEnd": 700, "fog": True},
        {"type": "SunLight", "color": [1.0, 0.93, 0.8], "intensity": 1.15, "shadows": True,
         "shadowDistance": 160, "shadowSoftness": 1.5},
    ])
    terrain_root = obj("Terrain", children=[terrain(), road("Road East-West", ROAD_EW),
                                            road("Road North-South", ROAD_NS), road("Loop Road", LOOP + LOOP[:1])])
    camera = obj("Main Camera", pos=(0, 32, -62), rot=(17, 0, 0), comps=[
        {"type": "Camera", "fieldOfView": 55, "priority": 0, "farClip": 1500}])
    objects = [sky, camera, terrain_root, bounds(), props()]
    objects += vehicles(existing_templates())
    objects += loop_traffic() + [practice_target(), test_tank()] + dressing()
    return {
        "scene": "Training Range",
        "comment": "A 600 m x 600 m flight range: rolling ground, a dirt road with a parked column of every "
                   "target vehicle, a loop road with a wheeled and a tracked target driving round it, a wandering "
                   "practice target, a test tank for keyboard driving at the west edge, props to blast, invisible "
                   "boundary walls and an empty launch pad at the origin. "
                   "Vehicles are root objects, since a strike looks for the Vehicle on the root of what it touched.",
        "objects": objects,
    }


if __name__ == "__main__":
    write("scenes/training-range.json", scene())
