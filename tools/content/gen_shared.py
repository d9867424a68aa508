"""Shared vehicle templates (bases, fire, crew figure) and the decal textures."""
import math
import os
import struct
import zlib
from common import *
from vkit import DECAL_DEFAULT


def fire():
    flame = {
        "type": "ParticleEmitter", "startLifetime": 0.9, "startSpeed": 2.2, "startSize": 1.1,
        "startColor": [1.0, 0.62, 0.18, 1.0], "variation": 0.35, "emissionRate": 34, "maxParticles": 120,
        "gravity": -0.15, "drag": 0.4, "coneAngle": 14, "radius": 0.45, "additive": True,
        "colorOverLife": [{"time": 0, "color": [1.0, 0.9, 0.45, 1.0]}, {"time": 0.45, "color": [1.0, 0.55, 0.12, 0.9]},
                          {"time": 1, "color": [0.5, 0.08, 0.02, 0.0]}],
        "sizeOverLife": [{"time": 0, "value": 0.6}, {"time": 0.4, "value": 1.1}, {"time": 1, "value": 0.3}],
    }
    smoke = {
        "type": "ParticleEmitter", "startLifetime": 6, "startSpeed": 2.4, "startSize": 1.6,
        "startColor": [0.1, 0.095, 0.09, 0.75], "variation": 0.3, "emissionRate": 7, "maxParticles": 80,
        "gravity": -0.05, "drag": 0.15, "coneAngle": 10, "radius": 0.4, "additive": False,
        "colorOverLife": [{"time": 0, "color": [0.4, 0.4, 0.4, 0.0]}, {"time": 0.1, "color": [1, 1, 1, 1]},
                          {"time": 1, "color": [2.6, 2.6, 2.6, 0.0]}],
        "sizeOverLife": [{"time": 0, "value": 0.6}, {"time": 1, "value": 3.5}],
    }
    glow = mesh([part("sphere", (0.9, 0.6, 0.9), (0, 0, 0.1), "#ff8a1f", seg=6)],
                emissive=[1.0, 0.45, 0.08], castShadows=False, unlit=True)
    return {
        "template": "Vehicle Fire",
        "comment": "Flames with a column of black smoke; the object points its +z up, as emitters shoot along +z. "
                   "The smoke keeps rising straight up while the part under it tumbles; 20 s after it is lit "
                   "the smoke is left standing and 20 s later the flames go out.",
        "object": obj("Vehicle Fire", rot=(-90, 0, 0), comps=[flame, {"type": "FireUpwards", "smoke": ref("Smoke")}],
                      children=[
            obj("Smoke", pos=(0, 0, 0.8), comps=[smoke]),
            obj("Embers", comps=[glow]),
        ]),
    }


def figure():
    olive, gear, skin, helmet = "#566b34", "#2f3322", "#b08a6e", "#46552b"
    parts = [
        part("box", (0.42, 0.55, 0.26), (0, 0.3, 0), olive),
        part("box", (0.46, 0.36, 0.3), (0, 0.4, 0), gear),
        part("sphere", (0.22, 0.25, 0.23), (0, 0.72, 0.0), skin, seg=7),
        part("sphere", (0.29, 0.19, 0.31), (0, 0.8, -0.01), helmet, seg=7),
        part("box", (0.12, 0.45, 0.12), (-0.27, 0.33, 0.08), olive, rot=(-35, 0, 0)),
        part("box", (0.12, 0.45, 0.12), (0.27, 0.33, 0.08), olive, rot=(-35, 0, 0)),
        part("box", (0.16, 0.14, 0.5), (-0.12, 0.02, 0.22), olive),
        part("box", (0.16, 0.14, 0.5), (0.12, 0.02, 0.22), olive),
        part("box", (0.15, 0.48, 0.15), (-0.12, -0.2, 0.45), olive),
        part("box", (0.15, 0.48, 0.15), (0.12, -0.2, 0.45), olive),
    ]
    anim = {
        "type": "AnimationState",
        "parameters": [{"name": "StartIndex", "type": "int"}, {"name": "VehicleHit", "type": "bool"}],
        "states": [{"name": "Seated", "length": 1, "loop": True}, {"name": "Watch", "length": 8, "loop": True},
                   {"name": "Dead", "length": 0.7, "loop": False}],
        "defaultState": "Seated",
        "transitions": [
            {"from": "*", "to": "Dead", "conditions": [{"parameter": "VehicleHit", "op": "true"}]},
            {"from": "Seated", "to": "Watch", "conditions": [{"parameter": "StartIndex", "op": "==", "value": 1}]},
        ],
    }
    clips = {
        "type": "KeyframeAnimation", "defaultClip": "Seated",
        "clips": [
            {"name": "Seated", "loop": True, "animatePosition": False,
             "keys": [{"time": 0, "rotation": [0, 0, 0]}, {"time": 1, "rotation": [0, 0, 0]}]},
            {"name": "Watch", "loop": True, "animatePosition": False,
             "keys": [{"time": 0, "rotation": [0, 0, 0]}, {"time": 2, "rotation": [0, 35, 0]},
                      {"time": 4, "rotation": [0, 0, 0]}, {"time": 6, "rotation": [0, -35, 0]},
                      {"time": 8, "rotation": [0, 0, 0]}]},
            {"name": "Dead", "loop": False, "animatePosition": False,
             "keys": [{"time": 0, "rotation": [0, 0, 0]}, {"time": 0.7, "rotation": [70, 0, 12]}]},
        ],
    }
    return {
        "template": "Crew Figure",
        "comment": "A seated crewman (origin at the hips). \"StartIndex\" 1 makes him a gunner who watches left and "
                   "right; \"VehicleHit\" slumps him dead.",
        "object": obj("Crew Figure", comps=[mesh(parts), anim, clips]),
    }


