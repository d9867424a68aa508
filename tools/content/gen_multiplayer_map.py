"""The "Multiplayer 1" scene: the match map. 300 m x 300 m of gently rolling farmland with a village of
eight houses at its centre that soldiers can walk into (door openings, floors, walls with window holes,
roofs, all with real colliders), cover round it (yard walls, sandbags, a trench, crates, burnt-out
vehicles), woods and the four spawn points the match places its players at: the soldiers' on the ground
in the north, facing the village, the drones' in the air over the southern edge.

Until the match itself runs here, the scene holds nothing to play with: an overview camera flies round
the village and a LEAVE button at the top right goes back to "Menu".

Layers and tags follow the other maps: the terrain and the houses' floors are "Ground" (what soldiers stand
on and what blood marks), walls, roofs, sandbags and wrecks are static "Prop" shapes on the default layer
(every blast and line-of-sight ray stops on them), and the yard walls are the "Brick Wall" template, whose
bricks sit on "Bricks" and come loose in a blast.

    python3 gen_multiplayer_map.py
"""
import json
import math
import os
import random

from common import CONTENT, obj, part, mesh, box_shape, ref
from compact_json import dumps
from gen_range import road

HALF = 150.0
SAMPLES = 121  # 2.5 m cells

# Gentle mounds round the edges: (centre x, centre z, radius x, radius z, half height, centre height).
HILLS = [
    (-112, 92, 52, 44, 11, -6.5), (118, 100, 46, 52, 12, -7), (-118, -88, 48, 58, 10, -6),
    (116, -96, 50, 42, 9, -5.5), (-40, 140, 50, 26, 8, -5), (60, -140, 56, 24, 7, -4.5),
    (-122, 10, 26, 40, 9, -5.5), (126, 8, 22, 44, 10, -6),
    # Crowns on the larger mounds make them roll rather than bulge.
    (-118, 98, 26, 22, 9, -1.5), (122, 106, 24, 26, 9, -1.5), (-122, -92, 24, 28, 8, -1.5),
]
VILLAGE = (0.0, 0.0)
VILLAGE_RADIUS = 58  # flat ground: the houses' floors lie level
STREET = [(0, -72), (0, -20), (0, 10), (0, 38)]
LANE = [(-46, 8), (-18, 8), (18, 8), (48, 12), (90, 20)]
TRACK = [(0, 38), (-8, 40), (-10, 56), (-4, 80), (2, 108), (0, 146)]  # the field track from the soldiers' side into the village

HUMAN_SPAWN = (0.0, 112.0)
NORMAL_SPAWN = (0.0, 24.0, -124.0)  # kamikaze and launcher drones
BOMBER_SPAWN = (-26.0, 32.0, -120.0)
LANCET_SPAWN = (18.0, 110.0, -140.0)  # loitering munitions: far out and high

# Houses. Sizes are outside measurements; the front (local -z) holds the door.
FLOOR_TOP = 0.2   # a step the soldiers walk up without jumping
STOREY = 3.0      # floor to floor
WALL_TOP = FLOOR_TOP + STOREY - 0.2  # of a single-storey house
SLAB = 0.25       # the upper floor's thickness
RISE, TREAD, STAIR_WIDTH = 0.25, 0.28, 1.0  # stair steps the soldiers climb without jumping
WALL = 0.4        # thick enough that nothing passes through between two physics steps
DOOR = (1.2, 2.2)  # width, height
WINDOW = (1.0, 1.0, 2.1)  # width, sill and head above the floor
PITCH = 30.0      # roof pitch, degrees
EAVES = 0.35
KINDS = {
    # length x, depth z, front openings, back, left (-x), right (+x); each opening (offset, "door"|"window")
    "House": (8.0, 6.0, [(-1.3, "door"), (1.9, "window")], [(-2.0, "window"), (2.0, "window")],
              [(0.0, "window")], [(0.0, "window")]),
    "Cottage": (7.0, 5.6, [(0.9, "door"), (-1.8, "window")], [(0.0, "window")], [(0.0, "window")], []),
    "Barn": (11.0, 7.2, [(0.0, "wide door")], [(-3.4, "door"), (2.4, "window")], [(0.0, "window")],
             [(-1.2, "window"), (1.4, "window")]),
    "Two-Storey House": (9.0, 7.0, [(-2.0, "door"), (1.6, "window")], [(2.6, "window")], [(0.0, "window")],
                         [(0.0, "window")]),
}
# The upper storey's windows (front, back, left, right); its stair climbs along the back wall from the left.
UPPER = {"Two-Storey House": ([(-2.4, "window"), (2.0, "window")], [(-2.4, "window"), (2.6, "window")],
                              [(0.0, "window")], [(-1.0, "window"), (1.2, "window")])}
BUILDINGS = [  # name, kind, x, z, yaw (yaw turns the front towards the street)
    ("House 1", "House", -14, 22, 270), ("House 2", "House", 14.5, 26, 90),
    ("House 3", "Cottage", -13.5, -4, 270), ("House 4", "House", 15, -9, 90),
    ("Barn", "Barn", -19, -32, 270), ("House 5", "Cottage", 14, -34, 90),
    ("House 6", "Two-Storey House", 0, 47, 0), ("House 7", "Cottage", 34, -1, 180),
]
PLASTER = ["#b9ae93", "#a89f86", "#c2b79c", "#9f9a87", "#b3a48a"]
ROOFS = ["#8e5b45", "#7b5544", "#5d5f5c", "#866049", "#6a5a4c"]
FLOOR, TRIM, DOOR_DARK = "#6f6a5e", "#4f4336", "#2c2620"

WRECKS = [  # template file, x, z, yaw, roll: burnt-out hulls left where they died
    ("t-72.json", 4, -50, 18, 0), ("bmp-2.json", -31, 9, 75, 0),
    ("btr-80.json", 28, -21, 160, 4), ("gaz-tigr.json", -6, 31, 205, 0),
]


def hill_height(x, z):
    h = 0.0
    for cx, cz, rx, rz, ry, cy in HILLS:
        q = 1 - ((x - cx) / rx) ** 2 - ((z - cz) / rz) ** 2
        if q > 0:
            h = max(h, cy + ry * math.sqrt(q))
    return h


def near(points, x, z, margin):
    for (x0, z0), (x1, z1) in zip(points, points[1:]):
        dx, dz = x1 - x0, z1 - z0
        t = max(0, min(1, ((x - x0) * dx + (z - z0) * dz) / (dx * dx + dz * dz)))
        if math.hypot(x - (x0 + t * dx), z - (z0 + t * dz)) < margin:
            return True
    return False


def near_road(x, z, margin):
    return any(near(p, x, z, margin) for p in (STREET, LANE, TRACK))


def terrain():
    heights = []
    for iz in range(SAMPLES):
        z = -HALF + iz * (2 * HALF) / (SAMPLES - 1)
        for ix in range(SAMPLES):
            x = -HALF + ix * (2 * HALF) / (SAMPLES - 1)
            heights.append(round(hill_height(x, z), 2))
    parts = [part("box", (2 * HALF + 40, 0.4, 2 * HALF + 40), (0, -0.2, 0), "#6b7a45")]
    colors = ["#76854a", "#858a52", "#66773f", "#8f8c57", "#7a8a4c", "#6f7f46", "#938e5a", "#70803f", "#7d8a4e"]
    for i, (cx, cz, rx, rz, ry, cy) in enumerate(HILLS):
        # A hill centred below the ground needs only its upper half drawn: the lower one is all underground.
        shape = "dome" if cy <= 0 else "sphere"
        parts.append(part(shape, (2 * rx, 2 * ry, 2 * rz), (cx, cy, cz), colors[i % len(colors)], seg=28))
    # Fields and trodden patches on the level ground, off the roads and out of the village.
    rnd = random.Random(17)
    fields = ["#9c9460", "#a89f68", "#7c7a48", "#857553", "#5f7040"]
    placed = []  # fields never overlap: two flat boxes at one height flicker where they cross
    for i in range(18):
        for _ in range(60):
            x, z = rnd.uniform(-135, 135), rnd.uniform(-135, 135)
            w, d = rnd.uniform(22, 50), rnd.uniform(16, 40)
            if near_road(x, z, max(w, d) / 2 + 4) or math.hypot(x, z) < VILLAGE_RADIUS + max(w, d) / 2:
                continue
            if any(hill_height(x + sx * w / 2, z + sz * d / 2) > 0 for sx in (-1, 0, 1) for sz in (-1, 0, 1)):
                continue
            if any(math.hypot(x - px, z - pz) < (math.hypot(w, d) + pr) / 2 for px, pz, pr in placed):
                continue
            placed.append((x, z, math.hypot(w, d)))
            parts.append(part("box", (w, 0.04, d), (x, 0.0, z), fields[i % len(fields)], rot=(0, rnd.uniform(-25, 25), 0)))
            break
    # Trodden earth and worn grass between the houses, in overlapping patches rather than one disc.
    for i, (x, z, sx, sz, yaw) in enumerate([(-14, 20, 26, 34, 10), (14, 22, 24, 30, -8), (0, 44, 22, 16, 0),
                                            (-15, -8, 26, 30, 5), (15, -14, 22, 34, -12), (-18, -32, 24, 22, 15),
                                            (14, -34, 20, 18, 0), (32, 4, 16, 20, 30), (0, -52, 26, 14, 0)]):
        parts.append(part("cylinder", (sx, 0.03, sz), (x, 0.005 + 0.002 * (i % 3), z),
                          ["#857553", "#7c7a48", "#8a8058"][i % 3], rot=(0, yaw, 0), seg=18))
    return obj("Ground", tag="Ground", layer="Ground", comps=[
        mesh(parts, castShadows=False),
        {"type": "TerrainShape", "samplesX": SAMPLES, "samplesZ": SAMPLES, "size": [2 * HALF, 1, 2 * HALF],
         "center": [-HALF, 0, -HALF], "heights": heights}])