DECAL_FILES = [("z", "Decal Z"), ("v", "Decal V"), ("star", "Decal Star")]


def decal_materials():
    # Decal number n shows entry n - 1; number 1 means no decal, so entry 0 only holds the place.
    mats = [{"color": [1, 1, 1, 0], "castShadows": False}]
    tints = {"z": [0.95, 0.95, 0.92, 0.92], "v": [0.95, 0.95, 0.92, 0.92], "star": [0.78, 0.12, 0.1, 0.92]}
    for f, _ in DECAL_FILES:
        mats.append({"color": tints[f], "texture": f"textures/decals/{f}.png", "castShadows": False})
    return mats


def base():
    arrow = obj("Arrow", comps=[
        mesh([part("cone", (1.0, 1.5, 1.0), (0, 0, 0), "#d8201c", rot=(180, 0, 0), seg=8),
              part("cylinder", (0.35, 1.0, 0.35), (0, 1.2, 0), "#d8201c", seg=6)], unlit=True, castShadows=False)])
    children = [arrow]
    fields = {"type": "Vehicle", "Health": 100, "cupolaBlowoutForce": 80, "arrow": ref("Arrow"),
              "decalMaterial": decal_materials()}
    for i in range(1, 5):
        children.append(obj(f"Fire {i}", template="Vehicle Fire", active=False))
        fields[f"fires{i}"] = [ref(f"Fire {i}")]
    for i in range(1, 5):
        children.append(obj(f"Blast {i}"))
        fields[f"transform{i}"] = ref(f"Blast {i}")
    return {
        "template": "Vehicle Base",
        "comment": "What every target vehicle shares: one heavy body, the Vehicle with 100 hit points, the target "
                   "arrow, four fire groups (inactive until lit), four blast origins and the decal materials "
                   "(entry 0 is \"no decal\", then \"Decal Z\", \"Decal V\", \"Decal Star\"). Each type places "
                   "the fires and origins.",
        "object": obj("Vehicle Base", comps=[
            {"type": "RigidBody", "mass": 10000, "centerOfMass": [0, 0.6, 0], "angularDrag": 0.5},
            fields], children=children),
    }


def drive_bases():
    return [
        {"template": "Tracked Vehicle Base", "base": "Vehicle Base",
         "comment": "A target on tracks: the tracked drive (what its damage stops) and the track animation. "
                    "Each type adds its wheel simulations, belts and route.",
         "object": obj("Tracked Vehicle Base", comps=[{"type": "TankVehicle"}, {"type": "TrackedVehicle"}])},
        {"template": "Wheeled Vehicle Base", "base": "Vehicle Base",
         "comment": "A target on wheels: the waypoint AI (what its damage stops) and the wheel meshes kept on "
                    "their simulations. Each type adds its wheel simulations and route.",
         "object": obj("Wheeled Vehicle Base", comps=[{"type": "VehicleAI"}, {"type": "WheeledVehicle", "isAI": True}])},
        {"template": "Static Vehicle Base", "base": "Vehicle Base",
         "comment": "A target that never drives (command post, surveillance mast).",
         "object": obj("Static Vehicle Base")},
    ]


# ---- decal textures: white shapes on transparent, 128 x 128 RGBA ----

def png(path, w, h, pixel):
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        for x in range(w):
            raw += bytes(pixel(x, y))
    def chunk(t, data):
        c = t + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xffffffff)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0, min(1, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def stroke_texture(path, segments, width):
    n = 128
    def px(x, y):
        u, v = (x + 0.5) / n, (y + 0.5) / n
        d = min(seg_dist(u, v, *s) for s in segments)
        a = max(0.0, min(1.0, (width - d) * n / 1.5))
        return (255, 255, 255, int(a * 255))
    png(path, n, n, px)


def star_texture(path):
    n = 128
    pts = []
    for i in range(10):
        r = 0.44 if i % 2 == 0 else 0.18
        a = math.pi / 2 + i * math.pi / 5
        pts.append((0.5 + r * math.cos(a), 0.52 - r * math.sin(a)))
    def inside(u, v):
        c = False
        for i in range(10):
            (x1, y1), (x2, y2) = pts[i], pts[(i + 1) % 10]
            if (y1 > v) != (y2 > v) and u < (x2 - x1) * (v - y1) / (y2 - y1) + x1:
                c = not c
        return c
    def px(x, y):
        s = 0
        for ox in (0.25, 0.75):
            for oy in (0.25, 0.75):
                s += inside((x + ox) / n, (y + oy) / n)
        return (255, 255, 255, int(s / 4 * 255))
    png(path, n, n, px)


def textures():
    d = os.path.join(CONTENT, "textures/decals")
    stroke_texture(os.path.join(d, "z.png"), [(0.2, 0.18, 0.8, 0.18), (0.8, 0.18, 0.2, 0.82), (0.2, 0.82, 0.8, 0.82)],
                   0.075)
    stroke_texture(os.path.join(d, "v.png"), [(0.2, 0.16, 0.5, 0.84), (0.5, 0.84, 0.8, 0.16)], 0.08)
    star_texture(os.path.join(d, "star.png"))


def main():
    write("templates/vehicles/vehicle-fire.json", fire())
    write("templates/vehicles/crew-figure.json", figure())
    write("templates/vehicles/vehicle-base.json", base())
    for t, slug in zip(drive_bases(), ["tracked-vehicle-base", "wheeled-vehicle-base", "static-vehicle-base"]):
        write(f"templates/vehicles/{slug}.json", t)
    textures()


if __name__ == "__main__":
    main()