def bounds():
    h = 400
    return obj("Bounds", children=[obj(n, pos=p, tag="Bounds", comps=[box_shape(s)]) for n, p, s in [
        ("Bound North", (0, h / 2, HALF + 1), (2 * HALF + 4, h, 2)),
        ("Bound South", (0, h / 2, -HALF - 1), (2 * HALF + 4, h, 2)),
        ("Bound East", (HALF + 1, h / 2, 0), (2, h, 2 * HALF + 4)),
        ("Bound West", (-HALF - 1, h / 2, 0), (2, h, 2 * HALF + 4))]])


# ---- houses ----

def opening(kind):
    """(width, bottom, top) above the floor of a door or window hole."""
    if kind == "door":
        return DOOR[0], 0.0, DOOR[1]
    if kind == "wide door":
        return 3.0, 0.0, 2.6
    return WINDOW[0], WINDOW[1], WINDOW[2]


def wall(name, axis, fixed, start, end, holes, color, base=FLOOR_TOP, top_y=WALL_TOP):
    """One storey of a wall as one object: a solid box for each stretch between holes and a box below and
    above each hole, from the floor top `base` up to `top_y`. axis "x" runs the wall along x at z = fixed,
    "z" along z at x = fixed."""
    parts, shapes = [], []

    def block(a0, a1, y0, y1, c=color):
        if a1 - a0 < 1e-3 or y1 - y0 < 1e-3:
            return
        mid, length = (a0 + a1) / 2, a1 - a0
        if axis == "x":
            size, centre = (length, y1 - y0, WALL), (mid, (y0 + y1) / 2, fixed)
        else:
            size, centre = (WALL, y1 - y0, length), (fixed, (y0 + y1) / 2, mid)
        parts.append(part("box", size, centre, c))
        shapes.append(box_shape(size, centre))

    cursor = start
    for offset, kind in sorted(holes):
        w, bottom, top = opening(kind)
        a0, a1 = offset - w / 2, offset + w / 2
        assert start + 0.3 <= a0 and a1 <= end - 0.3, (name, offset, kind)
        block(cursor, a0, base, top_y)
        block(a0, a1, base, base + bottom)
        block(a0, a1, base + top, top_y)
        # A dark lintel over doors and a sill under windows, drawn only.
        trim = (a1 - a0 + 0.1, 0.12, WALL + 0.08)
        y = base + (top + 0.06 if bottom == 0 else bottom - 0.04)
        size = trim if axis == "x" else (trim[2], trim[1], trim[0])
        centre = (offset, y, fixed) if axis == "x" else (fixed, y, offset)
        parts.append(part("box", size, centre, TRIM))
        cursor = a1
    block(cursor, end, base, top_y)
    return obj(name, tag="Prop", comps=[mesh(parts)] + shapes)


def roof(w, d, wall_color, roof_color, wall_top=WALL_TOP):
    """A gable roof over the length: one convex collider for the whole roof body (it is the ceiling too),
    the gable ends drawn as a triangular prism and the two roof planes as slabs."""
    slope = math.tan(math.radians(PITCH))
    rise = (d / 2) * slope
    ye, yr = wall_top - EAVES * slope, wall_top + rise
    xe, ze = w / 2 + EAVES, d / 2 + EAVES
    points = [[sx * xe, ye, sz * ze] for sx in (-1, 1) for sz in (-1, 1)] + [[sx * xe, yr, 0] for sx in (-1, 1)]
    # A three-sided cylinder laid along x: its apex points up, its base lies on the wall tops.
    gable = part("cylinder", (rise / 0.75, w, d / 0.866), (0, wall_top + 0.25 * rise / 0.75, 0), wall_color,
                 rot=(0, 0, 90), seg=3)
    run = math.hypot(ze, yr - ye)
    slabs = []
    for side in (-1, 1):
        # The slab's top face lies on the line from the eave to the ridge.
        cz, cy = side * ze / 2, (ye + yr) / 2
        nz, ny = side * math.sin(math.radians(PITCH)), math.cos(math.radians(PITCH))
        slabs.append(part("box", (2 * xe, 0.14, run), (0, cy + ny * 0.07, cz + nz * 0.07), roof_color,
                          rot=(side * PITCH, 0, 0)))
    ridge = part("box", (2 * xe + 0.05, 0.16, 0.3), (0, yr + 0.06, 0), TRIM)
    return obj("Roof", tag="Prop", comps=[mesh([gable] + slabs + [ridge]),
                                          {"type": "ConvexMeshShape", "points": [[round(v, 3) for v in p] for p in points]}])


def building(name, kind, x, z, yaw, index):
    w, d, front, back, left, right = KINDS[kind]
    color, roof_color = PLASTER[index % len(PLASTER)], ROOFS[index % len(ROOFS)]
    hx, hz = w / 2, d / 2
    kids = [
        # The floor slab reaches below the ground so no gap opens under the walls.
        obj("Floor", tag="Ground", layer="Ground", comps=[
            mesh([part("box", (w, FLOOR_TOP + 0.3, d), (0, (FLOOR_TOP - 0.3) / 2, 0), FLOOR),
                  # A plinth round the foot of the walls, kept below the floor's top.
                  part("box", (w + 0.2, 0.3, d + 0.2), (0, 0.0, 0), "#7f786a")], castShadows=False),
            box_shape((w, FLOOR_TOP + 0.3, d), (0, (FLOOR_TOP - 0.3) / 2, 0))]),
    ]
    upper = UPPER.get(kind)
    storeys = [("", front, back, left, right)] + ([(" Upper", *upper)] if upper else [])
    for s, (suffix, f, b, l, r) in enumerate(storeys):
        base = FLOOR_TOP + s * STOREY
        top_y = base + STOREY if s + 1 < len(storeys) else base + STOREY - 0.2
        kids += [wall("Wall Front" + suffix, "x", -hz + WALL / 2, -hx, hx, [(-o, k) for o, k in f], color, base, top_y),
                 wall("Wall Back" + suffix, "x", hz - WALL / 2, -hx, hx, b, color, base, top_y),
                 wall("Wall Left" + suffix, "z", -hx + WALL / 2, -hz + WALL, hz - WALL, l, color, base, top_y),
                 wall("Wall Right" + suffix, "z", hx - WALL / 2, -hz + WALL, hz - WALL, r, color, base, top_y)]
    kids.append(roof(w, d, color, roof_color, top_y))
    if upper:
        kids += stair(hx, hz)
    # The way in: an empty marker on the floor in the front door's opening.
    door, door_kind = next((o, k) for o, k in front if "door" in k)
    kids.append(obj("Door", pos=(-door, FLOOR_TOP, -hz + WALL / 2)))
    # Inside: a door leaf standing open beside the doorway and a table in the far corner.
    inner = [part("box", (0.08, DOOR[1] - 0.05, 0.95), (0, DOOR[1] / 2, 0), DOOR_DARK)]
    kids.append(obj("Door Leaf", tag="Prop", pos=(-door - opening(door_kind)[0] / 2 - 0.1, FLOOR_TOP, -hz + WALL + 0.5),
                    comps=[mesh(inner), box_shape((0.08, DOOR[1] - 0.05, 0.95), (0, DOOR[1] / 2, 0))]))
    table = [part("box", (1.4, 0.08, 0.8), (0, 0.76, 0), "#6b5236")] + [
        part("box", (0.08, 0.72, 0.08), (sx * 0.62, 0.36, sz * 0.32), "#5a4530") for sx in (-1, 1) for sz in (-1, 1)]
    kids.append(obj("Table", tag="Prop", pos=(hx - WALL - 1.2, FLOOR_TOP, hz - WALL - 0.9),
                    comps=[mesh(table), box_shape((1.4, 0.8, 0.8), (0, 0.4, 0))]))
    return obj(name, pos=(x, 0, z), rot=(0, yaw, 0), children=kids)


def stair(hx, hz):
    """A straight stair along the back wall, from a metre off the left wall up to the upper floor, whose
    slab leaves the stairwell open above it and carries a rail along the well's edge."""
    steps = round(STOREY / RISE)
    x0, z1 = -hx + WALL + 1.0, hz - WALL
    x1, z0 = x0 + steps * TREAD, z1 - STAIR_WIDTH
    parts, shapes = [], []
    for k in range(steps - 1):  # the last step is the upper floor itself
        size, centre = (TREAD, (k + 1) * RISE, STAIR_WIDTH), (x0 + (k + 0.5) * TREAD, FLOOR_TOP + (k + 1) * RISE / 2, (z0 + z1) / 2)
        parts.append(part("box", size, centre, "#7a6a55" if k % 2 else "#837259"))
        shapes.append(box_shape(size, centre))
    x1 -= TREAD
    upper_top = FLOOR_TOP + STOREY
    y = upper_top - SLAB / 2
    inner = (-hx + WALL, hx - WALL, -hz + WALL, hz - WALL)
    slab = [((inner[1] - inner[0], SLAB, z0 - inner[2]), ((inner[0] + inner[1]) / 2, y, (inner[2] + z0) / 2)),
            ((inner[1] - x1, SLAB, z1 - z0), ((x1 + inner[1]) / 2, y, (z0 + z1) / 2)),
            ((x0 - inner[0], SLAB, z1 - z0), ((inner[0] + x0) / 2, y, (z0 + z1) / 2))]
    floor = obj("Upper Floor", tag="Ground", layer="Ground", comps=[
        mesh([part("box", size, centre, FLOOR) for size, centre in slab], castShadows=False)] + [
        box_shape(size, centre) for size, centre in slab])
    rail = [part("box", (x1 - x0, 0.08, 0.08), ((x0 + x1) / 2, upper_top + 1.0, z0 - 0.04), TRIM)] + [
        part("box", (0.07, 1.0, 0.07), (x, upper_top + 0.5, z0 - 0.04), TRIM) for x in (x0 + 0.1, (x0 + x1) / 2, x1 - 0.05)]
    return [obj("Stair", tag="Prop", comps=[mesh(parts)] + shapes),
            floor,
            obj("Rail", tag="Prop", comps=[mesh(rail), box_shape((x1 - x0, 1.05, 0.08), ((x0 + x1) / 2, upper_top + 0.52, z0 - 0.04))]),
            # Where a soldier starts up the stair and where he steps off it.
            obj("Stair Foot", pos=(x0 - 0.5, FLOOR_TOP, (z0 + z1) / 2)),
            obj("Stair Head", pos=(x1 + 0.8, upper_top, (z0 + z1) / 2))]


def local_to_world(x, z, yaw, lx, lz):
    a = math.radians(yaw)
    return x + lx * math.cos(a) + lz * math.sin(a), z - lx * math.sin(a) + lz * math.cos(a)


# ---- cover ----

def vehicle_looks(o):
    """The drawn parts of a vehicle template, nothing that drives, burns or counts as a target."""
    out = {"name": o["name"]}
    for k in ("position", "rotation", "scale", "active"):
        if k in o:
            out[k] = o[k]
    comps = [burnt(c) for c in o.get("components", []) if c["type"] == "MeshView"]
    if comps:
        out["components"] = comps
    kids = [vehicle_looks(c) for c in o.get("children", []) if "template" not in c and c.get("active", True)]
    kids = [k for k in kids if "components" in k or "children" in k]
    if kids:
        out["children"] = kids
    return out


def burnt(m):
    """A mesh with its colours scorched: darkened and drained towards soot."""
    m = json.loads(json.dumps(m))
    for p in m["parts"]:
        c = p.get("color")
        if isinstance(c, str) and c.startswith("#") and len(c) >= 7:
            r, g, b = (int(c[i:i + 2], 16) for i in (1, 3, 5))
            grey = (r + g + b) / 3
            r, g, b = (int(0.45 * (0.5 * v + 0.5 * grey) + 0.55 * 34) for v in (r, g, b))
            p["color"] = "#%02x%02x%02x" % (min(r + 6, 255), g, b)
    return m


def parts_box(o, offset=(0, 0, 0), skip=()):
    """The box round every drawn part of an object tree (child rotations ignored: the hulls are upright)."""
    pos = [offset[i] + o.get("position", [0, 0, 0])[i] for i in range(3)]
    lo, hi = [1e9] * 3, [-1e9] * 3
    for c in o.get("components", []):
        for p in c.get("parts", []):
            if max(p["size"]) > 1.5 and max(p["size"]) > 6 * min(p["size"]):
                continue  # a gun barrel, an aerial or a rail, not bulk
            for i in range(3):
                half = p["size"][i] / 2
                lo[i] = min(lo[i], pos[i] + p["position"][i] - half)
                hi[i] = max(hi[i], pos[i] + p["position"][i] + half)
    for c in o.get("children", []):
        if c["name"] in skip:
            continue
        clo, chi = parts_box(c, pos)
        lo, hi = [min(a, b) for a, b in zip(lo, clo)], [max(a, b) for a, b in zip(hi, chi)]
    return lo, hi


def wreck(file, x, z, yaw, roll, index):
    src = json.load(open(os.path.join(CONTENT, "templates", "vehicles", file)))
    looks = [vehicle_looks(c) for c in src["object"]["children"] if "template" not in c]
    looks = [k for k in looks if "components" in k or "children" in k]
    hull = {"name": "Hull", "children": [k for k in looks if k["name"] != "Turret"]}
    lo, hi = parts_box(hull)
    shapes = [box_shape([hi[i] - lo[i] for i in range(3)], [(hi[i] + lo[i]) / 2 for i in range(3)])]
    turret = next((k for k in looks if k["name"] == "Turret"), None)
    if turret:
        tlo, thi = parts_box(turret, skip=("Gun", "Barrel", "Cannon", "Machine Gun"))
        size = [thi[i] - tlo[i] for i in range(3)]
        if min(size) > 0.1:
            shapes.append(box_shape(size, [(thi[i] + tlo[i]) / 2 for i in range(3)]))
    smoke = []
    if index % 2 == 0:  # every other hull still smoulders
        smoke.append(obj("Smoke", pos=(0, hi[1], 0), rot=(-90, 0, 0), comps=[{
            "type": "ParticleEmitter", "startLifetime": 9, "startSpeed": 1.4, "startSize": 2.2,
            "startColor": [0.16, 0.15, 0.14, 0.35], "variation": 0.35, "emissionRate": 2.2, "maxParticles": 24,
            "gravity": -0.02, "drag": 0.15, "coneAngle": 12, "radius": 0.6, "additive": False,
            "colorOverLife": [{"time": 0, "color": [1, 1, 1, 0]}, {"time": 0.15, "color": [1, 1, 1, 1]},
                              {"time": 1, "color": [1, 1, 1, 0]}],
            "sizeOverLife": [{"time": 0, "value": 0.5}, {"time": 1, "value": 3.0}]}]))
    name = "Wrecked " + src["template"]
    return obj(name, tag="Prop", pos=(x, 0.0, z), rot=(0, yaw, roll), comps=shapes, children=looks + smoke)


def trench(name, x, z, length, yaw):
    """A firing trench: a dark cut, spoil heaped on both lips (solid, knee-high) and sandbags on the front."""
    kids = [obj("Cut", comps=[mesh([part("box", (length, 0.04, 1.4), (0, 0.02, 0), "#3b3324")], castShadows=False)]),
            obj("Spoil Front", tag="Prop", comps=[
                mesh([part("box", (length + 0.6, 0.5, 0.9), (0, 0.25, -1.1), "#6d5f45")]),
                box_shape((length + 0.6, 0.5, 0.9), (0, 0.25, -1.1))]),
            obj("Spoil Back", tag="Prop", comps=[
                mesh([part("box", (length + 0.6, 0.35, 0.7), (0, 0.17, 1.0), "#675a42")]),
                box_shape((length + 0.6, 0.35, 0.7), (0, 0.17, 1.0))])]
    for i in range(max(1, int(length // 4))):
        kids.append(obj(f"Sandbags {i + 1}", template="Sandbag Wall", pos=(-length / 2 + 2 + 4 * i, 0.5, -1.1)))
    return obj(name, pos=(x, 0, z), rot=(0, yaw, 0), children=kids)


def cover():
    rnd = random.Random(5)
    kids = []
    # Yard walls between the houses; their bricks come loose in a blast.
    for i, (x, z, yaw) in enumerate([(-22, 12, 90), (-8, 33, 0), (22, 14, 90), (8, -22, 0),
                                     (-26, -16, 0), (26, -30, 90), (40, -8, 0)]):
        kids.append(obj(f"Yard Wall {i + 1}", template="Brick Wall", pos=(x, 0, z), rot=(0, yaw, 0)))
    # Sandbag positions facing south, where the drones come from, and one by the soldiers' track.
    for i, (x, z, yaw) in enumerate([(-8, -58, 0), (-3.5, -60, 20), (9, -60, -15), (-34, -48, 30), (36, -46, -30),
                                     (6, 62, 180), (12, 63, 165)]):
        kids.append(obj(f"Sandbags {i + 1}", template="Sandbag Wall", pos=(x, 0, z), rot=(0, yaw, 0)))
    kids.append(trench("Trench East", 56, -18, 16, 100))
    kids.append(trench("Trench West", -54, -14, 12, -95))
    for i, (x, z) in enumerate([(-7, 18), (-7.5, 16.6), (7, -2), (6.2, -3.2), (-9, -40), (9, 40), (30, -12), (-28, 26)]):
        kids.append(obj(f"Crate {i + 1}", template="Wooden Crate", pos=(x, 0, z), rot=(0, rnd.uniform(0, 90), 0)))
    for i, (x, z) in enumerate([(-6, -44), (8, 52), (33, -26)]):
        kids.append(obj(f"Ammo Boxes {i + 1}", template="Ammo Boxes", pos=(x, 0, z), rot=(0, rnd.uniform(0, 90), 0)))
    kids += [wreck(f, x, z, yaw, roll, i) for i, (f, x, z, yaw, roll) in enumerate(WRECKS)]
    return obj("Cover", children=kids)


def footprints():
    """Centres and radii of what trees must keep clear of."""
    spots = [(x, z, math.hypot(KINDS[k][0], KINDS[k][1]) / 2 + 4) for _, k, x, z, _ in BUILDINGS]
    spots += [(x, z, 6) for _, x, z, _, _ in WRECKS]
    spots += [(HUMAN_SPAWN[0], HUMAN_SPAWN[1], 12)]
    return spots


def scenery():
    rnd = random.Random(29)
    trees, n = [], 0
    clear = footprints()
    stands = [(-95, 60, 26, 14), (92, 62, 24, 12), (-80, -58, 24, 12), (84, -64, 28, 12),
              (-58, 118, 30, 10), (66, 122, 30, 9), (-128, -20, 14, 8), (128, -36, 14, 8),
              (-40, 36, 10, 4), (44, 40, 12, 5), (-48, -44, 8, 3)]
    for cx, cz, spread, count in stands:
        placed = 0
        for _ in range(count * 30):
            if placed >= count:
                break
            x, z = cx + rnd.uniform(-spread, spread), cz + rnd.uniform(-spread, spread)
            if abs(x) > HALF - 8 or abs(z) > HALF - 8 or near_road(x, z, 7):
                continue
            if any(math.hypot(x - sx, z - sz) < r for sx, sz, r in clear):
                continue
            n += 1
            placed += 1
            s = rnd.uniform(0.8, 1.25)
            trees.append(obj(f"Tree {n}", template="Pine Tree" if rnd.random() < 0.5 else "Broadleaf Tree",
                             pos=(x, hill_height(x, z) - 0.25, z), rot=(0, rnd.uniform(0, 360), 0), scale=(s, s, s)))
    for i in range(40):
        for _ in range(40):
            x, z = rnd.uniform(-140, 140), rnd.uniform(-140, 140)
            if near_road(x, z, 4) or any(math.hypot(x - sx, z - sz) < r - 2 for sx, sz, r in clear):
                continue
            trees.append(obj(f"Bush {i + 1}", template="Bush", pos=(x, hill_height(x, z) - 0.1, z), rot=(0, rnd.uniform(0, 360), 0)))
            break
    return obj("Woods", children=trees)


def dressing():
    """Grass on the soldiers' side and round the village edge, dust over the southern fields."""
    painters = []
    for i, (x, z, sx, sz, spacing) in enumerate([(0, 100, 60, 40, 2.2), (-40, -70, 40, 30, 2.6), (48, 52, 30, 24, 2.6)]):
        painters.append(obj(f"Grass Patch {i + 1}", comps=[
            {"type": "BoxShape", "size": [sx, 2, sz], "center": [x, 0, z], "isTrigger": True, "enabled": False},
            {"type": "TerrainPainter", "grassTemplate": "Grass Tuft", "density": spacing,
             "boxCollider": ref(f"/Grass/Grass Patch {i + 1}")}]))
    dust = [obj(f"Dust {i + 1}", pos=(x, 3, z), comps=[
        {"type": "GroundDust", "dustTemplate": "Ground Dust", "groundLayer": (1 << 8) | (1 << 11)}])
        for i, (x, z) in enumerate([(-30, -90), (40, -80)])]
    return [obj("Grass", children=painters), obj("Dust", children=dust)]


def yaw_towards(frm, to):
    return math.degrees(math.atan2(to[0] - frm[0], to[1] - frm[1])) % 360


def spawns():
    hx, hz = HUMAN_SPAWN
    human = (hx, hill_height(hx, hz) + 0.1, hz)
    return obj("Spawns", children=[
        obj("Normal Spawn", pos=NORMAL_SPAWN, rot=(0, yaw_towards((NORMAL_SPAWN[0], NORMAL_SPAWN[2]), VILLAGE), 0)),
        obj("Bomber Spawn", pos=BOMBER_SPAWN, rot=(0, yaw_towards((BOMBER_SPAWN[0], BOMBER_SPAWN[2]), VILLAGE), 0)),
        obj("Lancet Spawn", pos=LANCET_SPAWN, rot=(0, yaw_towards((LANCET_SPAWN[0], LANCET_SPAWN[2]), VILLAGE), 0)),
        obj("Human Spawn", pos=human, rot=(0, yaw_towards((hx, hz), VILLAGE), 0))])


def overview():
    """The camera that looks over the map until a player spawns: a slow circle round the village."""
    points = [(0, 40, -95), (-85, 48, -30), (-70, 55, 70), (10, 45, 95), (85, 50, 40), (80, 42, -55)]
    flyby = obj("Fly-by", children=[obj("Village Centre", pos=(0, 2, 4))] + [
        obj(f"Viewpoint {i + 1}", pos=p) for i, p in enumerate(points)])
    camera = obj("Main Camera", pos=points[0], rot=(20, 0, 0), comps=[
        {"type": "Camera", "fieldOfView": 55, "priority": 0, "farClip": 1200},
        {"type": "CameraLerpController", "moveSpeed": 5, "rotationSpeed": 1.5, "positionThreshold": 0.5,
         "cameraPositions": [ref(f"/Fly-by/Viewpoint {i + 1}") for i in range(len(points))],
         "targetPoint": ref("/Fly-by/Village Centre")}])
    return flyby, camera


def leave_button():
    """The one control: LEAVE at the top right, back to the menu the way the pause menus go."""
    return obj("Match HUD", comps=[{"type": "Canvas", "sortOrder": 20}], children=[
        obj("Leave", comps=[
            {"type": "Widget", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "position": [-40, -40],
             "size": [240, 96]},
            {"type": "Image", "color": [0.04, 0.08, 0.05, 0.55]},
            {"type": "Button", "onClick": [{"target": ref("/Settings Panel"), "method": "MainMenu"}]}], children=[
            obj("Text", comps=[{"type": "Widget", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
                               {"type": "TextLabel", "text": "LEAVE", "fontSize": 38, "color": "#e8efe9"}])])])


def check_layout():
    for name, kind, x, z, yaw in BUILDINGS:
        w, d = KINDS[kind][:2]
        nx, nz = int(w) + 3, int(d) + 3
        for i in range(nx + 1):
            for j in range(nz + 1):
                px, pz = local_to_world(x, z, yaw, (i / nx - 0.5) * (w + 2), (j / nz - 0.5) * (d + 2))
                if hill_height(px, pz) > 0:
                    raise SystemExit(f"{name} stands on a slope at ({px:.1f}, {pz:.1f}); houses need level ground")
                if any(near(pts, px, pz, width / 2) for pts, width in ((STREET, 7), (LANE, 5), (TRACK, 4))):
                    raise SystemExit(f"{name} stands on a road at ({px:.1f}, {pz:.1f})")
    if any(math.hypot(x, z) > VILLAGE_RADIUS or hill_height(x, z) > 0 for _, _, x, z, _ in BUILDINGS):
        raise SystemExit("a house lies outside the level village ground")
    for x, _, z in (NORMAL_SPAWN, BOMBER_SPAWN, LANCET_SPAWN):
        if max(abs(x), abs(z)) > HALF - 8:
            raise SystemExit(f"a drone spawn at ({x}, {z}) is too close to the map's bounds")


def scene():
    check_layout()
    sky = obj("Sky", rot=(38, 35, 0), comps=[
        {"type": "Atmosphere", "ambientColor": [0.44, 0.45, 0.43], "skyTopColor": [0.34, 0.5, 0.72],
         "skyHorizonColor": [0.8, 0.79, 0.72], "groundColor": [0.42, 0.42, 0.34], "fogColor": [0.76, 0.76, 0.7],
         "fogStart": 80, "fogEnd": 600, "fog": True},
        {"type": "SunLight", "color": [1.0, 0.93, 0.8], "intensity": 1.15, "shadows": True,
         "shadowDistance": 140, "shadowSoftness": 1.5}])
    terrain_root = obj("Terrain", children=[terrain(), road("Village Street", STREET), road("Lane", LANE, 5.0),
                                            road("Field Track", TRACK, 4.0)])
    houses = [building(n, k, x, z, yaw, i) for i, (n, k, x, z, yaw) in enumerate(BUILDINGS)]
    village = obj("Village", pos=(VILLAGE[0], 0, VILLAGE[1]), children=[obj("Buildings", children=houses), cover()])
    flyby, camera = overview()
    settings = {"template": "Settings Panel", "name": "Settings Panel"}
    objects = [sky, camera, flyby, terrain_root, bounds(), village, scenery(), spawns()] + dressing() + [
        settings, leave_button()]
    return {"scene": "Multiplayer 1",
            "comment": "The match map: 300 m x 300 m of rolling farmland round a village of %d houses that soldiers "
                       "can walk into, yard walls, sandbags, two trenches, crates and burnt-out vehicles for cover, and "
                       "woods. Soldiers spawn on the ground in the north facing the village, drones in the air over "
                       "the southern edge (the loitering munitions far out and high). An overview camera circles the "
                       "village; LEAVE goes back to the menu." % len(houses),
            "objects": objects}


if __name__ == "__main__":
    path = os.path.join(CONTENT, "scenes", "multiplayer-1.json")
    with open(path, "w") as f:
        f.write(dumps(scene()) + "\n")
    print("wrote", path)
